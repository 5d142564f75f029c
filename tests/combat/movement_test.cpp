/*
 * Runs each movement strategy on a real scene object and checks where the object ends up and which
 * way its nose points after a counted number of frames, sixty to the second. A Flyer passes its
 * object to the strategy in Update, so movement happens while Step runs frames. Fly hands over a
 * shared pointer, so a test keeps hold of the very instance in flight and can read the turn speed,
 * target or turned flag it leaves there. Enemies are plain tagged objects that the seekers find
 * for themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "combat/movement.h"
#include "support/engine_fixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using engine::testing::EngineFixture;

// Hands its object to a strategy every frame, as a projectile does.
class Flyer : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Flyer, engine::Behaviour)
    std::shared_ptr<IMovement> movement;
    void Update() override { movement->Move(gameObject()); }
};

class MovementTest : public EngineFixture {
protected:
    // Sets the strategy before a frame can run, because Update dereferences it without a check.
    // The angle is in degrees about the forward axis: 0 points the nose along +y, and a positive
    // angle turns it to the left, toward -x.
    Flyer* Fly(std::shared_ptr<IMovement> movement, Vector3 at, float angle) {
        Flyer* f = MakeWith<Flyer>("projectile");
        f->movement = std::move(movement);
        f->transform()->SetPosition(at);
        f->transform()->SetRotation(Quaternion::AngleAxis(angle, Vector3::forward()));
        return f;
    }
    // The nose angle in (-180, 180].
    static float Heading(const Flyer* f) {
        const Vector3 up = f->transform()->up();
        // Folds the lower part of the range up by a full turn, so -270 reads as 90 and can be
        // compared with the angle a flight started from.
        return NoseAngle(up) < -180.0f ? NoseAngle(up) + 360.0f : NoseAngle(up);
    }
    engine::GameObject* Enemy(Vector3 at, const char* tag = "Enemy") {
        engine::GameObject* e = MakeObject("enemy");
        e->SetTag(tag);
        e->transform()->SetPosition(at);
        return e;
    }
};

// The bend turns 10 degrees a second: from 90, 540 frames (9 s) bring the nose to 0 and 480 frames
// (8 s) leave 10. The straight flight covers 10 units in its one second and keeps its 37 degrees.
TEST_F(MovementTest, StraightAndBendingFlights) {
    struct Case {
        const char* what;
        std::shared_ptr<IMovement> movement;
        float startAngle;
        int frames;
        float heading;      // expected nose angle afterwards
        float distance;     // from the start
    };
    // The two bending rows get an instance each, so state left by one flight cannot leak into the
    // next.
    auto bend = std::make_shared<BendLinearMovement>();
    auto bendSlow = std::make_shared<BendLinearMovement>();
    for (const Case& c :
         {Case{"straight", std::make_shared<LinearMovement>(), 37, 60, 37, 10.0f},
          Case{"bend for 9 s", bend, 90, 540, 0, -1},
          Case{"bend for 8 s", bendSlow, 90, 480, 10, -1}}) {
        Flyer* f = Fly(c.movement, {0, 0, 0}, c.startAngle);
        Step(c.frames);
        EXPECT_NEAR(Heading(f), c.heading, 0.05f) << c.what;
        // A negative distance marks a curved row, where just the heading is compared.
        if (c.distance >= 0) {
            EXPECT_NEAR(f->transform()->position().magnitude(), c.distance, 1e-3f) << c.what;
        }
        engine::Destroy(f->gameObject());
    }
}

TEST_F(MovementTest, SineFlightSwingsByTheAmplitudeOfAbsoluteTime) {
    Step(7);  // a later start: the swing follows game time, not the flight's own time
    Flyer* f = Fly(std::make_shared<SenoidalMovement>(), {0, 0, 0}, 0);
    const float t0 = engine::Time::time();
    float lo = 0, hi = 0;
    for (int i = 0; i < 60; ++i) {
        Step();
        // The flyer starts at x 0 whatever the phase of the swing is at t0, so the phase at the
        // start is subtracted. The factor 2 means two swings a second.
        const float expected = std::sin(6.2831855f * 2 * engine::Time::time()) - std::sin(6.2831855f * 2 * t0);
        ASSERT_NEAR(f->transform()->position().x, expected, 1e-3f);
        lo = std::min(lo, f->transform()->position().x);
        hi = std::max(hi, f->transform()->position().x);
    }
    // Sixty frames hold two whole swings of amplitude 1, hence a width of 2. At 12 degrees of
    // phase a frame, a peak can be missed by up to 6 degrees, about 0.0055 at each end, well
    // inside the tolerance.
    EXPECT_NEAR(hi - lo, 2.0f, 0.05f);
    EXPECT_NEAR(f->transform()->position().y, 10.0f, 1e-3f);
}

TEST_F(MovementTest, HeatSeekerTurnSpeedByDistanceAndItsTwentyDegreeCone) {
    struct Case {
        Vector3 target;
        float assetTurnSpeed;
        float turnSpeedAfter;
        bool steers;
    };
    // Beyond 50 units the seeker sets its turn speed to 180, within 10 to 300, and in between it
    // leaves the given value, so a 0 there cannot steer. The first row lies dead ahead, so it has
    // nothing to turn toward.
    for (const Case& c : {Case{{0, 60, 0}, 0, 180, false},
                          Case{{1.3f, 5, 0}, 0, 300, true},    // 14.6 degrees off: steers
                          Case{{1.7216f, 5, 0}, 0, 300, true}, // 19 degrees off: just inside
                          Case{{1.9193f, 5, 0}, 0, 300, false},// 21 degrees off: just outside
                          Case{{3, 5, 0}, 0, 300, false},      // 31 degrees off: keeps its heading
                          Case{{5, 29.6f, 0}, 0, 0, false},    // between 10 and 50: keeps 0
                          Case{{5, 29.6f, 0}, 90, 90, true},
                          // A ten-thousandth of a degree either side of the edge, close by
                          // and far off
                          Case{{0.00181984133f, 0.005f, 0}, 0, 300, true},
                          Case{{0.00181986101f, 0.005f, 0}, 0, 300, false},
                          Case{{1819.84131f, 5000, 0}, 0, 180, true},
                          Case{{1819.86108f, 5000, 0}, 0, 180, false}}) {
        engine::GameObject* enemy = Enemy(c.target);
        // The turn speed is written back into the strategy, so each row needs a new one.
        auto seeker = std::make_shared<HeatSeekerMovement>();
        seeker->missileTurnSpeed = c.assetTurnSpeed;
        // With no speed the flyer stays at the origin, and the distance and angle of the row hold
        // exactly.
        seeker->missileSpeed = 0;
        Flyer* f = Fly(seeker, {0, 0, 0}, 0);
        Step();
        EXPECT_FLOAT_EQ(seeker->missileTurnSpeed, c.turnSpeedAfter) << c.target.x << "," << c.target.y;
        EXPECT_EQ(std::fabs(Heading(f)) > 1e-3f, c.steers) << c.target.x << "," << c.target.y;
        EXPECT_EQ(seeker->_targetObject.get(), enemy);
        const float planar = std::hypot(c.target.x, c.target.y);
        EXPECT_NEAR(seeker->_direction().x, c.target.x / planar, 1e-6f);
        EXPECT_NEAR(seeker->_direction().y, c.target.y / planar, 1e-6f);
        engine::Destroy(f->gameObject());
        engine::Destroy(enemy);
        // One frame runs after the destroys, so the next row's seeker meets just its own enemy.
        Step();
    }
}

TEST_F(MovementTest, HeatSeekersSharingOneStrategyShareTheTargetAndFallBackToBosses) {
    engine::GameObject* boss = Enemy({0, 5, 0}, "EnemyBoss");
    auto seeker = std::make_shared<HeatSeekerMovement>();
    seeker->missileSpeed = 1;
    Flyer* a = Fly(seeker, {0, 0, 0}, 0);
    // The second flyer holds the same strategy, so both read and write one target.
    Fly(seeker, {0, -1, 0}, 0);
    Step();
    EXPECT_EQ(seeker->_target.get(), boss->transform());
    boss->SetTag("Untagged");
    Step();
    EXPECT_EQ(seeker->_target.get(), nullptr) << "an untagged target is forgotten";
    // Two frames at 1 unit a second: losing the target costs neither speed nor heading.
    EXPECT_NEAR(a->transform()->position().y, 2.0f / 60.0f, 1e-4f) << "flies on along its nose";
}

// On its aim already, a root seeker's turn hands back the aim itself, equal to its rotation
// but with a negative zero; it keeps its own rotation, bits and all.
TEST_F(MovementTest, HeatSeekerOnItsAimKeepsItsRotationExactly) {
    Enemy({0, 5, 0});
    auto seeker = std::make_shared<HeatSeekerMovement>();
    seeker->missileSpeed = 1;
    seeker->missileTurnSpeed = 90;
    Flyer* f = Fly(seeker, {0, 0, 0}, 0);
    // Establishes that the sign bit starts clear; an ordinary comparison would not tell -0.0 from
    // 0.0.
    ASSERT_FALSE(std::signbit(f->transform()->localRotation().z));
    for (int i = 0; i < 3; ++i) {
        Step();
        const Quaternion q = f->transform()->localRotation();
        EXPECT_FALSE(std::signbit(q.z)) << "frame " << i;
        EXPECT_EQ(q.w, 1.0f) << "frame " << i;
    }
    EXPECT_NEAR(f->transform()->position().y, 3.0f / 60.0f, 1e-5f);
}

// The turn falls between frame 14 (0.233 s) and frame 16 (0.267 s). The point lies to the right,
// level with the start, so the nose swings to about -90 or beyond.
TEST_F(MovementTest, DelayedSeekerTurnsOnceAfterItsStraightTime) {
    auto seeker = std::make_shared<DelaySeekerMovement>();
    seeker->SetTargetPosition({5, 0, 0});
    seeker->ResetTime();
    Flyer* f = Fly(seeker, {0, 0, 0}, 0);
    Step(14);  // 0.233 s: still straight
    EXPECT_NEAR(Heading(f), 0, 1e-3f);
    Step(2);
    EXPECT_TRUE(seeker->isTurned);
    const float turned = Heading(f);
    EXPECT_LT(turned, -80.0f);
    Step(120);  // far past the point: never turns again
    EXPECT_FLOAT_EQ(Heading(f), turned);
    // The clone takes over the turned flag as it stands, and ResetTime clears it on the clone
    // alone.
    auto copy = seeker->Clone();
    EXPECT_TRUE(copy->isTurned);
    copy->ResetTime();
    EXPECT_FALSE(copy->isTurned);
    EXPECT_TRUE(seeker->isTurned) << "a clone's flight is its own";
}

TEST_F(MovementTest, SpinnersTurnAboutZ) {
    auto* fixed = MakeWith<Rotate1>("rotate1");
    auto* spinner = MakeWith<Rotate>("rotate");
    spinner->speed = -45;
    Step(60);
    // Rotate1 turns 100 degrees in its second without being given a speed. Rotate at -45 reads as
    // 315, since Euler angles come back in [0, 360).
    EXPECT_NEAR(fixed->transform()->eulerAngles().z, 100.0f, 0.05f);
    EXPECT_NEAR(spinner->transform()->eulerAngles().z, 315.0f, 0.05f);
}

}  // namespace

// The bullet mover against closed-form per-frame sums on the engine's 1/60 s frames.
#include <gtest/gtest.h>

#include <cmath>

#include "pattern_fixture.h"

namespace {

using engine::Vector3;
using pattern_testing::PatternFixture;
using pattern_testing::Wrap360;

// Drives single bullets frame by frame and compares their place and heading with sums worked out
// in the test. Fire() launches a mover from a Launch record, and Step() then advances it in frames
// of 1/60 s. The launch itself already makes one move, so n steps give n + 1 moves, and the
// expected distances count it. Later tests disturb the bullet from outside, by turning, moving,
// reparenting or switching it off, to pin down which state the mover may carry from one frame to
// the next.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kPi = 3.14159265f;

// The arguments of ZepBullet::Shot() with neutral defaults, so a test names only what it varies.
// Designated initialisers must follow the order of the fields.
struct Launch {
    float speed = 1.0f;
    float angle = 0.0f;
    float accelSpeed = 0.0f;
    // Degrees per second, added to the heading.
    float accelTurn = 0.0f;
    bool homing = false;
    engine::Transform* target = nullptr;
    float homingAngleSpeed = 0.0f;
    bool wave = false;
    // The sine's phase grows by a hundredth of this, in radians, per frame: 50 gives 0.5.
    float waveSpeed = 0.0f;
    // The full width of the sway; 40 swings 20 degrees to either side.
    float waveRangeSize = 0.0f;
    bool pause = false;
    // Both times are ages in seconds since the launch. The bullet is held from pauseTime on and
    // moves again once resumeTime is reached.
    float pauseTime = 0.0f;
    float resumeTime = 0.0f;
    ZepUtil::AXIS axis = ZepUtil::AXIS::X_AND_Y;
};

class ZepBulletTest : public PatternFixture {
protected:
    // A mover at the origin, launched between two frames: it turns and moves by the last
    // frame's delta at once.
    ZepBullet* Fire(const Launch& l) {
        auto* bullet = MakeWith<ZepBullet>("bullet");
        bullet->Shot(l.speed, l.angle, l.accelSpeed, l.accelTurn, l.homing, l.target, l.homingAngleSpeed, l.wave,
                     l.waveSpeed, l.waveRangeSize, l.pause, l.pauseTime, l.resumeTime, l.axis);
        return bullet;
    }
    static float Heading(const ZepBullet* b) { return Wrap360(b->transform()->eulerAngles().z); }
    // The shorter way round between two headings, so that values on either side of 0 compare as
    // close: 359 and 1 differ by 358, which gives 2.
    static float ArcBetween(float a, float b) {
        const float d = std::fabs(Wrap360(a) - Wrap360(b));
        return std::min(d, 360.0f - d);
    }
};

TEST_F(ZepBulletTest, AccelerationAddsToTheSpeedBeforeEachStepAndASecondShotIsIgnored) {
    ZepBullet* b = Fire({.speed = 1.0f, .accelSpeed = 2.0f});
    EXPECT_TRUE(b->Shooting());
    // Had this call been taken, the bullet would fly sideways and the x check would fail.
    b->Shot(9.0f, 90.0f, 0, 0, false, nullptr, 0, false, 0, 0, false, 0, 0, ZepUtil::AXIS::X_AND_Y);
    Step(59);
    float y = 0.0f;
    // Move k already uses the speed raised k times. The sum is about 2.017, where the continuous
    // formula would give 2.
    for (int k = 1; k <= 60; ++k) y += (1.0f + 2.0f * k * kDt) * kDt;
    EXPECT_NEAR(b->transform()->position().y, y, 1e-4f);
    EXPECT_NEAR(b->transform()->position().x, 0.0f, 1e-5f);
}

TEST_F(ZepBulletTest, ThePauseWindowHoldsTheBulletAndItResumesAtItsOldSpeed) {
    // The window's edges lie between frames, so float ages cannot land on them.
    ZepBullet* b = Fire({.speed = 1.5f, .pause = true, .pauseTime = 1.005f, .resumeTime = 2.005f});
    // The move made by the launch, at age 0.
    float y = 1.5f * kDt;
    float heldAt = 0.0f;
    for (int j = 1; j <= 180; ++j) {
        Step();
        const float age = j * kDt;
        // Frames 61 to 120 are held, so 121 moves remain with the launch: 121 * 1.5 / 60 = 3.025.
        if (!(age >= 1.005f && age < 2.005f)) y += 1.5f * kDt;
        // Frames 70 and 110 both lie inside the window, so the two places must be equal.
        if (j == 70) heldAt = b->transform()->position().y;
        if (j == 110) {
            EXPECT_FLOAT_EQ(b->transform()->position().y, heldAt) << "held between 1 and 2 s";
        }
    }
    EXPECT_NEAR(b->transform()->position().y, y, 1e-3f);
    const float before = b->transform()->position().y;
    Step();
    EXPECT_NEAR(b->transform()->position().y - before, 1.5f * kDt, 1e-5f);
}

TEST_F(ZepBulletTest, HomingTurnsAlongTheShorterArcAtItsTurnLimit) {
    struct Case {
        Vector3 target;
        float sign;  // +1 counter-clockwise
    };
    // The last two targets are almost straight behind, a little to one side, where a wrong choice
    // of arc shows most clearly.
    for (const Case& c : {Case{{100, 0, 0}, -1}, Case{{-100, 0, 0}, +1}, Case{{1, -100, 0}, -1}, Case{{-1, -100, 0}, +1}}) {
        engine::GameObject* target = MakeObject("target");
        target->transform()->SetPosition(c.target);
        // At speed 0 the bullet turns on the spot, so the direction to the target stays fixed.
        ZepBullet* b = Fire({.speed = 0.0f, .homing = true, .target = target->transform(), .homingAngleSpeed = 30.0f});
        Step(60);
        EXPECT_LT(ArcBetween(Heading(b), c.sign * 30.0f * 60 * kDt), 1e-2f) << c.target.x << "," << c.target.y;
        engine::Destroy(target);
        engine::Destroy(b->gameObject());
        Step();
    }
}

TEST_F(ZepBulletTest, ABulletWhoseTargetIsDestroyedKeepsItsHeading) {
    engine::GameObject* target = MakeObject("target");
    target->transform()->SetPosition({100, 0, 0});
    ZepBullet* b = Fire({.speed = 1.0f, .homing = true, .target = target->transform(), .homingAngleSpeed = 90.0f});
    Step(30);
    // After half a second at 90 degrees per second the bullet is only about halfway round to its
    // target, so continued homing would show as a changed heading.
    engine::Destroy(target);
    Step();
    const float heading = Heading(b);
    const Vector3 at = b->transform()->position();
    Step(30);
    EXPECT_FLOAT_EQ(Heading(b), heading);
    const Vector3 moved = b->transform()->position() - at;
    // The minus sign turns a movement into this heading convention: a move to the right, (1, 0),
    // is -90.
    EXPECT_LT(ArcBetween(Wrap360(-std::atan2(moved.x, moved.y) * 180.0f / kPi), heading), 0.05f);
}

TEST_F(ZepBulletTest, AWaveSwaysAroundItsTurningStoredAngle) {
    ZepBullet* b = Fire({.speed = 1.0f, .angle = 10.0f, .accelTurn = 6.0f, .wave = true, .waveSpeed = 50.0f,
                         .waveRangeSize = 40.0f});
    EXPECT_NEAR(Heading(b), 10.0f, 1e-4f);
    for (int n = 1; n <= 40; ++n) {
        Step();
        const float stored = 10.0f + 6.0f * n * kDt;
        // The sway lags one frame, so frame 1 has none. In frame 2 it is 20 * sin(0.5), about
        // 9.59, on a stored 10.2. It is never added to the stored angle, or the heading would
        // drift.
        const float expected = stored + 20.0f * std::sin(50.0f * (n - 1) / 100.0f);
        EXPECT_LT(ArcBetween(Heading(b), expected), 1e-3f) << "frame " << n;
    }
}

TEST_F(ZepBulletTest, OnTheXzPlaneTheAngleTurnsAboutYWithItsSignFlipped) {
    ZepBullet* b = Fire({.speed = 1.0f, .angle = 90.0f, .axis = ZepUtil::AXIS::X_AND_Z});
    Step(59);
    EXPECT_NEAR(Wrap360(b->transform()->eulerAngles().y), 270.0f, 1e-3f);
    const Vector3 p = b->transform()->position();
    // The flipped sign makes 90 mean left on this plane too: sixty moves lead one unit along -x.
    EXPECT_NEAR(p.x, -60 * kDt, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
}

TEST_F(ZepBulletTest, ABulletTurnedByOtherCodeFliesOnFromItsNewRotation) {
    // The mover keeps its heading between frames; a turn from outside must still win.
    for (const float accelTurn : {0.0f, 30.0f}) {
        ZepBullet* b = Fire({.speed = 1.0f, .angle = 0.0f, .accelTurn = accelTurn});
        Step(10);
        ZepTransformExtention::SetEulerAnglesZ(b->transform(), 90.0f);
        const Vector3 at = b->transform()->position();
        Step();
        EXPECT_NEAR(Heading(b), 90.0f + accelTurn * kDt, 1e-3f) << "turn " << accelTurn;
        const Vector3 moved = b->transform()->position() - at;
        // The turn comes before the move, so the step follows the new heading: 90.5 degrees at 30
        // per second.
        const float dir = 90.0f + accelTurn * kDt;
        EXPECT_NEAR(moved.x, -std::sin(dir * kPi / 180.0f) * kDt, 1e-5f) << "turn " << accelTurn;
        EXPECT_NEAR(moved.y, std::cos(dir * kPi / 180.0f) * kDt, 1e-5f) << "turn " << accelTurn;
        engine::Destroy(b->gameObject());
        Step();
    }
}

TEST_F(ZepBulletTest, ABulletMovedByOtherCodeStepsOnFromItsNewPlace) {
    // The mover keeps the position it wrote; a move of the bullet or of a parent, or a new
    // parent, must still be where the next step starts.
    enum class Change { MoveBullet, MoveParent, NewParent };
    for (const Change change : {Change::MoveBullet, Change::MoveParent, Change::NewParent}) {
        engine::GameObject* parent = MakeObject("parent");
        ZepBullet* b = Fire({.speed = 1.0f, .angle = 90.0f});
        b->transform()->SetParent(parent->transform());
        Step(5);
        switch (change) {
            case Change::MoveBullet: b->transform()->SetPosition({3, 4, 0}); break;
            case Change::MoveParent: parent->transform()->SetPosition({1, 2, 0}); break;
            case Change::NewParent: {
                engine::GameObject* other = MakeObject("other");
                other->transform()->SetPosition({-2, 1, 0});
                b->transform()->SetParent(other->transform(), false);
                break;
            }
        }
        // Read after the change, so that only the mover's next step is measured. A mover starting
        // from its remembered place would show a jump here.
        const Vector3 at = b->transform()->position();
        Step();
        const Vector3 moved = b->transform()->position() - at;
        EXPECT_NEAR(moved.x, -kDt, 1e-5f) << static_cast<int>(change);
        EXPECT_NEAR(moved.y, 0.0f, 1e-5f) << static_cast<int>(change);
        engine::Destroy(b->gameObject());
        engine::Destroy(parent);
        Step();
    }
}

TEST_F(ZepBulletTest, SwitchedOffTheMoverStopsAndForgetsItsPlace) {
    ZepBullet* b = Fire({.speed = 1.0f, .angle = 45.0f});
    Step(10);
    b->gameObject()->SetActive(false);
    // No frame is stepped in between: the reset must be complete when SetActive(false) returns.
    EXPECT_FALSE(b->Shooting());
    EXPECT_EQ(b->transform()->localPosition(), Vector3::zero());
    EXPECT_NEAR(Heading(b), 0.0f, 1e-4f);
}

}  // namespace

// Beams through physics: reach and drawing, an obstacle and the head, damage ticks at both
// fire-rate factors, piercing, the flashing beam's sound and fade, the fan's placement and
// stopping.
#include <gtest/gtest.h>

#include <cmath>

#include "weapons_fixture.h"

namespace {

using engine::Vector3;
using weapons_testing::Target;
using weapons_testing::WeaponsFixture;

// Holds the set-up shared by the beam tests: Ray arms the ship with one twin ray and returns its
// beam, and Drawn measures what the line shows. The ship is kept in a member so that a test can
// reach it after arming.
class LazerTest : public WeaponsFixture {
protected:
    static constexpr Vector3 kShip{0.0f, -3.0f, 0.0f};  // 8 units below the top of the view

    // One twin ray straight up from the ship; the beam exists once the ship is made.
    BaseLazerBehaviour* Ray(bool piercing = false, float damage = 1.0f) {
        auto twin = Make<TwinLazerRay>();
        twin->lazerPrefab.SetPath("Pindle/Prefabs/Lasers/Lightning");
        twin->lazerProps = {{.size = 0.3f, .damage = damage, .isPiercing = piercing}};
        ship = Arm({twin}, kShip);
        // A null result stands for a failed arming or an empty beam list; the tests assert on it
        // before they touch the beam.
        if (ship == nullptr || twin->lazers->empty()) return nullptr;
        return twin->lazers->front().get();
    }
    // Only the y of the two line points is compared, so the result is a length just while the beam
    // points straight up.
    float Drawn(const BaseLazerBehaviour* beam) const {
        return beam->line->GetPosition(1).y - beam->line->GetPosition(0).y;
    }
    MainCharacterController* ship = nullptr;
};

TEST_F(LazerTest, AFreeBeamGrowsToTheTopAndIsDrawnBeyondItsReach) {
    BaseLazerBehaviour* beam = Ray();
    ASSERT_NE(beam, nullptr);
    beam->offsetRange = 1.0f;
    beam->speed = 0.5f;
    std::vector<float> drawn;
    for (int frame = 0; frame < 8; ++frame) {
        Step();
        drawn.push_back(Drawn(beam));
    }
    // Each frame adds speed plus offsetRange, 0.5 + 1.0 = 1.5, until 7.5 + 1.5 = 9 is cut to the 8
    // units between ship and top. The drawn length is one offsetRange more: 1, 2.5, 4 and so on up
    // to 9.
    const float reach[] = {0, 1.5f, 3, 4.5f, 6, 7.5f, 8, 8};
    for (std::size_t i = 0; i < drawn.size(); ++i) EXPECT_NEAR(drawn[i], reach[i] + 1.0f, 1e-3f) << "frame " << i;
    EXPECT_FALSE(beam->head->gameObject()->activeSelf());
}

TEST_F(LazerTest, ABeamTurnedAwayFromTheTopReachesNothing) {
    BaseLazerBehaviour* beam = Ray();
    ASSERT_NE(beam, nullptr);
    // At 90 degrees the beam lies level and never nears the top, the case where dividing by its
    // upward part would give infinity; hence the check that the tip stays finite. The larger
    // angles point it downward.
    for (float angle : {90.0f, 120.0f, 180.0f}) {
        beam->transform()->SetRotation(engine::Quaternion::AngleAxis(angle, Vector3::forward()));
        Step(3);
        EXPECT_EQ(beam->MaxRange(), 0.0f) << angle;
        EXPECT_NEAR(beam->_cacheRange, beam->offsetRange, 1e-5f) << angle << ": drawn offsetRange long";
        EXPECT_TRUE(std::isfinite(beam->_currentTip)) << angle;
    }
    beam->transform()->SetRotation(engine::Quaternion::identity());
    Step(30);
    EXPECT_NEAR(beam->_cacheRange, 8.0f + beam->offsetRange, 1e-3f) << "straight up again, it regrows";
}

TEST_F(LazerTest, AnEnemyInTheWayShortensTheBeamAndShowsTheHead) {
    Target* enemy = Enemy({0, 1.0f, 0}, {0.6f, 0.4f});
    BaseLazerBehaviour* beam = Ray();
    ASSERT_NE(beam, nullptr);
    Step(30);
    // The enemy's box is 0.4 high around y = 1, so its lower edge, the first thing the beam meets,
    // is at 1 - 0.2 = 0.8. Seen from the ship at y = -3 that is a range of 3.8 plus offsetRange.
    const float hitY = 0.8f;
    EXPECT_NEAR(beam->line->GetPosition(1).y, hitY + beam->offsetRange, 1e-3f);
    EXPECT_NEAR(beam->_cacheRange, hitY + beam->offsetRange - kShip.y, 1e-3f);
    ASSERT_TRUE(beam->head->gameObject()->activeSelf());
    EXPECT_NEAR(beam->head->position().y, hitY + beam->offsetRange, 1e-3f);

    engine::Destroy(enemy->gameObject());
    Step(30);
    EXPECT_FALSE(beam->head->gameObject()->activeSelf()) << "regrown past where the enemy was";
    // The bound is just under the free reach of 8, so it holds whatever small offsetRange the
    // prefab brings.
    EXPECT_GT(Drawn(beam), 7.9f);
}

TEST_F(LazerTest, TicksFollowTheTickRateAndTheFireRateFactor) {
    Target* slow = Enemy({0, 1.0f, 0});
    ASSERT_NE(Ray(), nullptr);
    Step(180);
    // A tick serves the physics steps of the next frame only: one frame in six has none.
    EXPECT_GE(slow->hits.size(), 4u);
    EXPECT_LE(slow->hits.size(), 6u);
    EXPECT_GT(effects->transform()->childCount(), 0) << "hit particles under the effect container";

    // The other factor should about double the rate: 9 to 12 hits in the same number of frames
    // against 4 to 6 before. Hits already taken are subtracted through the earlier count.
    Context::firerate = Context::FIRERATE_INACTION;
    const std::size_t before = slow->hits.size();
    Step(180);
    const std::size_t fast = slow->hits.size() - before;
    EXPECT_GE(fast, 9u);
    EXPECT_LE(fast, 12u);
}

TEST_F(LazerTest, APiercingBeamTicksEveryEnemyItTouches) {
    // The three boxes stand one above the other on the beam's line, below the top of the view at y
    // = 5. A beam that stopped at the first would leave b and c without hits.
    Target* enemies[] = {Enemy({0, 0, 0}, {0.4f, 0.4f}, "a"), Enemy({0, 1.5f, 0}, {0.4f, 0.4f}, "b"),
                         Enemy({0, 3.0f, 0}, {0.4f, 0.4f}, "c")};
    BaseLazerBehaviour* beam = Ray(true);
    ASSERT_NE(beam, nullptr);
    Step(180);
    EXPECT_FALSE(beam->head->gameObject()->activeSelf());
    EXPECT_GE(enemies[0]->hits.size(), 4u);
    for (Target* e : enemies) EXPECT_EQ(e->hits.size(), enemies[0]->hits.size()) << e->gameObject()->name();
}

class FlickTest : public LazerTest {
protected:
    // The fan gets one props entry per beam, and the number of entries decides how many beams
    // exist after arming. The caller still has to pass the fan to Arm.
    std::shared_ptr<FlickLazer> Fan(int beams, float offset = 0.0f, float angle = 0.0f) {
        auto fan = Make<FlickLazer>();
        fan->lazerPrefab.SetPath("Pindle/Prefabs/Lasers/FlickLightning");
        fan->offset = offset;
        fan->angle = angle;
        for (int i = 0; i < beams; ++i) fan->lazerProps.emplace_back("Pindle/Weapons/Props/Flick_00");
        return fan;
    }
    static float Alpha(const BaseLazerBehaviour* beam) {
        return beam->line->propertyBlock().GetFloat("_Alpha");
    }
};

TEST_F(FlickTest, ItSoundsAtEveryFlashAndFadesOverFifteenFrames) {
    auto fan = Fan(1);
    ship = Arm({fan}, kShip);
    ASSERT_NE(ship, nullptr);
    BaseLazerBehaviour* beam = fan->lazers->front().get();
    ASSERT_NE(beam, nullptr);
    int flashes = 0;
    std::vector<float> sinceFlash;
    // Starts above any alpha expected, so the first frame cannot pass for a rise; a flash is
    // counted only when alpha goes up from one frame to the next.
    float last = 2.0f;
    for (int frame = 0; frame < 180; ++frame) {
        Step();
        const float alpha = Alpha(beam);
        if (alpha > last) {
            ++flashes;
            sinceFlash.clear();
        }
        sinceFlash.push_back(alpha);
        last = alpha;
        // Index 0 is the frame of the flash itself. Indexes 1 to 13 must fall strictly, 14 is the
        // 15th frame and must be zero, and 15 shows that it stays there. The condition holds in
        // one frame only, after the first flash.
        if (flashes == 1 && sinceFlash.size() == 16) {
            for (std::size_t i = 1; i < 14; ++i) EXPECT_LT(sinceFlash[i], sinceFlash[i - 1]) << i;
            EXPECT_GT(sinceFlash[13], 0.0f);
            EXPECT_NEAR(sinceFlash[14], 0.0f, 1e-4f) << "faded out at the 15th frame";
            EXPECT_NEAR(sinceFlash[15], 0.0f, 1e-4f);
        }
    }
    EXPECT_GE(flashes, 7);
    EXPECT_EQ(Played("Zap"), flashes) << "a sound at every flash, with nothing in the way";
    EXPECT_FALSE(beam->GetComponent<engine::BoxCollider2D>()->enabled()) << "its box never deals damage";
    const float xPos = beam->line->propertyBlock().GetFloat("_XPos");
    EXPECT_EQ(xPos, std::floor(xPos));
    EXPECT_GE(xPos, 0.0f);
    EXPECT_LE(xPos, 4.0f);
}

TEST_F(FlickTest, ItDamagesOnlyWhatItsRayHitsOncePerFlash) {
    Target* inTheWay = Enemy({0, 1.0f, 0});
    // Its box spans x from 0.35 to 0.65, so the ray at x = 0 passes it by.
    Target* beside = Enemy({0.5f, 2.0f, 0}, {0.3f, 0.3f}, "beside");
    auto fan = Fan(1);
    ASSERT_NE(Arm({fan}, kShip), nullptr);
    Step(180);
    EXPECT_EQ(static_cast<int>(inTheWay->hits.size()), Played("Zap"));
    EXPECT_TRUE(beside->hits.empty());
}

TEST_F(FlickTest, AFanOfThreeSpreadsAndTurnsItsBeams) {
    auto fan = Fan(3, 0.5f, 15.0f);
    ship = Arm({fan}, kShip);
    ASSERT_NE(ship, nullptr);
    ASSERT_EQ(fan->lazers->size(), 3u);
    // With offset 0.5 the first beam stands on the right and leans right (a negative z angle turns
    // clockwise), the last mirrors it, and the middle one stays straight.
    const float xs[] = {0.5f, 0.0f, -0.5f};
    const float angles[] = {-15.0f, 0.0f, 15.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        engine::Transform* t = (*fan->lazers)[i]->transform();
        EXPECT_NEAR(t->position().x - kShip.x, xs[i], 1e-4f);
        // Euler angles may come back as 345 where -15 is expected; the remainder by 360 treats the
        // two as equal.
        EXPECT_NEAR(std::remainder(t->eulerAngles().z - angles[i], 360.0f), 0.0f, 1e-3f);
        EXPECT_EQ(t->parent(), ship->transform()) << "the beams follow the ship";
        EXPECT_FLOAT_EQ((*fan->lazers)[i]->damage, 2.0f);
        EXPECT_FLOAT_EQ((*fan->lazers)[i]->tickRate, 0.35f);
    }
}

TEST_F(FlickTest, StoppingTwiceDoesNothingTheSecondTime) {
    auto fan = Fan(2);
    MainCharacterController* armed = Arm({fan}, kShip);
    ASSERT_NE(armed, nullptr);
    Step(5);
    // Stopping empties the weapon's list, so the beams are noted beforehand; they live on,
    // switched off and parked far to the side.
    std::vector<BaseLazerBehaviour*> beams;
    for (const auto& beam : *fan->lazers) beams.push_back(beam.get());
    ASSERT_EQ(beams.size(), 2u);
    armed->StopCurrentWeapon();
    EXPECT_TRUE(fan->lazers->empty());
    std::vector<Vector3> parked;
    for (BaseLazerBehaviour* beam : beams) {
        EXPECT_FALSE(beam->gameObject()->activeSelf());
        EXPECT_GT(beam->transform()->position().x, 150.0f) << "moved away";
        parked.push_back(beam->transform()->position());
    }
    const std::size_t errors = ErrorCount();
    armed->StopCurrentWeapon();
    EXPECT_EQ(ErrorCount(), errors);
    // An exact comparison: a second stop that moved the beams again would show up here.
    for (std::size_t i = 0; i < beams.size(); ++i) EXPECT_EQ(beams[i]->transform()->position(), parked[i]);
    Step(5);
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "battle/containers.h"
#include "battle/item_game_interface.h"
#include "combat/golden_bird.h"
#include "combat/wave_event.h"
#include "engine/time/time.h"
#include "enemy_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class GoldenBirdTest : public enemy_testing::EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        items = MakeWith<ItemContain>("Items");
        engine::Instantiate(LoadTemplate("Pindle/Prefabs/Showers/GoldenBird"));
        bird = BrackleGoldController::Instance.get();
    }

    WaveEvent* BirdEvent(int maxCoin, int maxTime) {
        WaveEvent* e = MakeWith<WaveEvent>("bird event");
        e->waveEvent = WaveEvent::WaveEventType::CALLGOLDBRACKLE;
        e->ShowBonus_maxCoin = maxCoin;
        e->ShowBonus_maxTime = maxTime;
        return e;
    }
    // One hit; true when it spilled a coin.
    bool Hit() {
        bird->_coinTemp = nullptr;
        bird->TakeDamage(1.0f, false);
        return static_cast<bool>(bird->_coinTemp);
    }

    ItemContain* items = nullptr;
    BrackleGoldController* bird = nullptr;
};

TEST_F(GoldenBirdTest, CreationHidesTheBird) {
    ASSERT_NE(bird, nullptr);
    EXPECT_FALSE(bird->gameObject()->activeSelf());
    EXPECT_EQ(Lines(engine::LogLevel::Log, "INIT").size(), 1u);
}

// Hits every 0.1 s from the event's start: none spills during the 1-s fly-in; then the limits
// decide how many coins come and when the bird leaves (1 s home after the limit).
TEST_F(GoldenBirdTest, TheLimitsEndTheBird) {
    struct Case {
        int maxCoin, maxTime;
        int coinsMin, coinsMax;
        float goneMin, goneMax;  // seconds until the event is gone
        bool shown;
    };
    const Case cases[] = {
        {100, 10, 85, 92, 10.9f, 11.2f, true},  // time first
        {5, 0, 5, 5, 2.4f, 2.7f, true},         // at the fifth coin
        {0, 8, 66, 72, 8.9f, 9.2f, true},       // coins without limit for 8 s
        {-1, 8, 0, 0, 8.9f, 9.2f, true},        // no coins at all
        {0, 0, 0, 0, 0.0f, 0.05f, false},       // nothing could end it
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.maxCoin) + ", " + std::to_string(c.maxTime);
        const std::size_t errors = ErrorCount("Goldend brackle: Infinity Loop,auto destroy");
        engine::Ref<GameObject> event = BirdEvent(c.maxCoin, c.maxTime)->gameObject();
        Step();
        EXPECT_EQ(bird->gameObject()->activeSelf(), c.shown) << what;
        int coins = 0, frames = 1, flyInCoins = 0;
        while (event && frames < 60 * 14) {
            if (frames % 6 == 0 && bird->gameObject()->activeSelf() && Hit()) {
                ++coins;
                if (frames < 60) ++flyInCoins;
            }
            Step();
            ++frames;
        }
        const float gone = static_cast<float>(frames) / 60.0f;
        EXPECT_FALSE(event) << what;
        EXPECT_EQ(flyInCoins, 0) << what;
        EXPECT_GE(coins, c.coinsMin) << what;
        EXPECT_LE(coins, c.coinsMax) << what;
        EXPECT_GE(gone, c.goneMin) << what;
        EXPECT_LE(gone, c.goneMax) << what;
        EXPECT_FALSE(bird->gameObject()->activeSelf()) << what;
        EXPECT_EQ(ErrorCount("Goldend brackle: Infinity Loop,auto destroy"), errors + (c.shown ? 0 : 1)) << what;
    }
}

// A coin flies 0.3 s to the bird's side, then falls as a pickup under the item container.
TEST_F(GoldenBirdTest, EachCoinFliesAsideThenFallsAsAPickup) {
    BirdEvent(3, 0);
    Step(70);
    ASSERT_TRUE(Hit());
    ItemGameInterface* coin = bird->_coinTemp.get();
    EXPECT_EQ(coin->transform()->parent(), items->transform());
    const Vector3 spilled = bird->_coinPos;
    Step(17);  // most of the 0.3-s flight to the side
    EXPECT_GE(std::abs(coin->transform()->position().x - spilled.x), 0.6f);
    Step(3);
    const Vector3 aside = coin->transform()->position();
    Step(60);
    EXPECT_LT(coin->transform()->position().y, aside.y - 0.3f) << "falling";
    EXPECT_TRUE(coin->gameObject()->activeSelf());
}

// The hit animation holds "indam" for a second, and only one runs at a time.
TEST_F(GoldenBirdTest, AHitPlaysTheHurtLookForASecond) {
    BirdEvent(0, 5);
    Step(70);
    Hit();
    Hit();
    EXPECT_TRUE(bird->_isAnimPlay);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "Play anim").size(), 1u);
    Step(65);
    EXPECT_FALSE(bird->_isAnimPlay);
}

// A minimum distance no point of the wander box can keep draws a bounded number of times and
// takes the last point, so the bird still wanders.
TEST_F(GoldenBirdTest, AnImpossibleDistanceStillGivesAWanderPoint) {
    bird->DistanceMinToPlayer = 100.0f;
    BirdEvent(0, 3);
    Step(90);
    const Vector3 p = bird->_tempVector;
    EXPECT_TRUE(p.x >= -2.4f && p.x <= 2.4f && p.y >= -2.4f && p.y <= 4.0f);
    EXPECT_TRUE(engine::tween::IsTweening(bird->transform()));
}

}  // namespace

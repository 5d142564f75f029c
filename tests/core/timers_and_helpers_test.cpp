/*
 * Tests the small gameplay helpers: manual timers, the seeded shuffle, random ranges, cached
 * waits, the game clock and the weapon upgrade records. The timers keep their state in a float
 * owned by the caller and read the frame time, so a test steps the engine before calling them.
 * Cases that depend on the date pin the shared wall clock and reset it afterwards. Upgrade records
 * are checked through the preference keys they are stored under as well as through the helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/function_extension.h"
#include "core/horvane.h"
#include "core/kivo.h"
#include "core/yielders.h"
#include "data/progress_store.h"
#include "engine/base/datetime.h"
#include "engine/prefs/prefs.h"
#include "support/engine_fixture.h"

namespace {

class TimersTest : public engine::testing::EngineFixture {};

TEST_F(TimersTest, CountdownFiresOnceThenStaysIdle) {
    // At 0.3 s a call the timer goes 0.7, 0.4, 0.1, -0.2, so the fourth call returns 1. It is then
    // set to StopValue, and later calls return -1 without firing again.
    float timer = 1.0f;
    std::vector<int> results;
    for (int i = 0; i < 6; ++i) {
        Step(1, 0.3);
        results.push_back(Kivo::ManualCoutdown(timer, 0.0f));
    }
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 1, -1, -1}));
    EXPECT_EQ(timer, Kivo::StopValue);

    // A positive manual time steps by 0.1 whatever the frame time.
    timer = 0.25f;
    Step(1, 0.3);
    // The values run 0.15, 0.05, -0.05, so the third call fires. Had the 0.3 s frame time been
    // used, the first call would have fired.
    EXPECT_EQ(Kivo::ManualCoutdown(timer, 5.0f), 0);
    EXPECT_EQ(Kivo::ManualCoutdown(timer, 5.0f), 0);
    EXPECT_EQ(Kivo::ManualCoutdown(timer, 5.0f), 1);
}

TEST_F(TimersTest, CountUpReachesItsTime) {
    float timer = 0.0f;
    Step(1, 0.3);
    // No step is needed between the calls, since each adds the same frame time: 0.3 is below 0.5,
    // 0.6 reaches it, and the call after that reports -1.
    EXPECT_EQ(Kivo::ManualInvoke(timer, 0.5f), 0);
    EXPECT_EQ(Kivo::ManualInvoke(timer, 0.5f), 1);
    EXPECT_EQ(Kivo::ManualInvoke(timer, 0.5f), -1);
    // A negative time counts as reached at once, even on a timer that has just reported itself
    // finished.
    EXPECT_EQ(Kivo::ManualInvoke(timer, -1.0f), 1);
}

TEST_F(TimersTest, ShuffleIsFisherYatesFromTheEndOnTheSeededSource) {
    std::vector<int> empty, one{7};
    Kivo::SeedShuffle(42);
    Kivo::Shuffle(empty);
    Kivo::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});

    std::vector<int> list(10);
    std::iota(list.begin(), list.end(), 0);
    std::vector<int> expected = list;
    engine::SystemRandom reference(42);  // lists of 0 and 1 element drew nothing
    // Repeats the expected draws by hand: n runs from 10 down to 2, and Next(n) picks an index
    // from 0 to n - 1 to swap with the last open place. The shuffle must make the same nine draws
    // in the same order, or the lists differ.
    for (int n = 10; n > 1; --n) std::swap(expected[reference.Next(n)], expected[n - 1]);

    Kivo::Shuffle(list);
    EXPECT_EQ(list, expected);
    EXPECT_TRUE(std::is_permutation(list.begin(), list.end(), expected.begin()));
}

TEST_F(TimersTest, RandomRanges) {
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Kivo::ValueIntObject(3, 3).GetValue(), 3);
        // The upper bound is excluded, so 3 to 5 yields 3 or 4; equal bounds simply return that
        // number.
        const int v = Kivo::ValueIntObject(3, 5).GetValue();
        EXPECT_TRUE(v == 3 || v == 4) << v;
        // The third argument is a value that must not come up.
        EXPECT_NE(Kivo::PefectRandom(0, 2, 1), 1);
    }
    EXPECT_EQ(Kivo::ValueObject(2.5f).GetValue(), 2.5f);
    EXPECT_EQ((RandomValue{1.5f, 1.5f}).GetValue(), 1.5f);
}

TEST_F(TimersTest, CurrencySymbolOfAnIsoCode) {
    // Starts with text so that the failed lookup below is seen to clear the output instead of
    // leaving the old symbol.
    std::string symbol = "stale";
    EXPECT_TRUE(Kivo::TryGetCurrencySymbol("USD", symbol));
    EXPECT_EQ(symbol, "$");
    EXPECT_EQ(Lines(engine::LogLevel::Log, "USD goto $").size(), 1u);
    EXPECT_FALSE(Kivo::TryGetCurrencySymbol("XTS", symbol));
    EXPECT_EQ(symbol, "");
}

TEST_F(TimersTest, YieldersCacheByExactDuration) {
    // Comparing addresses shows that the same cached object comes back. The float itself is the
    // key, so even 0.50001 gets its own entry.
    EXPECT_EQ(&Yielders::Get(0.5f), &Yielders::Get(0.5f));
    EXPECT_NE(&Yielders::Get(0.5f), &Yielders::Get(0.50001f));
    EXPECT_EQ(Yielders::Get(0.5f).seconds, 0.5f);
}

TEST_F(TimersTest, GameClockFollowsTheInjectedWallClockLessItsOffset) {
    const auto pinned = engine::DateTime(2024, 3, 1, 12, 0, 0, engine::DateTimeKind::Utc);
    engine::WallClock::SetSource([pinned] { return pinned.Ticks(); });
    Horvane* clock = Horvane::Instance();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->gameObject()->name(), "HorvaneSingleton");
    EXPECT_EQ(Horvane::Instance(), clock);
    EXPECT_EQ(clock->Now(), engine::DateTime::Now());
    clock->timeOffset = 3600;
    // The offset is in seconds and is subtracted, so 3600 puts the game clock one hour behind.
    EXPECT_EQ(clock->Now(), engine::DateTime::Now().AddSeconds(-3600));
    EXPECT_FALSE(clock->IsUsingSystemTime());
    // The progress store measures its dated defaults on the same clock, until it is gone.
    EXPECT_EQ(BrackleDataManager::GameClockNow(), clock->Now());
    // Destroyed at once, without waiting for a step, so that the next line already sees no clock
    // and falls back to the system time.
    engine::DestroyImmediate(clock->gameObject());
    EXPECT_EQ(BrackleDataManager::GameClockNow(), engine::DateTime::Now());
    engine::WallClock::Reset();
}

TEST_F(TimersTest, WeaponUpgradeRecords) {
    engine::Prefs::Install(nullptr);
    // A type with nothing but WeaponId is enough for these helpers. The level is stored under the
    // bare id, the other records under a prefix plus the id.
    struct Weapon {
        std::string WeaponId = "laser";
    } weapon;
    EXPECT_EQ(FunctionExtension::GetWeaponLevel(weapon), 0);
    FunctionExtension::SetWeaponLevel(weapon, 3);
    EXPECT_EQ(engine::Prefs::GetInt("laser"), 3);

    // A stored 2 does not count as upgrading, so the flag is not simply any value other than zero.
    engine::Prefs::SetInt("UPGRADING_laser", 2);
    EXPECT_FALSE(FunctionExtension::IsUpgrading(weapon));
    FunctionExtension::SetUpgrading(weapon, true);
    EXPECT_TRUE(FunctionExtension::IsUpgrading(weapon));

    const auto pinned = engine::DateTime(2024, 3, 1, 12, 0, 0, engine::DateTimeKind::Local);
    // The source must supply UTC ticks, so the pinned local time is converted first.
    engine::WallClock::SetSource([pinned] { return pinned.ToUniversalTime().Ticks(); });
    EXPECT_EQ(FunctionExtension::GetWeaponLastUpgradeTime(weapon), engine::DateTime::Now());
    EXPECT_FALSE(
        engine::Prefs::HasKey("LAST_UPGRADE_laser"));  // never upgraded: now, nothing stored
    FunctionExtension::SetWeaponLastUpgradeTime(weapon);
    EXPECT_EQ(engine::Prefs::GetString("LAST_UPGRADE_laser"),
              std::to_string(engine::DateTime::Now().ToBinary()));
    // The clock is released before reading back, so a match with the pinned time can come only
    // from the stored record.
    engine::WallClock::Reset();
    EXPECT_EQ(FunctionExtension::GetWeaponLastUpgradeTime(weapon), pinned);
}

TEST_F(TimersTest, FindClosestObjectWithTagTakesTheFarthestAbove) {
    engine::Tags::Define("Enemy");
    engine::GameObject* self = MakeObject("self");
    auto place = [&](const char* name, float y) {
        engine::GameObject* go = MakeObject(name);
        go->SetTag("Enemy");
        go->transform()->SetPosition({0, y, 0});
        return go;
    };
    EXPECT_EQ(FunctionExtension::FindClosestObjectWithTag(self, "Enemy"), nullptr);
    // Objects lower than the searcher are passed over, so this one alone still gives null.
    place("below", -9);
    EXPECT_EQ(FunctionExtension::FindClosestObjectWithTag(self, "Enemy"), nullptr);
    place("near", 2);
    engine::GameObject* far = place("far", 5);
    // At equal height the object found first is kept, so the twin does not replace it.
    place("far twin", 5);
    EXPECT_EQ(FunctionExtension::FindClosestObjectWithTag(self, "Enemy"), far);
}

}  // namespace

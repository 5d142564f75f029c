// The debug lock (3 / 8 / 3 taps, nothing out of order) and the panel it opens: kept across
// scene visits, its ship, speed, coin and capsule buttons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "battle/player.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "frontend/debug_panel.h"
#include "frontend_fixture.h"

namespace {

// Taps the three lock controls in scripted orders, counts the debug panels that appear, then
// presses the panel's buttons and checks their effect on ship, time scale and stored values. The
// lock tests describe taps as strings and count panels with a scene-wide search. Panels outlive a
// scene load, so a test that expects a fresh count has to destroy them itself. The button tests
// make a panel directly, without going through the lock.
class DebugPanelTest : public frontend_testing::FrontendFixture {
protected:
    // Taps in order: '1', '2', '3' for the three controls.
    static void Tap(CScript* lock, std::string_view taps) {
        for (char tap : taps) {
            if (tap == '1') lock->OnClickB1();
            if (tap == '2') lock->OnClickB2();
            if (tap == '3') lock->OnClickB3();
        }
    }
    static std::size_t Panels() { return engine::FindObjectsOfType<CPanel>().size(); }
    // Here `seconds` is a number of taps on the second control, not a time. Code("111", 8, "333")
    // gives "11122222222333", 14 taps.
    static std::string Code(std::string_view before, int seconds, std::string_view after) {
        return std::string(before) + std::string(static_cast<std::size_t>(seconds), '2') + std::string(after);
    }
};

TEST_F(DebugPanelTest, OnlyThreeEightThreeInOrderOpensOnePanel) {
    // Several wrong codes hold the right number of each tap and differ only in order. "a second
    // too early" has three firsts, eight seconds and three thirds, but one second comes before the
    // last first. After a success the same lock accepts no further code, so a full second entry
    // still leaves one panel.
    const struct {
        const char* name;
        std::string taps;
        std::size_t panels;
    } cases[] = {
        {"3 / 8 / 3", Code("111", 8, "333"), 1},
        {"four firsts", Code("1111", 8, "333"), 0},
        {"a second too early", "112" + Code("1", 7, "333"), 0},
        {"a third before eight seconds", Code("111", 7, "3") + "2" + "33", 0},
        {"nine seconds", Code("111", 9, "333"), 0},
        {"taps after success", Code("111", 8, "333") + "333" + Code("111", 8, "333"), 1},
        {"a first after the seconds", Code("111", 8, "1333"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* lock = MakeWith<CScript>(c.name);
        Tap(lock, c.taps);
        EXPECT_EQ(Panels(), c.panels);
        EXPECT_EQ(Logged("Success!"), c.panels);
        EXPECT_FALSE(lock->isPass);  // a success clears it too
        // A surviving panel would be counted in the next case.
        for (CPanel* panel : engine::FindObjectsOfType<CPanel>()) engine::DestroyImmediate(panel->gameObject());
        engine::DestroyImmediate(lock->gameObject());
        // Logged counts the whole console, so "Success!" lines must not carry over either.
        engine::Console::ClearLines();
    }
}

TEST_F(DebugPanelTest, EachVisitStartsAgainAndEveryPanelSurvives) {
    for (int visit = 1; visit <= 2; ++visit) {
        ASSERT_NE(LoadScene("Empty"), nullptr);
        auto* lock = MakeWith<CScript>("Lock");
        Tap(lock, Code("111", 8, "333"));
        Step();
        // The panel from visit 1 is still there on visit 2, while the new lock opens another one:
        // 1, then 2.
        EXPECT_EQ(Panels(), static_cast<std::size_t>(visit));
    }
    // A further load without a lock adds no panel and removes none.
    ASSERT_NE(LoadScene("Empty"), nullptr);
    Step();
    EXPECT_EQ(Panels(), 2u);
}

TEST_F(DebugPanelTest, InvulnerabilityActsOnTheBattlesShipOnly) {
    auto* panel = MakeWith<CPanel>("Panel");
    panel->OnClickInvul();  // no battle: nothing to reach
    panel->OnClickOffInvul();

    auto* root = MakeWith<PlayerContainer>("Player");
    // The ship list is still empty here, so the button must cope with a root that has no current
    // ship.
    panel->OnClickInvul();  // a player root without a ship
    auto* ship = MakeObject("Ship", root->gameObject())->AddComponent<MainCharacterController>();
    // Registers the ship by hand. CurrentPlayerIndex then selects it as entry 0.
    root->_shipsInUsed.push_back(ship);
    root->CurrentPlayerIndex = 0;
    // The flag must start true, or the change below would prove nothing.
    ASSERT_TRUE(ship->canTakeDamage);
    panel->OnClickInvul();
    EXPECT_FALSE(ship->canTakeDamage);
    panel->OnClickOffInvul();
    EXPECT_TRUE(ship->canTakeDamage);
}

TEST_F(DebugPanelTest, TripleSpeedStaysUntilOtherCodeSetsTheScale) {
    auto* panel = MakeWith<CPanel>("Panel");
    panel->OnClickSpeed();
    Step(30);
    // The scale has to hold through a scene load as well as through ordinary frames.
    ASSERT_NE(LoadScene("Empty"), nullptr);
    Step(30);
    EXPECT_EQ(engine::Time::timeScale(), 3.0f);
}

// Coins and capsules reach the disk at once: a second store opened on the file reads them.
TEST_F(DebugPanelTest, CoinsAndCapsulesAreAddedAndFlushed) {
    // The process id keeps test runs at the same time from sharing one file.
    const auto file = std::filesystem::path(::testing::TempDir()) /
                      ("kelvarin-cpanel-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>(file.string()));
    BrackleDataManager::SetCoin(250);
    auto* panel = MakeWith<CPanel>("Panel");
    // With nothing stored the count reads 2, so adding 10 gives the 12 expected below.
    EXPECT_EQ(BrackleDataManager::CapsuleWarp(), 2);
    panel->OnClickGold();
    panel->OnClickCapsule();
    // Opened while the first store is still installed, so it sees only what the buttons have
    // already written out: 250 + 1000 coins.
    engine::SqlitePrefStore stored(file.string());
    EXPECT_EQ(stored.GetInt("COIN"), 1250);
    EXPECT_EQ(stored.GetInt("CAPSULE_WARP"), 12);
    // Releases the installed store before its file is deleted.
    engine::Prefs::Install(nullptr);
    std::filesystem::remove(file);
}

}  // namespace

// The end menus of the shipped "MainGame" scene on land saves in a real data folder, read back
// from disk: the win recorded (stars kept at their best, the best score only when beaten, the
// unlock flag), next level through the land, the ways out, and the show at time scale 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "data/save_game_system.h"
#include "engine/platform/platform.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "frontend/end_menus.h"
#include "frontend_fixture.h"

namespace {

// Plays the win and end menus of the shipped scene against save files in a temporary folder and
// checks what reaches the disk, which scene is requested and how the show moves. A test seeds a
// save and the global Context, loads the scene, sets the menu's values and steps one frame, in
// which the menu reads the save and a win is recorded. That order matters, since values set after
// the first frame come too late. Results are read back through a new load of the file, not from
// the menu. The buttons are called directly, and their scene requests are checked in the log.
constexpr const char* kLand = "Test/EndMenus/Land5";  // five nodes, "1-1" to "1-5"
// The last part of the land path, which names the land's save. The file on disk is Land5.sav.
constexpr const char* kSave = "Land5";

struct SaveSeed {
    // Index of the furthest node reached, counted from 0, so 2 stands for "1-3".
    int level;
    int stars;  // of "1-3"; 0: no entry
    // Written only when stars is above 0.
    int best;
};

class EndMenuTest : public frontend_testing::FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kelvarin-endmenus-") + info->name() + "-" + std::to_string(::getpid());
        // Names of parameterised tests contain slashes, which would otherwise become nested
        // folders.
        std::replace(name.begin(), name.end(), '/', '-');
        root = std::filesystem::path(::testing::TempDir()) / name;
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        // Set before any save is written or scene loaded, so that all of them use this test's own
        // folder.
        engine::DataFolder::SetRoot(root);
        Context::CurrentLand = kLand;
        Context::CurrentLevel = "1-3";
        // Must agree with the name above: "1-3" is the third node, index 2.
        Context::CurrentLevelIndex = 2;
    }
    void TearDown() override {
        FrontendFixture::TearDown();
        Context::CurrentLand.clear();
        Context::CurrentLevel.clear();
        Context::CurrentLevelIndex = 0;
        // A win leaves the global time scale at 0, which would freeze the tests that follow.
        engine::Time::SetTimeScale(1.0f);
        std::filesystem::remove_all(root);
    }

    static void Seed(SaveSeed seed) {
        LevelSaveGame save;
        save.CurrentLevel = seed.level;
        // Zero stars leaves both tables without an entry, which differs from an entry holding 0.
        if (seed.stars > 0) {
            save.StarDictionary.Set("1-3", seed.stars);
            save.ScoreDictionary.Set("1-3", seed.best);
        }
        ASSERT_TRUE(SaveGameSystem::SaveGame(save, kSave));
    }
    static std::unique_ptr<LevelSaveGame> OnDisk() {
        // Takes the loaded object over as its concrete type. The result is null when there is no
        // save to load, so callers check it first.
        auto* loaded = dynamic_cast<LevelSaveGame*>(SaveGameSystem::LoadGame(kSave).release());
        return std::unique_ptr<LevelSaveGame>(loaded);
    }
    static int Entry(const Dictionary<std::string, int32_t>& table, const std::string& level) {
        const int32_t* value = table.Find(level);
        // -1 marks a missing entry, so a recorded 0 can be told apart from nothing recorded.
        return value ? *value : -1;
    }

    // The shipped scene with the win menu set to `star` and `score` before its first frame.
    WinMenu* ShowWin(int star, int score) {
        if (LoadScene("MainGame") == nullptr) return nullptr;
        WinMenu* menu = engine::FindObjectOfType<WinMenu>();
        EXPECT_NE(menu, nullptr);
        if (menu == nullptr) return nullptr;
        // Star and score go in between the load and the first step, because the win is recorded in
        // that first frame.
        menu->Star = star;
        menu->Score = score;
        Step();
        return menu;
    }
    // The scene's end menu (switched off in the file), switched on and through its first frame.
    EndGameMenu* ShowEnd() {
        if (LoadScene("MainGame") == nullptr) return nullptr;
        // Switched off before the first frame, so the win menu does not record a result of its
        // own.
        engine::FindObjectOfType<WinMenu>()->gameObject()->SetActive(false);
        EndGameMenu* menu = nullptr;
        // The argument includes inactive objects, which the search needs because this menu is off
        // in the scene file.
        for (EndGameMenu* found : engine::FindObjectsOfType<EndGameMenu>(true)) {
            // WinMenu derives from EndGameMenu and turns up in the same search, so it is filtered
            // out.
            if (dynamic_cast<WinMenu*>(found) == nullptr) menu = found;
        }
        EXPECT_NE(menu, nullptr);
        if (menu == nullptr) return nullptr;
        menu->gameObject()->SetActive(true);
        Step();
        return menu;
    }
    static int StarsShown(const WinMenu* menu) {
        int shown = 0;
        for (const auto& star : menu->stars) shown += star->gameObject()->activeSelf() ? 1 : 0;
        return shown;
    }

    std::filesystem::path root;
};

// The level played is index 2. Stars and score are kept separately, so a result of 2 stars and
// 1500 points over 3 and 1200 leaves 3 and 1500. The unlock flag is set only when the saved
// furthest node is the one played: a save at 2 gets it, a save at 4 does not. A win without stars
// still creates an entry with 0.
TEST_F(EndMenuTest, AWinKeepsTheBestStarsAndScoreAndFlagsTheFurthestNode) {
    const struct {
        const char* name;
        SaveSeed seed;
        int star, score;
        int stars, best;
        bool flag;
    } cases[] = {
        {"furthest node, lower result", {2, 3, 1200}, 2, 900, 3, 1200, true},
        {"furthest node, better score", {2, 3, 1200}, 2, 1500, 3, 1500, true},
        {"an equal score keeps the entry", {2, 2, 1500}, 3, 1500, 3, 1500, true},
        {"first win of a node behind the furthest", {4, 0, 0}, 1, 700, 1, 700, false},
        {"no stars", {2, 0, 0}, 0, 300, 0, 300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites the file left by the previous row, so no result carries over.
        Seed(c.seed);
        WinMenu* menu = ShowWin(c.star, c.score);
        ASSERT_NE(menu, nullptr);
        const auto save = OnDisk();
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(Entry(save->StarDictionary, "1-3"), c.stars);
        EXPECT_EQ(Entry(save->ScoreDictionary, "1-3"), c.best);
        EXPECT_EQ(save->UnlockNextLevel, c.flag);
        // A win only sets the flag. The saved level itself moves on with the next level button.
        EXPECT_EQ(save->CurrentLevel, c.seed.level);
        EXPECT_EQ(StarsShown(menu), c.star);
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    }
}

TEST_F(EndMenuTest, AWinWithoutLandOrLevelNameRecordsNothingAndStillPlays) {
    const struct {
        const char* name;
        const char* land;
        const char* level;
        // A missing land is silent, a missing level name warns once, and a land that cannot be
        // loaded logs one error.
        std::size_t warnings, errors;
    } cases[] = {
        {"no land", "", "1-3", 0, 0},
        {"no level name", kLand, "", 1, 0},
        {"a land that does not resolve", "Test/EndMenus/NoSuchLand", "1-3", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Console::ClearLines();
        Context::CurrentLand = c.land;
        Context::CurrentLevel = c.level;
        WinMenu* menu = ShowWin(3, 1500);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Lines(engine::LogLevel::Warning, "the win is not recorded").size(), c.warnings);
        EXPECT_EQ(ErrorCount("EndGameMenu: no land data"), c.errors);
        if (const auto save = OnDisk()) {  // the empty save of a land without one
            EXPECT_EQ(save->StarDictionary.Count(), 0);
            EXPECT_EQ(save->ScoreDictionary.Count(), 0);
        }
        EXPECT_EQ(StarsShown(menu), 3);
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        // 180 frames are three seconds, just past the end of the score count at 2.9 s.
        Step(180);
        EXPECT_EQ(menu->scoreText->text(), "1500");
        // Removes any save this row left, so the next row starts without one.
        SaveGameSystem::DeleteSaveGame(kSave);
    }
}

TEST_F(EndMenuTest, AGarbledSaveIsSetAsideAndTheWinGoesIntoAFreshOne) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // scene loads.
    std::ofstream(root / "Land5.sav") << "not a save";
    ASSERT_NE(ShowWin(2, 800), nullptr);
    EXPECT_TRUE(std::filesystem::exists(root / "Land5.sav.corrupt"));
    const auto save = OnDisk();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(Entry(save->StarDictionary, "1-3"), 2);
    EXPECT_EQ(Entry(save->ScoreDictionary, "1-3"), 800);
    EXPECT_FALSE(save->UnlockNextLevel);  // a fresh save stands at node 0
}

// The save is read at the first frame only: a file written afterwards is overwritten by the
// buttons with what the menu holds.
TEST_F(EndMenuTest, TheSaveIsReadOnceAtTheFirstFrame) {
    Seed({2, 3, 1200});
    EndGameMenu* menu = ShowEnd();
    ASSERT_NE(menu, nullptr);
    // Written after the menu has read its copy, with clearly different values: level 0 and best
    // score 10.
    Seed({0, 1, 10});
    menu->OnClickNextLevelButton();
    const auto save = OnDisk();
    // The menu's copy stood at 2, and moving past index 2 makes it 3. Reading the file again would
    // have lost the 1200.
    EXPECT_EQ(save->CurrentLevel, 3);
    EXPECT_EQ(Entry(save->ScoreDictionary, "1-3"), 1200);
}

struct NextCase {
    const char* name;
    const char* land;
    // Index of the node just played, which may lie behind the saved level.
    int index;
    int saved;  // the save's level before
    int level;  // after
    const char* scene;
    const char* levelName;
};

void PrintTo(const NextCase& c, std::ostream* os) { *os << c.name; }

class EndMenuNextTest : public EndMenuTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(EndMenuNextTest, NextLevelWalksTheLandAndPastItsLastNodeGoesToTheZoneMap) {
    const NextCase& c = GetParam();
    LevelSaveGame seeded;
    seeded.CurrentLevel = c.saved;
    // Set beforehand so that the test can see the button clear it.
    seeded.UnlockNextLevel = true;
    ASSERT_TRUE(SaveGameSystem::SaveGame(seeded, kSave));
    Context::CurrentLand = c.land;
    // The same name in every row, so a changed name must have come from the land and an unchanged
    // one shows that no next node was found.
    Context::CurrentLevel = "1-5";
    Context::CurrentLevelIndex = c.index;
    EndGameMenu* menu = ShowEnd();
    ASSERT_NE(menu, nullptr);
    // Stopped on purpose, so the check below proves that the button starts time again.
    engine::Time::SetTimeScale(0.0f);
    menu->OnClickNextLevelButton();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(LoggedExactly(std::string("LoadLevelAsyn ") + c.scene), 1u);
    EXPECT_EQ(Context::CurrentLevel, c.levelName);
    // An empty string has the terminator as its first character, which marks the row without a
    // land.
    const bool land = *c.land != '\0';
    // The index goes up even past the last node, from 4 to 5, while the level name stays.
    EXPECT_EQ(Context::CurrentLevelIndex, land ? c.index + 1 : c.index);
    const auto save = OnDisk();
    EXPECT_EQ(save->CurrentLevel, c.level);
    EXPECT_EQ(save->UnlockNextLevel, !land);  // cleared, or untouched without a land
}

// The saved level rises only when the played node was the furthest. From index 1, a save at 1
// becomes 2, but a save at 4 stays at 4. Index 4 is the last of five nodes, so the next step leads
// to the zone map.
INSTANTIATE_TEST_SUITE_P(Nodes, EndMenuNextTest,
                         ::testing::Values(NextCase{"MiddleNode", kLand, 1, 1, 2, "MainGame", "1-3"},
                                           NextCase{"BehindTheFurthest", kLand, 1, 4, 4, "MainGame", "1-3"},
                                           NextCase{"LastNode", kLand, 4, 4, 5, "ChooseZone", "1-5"},
                                           NextCase{"NoLand", "", 1, 1, 1, "ChooseZone", "1-5"}),
                         [](const ::testing::TestParamInfo<NextCase>& info) { return info.param.name; });

struct ButtonCase {
    const char* scene;
    // A pointer to a base class method, which the test calls on a WinMenu.
    void (EndGameMenu::*click)();
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.scene; }

class EndMenuButtonTest : public EndMenuTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(EndMenuButtonTest, EachWayOutLoadsItsSceneAndRestartsTime) {
    WinMenu* menu = ShowWin(3, 1500);
    ASSERT_NE(menu, nullptr);
    // Time must be stopped first, or the restart check after the click would pass without the
    // button doing anything.
    ASSERT_EQ(engine::Time::timeScale(), 0.0f);
    (menu->*GetParam().click)();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(LoggedExactly(std::string("LoadLevelAsyn ") + GetParam().scene), 1u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, EndMenuButtonTest,
                         ::testing::Values(ButtonCase{"ChooseLevel", &EndGameMenu::OnClickBackToMapButton},
                                           ButtonCase{"MainGame", &EndGameMenu::OnClickRestartButton},
                                           ButtonCase{"ChooseZone", &EndGameMenu::BackToChooseZone}),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.scene; });

TEST_F(EndMenuTest, RestartPlaysTheSceneAgain) {
    WinMenu* menu = ShowWin(3, 1500);
    ASSERT_NE(menu, nullptr);
    // The reference tests false once its object is destroyed, which a raw pointer could not show.
    const engine::Ref<WinMenu> old(menu);
    menu->OnClickRestartButton();
    // Both conditions are needed: the old menu gone and another one found, so the scene really was
    // loaded again.
    EXPECT_TRUE(StepUntil([&] { return !old && engine::FindObjectOfType<WinMenu>() != nullptr; }));
}

// The show at time scale 0, every tween on unscaled time, delays from the first frame: the panel
// drops in from above the canvas, the side buttons come in from beyond the edges after 1 s, the
// next button drops 50 units at 1.3 s, the stars shrink from 5 times their size and fade in from
// 1.5 s, the score counts from 1 s to 2.9 s.
TEST_F(EndMenuTest, TheShowPlaysOnUnscaledTimeWhileTheGameStandsStill) {
    ASSERT_NE(LoadScene("MainGame"), nullptr);
    WinMenu* menu = engine::FindObjectOfType<WinMenu>();
    ASSERT_NE(menu, nullptr);
    // Resting positions, read before the first frame, which moves everything to its starting
    // place.
    const engine::Vector3 panel = menu->mainPanel->localPosition();
    const engine::Vector3 back = menu->backButton->localPosition();
    const engine::Vector3 restart = menu->restartButton->localPosition();
    const engine::Vector3 next = menu->nextLevelButton->localPosition();
    const float panelHeight = menu->mainPanel->rect().height;
    engine::Transform* star = menu->stars[1]->transform();
    // Runs up to an absolute unscaled time, not for a duration. The small margin stops rounding in
    // the summed frame times from costing an extra frame.
    const auto at = [&](double seconds) {
        while (engine::Time::unscaledTime() + 1e-6 < seconds) Step();
    };

    Step();  // the first frame: placed at once
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Game time at the moment the show begins, compared at the end to prove that it never moved.
    const float stopped = engine::Time::time();
    EXPECT_GT(menu->mainPanel->localPosition().y, 480.0f + panelHeight * 0.9f);
    EXPECT_NEAR(menu->backButton->localPosition().x, -270.0f - 110.0f, 0.01f);
    EXPECT_NEAR(menu->restartButton->localPosition().x, 270.0f + 110.0f, 0.01f);
    EXPECT_NEAR(menu->nextLevelButton->localPosition().y, next.y + 50.0f, 0.01f);
    EXPECT_NEAR(star->localScale().x, 5.0f, 1e-4f);
    EXPECT_NEAR(menu->stars[1]->color().a, 0.0f, 1e-4f);

    at(1.0);
    EXPECT_NEAR(menu->mainPanel->localPosition().y, panel.y, 0.01f);
    EXPECT_LT(menu->backButton->localPosition().x, -300.0f);
    // The count starts at this moment, so the text still shows its first value.
    EXPECT_EQ(menu->scoreText->text(), "0");

    at(1.3);
    EXPECT_GT(menu->backButton->localPosition().x, back.x - 60.0f);
    EXPECT_LT(menu->restartButton->localPosition().x, restart.x + 60.0f);
    // The drop is only just starting, so the button may be at most one unit from its raised place.
    EXPECT_NEAR(menu->nextLevelButton->localPosition().y, next.y + 50.0f, 1.0f);
    EXPECT_NEAR(star->localScale().x, 5.0f, 1e-4f);

    at(2.5);
    EXPECT_NEAR(menu->backButton->localPosition().x, back.x, 0.01f);
    EXPECT_NEAR(menu->restartButton->localPosition().x, restart.x, 0.01f);
    EXPECT_NEAR(menu->nextLevelButton->localPosition().y, next.y, 0.01f);
    EXPECT_NEAR(star->localScale().x, 1.0f, 0.02f);
    EXPECT_NEAR(menu->stars[1]->color().a, 1.0f, 0.02f);
    // Halfway through the count the value must lie strictly between the bounds. At an even rate
    // from 1 s to 2.9 s it would be about 1184.
    const int counted = std::stoi(menu->scoreText->text());
    EXPECT_GT(counted, 1000);
    EXPECT_LT(counted, 1500);

    at(2.9);
    EXPECT_EQ(menu->scoreText->text(), "1500");
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(engine::Time::time(), stopped);  // no game time passed since
}

}  // namespace

// The shipped home hub, level map and booster box through the game's own headless driver:
// a scripted walk from the home screen into a level, and screenshots read back at known
// places.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/temp_dir.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "data/ship_catalogue.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "screenshot_file.h"

using kelvarin::testing::FreshDir;

namespace {

using kelvarin::testing::ReadPng;

// Within 24 of each channel: screenshots are blended and scaled.
bool Near(engine::Color32 c, int r, int g, int b) {
    return std::abs(c.r - r) <= 24 && std::abs(c.g - g) <= 24 && std::abs(c.b - b) <= 24;
}

std::string Show(engine::Color32 c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Writes the player's progress into the data folder's preference store before a run.
template <class Fill>
void Seed(const std::filesystem::path& data, Fill fill) {
    std::filesystem::create_directories(data);
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>((data / "prefs.db").string()));
    fill();
    ASSERT_TRUE(engine::Prefs::Save());
    engine::Prefs::Install(nullptr);
}

// The canvas is 540 x 960 screen pixels; texels count from the bottom-left corner.
TEST(FrontendScreens, AWalkFromTheHomeScreenBuysABombAndStartsTheLevel) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-walk");
    Seed(dir / "data", [] {
        BrackleDataManager::SetCoin(2000);
        // Today's daily gift already taken: a fresh install would open on the gift's panel.
        LWDataManager::SetLastDayRewardIndex(0);
        LWDataManager::SetGetRewarded(0, true);
        LWDataManager::WriteTimestamp(engine::DateTime::Now());
    });
    // PLAY, the node 1-1, the bomb's buy, START.
    std::ofstream(dir / "input.txt") << "10 down 270 520\n11 up 270 520\n"
                                        "200 down 270 320\n201 up 270 320\n"
                                        "260 down 426 746\n261 up 426 746\n"
                                        "300 down 390 102\n301 up 390 102\n";
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 420;
    options.dataDir = (dir / "data").string();
    options.seed = 5;
    options.inputScript = dir / "input.txt";
    options.screenshots = {{8, dir / "home.png"}, {190, dir / "map.png"}, {250, dir / "box.png"},
                           {290, dir / "bought.png"}, {420, dir / "level.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(summary.scene, "Level");

    const auto home = ReadPng(dir / "home.png");
    const auto map = ReadPng(dir / "map.png");
    const auto box = ReadPng(dir / "box.png");
    const auto bought = ReadPng(dir / "bought.png");
    ASSERT_TRUE(home && map && box && bought);
    ASSERT_EQ(home->width(), 540);
    // Home: the green PLAY button, the wheel's red badge (a fresh install has a free spin).
    EXPECT_TRUE(Near(home->Texel(200, 540), 0x5f, 0xd0, 0x7c)) << Show(home->Texel(200, 540));
    EXPECT_TRUE(Near(home->Texel(490, 310), 0xff, 0x2d, 0x2d)) << Show(home->Texel(490, 310));
    // Map: the current node 1-1 in gold 320 pixels above the bottom, the next node locked in
    // grey under the disabled button's tint, and the line of the rest between them.
    EXPECT_GT(map->Texel(270, 300).r, 200);
    EXPECT_GT(map->Texel(270, 300).g, 150);
    EXPECT_LT(map->Texel(270, 300).b, 120);
    EXPECT_TRUE(Near(map->Texel(368, 470), 0x25, 0x2a, 0x47)) << Show(map->Texel(368, 470));
    EXPECT_TRUE(Near(map->Texel(329, 395), 0x7a, 0x80, 0x9a)) << Show(map->Texel(329, 395));
    // Box: the bomb's row in its normal background, then equipped after the buy.
    EXPECT_TRUE(Near(box->Texel(70, 746), 0x24, 0x33, 0x5e)) << Show(box->Texel(70, 746));
    const engine::Color32 equipped = bought->Texel(70, 746);
    EXPECT_GT(equipped.r, equipped.b + 40) << Show(equipped);
    EXPECT_GT(equipped.g, equipped.b) << Show(equipped);

    // The buy was paid and the unit used by the level's start.
    engine::SqlitePrefStore stored((dir / "data" / "prefs.db").string());
    EXPECT_EQ(stored.GetInt("COIN"), 1500);
    EXPECT_EQ(stored.GetInt("CONSUME_ITEM_1"), 0);
}

TEST(FrontendScreens, TheEliteMapDrawsItsNodesInTheElitesColours) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-elite");
    Seed(dir / "data", [] {
        BrackleDataManager::SetLevelUnlocked(16, 0);
        BrackleDataManager::SetLevelUnlocked(1, 1);
        BrackleDataManager::SetHardValue(1);
        BrackleDataManager::SetIsHardModeWarning(true);
    });
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 30;
    options.scene = "Choose";
    options.dataDir = (dir / "data").string();
    options.screenshots = {{30, dir / "elite.png"}};
    ASSERT_TRUE(kelvarin::RunHeadless(options).ok);
    const auto elite = ReadPng(dir / "elite.png");
    ASSERT_TRUE(elite);
    // The current node (1-2) sits 320 pixels above the bottom in the elite's red; below it the
    // finished 1-1 in purple.
    const engine::Color32 current = elite->Texel(387, 300);
    EXPECT_GT(current.r, 180) << Show(current);
    EXPECT_LT(current.g, 120) << Show(current);
    const engine::Color32 finished = elite->Texel(270, 150);
    EXPECT_GT(finished.b, finished.g + 40) << Show(finished);
    EXPECT_GT(finished.r, finished.g + 40) << Show(finished);
}

}  // namespace

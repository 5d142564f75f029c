// The older screens through the game's own headless driver and the land run aids: the main
// menu, the zone map over saved lands, and the older level map at both ends of a land, read
// back from their screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/temp_dir.h"
#include "core/context.h"
#include "core/game_utils.h"
#include "data/progress_store.h"
#include "data/save_game.h"
#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "screenshot_file.h"

namespace {

using kelvarin::testing::FreshDir;
using kelvarin::testing::ReadPng;

std::string Show(engine::Color32 c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The player's progress in the data folder before a run: preferences and land saves.
template <class Fill>
void Seed(const std::filesystem::path& data, Fill fill) {
    std::filesystem::create_directories(data);
    engine::DataFolder::SetRoot(data);
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>((data / "prefs.db").string()));
    fill();
    ASSERT_TRUE(engine::Prefs::Save());
    engine::Prefs::Install(nullptr);
}

kelvarin::RunSummary RunOlder(const std::filesystem::path& dir, const std::string& scene, int frames,
                         std::vector<kelvarin::Screenshot> shots, kelvarin::LandStart land = {}) {
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = frames;
    options.scene = scene;
    options.dataDir = (dir / "data").string();
    options.land = std::move(land);
    options.screenshots = std::move(shots);
    return kelvarin::RunHeadless(options);
}

// Screen pixels count from the bottom-left corner of the 540 x 960 frame.
TEST(OlderScreens, MainMenuAndZoneMap) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-older-zones");
    Seed(dir / "data", [] {
        LevelSaveGame save;
        save.StarDictionary.Set("2-1", 3);
        save.ScoreDictionary.Set("2-1", 1200);
        save.StarDictionary.Set("2-3", 2);
        save.ScoreDictionary.Set("2-3", 800);
        ASSERT_TRUE(GameUtils::Save(save, "Data/Lands/Land2"));
    });
    ASSERT_TRUE(RunOlder(dir, "MainMenu", 100, {{100, dir / "menu.png"}}).ok);
    const kelvarin::RunSummary zones = RunOlder(dir, "ChooseZone", 90, {{90, dir / "zones.png"}});
    ASSERT_TRUE(zones.ok) << zones.error;
    EXPECT_EQ(zones.scene, "ChooseZone");
    const auto menu = ReadPng(dir / "menu.png");
    const auto map = ReadPng(dir / "zones.png");
    ASSERT_TRUE(menu && map);
    ASSERT_EQ(menu->width(), 540);
    // Menu: the gold title, the green PLAY button, an orange level button of the row.
    int gold = 0;
    for (int y = 790; y < 845; ++y)
        for (int x = 60; x < 480; ++x) {
            const engine::Color32 c = menu->Texel(x, y);
            gold += c.r > 200 && c.g > 160 && c.b < 140;
        }
    EXPECT_GT(gold, 3000) << "the title's letters";
    const engine::Color32 play = menu->Texel(160, 410), level = menu->Texel(45, 150);
    EXPECT_TRUE(play.g > 150 && play.r < 140 && play.b < 160) << Show(play);
    EXPECT_TRUE(level.r > 200 && level.g > 90 && level.b < 90) << Show(level);

    // Zones: the open card blue, the locked ones grey; the gold star of the totals.
    const engine::Color32 open = map->Texel(270, 680), locked = map->Texel(270, 450), last = map->Texel(270, 225);
    EXPECT_TRUE(open.b > open.r + 60) << Show(open);
    for (const engine::Color32 grey : {locked, last}) {
        EXPECT_LT(std::abs(grey.r - grey.g), 16) << Show(grey);
        EXPECT_LT(std::abs(grey.b - grey.g), 40) << Show(grey);
    }
    const engine::Color32 star = map->Texel(60, 850);
    EXPECT_TRUE(star.r > 200 && star.g > 140 && star.b < 150) << Show(star);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "Land1.sav"));
}

TEST(OlderScreens, LevelMapAtBothEndsOfItsLand) {
    engine::Console::SetEcho(false);
    const auto first = FreshDir("kelvarin-older-first");
    Seed(first / "data", [] {});
    const kelvarin::RunSummary start = RunOlder(first, "ChooseLevel", 60, {{60, first / "map.png"}},
                                           {.land = "Data/Lands/Land1", .zone = 1, .level = 4});
    ASSERT_TRUE(start.ok) << start.error;
    EXPECT_EQ(start.scene, "ChooseLevel");
    EXPECT_EQ(Context::CurrentLand, "Data/Lands/Land1");
    EXPECT_EQ(GameUtils::currentZone, 1);
    EXPECT_EQ(Context::CurrentLevelIndex, 4);
    EXPECT_EQ(Context::CurrentLevel, "1-5");

    const auto last = FreshDir("kelvarin-older-last");
    Seed(last / "data", [] {
        BrackleDataManager::SetLevelUnlocked(40, 0);
        GameUtils::SetDifficult(2);
    });
    ASSERT_TRUE(RunOlder(last, "ChooseLevel", 60, {{60, last / "map.png"}}, {.land = "Data/Lands/Land3", .zone = 3}).ok);
    const auto easy = ReadPng(first / "map.png");
    const auto hard = ReadPng(last / "map.png");
    ASSERT_TRUE(easy && hard);
    auto lit = [](engine::Color32 c) { return c.r > 200 && c.g > 100 && c.b < 120; };
    auto dim = [](engine::Color32 c) { return std::max({c.r, c.g, c.b}) < 150; };
    // Node bodies are read below their numbers. Land 1 at its start: node 1 lit with the
    // marker over it, the rest dim, the line between.
    const int land1[][2] = {{124, 334}, {290, 390}, {419, 351}, {407, 525}, {261, 572}, {107, 552}};
    auto body = [](const engine::Texture2DPtr& shot, const int (&at)[2]) { return shot->Texel(at[0], at[1] - 28); };
    EXPECT_TRUE(lit(body(easy, land1[0]))) << Show(body(easy, land1[0]));
    for (int i = 1; i < 6; ++i) EXPECT_TRUE(dim(body(easy, land1[i]))) << i << ": " << Show(body(easy, land1[i]));
    const engine::Color32 line = easy->Texel((land1[0][0] + land1[1][0]) / 2, (land1[0][1] + land1[1][1]) / 2);
    EXPECT_TRUE(line.b > 200 && line.g > 180) << Show(line);
    const engine::Color32 marker = easy->Texel(land1[0][0] - 14, land1[0][1] + 62);
    EXPECT_TRUE(marker.r > 200 && marker.g < 140) << Show(marker);

    // Land 3 at its end, hard: every node lit, the marker over node 10, the backdrop turned.
    const int land3[][2] = {{141, 218}, {280, 258}, {407, 205}, {424, 353}, {265, 411},
                            {136, 353}, {102, 503}, {284, 526}, {408, 499}, {404, 661}};
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(lit(body(hard, land3[i]))) << i << ": " << Show(body(hard, land3[i]));
    const engine::Color32 top = hard->Texel(land3[9][0] - 14, land3[9][1] + 62);
    EXPECT_TRUE(top.r > 200 && top.g < 140) << Show(top);
    const engine::Color32 easySky = easy->Texel(470, 250), hardSky = hard->Texel(470, 250);
    EXPECT_GT(std::abs(hardSky.r - easySky.r) + std::abs(hardSky.g - easySky.g) + std::abs(hardSky.b - easySky.b), 60)
        << Show(easySky) << " / " << Show(hardSky);
}

}  // namespace

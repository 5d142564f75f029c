// The older flow's end screens through the game's headless driver: the win menu of "MainGame"
// after its show, and the debug panel opened over "MainHome" by its tap code; screenshots read
// back at known places (the canvas is 540 x 960 screen pixels, texels from the bottom left).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/temp_dir.h"
#include "data/account_store.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "screenshot_file.h"

namespace {

using kelvarin::testing::ColourClusters;
using kelvarin::testing::FreshDir;
using kelvarin::testing::ReadPng;

std::string Show(engine::Color32 c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

bool Gold(engine::Color c) { return c.r > 0.85f && c.g > 0.55f && c.b < 0.55f && c.r - c.b > 0.4f; }

// A data folder whose home screen opens on the hub: today's daily gift already taken (a fresh
// install would open on the gift's panel).
void SeedHome(const std::filesystem::path& data) {
    std::filesystem::create_directories(data);
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>((data / "prefs.db").string()));
    LWDataManager::SetLastDayRewardIndex(0);
    LWDataManager::SetGetRewarded(0, true);
    LWDataManager::WriteTimestamp(engine::DateTime::Now());
    ASSERT_TRUE(engine::Prefs::Save());
    engine::Prefs::Install(nullptr);
}

struct TapRun {
    int x, y, taps;
};

// An input script of taps (down, then up a frame later, every 4 frames) from `frame` on;
// `frame` ends past the last tap.
std::string Taps(std::initializer_list<TapRun> runs, int& frame) {
    std::string script;
    for (const TapRun& run : runs) {
        for (int i = 0; i < run.taps; ++i, frame += 4) {
            const std::string at = " " + std::to_string(run.x) + " " + std::to_string(run.y) + "\n";
            script += std::to_string(frame) + " down" + at + std::to_string(frame + 1) + " up" + at;
        }
    }
    return script;
}

TEST(EndScreens, TheWinMenuShowsItsThreeStarsAndScoreAfterTheShow) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-win");
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 200;
    options.scene = "MainGame";
    options.dataDir = (dir / "data").string();
    options.screenshots = {{1, dir / "start.png"}, {200, dir / "win.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(summary.scene, "MainGame");
    const auto start = ReadPng(dir / "start.png");
    const auto win = ReadPng(dir / "win.png");
    ASSERT_TRUE(start && win);

    // The three stars of the row 690 to 720 pixels up, the middle one raised: gold after the
    // show, nothing gold there at its start (they are five times their size and transparent).
    for (const auto& [x, y] : {std::pair{150, 690}, std::pair{270, 718}, std::pair{390, 690}}) {
        EXPECT_TRUE(Gold(win->GetPixel(x, y))) << x << "," << y << ": " << Show(win->Texel(x, y));
        EXPECT_FALSE(Gold(start->GetPixel(x, y))) << x << "," << y << ": " << Show(start->Texel(x, y));
    }
    EXPECT_EQ(ColourClusters(*win, Gold, 300, 620), 3);
    // The panel's blue face between the score and the buttons, and the green NEXT button.
    const engine::Color32 face = win->Texel(270, 330);
    EXPECT_GT(face.b, face.r + 40) << Show(face);
    const engine::Color32 next = win->Texel(235, 130);
    EXPECT_GT(next.g, next.r + 60) << Show(next);
}

TEST(EndScreens, TheTapCodeOpensTheDebugPanelOverTheHomeScreen) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-cpanel");
    SeedHome(dir / "data");
    // The three controls lie along the bottom edge, 28 pixels up, at x 160, 270 and 380.
    int frame = 10;
    std::ofstream(dir / "input.txt") << Taps({{160, 28, 3}, {270, 28, 8}, {380, 28, 3}}, frame);
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = frame + 20;
    options.dataDir = (dir / "data").string();
    options.inputScript = dir / "input.txt";
    options.screenshots = {{8, dir / "home.png"}, {frame + 20, dir / "cpanel.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(summary.scene, "MainHome");
    const auto home = ReadPng(dir / "home.png");
    const auto panel = ReadPng(dir / "cpanel.png");
    ASSERT_TRUE(home && panel);

    // The panel's first button in green 670 pixels up and its second in red below it, where
    // the home screen shows its dark sky.
    const engine::Color32 first = panel->Texel(132, 670);
    EXPECT_GT(first.g, first.r + 40) << Show(first);
    const engine::Color32 second = panel->Texel(132, 586);
    EXPECT_GT(second.r, second.g + 60) << Show(second);
    const engine::Color32 before = home->Texel(132, 586);
    EXPECT_LT(before.r, 120) << Show(before);
    // The frame's orange edge.
    const engine::Color32 frameEdge = panel->Texel(270 - 185, 480);
    EXPECT_GT(frameEdge.r, frameEdge.b + 80) << Show(frameEdge);
}

// The home panel's own hidden code (7 taps top left, 4 bottom right, 7 bottom left) still
// reaches its corner controls, low on the screen beside the lock's.
TEST(EndScreens, TheHomePanelsCornerCodeStillWorksBesideTheLock) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-corners");
    SeedHome(dir / "data");
    int frame = 10;
    std::ofstream(dir / "input.txt") << Taps({{60, 900, 7}, {480, 30, 4}, {60, 30, 7}}, frame);
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = frame + 10;
    options.dataDir = (dir / "data").string();
    options.inputScript = dir / "input.txt";
    ASSERT_TRUE(kelvarin::RunHeadless(options).ok);
    engine::SqlitePrefStore stored((dir / "data" / "prefs.db").string());
    EXPECT_EQ(stored.GetInt("LEVEL_UNLOCKED"), 100);
}

}  // namespace

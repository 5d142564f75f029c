#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/app.h"
#include "app/run_aids.h"
#include "app/temp_dir.h"
#include "screenshot_file.h"
#include "engine/base/base.h"
#include "engine/render/render.h"

using kelvarin::testing::FreshDir;

namespace {

// Rock pixels: greyish browns, red above green above blue, neither the red and yellow birds'
// saturation nor the night sky's blue.
bool RockColour(engine::Color c) {
    return c.r > 0.25f && c.r < 0.8f && c.r > c.g && c.g > c.b && c.r - c.b > 0.1f && c.r - c.b < 0.32f;
}

// Rock-sized groups of rock pixels (a small rock covers some 2,000 pixels, a big one 6,000).
int RockClusters(const std::filesystem::path& png) {
    const engine::Texture2DPtr shot = kelvarin::testing::ReadPng(png);
    return shot ? kelvarin::testing::ColourClusters(*shot, RockColour, 600) : 0;
}

// Level 1-1 drops its rock shower after the first group of its first wave: rocks fill the view
// during the shower (frame 1000) and are gone once it has fallen through (frame 1500).
TEST(ShowersRun, RocksShowDuringTheFirstLevelsShower) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-showers", false);
    std::filesystem::create_directories(dir);
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 1500;
    options.dataDir = (dir / "data").string();
    options.seed = 7;
    options.invulnerable = true;
    options.battle.level = 0;
    options.screenshots = {{1000, dir / "1000.png"}, {1500, dir / "1500.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    const int during = RockClusters(dir / "1000.png");
    const int after = RockClusters(dir / "1500.png");
    EXPECT_GE(during, 8);
    EXPECT_GE(during, after + 6) << "during " << during << ", after " << after;
}

}  // namespace

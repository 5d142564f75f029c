#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/run_aids.h"
#include "app/temp_dir.h"
#include "screenshot_file.h"
#include "engine/base/base.h"
#include "engine/render/render.h"

using kelvarin::testing::FreshDir;
using kelvarin::testing::SummaryFields;

namespace {

// The birds of the first level are red and yellow: warm, saturated pixels.
bool BirdColour(engine::Color c) { return c.r > 0.6f && c.b < 0.45f && c.r - c.b > 0.35f; }

// Separate groups of bird pixels in the upper two thirds of a screenshot.
int BirdClusters(const std::filesystem::path& png, int minPixels) {
    const engine::Texture2DPtr shot = kelvarin::testing::ReadPng(png);
    return shot ? kelvarin::testing::ColourClusters(*shot, BirdColour, minPixels, shot->height() / 3) : 0;
}

// One headless run of the first level (each test case runs in a process of its own: a run
// leaves static state behind).
std::map<std::string, std::string> RunFirstLevel(const std::filesystem::path& dir, std::optional<int> power) {
    std::filesystem::create_directories(dir);
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 1500;
    options.dataDir = (dir / "data").string();
    options.seed = 7;
    options.battle.level = 0;
    options.battle.power = power;
    options.screenshots = {{420, dir / "420.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    EXPECT_TRUE(summary.ok) << summary.error;
    return SummaryFields(kelvarin::FormatSummary(summary));
}

// At frame 420 the unpowered ship has left at least three birds in the upper two thirds.
TEST(EnemiesRun, TheFirstLevelsGroupsFlyIn) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-enemies", false);
    const auto fields = RunFirstLevel(dir, std::nullopt);
    EXPECT_TRUE(fields.contains("kills"));
    EXPECT_GE(BirdClusters(dir / "420.png", 150), 3);
}

// At power 10 the birds die as they pass the ship's fire: the summary counts the kills.
TEST(EnemiesRun, APoweredShipKillsAtLeastFive) {
    engine::Console::SetEcho(false);
    const auto fields = RunFirstLevel(FreshDir("kelvarin-enemies-powered", false), 10);
    ASSERT_TRUE(fields.contains("kills"));
    EXPECT_GE(std::stoi(fields.at("kills")), 5);
}

}  // namespace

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
#include "engine/base/base.h"
#include "engine/render/render.h"

using kelvarin::testing::FreshDir;
using kelvarin::testing::SummaryFields;

namespace {

// The birds of the first level are red and yellow: warm, saturated pixels.
bool BirdColour(engine::Color c) { return c.r > 0.6f && c.b < 0.45f && c.r - c.b > 0.35f; }

// Separate groups of bird pixels in the upper two thirds of a screenshot: bird cells of 4 x 4
// pixels joined through their 8 neighbours, each group holding at least `minPixels`.
int BirdClusters(const std::filesystem::path& png, int minPixels) {
    std::ifstream file(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    std::string error;
    auto shot = engine::Texture2D::Decode(bytes, &error);
    EXPECT_NE(shot, nullptr) << png << ": " << error;
    if (!shot) return 0;
    constexpr int kCell = 4;
    const int cols = shot->width() / kCell;
    const int rows = shot->height() / kCell;
    const int firstRow = rows / 3;  // bottom-left origin: the upper two thirds
    std::vector<int> count(cols * rows, 0);
    for (int y = firstRow * kCell; y < rows * kCell; ++y) {
        for (int x = 0; x < cols * kCell; ++x) {
            if (BirdColour(shot->GetPixel(x, y))) ++count[(y / kCell) * cols + x / kCell];
        }
    }
    std::vector<bool> seen(count.size(), false);
    int clusters = 0;
    for (int start = 0; start < static_cast<int>(count.size()); ++start) {
        if (seen[start] || count[start] == 0) continue;
        int pixels = 0;
        std::vector<int> todo = {start};
        seen[start] = true;
        while (!todo.empty()) {
            const int cell = todo.back();
            todo.pop_back();
            pixels += count[cell];
            const int cx = cell % cols, cy = cell / cols;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < firstRow || nx >= cols || ny >= rows) continue;
                    const int n = ny * cols + nx;
                    if (!seen[n] && count[n] > 0) {
                        seen[n] = true;
                        todo.push_back(n);
                    }
                }
            }
        }
        if (pixels >= minPixels) ++clusters;
    }
    return clusters;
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

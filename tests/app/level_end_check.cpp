// Level 1-1 flown to its end by a script: the battle ends as won or lost, the run's coins reach
// the stored total in the run's data folder, and the last frame shows the result panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "app/app.h"
#include "app/temp_dir.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"

using kelvarin::testing::FreshDir;

namespace {

constexpr int kFrames = KELVARIN_LEVEL_FRAMES;

std::map<std::string, std::string> Fields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        const auto eq = word.find('=');
        if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return fields;
}

// The finger goes down and sweeps across the lower screen, 4 s each way.
void WriteSweep(const std::filesystem::path& file, int frames) {
    std::ofstream out(file);
    out << "1 down 270 240\n";
    for (int f = 3; f <= frames; f += 2) {
        const int t = (f - 1 + 120) % 480;
        const double x = t <= 240 ? 40 + 460.0 * t / 240 : 500 - 460.0 * (t - 240) / 240;
        out << f << " move " << x << " 240\n";
    }
}

// The result panel's buttons: the green of the shipped button art over the panel's lower half.
int ButtonGreenPixels(const std::filesystem::path& png) {
    std::ifstream file(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    std::string error;
    auto shot = engine::Texture2D::Decode(bytes, &error);
    EXPECT_NE(shot, nullptr) << png << ": " << error;
    if (!shot) return 0;
    int green = 0;
    for (int y = 150; y < 450; ++y) {
        for (int x = 100; x < 440; ++x) {
            const engine::Color c = shot->GetPixel(x, y);
            green += c.g > 0.45f && c.g > c.r + 0.15f && c.g > c.b + 0.15f;
        }
    }
    return green;
}

TEST(LevelEnd, TheFirstLevelEndsBanksItsCoinsAndShowsTheResultPanel) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-level-end", false);
    std::filesystem::create_directories(dir);
    WriteSweep(dir / "sweep.txt", kFrames);
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = kFrames;
    options.scene = std::string("Level");
    options.battle.level = 0;
    options.dataDir = (dir / "data").string();
    options.seed = 12345;
    options.inputScript = dir / "sweep.txt";
    options.screenshots = {{kFrames, dir / "last.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;

    const auto fields = Fields(kelvarin::FormatSummary(summary));
    const std::string result = fields.at("result");
    const int coins = std::stoi(fields.at("coins"));
    ASSERT_TRUE(result == "won" || result == "lost") << kelvarin::FormatSummary(summary);
    if (result == "won") {
        EXPECT_GE(coins, 100);
    }

    const engine::SqlitePrefStore stored((dir / "data" / "prefs.db").string());
    EXPECT_GE(stored.GetInt("COIN"), coins);
    EXPECT_GT(ButtonGreenPixels(dir / "last.png"), 5000) << "the result panel's buttons";
    std::filesystem::remove_all(dir);
}

}  // namespace

/*
 * Plays short headless battles and checks them from outside, through screenshots and the summary
 * line. The first test finds the ship by colour in three shots: before it enters, at its resting
 * place, and after a scripted drag. The second starts runs with different battle options and
 * compares the scene, level and mode that the summary reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

// The centre means something only when pixels is above zero, so callers check the count first.
struct Found {
    int pixels = 0;
    engine::Vector2 centre;  // screen pixels, bottom-left origin
};

// The ship's body in a screenshot: light, bluish pixels (the HUD's corners, the muzzle flash
// and the shield glow are left out by place or by colour), boxed within reach of their median,
// which the ship's many pixels hold, so the supporter drone beside it and the HUD's supporter
// button do not widen the box.
Found FindShip(const std::filesystem::path& png) {
    std::ifstream file(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    std::string error;
    auto shot = engine::Texture2D::Decode(bytes, &error);
    EXPECT_NE(shot, nullptr) << png << ": " << error;
    Found found;
    // The expectation above records a failure but does not return, so an unreadable shot must
    // leave here before it is dereferenced.
    if (!shot) return found;
    std::vector<int> xs, ys;
    for (int y = 60; y < shot->height() - 100; ++y) {
        for (int x = 60; x < shot->width() - 60; ++x) {
            const engine::Color c = shot->GetPixel(x, y);
            // Blue must be at least as strong as the other two channels, while the floor on red
            // drops deep, saturated blues: (0.6, 0.7, 0.9) counts, (0.1, 0.3, 0.9) does not.
            if (c.b > 0.5f && c.b >= c.g && c.b >= c.r && c.r > 0.3f) {
                xs.push_back(x);
                ys.push_back(y);
            }
        }
    }
    // The median of an empty list would read past its end.
    if (xs.empty()) return found;
    // Takes a copy because nth_element reorders its input, while xs and ys must stay paired by
    // index for the loop below. For an even count it gives the upper middle value, such as index 2
    // of 4.
    auto median = [](std::vector<int> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const int mx = median(xs), my = median(ys);
    // Half the ship is about 40 x 45 pixels, so these reaches let the median lie some 10 pixels
    // off centre across and 15 up or down before the box cuts into the hull.
    constexpr int kReachX = 50, kReachY = 60;  // the ship is about 80 x 90 pixels
    // The limits start beyond any screen coordinate, so the first pixel within reach replaces them
    // all. The two medians are taken separately, so it is possible that no pixel is near both; the
    // count then stays 0.
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (std::abs(xs[i] - mx) > kReachX || std::abs(ys[i] - my) > kReachY) continue;
        ++found.pixels;
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
    }
    // The middle of the box, not the mean of the pixels, so a side with more matching pixels does
    // not pull it: 230 to 310 gives 270.
    found.centre = {(minX + maxX) / 2.0f, (minY + maxY) / 2.0f};
    return found;
}

TEST(BattleRun, TheShipFliesInAndFollowsTheFinger) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-battle", false);
    std::filesystem::create_directories(dir);
    const auto script = dir / "drag.txt";
    {
        // The enclosing block closes the file, and so flushes it, before the run reads it.
        std::ofstream out(script);
        out << "240 down 270 300\n";
        // The last move, on frame 280, puts the finger at (270 + 80, 300 + 100) = (350, 400). No
        // release follows, so it is still held there when frame 470 is captured, 190 frames later.
        for (int i = 1; i <= 40; ++i) out << 240 + i << " move " << 270 + 2 * i << " " << 300 + 2.5 * i << "\n";
    }
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 480;
    options.scene = std::string("Level");
    options.dataDir = (dir / "data").string();
    options.seed = 12345;
    options.inputScript = script;
    options.screenshots = {{100, dir / "100.png"}, {200, dir / "200.png"}, {470, dir / "470.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;

    EXPECT_LT(FindShip(dir / "100.png").pixels, 20) << "still below the view";
    const Found bottom = FindShip(dir / "200.png");
    ASSERT_GT(bottom.pixels, 200);
    EXPECT_NEAR(bottom.centre.x, 270, 10);
    // At 100 pixels to a unit, three units below the middle of a 960-pixel-high view is 480 - 300
    // = 180. The shot comes before the press on frame 240, so the finger has no part in it.
    EXPECT_NEAR(bottom.centre.y, 180, 30) << "at y = -3";
    const Found following = FindShip(dir / "470.png");
    ASSERT_GT(following.pixels, 200);
    // 0.35 units (35 pixels) above the finger, within half a unit.
    const float dx = following.centre.x - 350.0f;
    const float dy = following.centre.y - (400.0f + 35.0f);
    EXPECT_LT(std::sqrt(dx * dx + dy * dy), 50.0f) << following.centre.x << "," << following.centre.y;

    const auto fields = SummaryFields(kelvarin::FormatSummary(summary));
    EXPECT_EQ(fields.at("scene"), "Level");
    EXPECT_EQ(fields.at("level"), "0");
    EXPECT_EQ(fields.at("mode"), "MISSION");
    EXPECT_EQ(fields.at("lives"), "1");
    EXPECT_EQ(fields.at("result"), "playing");
    EXPECT_EQ(fields.at("frames"), "480");
}

TEST(BattleRun, BattleOptionsChooseTheLevelModeAndDifficulty) {
    engine::Console::SetEcho(false);
    struct Case {
        kelvarin::BattleStart battle;
        std::optional<std::string> scene;
        const char* wantScene;
        const char* level;
        const char* mode;
    };
    // The first two cases name no scene and must still land in "Level"; endless mode reports level
    // -1. The third shows that a named scene is kept when battle options are given, with level and
    // mode at their defaults.
    for (const Case& c : {Case{{.level = 7}, std::nullopt, "Level", "7", "MISSION"},
                          Case{{.mode = GameplayGameMode::ENDLESS}, std::nullopt, "Level", "-1", "ENDLESS"},
                          Case{{.difficulty = 1}, std::string("Showcase"), "Showcase", "0", "MISSION"}}) {
        kelvarin::RunOptions options;
        options.frames = 3;
        options.dataDir = FreshDir("kelvarin-battle", false).string();
        options.battle = c.battle;
        options.scene = c.scene;
        const auto fields = SummaryFields(kelvarin::FormatSummary(kelvarin::RunHeadless(options)));
        EXPECT_EQ(fields.at("scene"), c.wantScene);
        EXPECT_EQ(fields.at("level"), c.level);
        EXPECT_EQ(fields.at("mode"), c.mode);
    }
}

}  // namespace

// The battle's scenery through the game's own headless driver: the background fills the view
// and scrolls, and the run's mode picks it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/temp_dir.h"
#include "engine/base/base.h"
#include "engine/render/render.h"
#include "screenshot_file.h"

namespace {

using kelvarin::testing::FreshDir;
using kelvarin::testing::ReadPng;

using Shots = std::vector<engine::Texture2DPtr>;

// A headless battle with screenshots at the frames `at` (the last ends the run).
Shots Fly(const std::string& name, std::optional<int> level, GameplayGameMode mode, const std::vector<int>& at) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-scenery-" + name, false);
    std::filesystem::create_directories(dir);
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = at.back();
    options.scene = std::string("Level");
    options.battle.level = level;
    options.battle.mode = mode;
    options.dataDir = (dir / "data").string();
    options.seed = 12345;
    options.invulnerable = true;
    for (int frame : at) options.screenshots.push_back({frame, dir / (std::to_string(frame) + ".png")});
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    EXPECT_TRUE(summary.ok) << summary.error;
    Shots shots;
    for (int frame : at) shots.push_back(ReadPng(dir / (std::to_string(frame) + ".png")));
    std::filesystem::remove_all(dir);
    return shots;
}

// Pixels of the camera's clear colour (#0b1030), which no background may leave showing.
int ClearColourPixels(const engine::Texture2D& shot) {
    int n = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const engine::Color32 c = shot.Texel(x, y);
            n += c.r == 0x0b && c.g == 0x10 && c.b == 0x30;
        }
    }
    return n;
}

// Pixels that differ between two frames along the view's left edge, where no HUD sits.
int MovedPixels(const engine::Texture2D& a, const engine::Texture2D& b) {
    int n = 0;
    for (int y = 150; y < a.height() - 150; ++y) {
        for (int x = 0; x < 60; ++x) {
            const engine::Color32 p = a.Texel(x, y), q = b.Texel(x, y);
            n += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    }
    return n;
}

engine::Color Average(const engine::Texture2D& shot) {
    engine::Color sum(0, 0, 0, 0);
    int n = 0;
    for (int y = 0; y < shot.height(); y += 4) {
        for (int x = 0; x < shot.width(); x += 4, ++n) sum = sum + shot.GetPixel(x, y);
    }
    return sum * (1.0f / static_cast<float>(n));
}

TEST(SceneryHeadless, TheFirstZonesSeaFillsTheViewAndScrolls) {
    const Shots shots = Fly("sea", 0, GameplayGameMode::MISSION, {120, 240, 360});
    for (const auto& shot : shots) ASSERT_TRUE(shot);
    for (const auto& shot : shots) EXPECT_EQ(ClearColourPixels(*shot), 0);
    const int area = 60 * (shots[0]->height() - 300);
    EXPECT_GT(MovedPixels(*shots[0], *shots[1]), area / 4);
    EXPECT_GT(MovedPixels(*shots[1], *shots[2]), area / 4);
    const engine::Color sea = Average(*shots[1]);
    EXPECT_GT(sea.b, sea.r + 0.05f) << "blue water";
    EXPECT_GT(sea.g, sea.r) << "blue water";
}

TEST(SceneryHeadless, AnEndlessRunShowsTheNightSky) {
    const Shots shots = Fly("night", std::nullopt, GameplayGameMode::ENDLESS, {120});
    ASSERT_TRUE(shots[0]);
    EXPECT_EQ(ClearColourPixels(*shots[0]), 0);
    const engine::Color sky = Average(*shots[0]);
    EXPECT_GE(sky.r, sky.g) << "the violet night, not the sea";
}

}  // namespace

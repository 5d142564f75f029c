// The run aid "PatternGallery": six pattern controllers in a grid firing on their own, read
// back from a headless run's screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/temp_dir.h"
#include "engine/base/base.h"
#include "engine/render/render.h"
#include "screenshot_file.h"

namespace {

using kelvarin::testing::ReadPng;

struct Box {
    int x0, y0, x1, y1;  // inclusive, pixels from the bottom-left corner of the 540 x 960 screen
};

// The grid's cells: two columns, three rows of 2.7 x 2.7 units around the emitters at
// x -1.35 / 1.35 and y 3.3 / 0.6 / -2.1 (100 pixels a unit, the camera's centre at 270, 480).
Box Cell(int index) {
    const int column = index % 2;
    const int centreY[] = {810, 540, 270};
    return {column * 270, centreY[index / 2] - 134, column * 270 + 269, centreY[index / 2] + 134};
}

// Bullet art is bright and saturated against the dark blue sky ("#0b1030").
bool IsBulletPixel(engine::Color c) {
    return std::max({c.r, c.g, c.b}) > 0.45f;
}

TEST(PatternGalleryScreenshot, EveryCellShowsItsBulletsAtFrame180) {
    engine::Console::SetEcho(false);
    const auto dir = kelvarin::testing::FreshDir("kelvarin-patterns");
    kelvarin::RunOptions options;
    options.scene = "PatternGallery";
    options.frames = 181;
    options.dataDir = dir.string();
    options.seed = 7;
    options.screenshots = {{180, dir / "gallery.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(engine::Console::Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(engine::Console::Count(engine::LogLevel::Error), 0u);
    const auto shot = ReadPng(dir / "gallery.png");
    ASSERT_TRUE(shot);
    for (int cell = 0; cell < 6; ++cell) {
        const Box b = Cell(cell);
        int bright = 0;
        for (int y = b.y0; y <= b.y1; ++y) {
            for (int x = b.x0; x <= b.x1; ++x) bright += IsBulletPixel(shot->GetPixel(x, y)) ? 1 : 0;
        }
        EXPECT_GT(bright, 150) << "cell " << cell + 1;
    }
}

}  // namespace

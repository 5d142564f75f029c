// A headless battle whose input script launches the Guardian supporter with the key P and then
// taps the bomb button: a screenshot during the launch shows the supporter beside the ship and
// its shield around the ship, which the frame before the launch lacks, and the bomb is spent.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "app/run_program.h"
#include "app/temp_dir.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"

namespace {

using kelvarin::testing::FreshDir;

constexpr int kBefore = 230;  // the fly-in is over, nothing launched
constexpr int kLaunch = 240;
constexpr int kDuring = 290;  // the shield has grown around the ship
constexpr int kBombTap = 300;
constexpr int kFrames = 330;
constexpr const char* kBombKey = "CONSUME_ITEM_1";

auto Decode(const std::filesystem::path& png) {
    std::ifstream in(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return engine::Texture2D::Decode(bytes);
}

// Pixels matching `test` within [inner, outer] pixels of (cx, cy), rows counted from the top.
template <class Test>
int Around(const engine::Texture2D& image, int cx, int cy, int inner, int outer, Test test) {
    int n = 0;
    for (int row = cy - outer; row <= cy + outer; ++row) {
        for (int x = cx - outer; x <= cx + outer; ++x) {
            const int d2 = (x - cx) * (x - cx) + (row - cy) * (row - cy);
            if (d2 < inner * inner || d2 > outer * outer) continue;
            if (row < 0 || row >= image.height() || x < 0 || x >= image.width()) continue;
            n += test(image.Texel(x, image.height() - 1 - row));
        }
    }
    return n;
}

bool ShieldBlue(engine::Color32 c) { return c.b > 150 && c.g > 120 && c.r < 160; }
bool Lit(engine::Color32 c) { return std::max({c.r, c.g, c.b}) > 90; }

TEST(SupporterRun, TheLaunchShowsTheSupporterAndItsShieldAndTheBombIsSpent) {
    const auto dir = FreshDir("kelvarin-supporter");
    const auto data = dir / "data";
    std::filesystem::create_directories(data);
    {
        engine::SqlitePrefStore prefs((data / "prefs.db").string());
        prefs.SetInt(kBombKey, 2);
        ASSERT_TRUE(prefs.Save());
    }
    const auto script = dir / "input.txt";
    // The bomb button sits 52 pixels in from the bottom right corner of the 540 x 960 frame.
    std::ofstream(script) << kLaunch << " key p\n" << kBombTap << " down 488 52\n" << kBombTap + 3 << " up 488 52\n";
    const std::string before = (dir / "before.png").string(), during = (dir / "during.png").string();
    const kelvarin::testing::Outcome run = kelvarin::testing::RunProgram(
        dir, {"--headless", "--frames", std::to_string(kFrames), "--level", "0", "--seed", "7", "--data-dir", data.string(),
              "--invulnerable", "--input", script.string(), "--screenshot", std::to_string(kBefore) + ":" + before,
              "--screenshot", std::to_string(kDuring) + ":" + during});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("result=playing"), std::string::npos) << run.out;

    const auto a = Decode(before), b = Decode(during);
    ASSERT_TRUE(a && b);
    // The ship flies at (0, -3): 100 pixels a unit from the middle of the frame.
    const int shipX = a->width() / 2, shipY = a->height() / 2 + 300;
    const int ringBefore = Around(*a, shipX, shipY, 55, 75, ShieldBlue);
    const int ringDuring = Around(*b, shipX, shipY, 55, 75, ShieldBlue);
    EXPECT_GT(ringDuring, ringBefore + 300) << "the shield around the ship";
    // The Guardian keeps 0.85 to the left of the ship and 0.35 below it.
    EXPECT_GT(Around(*a, shipX - 85, shipY + 35, 0, 22, Lit), 200) << "the supporter beside the ship";
    EXPECT_GT(Around(*b, shipX - 85, shipY + 35, 0, 22, Lit), 200);

    EXPECT_EQ(engine::SqlitePrefStore((data / "prefs.db").string()).GetInt(kBombKey), 1) << "one bomb fired";
}

}  // namespace

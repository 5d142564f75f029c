// The run aids --ship and --power through headless battles: Falcon's cannons and Nova's
// lightning at power levels 0 and 19, each seen firing above the ship in its screenshot, over
// at least three times the area at 19.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "app/run_program.h"
#include "app/temp_dir.h"
#include "engine/base/base.h"
#include "engine/render/render.h"

namespace {

using kelvarin::testing::FreshDir;

constexpr int kFrame = 200;  // the fly-in is over and the fire has reached the top

// Bright pixels over the dark sky between the score line and the ship's muzzle (rows from
// the top of the 540 x 960 frame; the ship's nose is at about row 730).
int FireArea(const std::filesystem::path& png) {
    std::ifstream in(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = engine::Texture2D::Decode(bytes);
    if (!image) return -1;
    int area = 0;
    for (int row = 100; row < 680; ++row) {
        const int y = image->height() - 1 - row;
        for (int x = 0; x < image->width(); ++x) {
            const engine::Color32 c = image->Texel(x, y);
            area += std::max({c.r, c.g, c.b}) > 110;
        }
    }
    return area;
}

// Each battle in a process of its own, as the game runs one.
class WeaponsRun : public ::testing::TestWithParam<int> {
protected:
    int Shoot(int power) {
        const auto dir = FreshDir("kelvarin-weapons-" + std::to_string(power));
        const std::string shot = (dir / "shot.png").string();
        const kelvarin::testing::Outcome run = kelvarin::testing::RunProgram(
            dir, {"--headless", "--frames", std::to_string(kFrame), "--seed", "7", "--data-dir",
                  (dir / "data").string(), "--ship", std::to_string(GetParam()), "--power",
                  std::to_string(power), "--screenshot", std::to_string(kFrame) + ":" + shot});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.out.find("result=playing"), std::string::npos) << run.out;
        return FireArea(shot);
    }
};

TEST_P(WeaponsRun, FireShowsAboveTheShipAndGrowsWithPower) {
    const int weak = Shoot(0);
    const int strong = Shoot(19);
    EXPECT_GT(weak, 200) << "power 0 fires";
    EXPECT_GE(strong, 3 * weak) << "power 19 covers three times the area";
}

// Falcon (owned from the start) and Nova (flown on trial).
INSTANTIATE_TEST_SUITE_P(Ships, WeaponsRun, ::testing::Values(0, 6), [](const auto& info) {
    return info.param == 0 ? std::string("Falcon") : std::string("Nova");
});

}  // namespace

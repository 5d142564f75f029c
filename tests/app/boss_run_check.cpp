// Level 1-6 flown headless with the run aids until its big boss is dead: the boss comes,
// fires and is killed by the ship, the summary counts it, and a screenshot taken while it
// fights shows the boss's colours and its bullets.
#include <gtest/gtest.h>

#include <filesystem>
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

constexpr int kFrames = KELVARIN_BOSS_FRAMES;
constexpr int kShotFrame = KELVARIN_BOSS_SHOT_FRAME;

TEST(BossRun, TheFirstBigBossComesFiresAndIsKilledByTheShip) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-boss-run");
    const auto pilot = dir / "pilot.txt";
    ASSERT_TRUE(kelvarin::testing::WriteAutopilot(kFrames, pilot));
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = kFrames;
    options.dataDir = (dir / "data").string();
    options.seed = 7;
    options.invulnerable = true;
    options.inputScript = pilot;
    options.battle.level = 5;
    options.battle.power = 10;
    options.screenshots = {{kShotFrame, dir / "boss.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    ASSERT_TRUE(summary.ok) << summary.error;
    const std::string line = kelvarin::FormatSummary(summary);
    const auto fields = SummaryFields(line);
    EXPECT_EQ(fields.at("bosses"), "1/1") << line;
    EXPECT_GT(std::stoll(fields.at("enemy_bullets")), 200) << line;
    EXPECT_EQ(fields.at("result"), "won") << line;

    // The hull of the first big boss is orange-brown; its bullets are its own pale yellow orbs.
    auto shot = kelvarin::testing::ReadPng(dir / "boss.png");
    ASSERT_TRUE(shot);
    int hull = 0, bullets = 0;
    for (int y = 0; y < shot->height(); ++y) {
        for (int x = 0; x < shot->width(); ++x) {
            const engine::Color c = shot->GetPixel(x, y);
            hull += c.r > 0.55f && c.g > 0.25f && c.g < 0.6f && c.b < 0.25f;
            bullets += c.r > 0.9f && c.g > 0.85f && c.b > 0.45f && c.b < 0.8f;
        }
    }
    EXPECT_GT(hull, 3000) << "the boss: " << hull << " pixels";
    EXPECT_GT(bullets, 100) << "its bullets: " << bullets << " pixels";
    std::filesystem::remove_all(dir);
}

}  // namespace

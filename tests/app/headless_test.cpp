#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "engine/base/base.h"

namespace {

std::filesystem::path FreshDataDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("kelvarin-app-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace

TEST(HeadlessRun, StepsTheStartSceneAndKeepsPlayerDataInTheDataFolder) {
    engine::Console::SetEcho(false);
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 5;
    options.dataDir = FreshDataDir().string();
    options.seed = 7;
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    EXPECT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(kelvarin::FormatSummary(summary), "frames=5 scene=MainHome score=0 outcome=none");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(options.dataDir) / "prefs.db"));
}

TEST(HeadlessRun, UnknownSceneEndsTheRunWithAReason) {
    engine::Console::SetEcho(false);
    kelvarin::RunOptions options;
    options.scene = "NoSuchScene";
    options.frames = 3;
    options.dataDir = FreshDataDir().string();
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    EXPECT_FALSE(summary.ok);
    EXPECT_EQ(summary.frames, 0);
    EXPECT_EQ(summary.error, "no scene named \"NoSuchScene\"");
}

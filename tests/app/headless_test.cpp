/*
 * Calls RunHeadless in-process and checks the RunSummary it returns, along with the files and
 * random state the run leaves behind. A run test fills a RunOptions, writes an input script first
 * if it needs one, runs, then reads the results. The summary's frame count tells how a run ended:
 * the full limit, an earlier frame after a stop or quit, or 0 when it was refused. The two
 * stop-at-end tests share FlyTheFirstLevel and differ in one flag. The last test calls
 * ParseScreenshot alone, without a run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/app.h"
#include "app/run_aids.h"
#include "app/temp_dir.h"
#include "core/kivo.h"
#include "engine/base/base.h"

using kelvarin::testing::FreshDir;

TEST(HeadlessRun, StepsTheStartSceneAndKeepsPlayerDataInTheDataFolder) {
    engine::Console::SetEcho(false);
    kelvarin::RunOptions options;
    options.headless = true;
    options.frames = 5;
    options.dataDir = FreshDir("kelvarin-app", false).string();
    options.seed = 7;
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    EXPECT_TRUE(summary.ok) << summary.error;
    // The whole line is compared, so adding, renaming or reordering a summary field fails here.
    EXPECT_EQ(kelvarin::FormatSummary(summary),
              "frames=5 scene=MainHome level=0 mode=MISSION wave=0 score=0 kills=0 coins=0 lives=0 result=playing end=none bosses=0/0 enemy_bullets=0 ship=-1");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(options.dataDir) / "prefs.db"));
}

TEST(HeadlessRun, SeedAlsoSeedsTheShuffle) {
    engine::Console::SetEcho(false);
    kelvarin::RunOptions options;
    options.frames = 1;
    options.dataDir = FreshDir("kelvarin-app", false).string();
    options.seed = 7;
    ASSERT_TRUE(kelvarin::RunHeadless(options).ok);
    // A fresh generator with the run's seed must give the same next number as the shuffle's. This
    // also needs the one frame to draw nothing from Kivo::rng(), or the two would be out of step.
    // The wide range makes a match by chance very unlikely.
    engine::SystemRandom expected(7);
    EXPECT_EQ(Kivo::rng().Next(1 << 30), expected.Next(1 << 30));
}

// The first level flown by the autopilot at power 10 ends its script after about 5,400
// frames: with --stop-at-end the run ends in that frame, without it the run goes on. (One run
// per test case: a run leaves static state behind.)
kelvarin::RunSummary FlyTheFirstLevel(bool stopAtEnd, int frames) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-app");
    kelvarin::RunOptions options;
    options.frames = frames;
    options.dataDir = (dir / "data").string();
    options.seed = 7;
    options.inputScript = dir / "pilot.txt";
    options.battle.level = 0;
    options.battle.power = 10;
    options.invulnerable = true;
    options.stopAtEnd = stopAtEnd;
    // The script covers as many frames as the run may last. If it can't be written, an empty
    // summary comes back and nothing is flown.
    if (!kelvarin::testing::WriteAutopilot(frames, options.inputScript)) return {};
    return kelvarin::RunHeadless(options);
}

TEST(HeadlessRun, StopAtEndStopsInTheFrameTheScriptEnds) {
    const kelvarin::RunSummary summary = FlyTheFirstLevel(true, 7000);
    ASSERT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(summary.end, "level");
    // Strictly less: a count of 7000 would mean the frame limit ended the run, not the script.
    EXPECT_LT(summary.frames, 7000);
}

TEST(HeadlessRun, WithoutStopAtEndTheRunGoesOnAfterTheScriptEnds) {
    const kelvarin::RunSummary summary = FlyTheFirstLevel(false, 7000);
    ASSERT_TRUE(summary.ok) << summary.error;
    // The end noted when the script finished must still be in the summary after the extra frames.
    EXPECT_EQ(summary.end, "level");
    EXPECT_EQ(summary.frames, 7000);
}

TEST(HeadlessRun, UnknownSceneEndsTheRunWithAReason) {
    engine::Console::SetEcho(false);
    kelvarin::RunOptions options;
    options.scene = std::string("NoSuchScene");
    options.frames = 3;
    options.dataDir = FreshDir("kelvarin-app", false).string();
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    EXPECT_FALSE(summary.ok);
    // Zero frames shows the scene name is refused before the first step.
    EXPECT_EQ(summary.frames, 0);
    EXPECT_EQ(summary.error, "no scene named \"NoSuchScene\"");
}

TEST(HeadlessRun, ScriptedQuitEndsTheRunAndScreenshotsAreWritten) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-app", false);
    // fopen creates the file but not its folder, so the folder has to exist first.
    std::filesystem::create_directories(dir);
    const auto script = dir / "input.txt";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        std::fputs("# quit after a few frames\n4 quit\n", f);
        // Closing flushes the text to disk before the run opens the script.
        std::fclose(f);
    }
    kelvarin::RunOptions options;
    options.frames = 100;
    options.dataDir = dir.string();
    options.inputScript = script;
    // Frame 50 lies within the limit of 100 but after the quit at 4, so that shot is dropped
    // without failing the run.
    options.screenshots = {{2, dir / "two.png"}, {50, dir / "never.png"}};
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    EXPECT_TRUE(summary.ok) << summary.error;
    // The frame of the quit counts as run: 4, not 3.
    EXPECT_EQ(summary.frames, 4);
    EXPECT_TRUE(std::filesystem::exists(dir / "two.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "never.png"));
}

TEST(HeadlessRun, BadInputScriptStopsTheRunNamingFileAndLine) {
    engine::Console::SetEcho(false);
    const auto dir = FreshDir("kelvarin-app", false);
    std::filesystem::create_directories(dir);
    const auto script = dir / "bad.txt";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        std::fputs("1 move 10 10\n2 jump\n", f);
        std::fclose(f);
    }
    kelvarin::RunOptions options;
    options.dataDir = dir.string();
    options.inputScript = script;
    const kelvarin::RunSummary summary = kelvarin::RunHeadless(options);
    EXPECT_FALSE(summary.ok);
    EXPECT_EQ(summary.frames, 0);
    EXPECT_NE(summary.error.find("bad.txt:2"), std::string::npos) << summary.error;
}

TEST(ScreenshotOption, ParsesFrameAndFile) {
    struct Case {
        const char* text;
        bool ok;
        int frame;
    };
    // The frame ends at the first colon: "12:/tmp/x:y.png" gives 12, and the later colon belongs
    // to the path. Frame 0, a missing file and a frame that is not a number are refused.
    for (const Case& c :
         {Case{"5:a.png", true, 5}, Case{"12:/tmp/x:y.png", true, 12}, Case{"0:a.png", false, 0},
          Case{"a.png", false, 0}, Case{"3:", false, 0}, Case{"x:a.png", false, 0}}) {
        const auto shot = kelvarin::ParseScreenshot(c.text);
        EXPECT_EQ(shot.has_value(), c.ok) << c.text;
        // A refused text holds no value to read, so the frame is compared for accepted ones only.
        if (shot) {
            EXPECT_EQ(shot->frame, c.frame) << c.text;
        }
    }
}

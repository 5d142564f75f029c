// The built `kelvarin` program: what it prints and the exit status it ends with.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_program.h"
#include "app/temp_dir.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"

namespace {

using kelvarin::testing::Outcome;
using kelvarin::testing::ReadAll;
using kelvarin::testing::RunProgram;

std::filesystem::path FreshDir() {
    return kelvarin::testing::FreshDir("kelvarin-exe");
}

TEST(Executable, HeadlessRunPrintsItsSummaryAndSucceeds) {
    const auto dir = FreshDir();
    const Outcome run =
        RunProgram(dir, {"--headless", "--frames", "3", "--data-dir", (dir / "data").string(),
                         "--seed", "1", "--screenshot", "3:" + (dir / "shot.png").string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out,
              "frames=3 scene=MainHome level=0 mode=MISSION wave=0 score=0 kills=0 coins=0 lives=0 result=playing end=none bosses=0/0 enemy_bullets=0 ship=-1\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
}

TEST(Executable, InputScriptThatDoesNotParseStopsTheRunWithAClearMessage) {
    const auto dir = FreshDir();
    const auto script = dir / "bad-input.txt";
    std::ofstream(script) << "# a click, then nonsense\n3 down 270 128\n4 up 270 128\n5 jump 1 2\n";
    const Outcome run = RunProgram(
        dir, {"--headless", "--input", script.string(), "--data-dir", (dir / "data").string(),
              "--screenshot", "1:" + (dir / "never.png").string()});
    EXPECT_EQ(run.exitStatus, 1);
    // Named on the error stream with the file and the line; not a single frame was run.
    EXPECT_NE(run.err.find("kelvarin: " + script.string() + ":4: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("jump"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.rfind("frames=0 ", 0), 0u) << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "never.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "data"));
}

TEST(Executable, MalformedScreenshotOptionIsRefused) {
    const auto dir = FreshDir();
    const Outcome run = RunProgram(
        dir, {"--headless", "--data-dir", (dir / "data").string(), "--screenshot", "soon.png"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("FRAME:FILE.png"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(Executable, ASecondCopyOnTheSameDataFolderRefusesToStartWhileTheFirstKeepsSaving) {
    const auto dir = FreshDir();
    const auto data = dir / "data";
    // The first copy: this process holds the folder as the game does, with its progress.
    engine::DataFolder::SetRoot(data);
    std::optional<engine::DataFolderLock> first = engine::DataFolderLock::Acquire(nullptr);
    ASSERT_TRUE(first);
    auto progress = std::make_unique<engine::SqlitePrefStore>((data / "prefs.db").string());
    progress->SetInt("coins", 1);
    ASSERT_TRUE(progress->Save());
    // A save an earlier, killed copy never finished.
    const auto unfinished = data / ".Land1.sav.tmp-Ab12Cd";
    std::ofstream(unfinished) << "half written";
    std::filesystem::last_write_time(unfinished, first->takenAt() - std::chrono::hours(1));

    const std::vector<std::string> args = {"--headless", "--frames", "3", "--data-dir",
                                           data.string()};
    const Outcome second = RunProgram(dir, args);
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_NE(second.err.find("kelvarin: the data folder " + data.string() +
                              " is in use by another process (" + std::to_string(::getpid()) +
                              "): only one running copy can use a data folder at a time"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(second.out.rfind("frames=0 ", 0), 0u) << second.out;
    EXPECT_TRUE(std::filesystem::exists(unfinished)) << "a refused copy touches nothing";

    progress->SetInt("coins", 2);
    EXPECT_TRUE(progress->Save());
    EXPECT_EQ(engine::SqlitePrefStore((data / "prefs.db").string()).GetInt("coins"), 2);

    // Once the first copy has ended, the next one starts, clearing what the killed one left.
    progress.reset();
    first.reset();
    const Outcome next = RunProgram(dir, args);
    EXPECT_EQ(next.exitStatus, 0) << next.err;
    EXPECT_FALSE(std::filesystem::exists(unfinished));
    EXPECT_EQ(engine::SqlitePrefStore((data / "prefs.db").string()).GetInt("coins"), 2);
}

// A shot the run would never reach is refused before anything runs, like a malformed one; a
// run that ends sooner on purpose (a scripted quit) is not an error.
TEST(Executable, ScreenshotPastTheLastFrameIsRefused) {
    const struct {
        std::vector<std::string> extra;
        const char* shot;
        int exitStatus;
        const char* said;  // on the error stream, or the start of the summary
    } cases[] = {
        {{"--frames", "3"}, "4", 2, "past the last frame (3)"},
        {{}, "601", 2, "past the last frame (600)"},
        {{"--frames", "10", "--input", "quit.txt"}, "8", 0, "frames=2 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        const auto dir = FreshDir();
        std::ofstream(dir / "quit.txt") << "2 quit\n";
        std::vector<std::string> args = {"--headless", "--data-dir", (dir / "data").string(),
                                         "--screenshot",
                                         c.shot + (":" + (dir / "late.png").string())};
        for (const std::string& a : c.extra)
            args.push_back(a == "quit.txt" ? (dir / a).string() : a);
        const Outcome run = RunProgram(dir, args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
        if (c.exitStatus == 2) {
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_FALSE(std::filesystem::exists(dir / "data"));
        } else {
            EXPECT_EQ(run.out.rfind(c.said, 0), 0u) << run.out;
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "late.png"));
    }
}

}  // namespace

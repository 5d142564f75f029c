/*
 * Exercises the data folder on real files: which names it accepts, how it writes, reads, lists,
 * moves and deletes, and how its lock and start-up sweep deal with what an ended process left
 * behind. Most tests act through DataFolder and then check its answers, at times against the raw
 * directory, where leftovers that its own listing hides would show. Files made directly with
 * ofstream stand for things DataFolder did not write. The root and the write-failure switch are
 * set through static calls, not held by an object, so they apply to every later call.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "engine/base/log.h"
#include "engine/platform/platform.h"
#include "temp_data_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::DataFolder;

// Reads the directory itself and so also returns subfolders, the lock file and temporaries, which
// ListFiles leaves out. It does not descend. The iterator's order is unspecified, so the names are
// sorted to be comparable.
std::vector<std::string> RawListing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Only a whole path component of two dots is refused, so "..." and "a..b" pass as ordinary names.
// Such a component is refused even where the result would stay inside, as in "a/../b", while a
// single dot is dropped. Absolute names need their own refusal, because joining one to a path with
// / replaces the root.
TEST(ResolveInside, KeepsNamesInsideTheRoot) {
    const fs::path root = "/data/kelvarin";
    struct Case {
        // A std::string rather than a char pointer, so that the last case can carry a zero byte:
        // built with length 3, it keeps the "b" that a C string would lose.
        std::string name;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"a.sav", root / "a.sav"},
        {"icons/bWU=", root / "icons/bWU="},
        {"a/./b", root / "a/b"},
        {"...", root / "..."},
        {"a..b", root / "a..b"},
        {"", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"..", std::nullopt},
        {"../x", std::nullopt},
        {"a/../b", std::nullopt},
        {"a/..", std::nullopt},
        {"a/../../x", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::ResolveInside(root, c.name), c.expected) << "\"" << c.name << "\"";
    }
}

class DataFolderTest : public TempDataFolder {};

TEST_F(DataFolderTest, WritesReplaceWholeFilesAndLeaveNoTemporaries) {
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 255};
    ASSERT_TRUE(DataFolder::WriteBytes("land1.sav", bytes));
    EXPECT_EQ(DataFolder::ReadBytes("land1.sav"), bytes);
    EXPECT_TRUE(DataFolder::Exists("land1.sav"));

    ASSERT_TRUE(DataFolder::WriteText("land1.sav", "short"));
    EXPECT_EQ(DataFolder::ReadText("land1.sav"), "short");
    ASSERT_TRUE(DataFolder::WriteText("empty.txt", ""));
    // An empty file reads as an empty string, which differs from the nullopt that a missing file
    // gives.
    EXPECT_EQ(DataFolder::ReadText("empty.txt"), "");

    // The raw listing would show any temporary file that the four writes had left next to their
    // targets.
    EXPECT_EQ(RawListing(root_), (std::vector<std::string>{"empty.txt", "land1.sav"}));
    EXPECT_EQ(DataFolder::Path("land1.sav"), root_ / "land1.sav");
}

TEST_F(DataFolderTest, FirstWriteCreatesAMissingRoot) {
    // Two levels are missing here, and one write has to create both. The empty name stands for the
    // root in DirectoryExists, though it is refused as a file name.
    DataFolder::SetRoot(base_ / "fresh" / "install");
    EXPECT_FALSE(DataFolder::DirectoryExists(""));
    ASSERT_TRUE(DataFolder::WriteText("prefs.db", "x"));
    EXPECT_TRUE(DataFolder::DirectoryExists(""));
    EXPECT_EQ(DataFolder::ReadText("prefs.db"), "x");
}

TEST_F(DataFolderTest, SubFoldersMustBeCreatedBeforeWritingIntoThem) {
    // Only the root is created on demand. A missing subfolder makes the write fail, with the full
    // path in the error.
    engine::FileStatus status = DataFolder::WriteText("icons/bWU=", "png");
    EXPECT_FALSE(status);
    EXPECT_EQ(status.error,
              "cannot write " + (root_ / "icons/bWU=").string() + ": its folder does not exist");

    // Creates the missing parent too, which is why "icons" already exists on the next line and
    // creating it again succeeds.
    ASSERT_TRUE(DataFolder::CreateDirectory("icons/small"));
    EXPECT_TRUE(DataFolder::CreateDirectory("icons"));  // existing folder is fine
    EXPECT_TRUE(DataFolder::DirectoryExists("icons/small"));
    ASSERT_TRUE(DataFolder::WriteText("icons/bWU=", "png"));
    ASSERT_TRUE(DataFolder::WriteText("icons/YQ==", "png"));
    ASSERT_TRUE(DataFolder::WriteText("top.txt", "t"));
    // Names come back without the folder, in byte order, so the capital "Y" sorts before "b". The
    // subfolder "small" is not listed, nor is "icons" in the root's list below.
    EXPECT_EQ(DataFolder::ListFiles("icons"), (std::vector<std::string>{"YQ==", "bWU="}));
    EXPECT_EQ(DataFolder::ListFiles(), (std::vector<std::string>{"top.txt"}));

    // A file is in the way: it can neither become a folder nor hold a file.
    EXPECT_FALSE(DataFolder::CreateDirectory("top.txt"));
    EXPECT_FALSE(DataFolder::WriteText("top.txt/inner", "x"));
}

TEST_F(DataFolderTest, ReadsReportWhatWentWrong) {
    std::string error;
    EXPECT_EQ(DataFolder::ReadBytes("missing.sav", &error), std::nullopt);
    EXPECT_EQ(error, "file not found: " + (root_ / "missing.sav").string());
    ASSERT_TRUE(DataFolder::CreateDirectory("folder"));
    EXPECT_EQ(DataFolder::ReadText("folder", &error), std::nullopt);
    EXPECT_EQ(error, "not a regular file: " + (root_ / "folder").string());
    // Exists answers for regular files only; folders have DirectoryExists.
    EXPECT_FALSE(DataFolder::Exists("folder"));
}

TEST_F(DataFolderTest, NamesLeavingTheFolderAreRefusedEverywhere) {
    // This lies where "../outside.txt" would lead from the root, so a name that slipped through
    // would read, change or remove it. Its content is checked at the end.
    std::ofstream(base_ / "outside.txt") << "keep";
    engine::Console::ClearLines();
    const std::string names[] = {"../outside.txt", "/tmp/x", "", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        std::string error;
        EXPECT_FALSE(DataFolder::WriteText(name, "overwritten")) << name;
        EXPECT_FALSE(DataFolder::Delete(name)) << name;
        EXPECT_FALSE(DataFolder::MoveAside(name, &error)) << name;
        // Of the calls in this loop only MoveAside is given the error string, which is new for
        // each name, so the message is its own.
        EXPECT_NE(error.find("must stay inside the data folder"), std::string::npos);
        EXPECT_EQ(DataFolder::ReadText(name), std::nullopt) << name;
        EXPECT_FALSE(DataFolder::Exists(name)) << name;
        EXPECT_FALSE(DataFolder::Path(name)) << name;
    }
    EXPECT_FALSE(DataFolder::CreateDirectory("../made"));
    EXPECT_TRUE(DataFolder::ListFiles("..").empty());

    std::ifstream kept(base_ / "outside.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    EXPECT_FALSE(fs::exists(base_ / "made"));
    EXPECT_TRUE(engine::Console::Contains("refused file name \"../outside.txt\""));
    // The zero byte is logged as a backslash and a 0, so it neither cuts the line short nor goes
    // unseen.
    EXPECT_TRUE(engine::Console::Contains("refused file name \"a\\0b\""));
}

TEST_F(DataFolderTest, WriteFailureSwitchKeepsTheOldContent) {
    ASSERT_TRUE(DataFolder::WriteText("save.json", "good"));
    // Fails whatever would change the folder: writing, deleting, creating a folder and moving
    // aside. Reading is unaffected, which lets the test see that the old content survived.
    DataFolder::SetWriteFailureForTests(true);
    engine::FileStatus status = DataFolder::WriteText("save.json", "new");
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.error.empty());
    EXPECT_FALSE(DataFolder::Delete("save.json"));
    EXPECT_FALSE(DataFolder::CreateDirectory("sub"));
    EXPECT_FALSE(DataFolder::MoveAside("save.json"));
    EXPECT_EQ(DataFolder::ReadText("save.json"), "good");  // reads still work

    DataFolder::SetWriteFailureForTests(false);
    EXPECT_TRUE(DataFolder::WriteText("save.json", "new"));
    EXPECT_EQ(DataFolder::ReadText("save.json"), "new");
}

TEST_F(DataFolderTest, DeleteRemovesFilesOnly) {
    ASSERT_TRUE(DataFolder::WriteText("cache.png", "x"));
    EXPECT_TRUE(DataFolder::Delete("cache.png"));
    EXPECT_FALSE(DataFolder::Exists("cache.png"));
    // The goal is that the file is absent, so deleting a missing one counts as success. A folder
    // is refused below, even an empty one.
    EXPECT_TRUE(DataFolder::Delete("cache.png"));  // already gone

    ASSERT_TRUE(DataFolder::CreateDirectory("folder"));
    EXPECT_FALSE(DataFolder::Delete("folder"));
    EXPECT_TRUE(DataFolder::DirectoryExists("folder"));
}

// The new name gets ".corrupt" and, once that is taken, "-1", "-2" and so on. Three rounds under
// the same name therefore leave three files, and the contents checked below show that no earlier
// copy was overwritten.
TEST_F(DataFolderTest, MoveAsideNeverReusesAName) {
    ASSERT_TRUE(DataFolder::WriteText("notes.json", "first"));
    EXPECT_EQ(DataFolder::MoveAside("notes.json"), "notes.json.corrupt");
    ASSERT_TRUE(DataFolder::WriteText("notes.json", "second"));
    EXPECT_EQ(DataFolder::MoveAside("notes.json"), "notes.json.corrupt-1");
    ASSERT_TRUE(DataFolder::WriteText("notes.json", "third"));
    EXPECT_EQ(DataFolder::MoveAside("notes.json"), "notes.json.corrupt-2");

    EXPECT_FALSE(DataFolder::Exists("notes.json"));
    EXPECT_EQ(DataFolder::ReadText("notes.json.corrupt"), "first");
    EXPECT_EQ(DataFolder::ReadText("notes.json.corrupt-1"), "second");
    EXPECT_EQ(DataFolder::ReadText("notes.json.corrupt-2"), "third");

    std::string error;
    EXPECT_EQ(DataFolder::MoveAside("notes.json", &error), std::nullopt);
    EXPECT_EQ(error, "file not found: " + (root_ / "notes.json").string());
}

TEST_F(DataFolderTest, ListingSkipsLeftoverTemporaryFiles) {
    ASSERT_TRUE(DataFolder::WriteText("a.sav", "x"));
    // The pattern is a leading dot, the target's name, then ".tmp-" and a suffix. A leading dot
    // alone does not hide a file, as ".hidden" shows.
    std::ofstream(root_ / ".a.sav.tmp-Ab12Cd") << "half written";
    std::ofstream(root_ / ".hidden") << "kept";
    EXPECT_EQ(DataFolder::ListFiles(), (std::vector<std::string>{".hidden", "a.sav"}));
}

// The sweep deletes a file only if its name has the temporary pattern and it is older than the
// given time. The time the lock was taken is a sound limit, since a holder's own writes come after
// it.
TEST_F(DataFolderTest, StartUpSweepRemovesOnlyTemporariesOlderThanTheLock) {
    std::optional<engine::DataFolderLock> lock = engine::DataFolderLock::Acquire(nullptr);
    ASSERT_TRUE(lock);
    ASSERT_TRUE(DataFolder::CreateDirectory("icons"));
    const auto before = lock->takenAt() - std::chrono::hours(1);
    // Left by writes of an earlier process that was killed, and files that only look alike.
    for (const char* name : {".Land1.sav.tmp-Ab12Cd", "icons/.bWU=.tmp-Zz99Yy", "Land1.sav",
                             ".hidden", "prefs.db-journal"}) {
        // The stream is a temporary object that closes at the end of this statement. That has to
        // come before the time is set back, or the write at closing would make the file new again.
        std::ofstream(root_ / name) << "old";
        fs::last_write_time(root_ / name, before);
    }
    // A save this process is writing: its temporary file is no older than the lock.
    std::ofstream(root_ / ".Land2.sav.tmp-Qq77Rr") << "being written";

    const std::vector<std::string> removed = DataFolder::SweepTemporaryFiles(lock->takenAt());
    // Swept files are named relative to the root, including those in subfolders.
    EXPECT_EQ(removed,
              (std::vector<std::string>{".Land1.sav.tmp-Ab12Cd", "icons/.bWU=.tmp-Zz99Yy"}));
    // Land1.sav, .hidden and prefs.db-journal are as old as the swept files but stay because of
    // their names; .Land2.sav.tmp-Qq77Rr has the name but stays because of its age. folder.lock
    // belongs to the lock held here.
    EXPECT_EQ(RawListing(root_),
              (std::vector<std::string>{".Land2.sav.tmp-Qq77Rr", ".hidden", "Land1.sav",
                                        "folder.lock", "icons", "prefs.db-journal"}));
    EXPECT_TRUE(RawListing(root_ / "icons").empty());
}

TEST_F(DataFolderTest, TheLockIsHeldForTheHoldersLifeAndTakenOverFromAnEndedProcess) {
    // A process that took the lock and ended without letting go (as a crash or a kill would).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool locked = engine::DataFolderLock::Acquire(nullptr).has_value();
        // Leaves without destructors: the kernel drops the lock with the process.
        std::_Exit(locked ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child makes sure it has ended, and its lock with it, before this process
    // tries. Exit status 0 tells that it did get the lock.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::optional<engine::DataFolderLock> first = engine::DataFolderLock::Acquire(nullptr);
    ASSERT_TRUE(first);
    // The message carries the child's process number, so the number outlives the process that held
    // the lock.
    EXPECT_EQ(engine::Console::Count(engine::LogLevel::Log,
                                     "took over the lock of process " + std::to_string(child)),
              1u);
    std::string error;
    // The lock is refused even to the process that already holds it, so the number in the error is
    // this process's own.
    EXPECT_FALSE(engine::DataFolderLock::Acquire(&error));
    EXPECT_EQ(error, "the data folder " + root_.string() + " is in use by another process (" +
                         std::to_string(::getpid()) +
                         "): only one running copy can use a data folder at a time");

    // Destroying the holder lets go, and the next Acquire succeeds at once.
    first.reset();
    EXPECT_TRUE(engine::DataFolderLock::Acquire(nullptr));
}

// Does without the fixture, because Root() is to be seen before any root is set, when it equals
// the default.
TEST(DataFolderRoot, FollowsTheXdgRules) {
    ::setenv("HOME", "/home/player", 1);
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(DataFolder::DefaultRoot(), fs::path("/xdg/data/kelvarin"));
    EXPECT_EQ(DataFolder::Root(), fs::path("/xdg/data/kelvarin"));
    ::setenv("XDG_DATA_HOME", "relative/data", 1);  // ignored, as the rules say
    EXPECT_EQ(DataFolder::DefaultRoot(), fs::path("/home/player/.local/share/kelvarin"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataFolder::DefaultRoot(), fs::path("/home/player/.local/share/kelvarin"));

    // A root that was set replaces the default and is stored tidied: the ".." step is resolved and
    // the slash at the end dropped.
    DataFolder::SetRoot("/custom/../custom/dir/");
    EXPECT_EQ(DataFolder::Root(), fs::path("/custom/dir"));
}

}  // namespace

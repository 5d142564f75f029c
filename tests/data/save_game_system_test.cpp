/*
 * Checks that named saves survive being written, read back, deleted, refused or found damaged in a
 * data folder on disk. Saves go in through SaveGameSystem, and the results are checked from
 * outside by reading raw bytes and file lists through DataFolder and by counting warnings in
 * Console. These are reached through static or namespace-level calls, so a switch set in mid-test,
 * such as the write failure, applies to every later call until it is changed back. Failure tests
 * therefore write a good state first, make the next write fail, lift the failure and then compare
 * with the first state.
 */
#include "data/save_game_system.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "data/progress_store.h"
#include "temp_folder.h"

using engine::DataFolder;
using engine::LogLevel;
namespace Console = engine::Console;

namespace {

class SaveGameSystemTest : public DataFolderTest {};

// Every field gets a non-default value, so one dropped on the way to disk and back shows up in the
// equality checks.
LevelSaveGame SampleSave() {
    LevelSaveGame save;
    save.CurrentLevel = 4;
    save.StarDictionary.Set("1-1", 3);
    save.ScoreDictionary.Set("1-1", 1200);
    save.UnlockNextLevel = true;
    return save;
}

// Gives null both for a missing save and for one of another type, so a single ASSERT_NE covers
// both. The pointer is borrowed and must not outlive the unique_ptr passed in.
const LevelSaveGame* AsLevel(const std::unique_ptr<SaveGame>& save) {
    return dynamic_cast<const LevelSaveGame*>(save.get());
}

TEST_F(SaveGameSystemTest, SaveWritesTheStreamAndLoadReadsItBack) {
    const LevelSaveGame save = SampleSave();
    ASSERT_TRUE(SaveGameSystem::SaveGame(save, "Land1"));
    EXPECT_EQ(SaveGameSystem::GetSavePath("Land1"), root_ / "Land1.sav");
    // The file holds exactly the stream's bytes, with no header or trailer around them.
    EXPECT_EQ(*DataFolder::ReadBytes("Land1.sav"), SaveGameStream::Write(save));
    EXPECT_TRUE(SaveGameSystem::DoesSaveGameExist("Land1"));

    auto back = SaveGameSystem::LoadGame("Land1");
    ASSERT_NE(AsLevel(back), nullptr);
    EXPECT_EQ(*AsLevel(back), save);

    EXPECT_TRUE(SaveGameSystem::DeleteSaveGame("Land1"));
    EXPECT_FALSE(SaveGameSystem::DoesSaveGameExist("Land1"));
    EXPECT_EQ(SaveGameSystem::LoadGame("Land1"), nullptr);
}

TEST_F(SaveGameSystemTest, RefusedWriteKeepsThePreviousSave) {
    const LevelSaveGame first = SampleSave();
    ASSERT_TRUE(SaveGameSystem::SaveGame(first, "Land1"));

    LevelSaveGame second = first;
    second.CurrentLevel = 9;
    DataFolder::SetWriteFailureForTests(true);
    EXPECT_FALSE(SaveGameSystem::SaveGame(second, "Land1"));
    DataFolder::SetWriteFailureForTests(false);

    auto back = SaveGameSystem::LoadGame("Land1");
    ASSERT_NE(AsLevel(back), nullptr);
    EXPECT_EQ(AsLevel(back)->CurrentLevel, 4);
    // Nothing but the save itself is left in the folder (no temporary files).
    EXPECT_EQ(DataFolder::ListFiles(), std::vector<std::string>{"Land1.sav"});
}

// A real refusal, not a test switch: a file size limit makes every write past it fail (as a
// full disk does). The land save and a flushing progress setter both report the failure, and
// what the disk held before still reads back whole afterwards.
TEST_F(SaveGameSystemTest, AFullDiskKeepsThePreviousLandSaveAndProgress) {
    const std::string prefsPath = (root_ / "prefs.db").string();
    // The progress store sits in the same folder as the land save, and its path is kept so that it
    // can be reopened below.
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>(prefsPath));
    ASSERT_TRUE(BrackleDataManager::SetCoin(100));
    const LevelSaveGame first = SampleSave();
    ASSERT_TRUE(SaveGameSystem::SaveGame(first, "Land1"));

    LevelSaveGame second = first;
    second.CurrentLevel = 9;
    for (int i = 0; i < 20; ++i) second.ScoreDictionary.Set("2-" + std::to_string(i), i);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error that the code under test can report.
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process
    // can raise the soft one again.
    rlimit tight = saved;
    tight.rlim_cur = 256;  // below the size of either file
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    // Results are held in variables and checked after the limit is lifted, because the limit
    // covers the whole process, including test output redirected to a file.
    const bool landSaved = SaveGameSystem::SaveGame(second, "Land1");
    const bool coinSaved = BrackleDataManager::SetCoin(250);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(landSaved);
    EXPECT_FALSE(coinSaved);
    EXPECT_EQ(BrackleDataManager::Coin(), 250);  // still readable in this run

    auto back = SaveGameSystem::LoadGame("Land1");
    ASSERT_NE(AsLevel(back), nullptr);
    EXPECT_EQ(*AsLevel(back), first);
    EXPECT_EQ(DataFolder::ListFiles(), (std::vector<std::string>{"Land1.sav", "prefs.db"}));
    // A new store on the same path has to take its value from disk, so Coin drops from the 250
    // held in memory to the 100 last written.
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>(prefsPath));
    EXPECT_EQ(BrackleDataManager::Coin(), 100);
    engine::Prefs::Install(nullptr);
}

TEST_F(SaveGameSystemTest, UnreadableSaveIsKeptAsideBeforeAFreshOne) {
    const std::vector<uint8_t> garbage = {0, 1, 2, 3, 4};
    ASSERT_TRUE(DataFolder::WriteBytes("Land2.sav", garbage));
    EXPECT_EQ(SaveGameSystem::LoadGame("Land2"), nullptr);
    EXPECT_EQ(Console::Count(LogLevel::Warning, "Land2.sav does not hold a land save"), 1u);

    const std::optional<std::string> kept = SaveGameSystem::MoveAsideSaveGame("Land2");
    ASSERT_TRUE(kept);
    // The suffix follows the full file name, and the returned name is relative to the data folder,
    // so it can go straight to ReadBytes.
    EXPECT_EQ(*kept, "Land2.sav.corrupt");
    EXPECT_EQ(*DataFolder::ReadBytes(*kept), garbage);
    EXPECT_FALSE(SaveGameSystem::DoesSaveGameExist("Land2"));
    EXPECT_TRUE(SaveGameSystem::SaveGame(LevelSaveGame{}, "Land2"));

    // A second bad file does not overwrite the first kept copy.
    ASSERT_TRUE(DataFolder::WriteBytes("Land2.sav", garbage));
    // The plain .corrupt name is already taken by the first copy, so a number is added.
    EXPECT_EQ(SaveGameSystem::MoveAsideSaveGame("Land2"), "Land2.sav.corrupt-1");
    EXPECT_EQ(SaveGameSystem::MoveAsideSaveGame("Absent"), std::nullopt);
}

TEST_F(SaveGameSystemTest, LoadGameSaysWhyItGaveNone) {
    using Failure = SaveGameSystem::LoadFailure;
    ASSERT_TRUE(DataFolder::WriteBytes("Garbage.sav", std::vector<uint8_t>{0, 1, 2, 3, 4}));
    // Reading this process's own memory at offset 0 fails with an I/O error, even for root.
    std::filesystem::create_symlink("/proc/self/mem", root_ / "Unreadable.sav");
    const struct {
        const char* name;
        Failure failure;
    } cases[] = {{"Absent", Failure::Missing},
                 {"Unreadable", Failure::Unreadable},
                 {"Garbage", Failure::Corrupt}};
    for (const auto& c : cases) {
        // Starting from a wrong value proves that LoadGame sets the out parameter: 0 becomes 1,
        // and 2 wraps round to 0.
        auto failure = static_cast<Failure>((static_cast<int>(c.failure) + 1) % 3);  // not it
        EXPECT_EQ(SaveGameSystem::LoadGame(c.name, &failure), nullptr) << c.name;
        EXPECT_EQ(failure, c.failure) << c.name;
    }
    EXPECT_EQ(Console::Count(LogLevel::Warning, "cannot read save Unreadable.sav"), 1u);
}

TEST_F(SaveGameSystemTest, NamesThatLeaveTheFolderAreRefused) {
    EXPECT_FALSE(SaveGameSystem::SaveGame(LevelSaveGame{}, "../escape"));
    EXPECT_FALSE(std::filesystem::exists(base_ / "escape.sav"));
    EXPECT_EQ(SaveGameSystem::LoadGame("../escape"), nullptr);
    EXPECT_TRUE(SaveGameSystem::GetSavePath("../escape").empty());
}

TEST_F(SaveGameSystemTest, ProbesTheDataFolderOnceAndLeavesNoProbeFile) {
    const auto& paths = SaveGameSystem::persistentDataPaths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], root_);
    EXPECT_EQ(SaveGameSystem::persistentDataPath(), root_);
    EXPECT_EQ(SaveGameSystem::persistentDataPathExternal(), std::nullopt);
    EXPECT_TRUE(DataFolder::ListFiles().empty());
    // Asks the file system directly, so a leftover that ListFiles does not report would be noticed
    // too.
    EXPECT_TRUE(std::filesystem::is_empty(root_));

    // Computed once: a folder set later is not probed until the next start.
    DataFolder::SetRoot(base_ / "other");
    EXPECT_EQ(SaveGameSystem::persistentDataPaths()[0], root_);
}

TEST_F(SaveGameSystemTest, SaveDataCreatesFoldersAndReportsFailure) {
    const std::vector<uint8_t> bytes = {7, 8, 9};
    EXPECT_TRUE(SaveGameSystem::SaveData("cache/a.bin", bytes));
    EXPECT_EQ(*DataFolder::ReadBytes("cache/a.bin"), bytes);
    // A full path comes back only for a file that exists; a missing one gives nullopt.
    EXPECT_EQ(SaveGameSystem::GetPersistentFile("cache/a.bin"), root_ / "cache/a.bin");
    EXPECT_EQ(SaveGameSystem::GetPersistentFile("cache/none.bin"), std::nullopt);
    EXPECT_TRUE(SaveGameSystem::FileExists(root_, "cache/a.bin"));

    DataFolder::SetWriteFailureForTests(true);
    // Drops earlier lines so that the count below covers the failing call alone.
    Console::ClearLines();
    // The new content differs from the old, so the last check would reveal an overwrite: the file
    // must still hold 7, 8, 9.
    EXPECT_FALSE(SaveGameSystem::SaveData("cache/a.bin", std::vector<uint8_t>{1}));
    EXPECT_EQ(Console::Count(LogLevel::Warning, "couldn't save data to any persistent data path"),
              1u);
    DataFolder::SetWriteFailureForTests(false);
    EXPECT_EQ(*DataFolder::ReadBytes("cache/a.bin"), bytes);
}

TEST_F(SaveGameSystemTest, UnwritableFolderIsNotProbed) {
    // Must come before the first persistentDataPaths call, since the probe result is kept once
    // computed.
    DataFolder::SetWriteFailureForTests(true);
    EXPECT_TRUE(SaveGameSystem::persistentDataPaths().empty());
    EXPECT_EQ(Console::Count(LogLevel::Warning, "persistent data path not writable: "), 1u);
}

}  // namespace

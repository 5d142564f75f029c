// The land-save helpers of the application context over the save files: the last part of
// the land's path names the file, and an unreadable save is kept aside, never overwritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/game_utils.h"
#include "data/save_game_system.h"
#include "temp_folder.h"

using engine::DataFolder;

namespace {

class LandSaveFlow : public DataFolderTest {};

TEST_F(LandSaveFlow, MissingSaveIsCreatedAndSavesRoundTrip) {
    auto fresh = GameUtils::Load("Pindle/Lands/Land1");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(*fresh, LevelSaveGame{});
    EXPECT_EQ(DataFolder::ListFiles(), std::vector<std::string>{"Land1.sav"});

    fresh->CurrentLevel = 5;
    fresh->StarDictionary.Set("1-1", 3);
    ASSERT_TRUE(GameUtils::Save(*fresh, "Pindle/Lands/Land1"));
    auto back = GameUtils::Load("Land1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, *fresh);
}

// Only a file read whole that does not parse is replaced, and only once it is set aside;
// anything else is left as it is while the game plays on with an empty save in memory.
TEST_F(LandSaveFlow, AFreshSaveNeverOverwritesAnOldOneThatWasNotSetAside) {
    const std::vector<uint8_t> damaged = {0, 1, 0, 0, 0, 0xFF};
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::vector<std::string> files;  // Land2.sav.corrupt-1 .. -999 left out
        bool freshOnDisk;
    } cases[] = {
        {"does not parse",
         [&] { ASSERT_TRUE(DataFolder::WriteBytes("Land2.sav", damaged)); },
         {"Land2.sav", "Land2.sav.corrupt"},
         true},
        {"cannot be read",
         [&] {
             // Reading this process's own memory at offset 0 fails with an I/O error, even
             // for root.
             std::filesystem::create_symlink("/proc/self/mem", root_ / "Land2.sav");
         },
         {"Land2.sav"},
         false},
        {"cannot be set aside",
         [&] {
             ASSERT_TRUE(DataFolder::WriteBytes("Land2.sav", damaged));
             ASSERT_TRUE(DataFolder::WriteBytes("Land2.sav.corrupt", {}));
             for (int n = 1; n < 1000; ++n) {
                 std::ofstream(root_ / ("Land2.sav.corrupt-" + std::to_string(n)));
             }
         },
         {"Land2.sav", "Land2.sav.corrupt"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        engine::Console::ClearLines();
        c.prepare();
        auto save = GameUtils::Load("Pindle/Lands/Land2");
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(*save, LevelSaveGame{});
        std::vector<std::string> files;
        for (const std::string& file : DataFolder::ListFiles()) {
            if (file.rfind("Land2.sav.corrupt-", 0) != 0) files.push_back(file);
        }
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(SaveGameSystem::LoadGame("Land2") != nullptr, c.freshOnDisk);
        EXPECT_EQ(engine::Console::Count(engine::LogLevel::Error, "left as it is"),
                  c.freshOnDisk ? 0u : 1u);
        if (c.freshOnDisk) {
            EXPECT_EQ(*DataFolder::ReadBytes("Land2.sav.corrupt"), damaged);
        } else if (std::filesystem::is_symlink(root_ / "Land2.sav")) {
            EXPECT_EQ(std::filesystem::read_symlink(root_ / "Land2.sav"), "/proc/self/mem");
        } else {
            EXPECT_EQ(*DataFolder::ReadBytes("Land2.sav"), damaged);
        }
    }
}

}  // namespace

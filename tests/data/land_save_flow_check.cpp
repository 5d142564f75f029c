// The land-save helpers of the application context over the save files: the last part of
// the land's path names the file, and an unreadable save is kept aside, never overwritten.
#include <gtest/gtest.h>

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

TEST_F(LandSaveFlow, UnreadableSaveIsKeptBesideTheFreshOne) {
    const std::vector<uint8_t> damaged = {0, 1, 0, 0, 0, 0xFF};
    ASSERT_TRUE(DataFolder::WriteBytes("Land2.sav", damaged));
    auto save = GameUtils::Load("Pindle/Lands/Land2");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(*save, LevelSaveGame{});
    EXPECT_EQ(DataFolder::ListFiles(),
              (std::vector<std::string>{"Land2.sav", "Land2.sav.corrupt"}));
    EXPECT_EQ(*DataFolder::ReadBytes("Land2.sav.corrupt"), damaged);
    EXPECT_NE(SaveGameSystem::LoadGame("Land2"), nullptr);
}

}  // namespace

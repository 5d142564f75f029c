// The data layer keeps its own copies of two build settings that the core framework owns
// (core is built on data, so data cannot read them): the settings version code in the
// first-run key and the levels of a zone of the older zone map. These checks fail when
// either side changes alone.
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/game_utils.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"

TEST(CoreSettings, FirstRunKeyUsesTheSettingsVersionCode) {
    engine::Prefs::Install(nullptr);
    EXPECT_TRUE(BrackleDataManager::FirstTime());
    BrackleDataManager::SetFirstTime(false);
    EXPECT_EQ(engine::Prefs::GetInt("FIRST_TIME" + std::to_string(Config::settingVersionCode)), 1);
    EXPECT_FALSE(BrackleDataManager::FirstTime());
}

TEST(CoreSettings, RealLevelIndexUsesTheLevelsPerZone) {
    for (int zone : {1, 2, 5}) {
        EXPECT_EQ(DataManager::GetLevelRealIndex(zone, 3),
                  3 + (zone - 1) * GameUtils::LEVEL_PER_ZONE)
            << zone;
    }
}

// The front end's panels name the values they share with the layers below (the ship on
// trial, the level map's switches); a write under either name is read under the other.
#include <gtest/gtest.h>

#include "frontend/level_panel.h"
#include "frontend/try_ship_panel.h"
#include "services/frontend.h"

namespace {

TEST(FrontendSharedSwitches, PanelsAndTheLayersBelowSeeOneValue) {
    TryShipPanel::ID_ShipInTry = 3;
    EXPECT_EQ(FrontendShared::shipInTry, 3);
    FrontendShared::shipInTry = -1;
    EXPECT_EQ(TryShipPanel::ID_ShipInTry, -1);

    FrontendShared::levelSwitchMode = FrontendShared::LevelSwitchMode::AUTONEXT;
    EXPECT_EQ(LevelPanel::LevelSwitchMode, LevelPanel::LevelSwitchModeType::AUTONEXT);
    LevelPanel::LevelSwitchClickIndex = 7;
    EXPECT_EQ(FrontendShared::levelSwitchClickIndex, 7);
}

}  // namespace

#pragma once
// How the level map reopens after a battle: the battle sets these before it loads the map.
#include <cstdint>

#include "services/frontend.h"

class LevelPanel {
public:
    using SwitchMode = FrontendShared::LevelSwitchMode;

    // AUTONEXT opens the next level, AUTOREPLAY the one just played, MANUAL neither.
    static inline SwitchMode& LevelSwitchMode = FrontendShared::levelSwitchMode;
    // The index of the level just played in a mission battle.
    static inline int32_t& LevelSwitchClickIndex = FrontendShared::levelSwitchClickIndex;
};

#pragma once
// How the level map reopens after a battle: the battle sets these before it loads the map.
#include <cstdint>

class LevelPanel {
public:
    enum class SwitchMode : int32_t { MANUAL = 0, AUTOREPLAY = 1, AUTONEXT = 2 };

    // AUTONEXT opens the next level, AUTOREPLAY the one just played, MANUAL neither.
    static inline SwitchMode LevelSwitchMode = SwitchMode::MANUAL;
    // The index of the level just played in a mission battle.
    static inline int32_t LevelSwitchClickIndex = 0;
};

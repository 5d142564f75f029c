#pragma once
// Build settings the core framework owns and the data layer reads. Core names them as
// Config::settingVersionCode and GameUtils::LEVEL_PER_ZONE; each is one variable.
#include <cstdint>

struct CoreShared {
    // Appended to the first-run preference key "FIRST_TIME{0}".
    static inline int settingVersionCode = 2019061701;
    // Levels per zone of the older zone map.
    static inline int levelPerZone = 5;
};

#pragma once
// The run aids of the older zone and level screens: which land, zone and node a run starts
// on, as the zone map and the older level map would have left them.
#include <optional>
#include <string>

namespace kelvarin {

struct LandStart {
    std::optional<std::string> land;  // --land: Context::CurrentLand, a land's resource path
    std::optional<int> zone;          // --land-zone: GameUtils::currentZone
    std::optional<int> level;         // --land-level: a node index of the land
};

// Sets what is given. A node index also names its level (Context::CurrentLevel) when the
// land has that node; otherwise the name stays empty and an error says why.
void ApplyLandStart(const LandStart& start);

}  // namespace kelvarin

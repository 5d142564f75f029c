/*
 * Copies the given land options into the shared screen state and looks up the level name behind a
 * node index.
 */
#include "app/land_aids.h"

#include <memory>

#include "core/context.h"
#include "core/game_utils.h"
#include "data/content_database.h"
#include "engine/base/base.h"
#include "engine/scene/scene.h"

namespace kelvarin {

void ApplyLandStart(const LandStart& start) {
    if (start.land) Context::CurrentLand = *start.land;
    if (start.zone) GameUtils::currentZone = *start.zone;
    if (!start.level) return;
    Context::CurrentLevelIndex = *start.level;
    // Read after the land was set above, so a land and node given together resolve against each
    // other; an empty land path skips the load and ends in the error below.
    const auto land = Context::CurrentLand.empty() ? nullptr : engine::Resources::Load<LandData>(Context::CurrentLand);
    if (land && *start.level >= 0 && *start.level < static_cast<int>(land->map.size())) {
        Context::CurrentLevel = land->map[static_cast<std::size_t>(*start.level)].levelName;
        return;
    }
    engine::Debug::LogError("--land-level: no node " + std::to_string(*start.level) + " in the land " +
                            engine::Quoted(Context::CurrentLand));
}

}  // namespace kelvarin

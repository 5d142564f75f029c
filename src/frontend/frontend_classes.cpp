/*
 * Makes the MissionDatabase asset class known to the engine's registry.
 */
#include "frontend/frontend_classes.h"

#include "services/frontend.h"

void RegisterFrontendClasses() {
    engine::RegisterDataAsset<MissionDatabase>();
}

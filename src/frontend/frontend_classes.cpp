#include "frontend/frontend_classes.h"

#include "frontend/mission_database.h"

void RegisterFrontendClasses() {
    engine::RegisterDataAsset<MissionDatabase>();
}

#pragma once
// The daily-mission table. The progress store draws the current mission from it and counts
// the battle's events against the mission's target id.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/scene.h"

// One daily mission, filled in by the designer.
struct Mission {
    std::string ID;           // matched against the stored current mission id
    std::string missionName;  // title
    int32_t total = 0;        // events needed
    std::string targetID;     // the event id counted: an enemy kind's id, or "30" for coins
    int32_t reward = 0;       // coins paid once
    float expireTime = 0.0f;  // hours from the draw to the mission's end
    engine::AssetRef<engine::GameObject> iconPrefab;  // icon shown in the mission views
    int32_t order = 0;

    void VisitFields(engine::FieldVisitor& v) {
        v("ID", ID);
        v("missionName", missionName);
        v("total", total);
        v("targetID", targetID);
        v("reward", reward);
        v("expireTime", expireTime);
        v("iconPrefab", iconPrefab);
        v("order", order);
    }
};

// Must not be empty when a new mission is drawn.
class MissionDatabase : public engine::DataAsset {
    ENGINE_DATA_ASSET(MissionDatabase, engine::DataAsset)
    std::vector<Mission> listMission;

    void VisitFields(engine::FieldVisitor& v) override { v("listMission", listMission); }
};

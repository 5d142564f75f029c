#pragma once
// The prize table of the wheel: the cost of a paid spin, five consumable slots and five coin
// slots, each with its draw weight.
#include <cstdint>
#include <string>
#include <vector>

#include "data/ship_catalogue.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

struct WheelItemPrize {
    float maxWeight = 0.0f;  // draw weight
    engine::AssetRef<SelectItemType> additionItem;
    engine::SpriteRef icon;

    // Stored under "Current_Weight_" + the item's kind name, default 1; read by nothing.
    int32_t CurrentWeight() const;
    void SetCurrentWeight(int32_t value);  // no flush

    void VisitFields(engine::FieldVisitor& v) {
        v("maxWeight", maxWeight);
        v("additionItem", additionItem);
        v("icon", icon);
    }
};

struct WheelGoldPrize {
    int32_t goldValue = 0;
    engine::SpriteRef icon;
    float weight = 0.0f;  // draw weight

    void VisitFields(engine::FieldVisitor& v) {
        v("goldValue", goldValue);
        v("icon", icon);
        v("weight", weight);
    }
};

// Used by nothing.
struct WheelPrize {
    int32_t value = 0;
    float weight = 0.0f;
    engine::AssetRef<SelectItemType> additionItem;

    void VisitFields(engine::FieldVisitor& v) {
        v("value", value);
        v("weight", weight);
        v("additionItem", additionItem);
    }
};

class WheelPrizeDatabase : public engine::DataAsset {
    ENGINE_DATA_ASSET(WheelPrizeDatabase, engine::DataAsset)
public:
    int32_t costPerSpin = 0;
    std::vector<WheelItemPrize> itemSlotList;
    std::vector<WheelGoldPrize> goldSlotList;

    void VisitFields(engine::FieldVisitor& v) override {
        v("costPerSpin", costPerSpin);
        v("itemSlotList", itemSlotList);
        v("goldSlotList", goldSlotList);
    }
};

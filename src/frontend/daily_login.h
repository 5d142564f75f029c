#pragma once
// The reward records of the daily login gift and of its gift box: an ordered list of daily
// rewards, also used as the box's prize table.
#include <cstdint>
#include <string>
#include <vector>

#include "core/kivo.h"
#include "data/ship_catalogue.h"
#include "engine/base/base.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

// One reward.
struct DailyLogin {
    enum class DailyLoginType : int32_t { Item = 0, Coin = 1, Event = 2 };

    int32_t Day_ID = 0;  // read by nothing
    bool highLight = false;
    DailyLoginType dailyLoginType = DailyLoginType::Item;
    int32_t itemNum = 0;  // coins for Coin, units of additionItem for Item
    engine::SpriteRef itemSprite;
    engine::SpriteRef effectSprite;  // replaces the highlight picture when set
    engine::AssetRef<SelectItemType> additionItem;
    int32_t eventID = 0;  // 2: the ship at catalogue position 9, 1: the one at position 3
    std::string eventDesc;
    // The gift box's random amount: randomValue's draw times randomMulti.
    bool useRandomValue = false;
    Kivo::ValueIntObject randomValue;
    int32_t randomMulti = 1;

    void VisitFields(engine::FieldVisitor& v) {
        v("Day_ID", Day_ID);
        v("highLight", highLight);
        v("dailyLoginType", dailyLoginType);
        v("itemNum", itemNum);
        v("itemSprite", itemSprite);
        v("effectSprite", effectSprite);
        v("additionItem", additionItem);
        v("eventID", eventID);
        v("eventDesc", eventDesc);
        v("useRandomValue", useRandomValue);
        v("randomValue", randomValue);
        v("randomMulti", randomMulti);
    }
};

template <>
struct engine::EnumText<DailyLogin::DailyLoginType> {
    static constexpr engine::EnumEntry<DailyLogin::DailyLoginType> entries[] = {
        {DailyLogin::DailyLoginType::Item, "Item"},
        {DailyLogin::DailyLoginType::Coin, "Coin"},
        {DailyLogin::DailyLoginType::Event, "Event"}};
};

class DailyLoginDatabase : public engine::DataAsset {
    ENGINE_DATA_ASSET(DailyLoginDatabase, engine::DataAsset)
public:
    std::vector<DailyLogin> prizeList;

    void VisitFields(engine::FieldVisitor& v) override { v("prizeList", prizeList); }
};

#pragma once
// The older shop of records priced in points and stars. Points start at 15000 in memory and
// are never stored; stars are read from the stored "Star"; a bought record is stored as 1
// under its name. Amounts read in the pattern "0,000" of the "es-ES" culture: at least four
// digits, a full stop between thousands (15000 "15.000", 500 "0.500").
#include <cstdint>
#include <string>
#include <vector>

#include "data/ship_catalogue.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

// An amount of points or stars as the older shop shows it.
std::string LegacyAmountText(int32_t amount);

// The view of one record.
class ShopItemUIManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ShopItemUIManager, engine::Behaviour)
public:
    engine::Ref<engine::Text> UI_itemName;
    engine::Ref<engine::Text> UI_itemMoney;
    engine::Ref<engine::Text> UI_itemStar;
    engine::Ref<engine::Text> UI_itemRank;
    engine::Ref<engine::Image> UI_imageItem;

    const ShopItemData* ItemData() const { return _myData; }
    void ReLoad(const ShopItemData& data);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    const ShopItemData* _myData = nullptr;
};

class ShopUIManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ShopUIManager, engine::Behaviour)
public:
    static constexpr int32_t kStartPoints = 15000;

    std::vector<ShopItemData> items;
    engine::AssetRef<engine::GameObject> ItemViewPrefab;  // not used
    engine::Ref<engine::Text> UI_Text_playerMoney;
    engine::Ref<engine::Text> UI_Text_playerStar;
    engine::Ref<engine::Button> UI_ButtonBuy;
    engine::Ref<engine::Button> UI_ButtonNext;
    engine::Ref<engine::Button> UI_ButtonPre;
    engine::Ref<ShopItemUIManager> UI_ShopItemDetail;

    int32_t playerPoint() const { return playerPoint_; }
    int32_t playerStar() const { return playerStar_; }
    int32_t currentItemID() const { return currentItemID_; }
    // The record shown, none while the list is empty.
    const ShopItemData* currentItem() const { return currentItem_; }

    // Pays in points when they cover the price, else in stars when they do, then stores the
    // record as bought; either way redraws.
    void OnBuyAction();
    void OnNextAction();
    void OnPreAction();
    // Balances, the current record and the buttons. An empty list shows no record and turns
    // every button off.
    void ReloadMainUI();

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<ShopUIManager>& m);

private:
    int32_t playerPoint_ = 0;
    int32_t playerStar_ = 0;
    ShopItemData* currentItem_ = nullptr;
    int32_t currentItemID_ = 0;
};

#pragma once
// The ship and supporter catalogues, their upgrade costs, the consumables taken into battle
// and the older shop records. The catalogues are designer data assets shared by every scene
// that names them; ownership, power levels and amounts live in the preference store under
// keys built from the entry's and the catalogue's names:
//
//   itemName + shopName + "KEYBUY_InfinityItemData"    int 1 owned           (no flush)
//   itemName + shopName + "KEYPOWER_InfinityItemData"  int power 10..20      (no flush)
//   "CONSUME_ITEM_" + id                               int amount, >= 0      (no flush)
//   "BuyItemDatabase_LastBuy_key"                      int, default -1       (flushes)
//   "BuyItemDatabase_LastBuyChangeShip_key"            bool as int 1/0       (flushes)
//
// Sprites and object templates are named by resource path in content.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

class UpgradeLevelData {
public:
    int32_t coin = 100;
    std::string detail;

    void VisitFields(engine::FieldVisitor& v) {
        v("coin", coin);
        v("detail", detail);
    }
};

// Coin cost of each power step: entry k is the step from power 10 + k to 11 + k, so ten
// entries cover the whole range.
class UpgradeData : public engine::DataAsset {
    ENGINE_DATA_ASSET(UpgradeData, engine::DataAsset)
    std::vector<UpgradeLevelData> upgradeDatas;

    void VisitFields(engine::FieldVisitor& v) override { v("upgradeDatas", upgradeDatas); }
};

// One ship or supporter of a catalogue. The entries of a catalogue asset are shared: what
// LoadData fills in (owned flag, shop name, prices) is seen by every holder.
struct InfinityItemData {
    enum class BuyType : int32_t { COIN = 0, MONEY = 1, ONPACK = 2, LEVEL = 3 };

    static constexpr std::string_view KEY_BUY = "KEYBUY_InfinityItemData";
    static constexpr std::string_view KEY_POWER = "KEYPOWER_InfinityItemData";
    static constexpr int32_t POWER_MIN = 10;
    static constexpr int32_t POWER_MAX = 20;

    int32_t ID = 0;
    std::string IDIAP = "ship1";  // short store product id of a ship sold for money
    std::string _shopName;        // the catalogue it was last loaded from
    std::string itemName;
    std::string itemDesc;
    std::string itemRank;
    int32_t itemStar = 0;
    engine::SpriteRef itemSprite;
    engine::SpriteRef miniSprite;
    engine::SpriteRef itemChangeSprite;  // shown on the ship-change item
    engine::SpriteRef itemChangeSpriteRing;
    engine::SpriteRef wingSprite;
    engine::SpriteRef starSprite;
    BuyType buyType = BuyType::COIN;
    int32_t levelUnlock = 0;  // LEVEL: number (index + 1) of the level whose first clear unlocks it
    int32_t valueCoin = 0;
    std::string valueMoney;
    std::string valueMoneySale;
    int32_t valueMoney_salePercent = 0;
    int32_t isBuy = 0;
    bool defaultUnlock = false;
    int32_t _maxPower = POWER_MIN;
    engine::AssetRef<::UpgradeData> UpgradeData;
    engine::AssetRef<engine::GameObject> inGameplayPrefab;
    // Set by the shop screen that shows the entry (the carousel and the view): the entry's
    // preview copy in that scene, the carousel that lists it and the view that centred it.
    engine::Ref<engine::GameObject> inGameplayPrefab_temp;
    engine::Ref<engine::Component> _currentScroll;
    engine::Ref<engine::Transform> trans;

    // Remembers the catalogue name and reads the owned flag (always owned when
    // default-unlocked); a MONEY entry refreshes its prices when the store front exists.
    void LoadData(std::string_view ShopName);
    // Stores the current owned flag; default-unlocked entries are never stored.
    void SaveData();
    // Sets and stores the owned flag; default-unlocked entries are left alone.
    void SaveData(bool isBuy);
    bool checkBuy() const { return defaultUnlock || isBuy == 1; }
    bool isUnlockedByLevel() const;
    // Stored power, clamped into 10..20 on read (not rewritten) and on write.
    int32_t MaxPower();
    void SetMaxPower(int32_t value);
    void ResetPower() { SetMaxPower(POWER_MIN); }
    std::string PowerString();
    // Whether coins alone can move the entry forward now (buy it or power it up).
    bool canUseCoin();

    std::string BuyKey() const;
    std::string PowerKey() const;

    void VisitFields(engine::FieldVisitor& v);
};

template <>
struct engine::EnumText<InfinityItemData::BuyType> {
    static constexpr engine::EnumEntry<InfinityItemData::BuyType> entries[] = {
        {InfinityItemData::BuyType::COIN, "COIN"},
        {InfinityItemData::BuyType::MONEY, "MONEY"},
        {InfinityItemData::BuyType::ONPACK, "ONPACK"},
        {InfinityItemData::BuyType::LEVEL, "LEVEL"}};
};

// A named catalogue of ships or supporters.
class ShopData : public engine::DataAsset {
    ENGINE_DATA_ASSET(ShopData, engine::DataAsset)
    std::string ShopName = "test";
    std::vector<InfinityItemData> itemDatas;

    void LoadShopData();
    // Marks the first entry whose store id is `ID` as owned.
    void SetOwedShipbyIAPID(std::string_view ID);
    bool isShopUnlockedAll();
    void ClearShopPurchase();
    void ClearShopUpgrade();

    void VisitFields(engine::FieldVisitor& v) override {
        v("ShopName", ShopName);
        v("itemDatas", itemDatas);
    }
};

// One consumable taken into battle.
class SelectItemType : public engine::DataAsset {
    ENGINE_DATA_ASSET(SelectItemType, engine::DataAsset)
    enum class ItemType : int32_t {
        None = 0,
        Upgrade = 1,
        Max = 2,
        Life = 4,
        Bomb = 8,
        UpTo5 = 16,
        ShipSelect = 32,
    };
    static constexpr std::string_view CONSUME_ITEM = "CONSUME_ITEM_{0}";
    // Amount shown for an unlimited item of a premium player.
    static constexpr int32_t kPremiumAmount = 999;

    int32_t id = 0;
    bool watchAdsToUse = false;
    bool premiumUnlock = false;
    int32_t cost = 0;
    engine::SpriteRef sprite;
    ItemType itemType = ItemType::None;
    std::string decription;

    int32_t Amount() const;
    // Ignored for a premium player's unlimited item; negative values store 0.
    void SetAmount(int32_t value);
    std::string AmountKey() const;

    static ItemType SetFlag(ItemType a, ItemType b);
    static ItemType UnsetFlag(ItemType a, ItemType b);
    static bool HasFlag(ItemType a, ItemType b);
    static ItemType ToogleFlag(ItemType a, ItemType b);

    void VisitFields(engine::FieldVisitor& v) override;
};

template <>
struct engine::EnumText<SelectItemType::ItemType> {
    static constexpr engine::EnumEntry<SelectItemType::ItemType> entries[] = {
        {SelectItemType::ItemType::None, "None"},
        {SelectItemType::ItemType::Upgrade, "Upgrade"},
        {SelectItemType::ItemType::Max, "Max"},
        {SelectItemType::ItemType::Life, "Life"},
        {SelectItemType::ItemType::Bomb, "Bomb"},
        {SelectItemType::ItemType::UpTo5, "UpTo5"},
        {SelectItemType::ItemType::ShipSelect, "ShipSelect"}};
    static constexpr bool isFlags = true;
};

// The consumables of the pre-battle box, and the last one bought there.
class BuyItemDatabase : public engine::DataAsset {
    ENGINE_DATA_ASSET(BuyItemDatabase, engine::DataAsset)
    static constexpr std::string_view BuyItemDatabase_LastBuy_key = "BuyItemDatabase_LastBuy_key";
    static constexpr std::string_view BuyItemDatabase_LastBuyChangeShip_key =
        "BuyItemDatabase_LastBuyChangeShip_key";

    std::vector<engine::AssetRef<SelectItemType>> itemList;

    static int32_t LastBuy();
    static void SetLastBuy(int32_t value);  // flushes
    static bool isBuyChangeShip();
    static void SetIsBuyChangeShip(bool value);  // flushes

    void VisitFields(engine::FieldVisitor& v) override { v("itemList", itemList); }
};

// ---- records of the older shop and ship-selection screens

struct ShopItemData {
    std::string itemName;
    std::string itemRank;
    engine::SpriteRef itemSprite;
    int32_t valueMoney = 0;
    int32_t valueStar = 0;

    // Stored under `itemName`: 1 owned.
    bool IsBuy() const;
    void SetIsBuy(bool value);

    void VisitFields(engine::FieldVisitor& v) {
        v("itemName", itemName);
        v("itemRank", itemRank);
        v("itemSprite", itemSprite);
        v("valueMoney", valueMoney);
        v("valueStar", valueStar);
    }
};

class Skill : public engine::DataAsset {
    ENGINE_DATA_ASSET(Skill, engine::DataAsset)
    std::string id;
    std::string skill_name;
    std::string description;
    engine::SpriteRef icon;
    std::vector<int32_t> price;
    std::vector<int32_t> quickUpgrade;
    std::vector<float> timeUpgrade;

    Skill() {
        price.reserve(10);
        quickUpgrade.reserve(10);
        timeUpgrade.reserve(10);
    }
    void VisitFields(engine::FieldVisitor& v) override {
        v("id", id);
        v("skill_name", skill_name);
        v("description", description);
        v("icon", icon);
        v("price", price);
        v("quickUpgrade", quickUpgrade);
        v("timeUpgrade", timeUpgrade);
    }
};

// Compared by identity, as the ship-selection screen does.
struct Ship {
    int32_t id = 0;
    std::string shipName;
    std::vector<engine::AssetRef<Skill>> listSkill;
    float price = 0.0f;
    engine::AssetRef<engine::GameObject> prefab;
    engine::AssetRef<engine::GameObject> ingamePrefab;

    Ship() { listSkill.reserve(4); }
    void VisitFields(engine::FieldVisitor& v) {
        v("id", id);
        v("shipName", shipName);
        v("listSkill", listSkill);
        v("price", price);
        v("prefab", prefab);
        v("ingamePrefab", ingamePrefab);
    }
};

class ShipDatabase : public engine::DataAsset {
    ENGINE_DATA_ASSET(ShipDatabase, engine::DataAsset)
    std::vector<Ship> listShip;

    void VisitFields(engine::FieldVisitor& v) override { v("listShip", listShip); }
};

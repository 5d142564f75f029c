/*
 * Joins the shared catalogue entries to the player's stored ownership, power and item amounts.
 * LoadShopData passes the catalogue's name to its entries, which need it to build their preference
 * keys, so it belongs before ownership or power is read or changed. Ownership is then answered
 * from the copy in each entry, while power and consumable amounts are read from the preferences on
 * each call. Changes are written to the preferences at once, but only the BuyItemDatabase setters
 * also call Prefs::Save.
 */
#include "data/ship_catalogue.h"

#include <algorithm>

#include "data/account_store.h"
#include "data/dovrelx.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "services/service_factory.h"
#include "services/store.h"

using engine::Prefs;
namespace Debug = engine::Debug;

// ---- InfinityItemData

std::string InfinityItemData::BuyKey() const {
    // The parts are joined without separators, and itemName and _shopName are both part of the
    // key. Renaming an entry or its catalogue therefore detaches it from what was stored before.
    return itemName + _shopName + std::string(KEY_BUY);
}
std::string InfinityItemData::PowerKey() const {
    return itemName + _shopName + std::string(KEY_POWER);
}

void InfinityItemData::LoadData(std::string_view ShopName) {
    // Must come before the read below, because BuyKey includes _shopName.
    _shopName = std::string(ShopName);
    isBuy = defaultUnlock ? 1 : Prefs::GetInt(BuyKey(), 0);
    // Only entries sold for money have a store price. When no store front is found, the price
    // texts keep their previous values.
    if (buyType != BuyType::MONEY) return;
    if (IStoreFront* store = Vantorel::ServiceFactory::Instance().Resolve<IStoreFront>(true)) {
        valueMoney = store->GetPrice(IDIAP);
        // A sale percentage of 0 or less leaves valueMoneySale as it was.
        if (valueMoney_salePercent > 0) {
            valueMoneySale = store->GetFakePrice(IDIAP, valueMoney_salePercent);
        }
    }
}

void InfinityItemData::SaveData() {
    if (defaultUnlock) return;
    // An empty shop name is logged but does not stop the write, which then uses a key without the
    // catalogue part.
    if (_shopName.empty()) Debug::LogError("SHOP NAME= null");
    Prefs::SetInt(BuyKey(), isBuy);
}

void InfinityItemData::SaveData(bool value) {
    // Tested before isBuy is changed, so clearing purchases leaves the field of a default-unlocked
    // entry alone too.
    if (defaultUnlock) return;
    isBuy = value ? 1 : 0;
    SaveData();
}

bool InfinityItemData::isUnlockedByLevel() const {
    // levelUnlock counts from 1. With levelUnlock 5 the test is 4 < unlocked, so it first holds
    // when GetLevelUnlocked(0) returns 5. Entries of another buy type give false whatever the
    // level.
    return buyType == BuyType::LEVEL && levelUnlock - 1 < BrackleDataManager::GetLevelUnlocked(0);
}

// The preference is the source and _maxPower only a copy, overwritten on each call, so assigning
// the field directly has no lasting effect. With nothing stored the result is 10.
int32_t InfinityItemData::MaxPower() {
    _maxPower = std::clamp(Prefs::GetInt(PowerKey(), POWER_MIN), POWER_MIN, POWER_MAX);
    return _maxPower;
}

void InfinityItemData::SetMaxPower(int32_t value) {
    _maxPower = std::clamp(value, POWER_MIN, POWER_MAX);
    Prefs::SetInt(PowerKey(), _maxPower);
}

// Shows the steps gained and not the raw power: 10 gives "+0", 14 gives "+4" and 20 gives "MAX".
std::string InfinityItemData::PowerString() {
    const int32_t power = MaxPower();
    if (power == POWER_MAX) return "MAX";
    return "+" + std::to_string(power - POWER_MIN);
}

bool InfinityItemData::canUseCoin() {
    const int32_t coins = BrackleDataManager::Coin();
    // An entry not yet owned can move forward on coins only if it is sold for coins. Once owned,
    // its buy type no longer matters and the upgrade costs below decide.
    if (!checkBuy()) return buyType == BuyType::COIN && coins >= valueCoin;
    const int32_t power = MaxPower();
    if (power == POWER_MAX || !UpgradeData) return false;
    // Power 13 gives step 3, the cost of going from 13 to 14. MaxPower never returns less than 10,
    // so the cast cannot wrap.
    const auto step = static_cast<size_t>(power - POWER_MIN);
    const std::vector<UpgradeLevelData>& steps = UpgradeData->upgradeDatas;
    // The size check comes first because an upgrade list may hold fewer than ten costs; a step
    // without a cost counts as not affordable.
    return step < steps.size() && coins >= steps[step].coin;
}

// The strings are the names handed to the visitor, separate from the C++ member names. Values
// filled in at run time, such as isBuy and the price texts, are visited along with the designer
// data.
void InfinityItemData::VisitFields(engine::FieldVisitor& v) {
    v("ID", ID);
    v("IDIAP", IDIAP);
    v("_shopName", _shopName);
    v("itemName", itemName);
    v("itemDesc", itemDesc);
    v("itemRank", itemRank);
    v("itemStar", itemStar);
    v("itemSprite", itemSprite);
    v("miniSprite", miniSprite);
    v("itemChangeSprite", itemChangeSprite);
    v("itemChangeSpriteRing", itemChangeSpriteRing);
    v("wingSprite", wingSprite);
    v("starSprite", starSprite);
    v("buyType", buyType);
    v("levelUnlock", levelUnlock);
    v("valueCoin", valueCoin);
    v("valueMoney", valueMoney);
    v("valueMoneySale", valueMoneySale);
    v("valueMoney_salePercent", valueMoney_salePercent);
    v("isBuy", isBuy);
    v("defaultUnlock", defaultUnlock);
    v("_maxPower", _maxPower);
    v("UpgradeData", UpgradeData);
    v("inGameplayPrefab", inGameplayPrefab);
    v("inGameplayPrefab_temp", inGameplayPrefab_temp);
    v("_currentScroll", _currentScroll);
    v("trans", trans);
}

// ---- ShopData

void ShopData::LoadShopData() {
    Debug::Log(ShopName + " Load");
    // Iterates by reference so the results land in the shared entries and not in copies.
    for (InfinityItemData& item : itemDatas) item.LoadData(ShopName);
}

void ShopData::SetOwedShipbyIAPID(std::string_view ID) {
    for (InfinityItemData& item : itemDatas) {
        // The first match ends the search, so list order decides between entries with the same
        // store id. An unknown id changes nothing and logs nothing.
        if (item.IDIAP != ID) continue;
        item.SaveData(true);
        Debug::Log("set buy shipID:" + std::to_string(item.ID));
        Debug::Log("test from inapp " + std::string(ID) + item.itemName +
                   (item.checkBuy() ? "True" : "False"));
        return;
    }
}

bool ShopData::isShopUnlockedAll() {
    for (const InfinityItemData& item : itemDatas) {
        // Only ONPACK entries can hold the result back. Unowned ships sold for coins or money, or
        // unlocked by level, are ignored, and a catalogue without ONPACK entries counts as
        // complete.
        if (!item.checkBuy() && item.buyType == InfinityItemData::BuyType::ONPACK) return false;
    }
    Debug::Log("unlock all");
    return true;
}

void ShopData::ClearShopPurchase() {
    // Stores 0 for each entry except the default-unlocked ones, which stay owned.
    for (InfinityItemData& item : itemDatas) item.SaveData(false);
}

void ShopData::ClearShopUpgrade() {
    // Puts every entry back to power 10, owned or not, including default-unlocked ones.
    for (InfinityItemData& item : itemDatas) item.ResetPower();
}

// ---- SelectItemType

std::string SelectItemType::AmountKey() const {
    return "CONSUME_ITEM_" + std::to_string(id);
}

int32_t SelectItemType::Amount() const {
    // The premium amount is never stored. The real count stays in the preferences and shows again
    // if the player stops being premium.
    if (premiumUnlock && DataManager::User_isPremium()) return kPremiumAmount;
    return Prefs::GetInt(AmountKey(), 0);
}

void SelectItemType::SetAmount(int32_t value) {
    // Mirrors the test in Amount, so using an unlimited item, such as storing 998 after reading
    // 999, does not overwrite the real count.
    if (premiumUnlock && DataManager::User_isPremium()) return;
    Prefs::SetInt(AmountKey(), std::max(value, 0));
}

SelectItemType::ItemType SelectItemType::SetFlag(ItemType a, ItemType b) {
    return static_cast<ItemType>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
SelectItemType::ItemType SelectItemType::UnsetFlag(ItemType a, ItemType b) {
    // Clears just the bits of b: 12 without 4 leaves 8, and bits that were not set stay clear.
    return static_cast<ItemType>(static_cast<int32_t>(a) & ~static_cast<int32_t>(b));
}
bool SelectItemType::HasFlag(ItemType a, ItemType b) {
    // Every bit of b must be present: 5 has 4 but not 6. Asking for None gives true for any value.
    return (static_cast<int32_t>(a) & static_cast<int32_t>(b)) == static_cast<int32_t>(b);
}
SelectItemType::ItemType SelectItemType::ToogleFlag(ItemType a, ItemType b) {
    // Applying the same flag twice restores the value: 12 becomes 8 with 4, then 12 again.
    return static_cast<ItemType>(static_cast<int32_t>(a) ^ static_cast<int32_t>(b));
}

void SelectItemType::VisitFields(engine::FieldVisitor& v) {
    v("id", id);
    v("watchAdsToUse", watchAdsToUse);
    v("premiumUnlock", premiumUnlock);
    v("cost", cost);
    v("sprite", sprite);
    v("itemType", itemType);
    v("decription", decription);
}

// ---- BuyItemDatabase

int32_t BuyItemDatabase::LastBuy() {
    // -1 stands for no purchase recorded yet.
    return Prefs::GetInt(BuyItemDatabase_LastBuy_key, -1);
}
void BuyItemDatabase::SetLastBuy(int32_t value) {
    Prefs::SetInt(BuyItemDatabase_LastBuy_key, value);
    Prefs::Save();
}
bool BuyItemDatabase::isBuyChangeShip() {
    return DovrelX::GetBool(BuyItemDatabase_LastBuyChangeShip_key, false);
}
void BuyItemDatabase::SetIsBuyChangeShip(bool value) {
    DovrelX::SetBool(BuyItemDatabase_LastBuyChangeShip_key, value);
    Prefs::Save();
}

// ---- ShopItemData

bool ShopItemData::IsBuy() const {
    // The bare item name is the whole key, so records with the same name share one flag. Only a
    // stored 1 counts as owned.
    return Prefs::GetInt(itemName, 0) == 1;
}
void ShopItemData::SetIsBuy(bool value) {
    Prefs::SetInt(itemName, value ? 1 : 0);
}

// The all-progress copy (GetData / SetDataAll). Apart from the progress keys it carries the
// owned flags and power levels of the store's ship catalogue, so it lives beside both: the
// catalogue reads the progress store, and the keys alone do not need the catalogue.
#include "data/progress_store.h"
#include "data/ship_catalogue.h"
#include "engine/prefs/prefs.h"
#include "services/service_factory.h"
#include "services/store.h"

using engine::Prefs;

// Fills a fresh copy by value, field by field, so later changes to the store do not reach it.
// SetDataAll writes the same fields back; a progress key added here needs its counterpart there,
// or a restore will drop it.
BrackleDataAll BrackleDataManager::GetData() {
    BrackleDataAll d;
    d.InstallVersion = InstallVersion();
    d.temp_ShowHomeTime = temp_ShowHomeTime();
    d.temp_playTime = temp_playTime();
    d.endless_lastCoin = endless_lastCoin();
    d.endless_lastScore = endless_lastScore();
    d.endless_lastPower = endless_lastPower();
    d.endless_deadTime = endless_deadTime();
    d.endless_lastBuy = endless_lastBuy();
    d.endless_lastPlay_wave = endless_lastPlay_wave();
    d.endless_lastPlay_level = endless_lastPlay_level();
    d.App_CurrentGiftVersion = App_CurrentGiftVersion();
    d.Coin = Coin();
    d.CapsuleWarp = CapsuleWarp();
    d.CurrentShip = CurrentShip();
    d.MissionExpire = MissionExpire();
    d.isHardModeWarning = isHardModeWarning();
    d.HardValue = HardValue();
    d.FirstTime = FirstTime();
    d.CanShowRate = CanShowRate();
    d.CountTillShowRate = CountTillShowRate();
    d.DailySaleShowTime = DailySaleShowTime();
    d.DailySaleIsBuy = DailySaleIsBuy();
    d.DailySaleLastUpdate = DailySaleLastUpdate();
    d.DailySaleCurrentSaleIndex = DailySaleCurrentSaleIndex();
    d.IAP_Time = IAP_Time();
    d.IAP_TimeCoin = IAP_TimeCoin();
    d.AvatarLink = AvatarLink();
    d.IsFirstReward = IsFirstReward();
    // Index 0 goes to the normal field and 1 to the hard one; SetDataAll uses the same two
    // indexes.
    d.LEVEL_UNLOCKED = GetLevelUnlocked(0);
    d.LEVEL_UNLOCKED_HARD = GetLevelUnlocked(1);
    IStoreFront* store = Vantorel::ServiceFactory::Instance().Resolve<IStoreFront>(true);
    // With no store service or no catalogue, nothing is appended to the ship lists, while the
    // remaining fields are still copied.
    if (ShopData* ships = store ? store->ShipCatalogue() : nullptr) {
        // Loading comes first so that the flags and powers read below come from the catalogue's
        // stored state.
        ships->LoadShopData();
        for (InfinityItemData& item : ships->itemDatas) {
            // The two lists run in parallel by catalogue position and carry no ship id. SetDataAll
            // matches by position too, so reordering the catalogue between copy and restore would
            // hand these values to other ships.
            d.itemDatas.push_back(item.isBuy);
            d.itemDatasPower.push_back(item.MaxPower());
        }
    }
    d.SaveProductIDCache = Prefs::GetString("SaveProductIDCache", "");
    return d;
}

// Writes a copy made by GetData back through the setters; a null pointer changes nothing.
void BrackleDataManager::SetDataAll(const BrackleDataAll* data) {
    if (data == nullptr) return;
    const BrackleDataAll& d = *data;
    SetInstallVersion(d.InstallVersion);
    SetTemp_ShowHomeTime(d.temp_ShowHomeTime);
    SetTemp_playTime(d.temp_playTime);
    SetEndless_lastCoin(d.endless_lastCoin);
    SetEndless_lastScore(d.endless_lastScore);
    SetEndless_lastPower(d.endless_lastPower);
    SetEndless_deadTime(d.endless_deadTime);
    SetEndless_lastBuy(d.endless_lastBuy);
    SetEndless_lastPlay_wave(d.endless_lastPlay_wave);
    SetEndless_lastPlay_level(d.endless_lastPlay_level);
    SetApp_CurrentGiftVersion(d.App_CurrentGiftVersion);
    SetCoin(d.Coin);
    SetCapsuleWarp(d.CapsuleWarp);
    SetCurrentShip(d.CurrentShip);
    SetMissionExpire(d.MissionExpire);
    SetIsHardModeWarning(d.isHardModeWarning);
    SetHardValue(d.HardValue);
    SetFirstTime(d.FirstTime);
    SetCanShowRate(d.CanShowRate);
    SetCountTillShowRate(d.CountTillShowRate);
    SetDailySaleShowTime(d.DailySaleShowTime);
    SetDailySaleIsBuy(d.DailySaleIsBuy);
    SetDailySaleLastUpdate(d.DailySaleLastUpdate);
    SetDailySaleCurrentSaleIndex(d.DailySaleCurrentSaleIndex);
    SetIAP_Time(d.IAP_Time);
    SetIAP_TimeCoin(d.IAP_TimeCoin);
    SetAvatarLink(d.AvatarLink);
    SetLevelUnlocked(d.LEVEL_UNLOCKED, 0);
    SetLevelUnlocked(d.LEVEL_UNLOCKED_HARD, 1);
    IStoreFront* store = Vantorel::ServiceFactory::Instance().Resolve<IStoreFront>(true);
    if (ShopData* ships = store ? store->ShipCatalogue() : nullptr) {
        // Each list is bounded on its own, so a copy from a shorter catalogue still fits: with 10
        // flags and 12 ships, ships 0 to 9 are written and 10 and 11 are left alone. Surplus
        // entries are ignored.
        for (size_t i = 0; i < ships->itemDatas.size(); ++i) {
            // Only the value 1 means owned. A 0 passes false to SaveData instead of skipping the
            // ship.
            if (i < d.itemDatas.size()) ships->itemDatas[i].SaveData(d.itemDatas[i] == 1);
            if (i < d.itemDatasPower.size()) ships->itemDatas[i].SetMaxPower(d.itemDatasPower[i]);
        }
    }
    Prefs::SetString("SaveProductIDCache", d.SaveProductIDCache);
    if (!d.SaveProductIDCache.empty()) {
        // Only this view shrinks as parts are taken off; the caller's string stays whole.
        std::string_view rest = d.SaveProductIDCache;
        // Sets the key named by each part to 1. For "a//b/" the slash is found at 1 (a is set), at
        // 0 (skipped), at 1 (b is set), and then the empty rest ends the loop.
        for (;;) {
            const size_t slash = rest.find('/');
            // Each part is a product id; empty parts (a doubled or trailing "/") name nothing.
            if (slash != 0 && !rest.empty()) Prefs::SetInt(rest.substr(0, slash), 1);
            // The last part has been handled by now. Without this exit npos + 1 would wrap to 0,
            // remove nothing and repeat that part forever.
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
    }
}

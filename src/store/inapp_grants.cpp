// The grant half of the store front: what a purchase gives, the two purchase counters, the
// boxes and messages that tell of it, and the ownership record of combo packs.
#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "store/inapp_controller.h"

namespace Debug = engine::Debug;
using engine::Prefs;
namespace Purchasing = engine::Purchasing;

namespace {

// Callers use it in two ways: a title with a body, or the whole sentence as the first text with an
// empty message.
void ShowYes(std::string_view str, std::string_view message, std::string_view yes) {
    Context::Confirm()->AddMessageYes(str, message, nullptr, {}, yes);
}

void RaisePurchased(const std::string& id, InappItemObject* item) {
    auto* message = GameEvent::OnIAPSucsses::Instance();
    // The id goes out exactly as the store gave it, with any "_sale" suffix, because
    // InappDailySale compares it to tell a sale purchase from a regular one.
    message->googleItemID = id;
    message->IAPObject = item;
    GameUtils::RaiseMessage(message);
}

void RaiseShip(const std::string& shipId) {
    auto* message = GameEvent::OnIAPShipSucsses::Instance();
    message->ID = shipId;
    GameUtils::RaiseMessage(message);
}

void LogPurchase(const Purchasing::Product& product) {
    Analytics::LogPurchase(static_cast<float>(static_cast<double>(product.metadata.localizedPrice)),
                           product.metadata.isoCurrencyCode, product.id);
}

// Turns a sale id into the regular one, for example "x.pack_sale" into "x.pack". Every occurrence
// found is cut out, not just one at the end.
std::string WithoutSale(std::string id) {
    for (std::size_t at = id.find(InappController::SALE_ID); at != std::string::npos;
         at = id.find(InappController::SALE_ID, at)) {
        id.erase(at, InappController::SALE_ID.size());
    }
    return id;
}

}  // namespace

Purchasing::PurchaseProcessingResult InappController::ProcessPurchase(const Product& purchase) {
    Debug::Log("Purchase OK: " + purchase.id);
    const std::string mark = std::string(kTransactionKey) + purchase.transactionID;
    // Tested before anything is granted, and answered Complete so that the store stops delivering
    // it. A purchase without a transaction id skips both this test and the mark below.
    if (!purchase.transactionID.empty() && Prefs::GetInt(mark) == 1) {
        Debug::Log("Purchase already granted: " + purchase.id);
        return Purchasing::PurchaseProcessingResult::Complete;
    }
    // The goods and the mark reach the disk in one save, or neither does and the store
    // delivers the purchase again.
    Prefs::SaveBatch grant;
    ProcessEventSuccess(purchase.id, &purchase);
    if (!purchase.transactionID.empty()) Prefs::SetInt(mark, 1);
    // End must come after both the goods and the mark. If it reports failure, Pending leaves the
    // purchase open with the store.
    return grant.End() ? Purchasing::PurchaseProcessingResult::Complete : Purchasing::PurchaseProcessingResult::Pending;
}

// Runs the bare grant without the batch and the transaction mark of ProcessPurchase, so calling it
// twice for one purchase grants twice.
void InappController::ProcessPurchaseSuccess(const Product& purchase) { ProcessEventSuccess(purchase.id, &purchase); }

void InappController::PurchaseSuccess(std::string_view id) {
    // The batch lives until the function returns, so every write of the grant falls inside it.
    // There is no transaction here and so no mark: each call grants again.
    Prefs::SaveBatch grant;
    ProcessEventSuccess(std::string(id), nullptr);
}

void InappController::ProcessEventSuccess(const std::string& id, const Product* product) {
    if (product != nullptr) Debug::Log("=======> purchase item <====== Product " + product->id);
    // Counts grant runs, not products: it goes up by one even when the id matches nothing in the
    // catalogue.
    BrackleDataManager::SetIAP_Time(BrackleDataManager::IAP_Time() + 1);
    if (InappPurchaseDatabase* db = inAppdatabase.get()) {
        // Each list is compared with the full id and with its sale twin, and no match ends the
        // search. Coins and ship combos pass on which of the two matched, since the first-buy
        // counter and the ownership record depend on it.
        for (CoinInappItem& coin : db->coinInappList) {
            if (id == coin.ID()) {
                OnPurchaseCoinSuccess(product, &coin, false);
            } else if (id == GetSaleID(coin.ID())) {
                OnPurchaseCoinSuccess(product, &coin, true);
            }
        }
        for (ShipInappItem& ship : db->shipInappList) {
            if (id == ship.ID() || id == GetSaleID(ship.ID())) OnPurchaseShipSuccess(product, &ship);
        }
        for (ComboShipInappItem& combo : db->comboShipInappList) {
            if (id == combo.ID()) {
                OnPurchaseComboShipSuccess(product, &combo, false);
            } else if (id == GetSaleID(combo.ID())) {
                OnPurchaseComboShipSuccess(product, &combo, true);
            }
        }
        for (ComboItemPackInappItem& pack : db->comboItemPackInappList) {
            if (id == pack.ID() || id == GetSaleID(pack.ID())) OnPurchaseComboItemSuccess(product, &pack);
        }
    }
    // A substring test, so an id that merely contains the remove-ads id, such as its sale twin,
    // also counts. It runs outside the catalogue check and works without a database.
    if (id.find(InappPurchaseDatabase::REMOVE_ADS_ID) != std::string::npos) RemoveAds();
    // Called last, when the goods are already set, so a listener reads the new balances. The
    // callback is taken from the newest front, which need not be this object.
    if (InappController* front = Instance.get(); front != nullptr && front->onBuySuccess) front->onBuySuccess();
}

void InappController::OnPurchaseCoinSuccess(const Product* product, CoinInappItem* item, bool buySale) {
    // The catalogue must be set, since it is used without a test; both ProcessEventSuccess runs
    // check it before they call.
    InappPurchaseDatabase* db = inAppdatabase.get();
    const CoinInappItem* found = db->GetCoinInappByID(product != nullptr ? product->id : item->ID());
    const int n = found != nullptr ? found->coinValue : 0;
    const std::string nText = engine::ToString(n);
    Debug::Log(std::string("Purchase Coin success,Sale = ") + (buySale ? "True" : "False"));
    // The counter has to go up before the next line, which recognises a first purchase by the
    // value 1. Sale purchases do not raise it.
    if (!buySale) BrackleDataManager::SetIAP_TimeCoin(BrackleDataManager::IAP_TimeCoin() + 1);
    const bool firstBuy = BrackleDataManager::IAP_TimeCoin() == 1;
    int coins;
    // The two doublings multiply, so the case with both comes first. For a pack of 500: first buy
    // during a sale gives 2000, first buy alone 1000, sale alone 1000, otherwise 500. The messages
    // name the base amount and the factor, not the total.
    if (firstBuy && DataManager::OnSale) {
        coins = 4 * n;
        ShowYes("Info", "You got " + nText + "x4 coins for the FIRST BUY and 200% SALE", "OK");
    } else if (firstBuy) {
        coins = 2 * n;
        Debug::Log("holi sale");
        ShowYes(engine::Format("You have received {0}x2 coin for the <color=red>FIRST BUY</color>", n), "", "Yes");
    } else if (DataManager::OnSale) {
        coins = 2 * n;
        ShowYes("Info", "You got " + nText + "x2 coins", "OK");
    } else {
        coins = n;
        ShowYes(engine::Format("You have received {0} coin", n), "", "Yes");
    }
    BrackleDataManager::SetCoin(BrackleDataManager::Coin() + coins);
    // Without a store product the coins and the box are still given, but there is no price to log
    // and no purchase to announce.
    if (product == nullptr) return;
    RaisePurchased(product->id, item);
    LogPurchase(*product);
}

void InappController::OnPurchaseShipSuccess(const Product* product, ShipInappItem* ship) {
    if (ShopData* ships = shipDB.get()) {
        // Ownership is set by the ship's own shipId, so the regular product and its sale twin
        // unlock the same ship.
        ships->SetOwedShipbyIAPID(ship->shipId);
    } else {
        Debug::LogError("Error");
    }
    RaiseShip(ship->shipId);
    if (product != nullptr) LogPurchase(*product);
}

void InappController::OnPurchaseComboShipSuccess(const Product* product, ComboShipInappItem* item, bool isSale) {
    Debug::Log("==========> OnPurchaseComboShipSuccess <===========");
    // Each ship is unlocked and announced separately. A missing ship catalogue is logged for each
    // ship and the run goes on, so the items, statuses and coins below are still granted.
    for (const std::string& shipId : item->shipIds) {
        if (ShopData* ships = shipDB.get()) {
            Debug::Log("get ship " + shipId);
            ships->SetOwedShipbyIAPID(shipId);
            RaiseShip(shipId);
        } else {
            Debug::LogError("Error");
        }
    }
    for (ComboItemPackItem& entry : item->items) entry.BuyComboSuccess();
    if (item->isRemoveAds) RemoveAds();
    if (item->isPremium) DataManager::SetUser_isPremium(true);
    // Coins of a combo are added as they are: no first-buy or sale factor applies, and the coin
    // purchase counter stays untouched.
    BrackleDataManager::SetCoin(BrackleDataManager::Coin() + item->coinValue);
    if (product == nullptr) return;
    // Recorded before the purchase is announced, so a handler that asks HaveProductIDCache already
    // finds the pack owned. Grants without a store product return above and write no record.
    SaveProductIDCache(product->id, isSale);
    RaisePurchased(product->id, item);
    LogPurchase(*product);
    ShowYes("You have received " + item->decription, "", "Yes");
}

void InappController::OnPurchaseComboItemSuccess(const Product* product, ComboItemPackInappItem* item) {
    // Item packs get no ownership record, so they can be bought and granted again.
    for (ComboItemPackItem& entry : item->items) entry.BuyComboSuccess();
    if (product == nullptr) return;
    LogPurchase(*product);
    ShowYes("You have received \n" + item->decription, "", "Yes");
    RaisePurchased(product->id, item);
}

void InappController::SaveProductIDCache(std::string productId, bool isSale) {
    // The record is kept under the regular id, so one lookup covers both ways of buying:
    // "x.pack_sale" is stored as "ProductID:x.pack". The daily sale relies on this to skip owned
    // packs.
    if (isSale) productId = WithoutSale(std::move(productId));
    Debug::Log("sving " + productId);
    Prefs::SetInt(std::string(kRecordKey) + productId, 1);
    // Each save appends another "/ProductID:..." entry, so the list starts with a slash and holds
    // repeats if a pack is saved twice. Ownership is read from the single flag above, not from
    // this list.
    Prefs::SetString(kRecordListKey, Prefs::GetString(kRecordListKey) + "/" + std::string(kRecordKey) + productId);
}

bool InappController::HaveProductIDCache(std::string_view productId) {
    return Prefs::GetInt(std::string(kRecordKey) + std::string(productId), 0) == 1;
}

InAppStatus InappController::CheckProductAvailable(std::string_view productId) {
    // Before the service is up, only the local record can answer, so a product without one is
    // NotAvailable rather than NotOwned. Afterwards an id unknown to the service is NotAvailable
    // even if a record exists, and a receipt or a record makes it Owned.
    if (!IsInitialized()) return HaveProductIDCache(productId) ? InAppStatus::Owned : InAppStatus::NotAvailable;
    const Product* product = m_StoreController->WithID(productId);
    if (product == nullptr) return InAppStatus::NotAvailable;
    if (product->hasReceipt) return InAppStatus::Owned;
    return HaveProductIDCache(productId) ? InAppStatus::Owned : InAppStatus::NotOwned;
}

void InappController::RemoveAds() {
    // Sets fixed values, so a second call in the same grant, from a combo and then from its id,
    // changes nothing more. The button is optional; the stored flag is set either way.
    DataManager::SetRemoveAds(true);
    if (engine::GameObject* button = removeAdsButton.get()) button->SetActive(false);
}

void InappController::ProcessEventSuccess() {
    Prefs::SaveBatch grant;
    // The whole run counts as one purchase, however many products it grants.
    BrackleDataManager::SetIAP_Time(BrackleDataManager::IAP_Time() + 1);
    if (InappPurchaseDatabase* db = inAppdatabase.get()) {
        for (CoinInappItem& coin : db->coinInappList) {
            OnPurchaseCoinSuccess(nullptr, &coin, false);
            OnPurchaseCoinSuccess(nullptr, &coin, true);
        }
        if (ShopData* ships = shipDB.get()) {
            for (const ShipInappItem& ship : db->shipInappList) ships->SetOwedShipbyIAPID(ship.InappItemID);
        }
        for (ComboShipInappItem& combo : db->comboShipInappList) {
            OnPurchaseComboShipSuccess(nullptr, &combo, false);
            OnPurchaseComboShipSuccess(nullptr, &combo, true);
        }
        for (ComboItemPackInappItem& pack : db->comboItemPackInappList) OnPurchaseComboItemSuccess(nullptr, &pack);
    }
    RemoveAds();
    if (InappController* front = Instance.get(); front != nullptr && front->onBuySuccess) front->onBuySuccess();
}

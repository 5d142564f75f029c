/*
 * Picks one product from a fixed list of ids as the current sale, shows it with its two prices and
 * a countdown, and closes it once it is bought or its window has run out. Start matches the ids to
 * catalogue products, keeps the stored sale or has GetNewSale choose the next slot, then hands
 * over to ShowCurrentSale. The slot index, window start, bought flag and show count live in
 * BrackleDataManager, so a later Start can carry on with the same sale. Prices come from the store
 * front, either at once or through its onInitSuccess slot. A separate badge component, SaleObject,
 * follows the global OnSale flag.
 */
#include "store/inapp_daily_sale.h"

#include <cstdio>

#include "core/game_utils.h"
#include "core/horvane.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "store/inapp_controller.h"

namespace Debug = engine::Debug;
using engine::DateTime;
using engine::TimeSpan;

namespace {

// Window start, window end and day change are all worked out from this one clock, so they stay
// comparable with each other.
DateTime Now() { return Horvane::Instance()->Now(); }

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// "HH:mm:ss" of the time of day `ticks` stand for, as a date of that many ticks prints.
void FormatClock(int64_t ticks, char (&out)[16]) {
    // Whole seconds, rounded down: 4 h 40 min left is 16800 s and prints "04:40:00". The hours
    // wrap at 24, and Update returns before this call when the time left is negative.
    const int64_t seconds = ticks / TimeSpan::TicksPerSecond;
    std::snprintf(out, sizeof out, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
}

}  // namespace

void InappDailySale::VisitFields(engine::FieldVisitor& v) {
    // Only the references and the id list are visited. The slots, the current sale and its id are
    // left out because Start and LoadSaleView rebuild them.
    Behaviour::VisitFields(v);
    v("inappController", inappController);
    v("SaleIDs", SaleIDs);
    v("Object_DailySaleView", Object_DailySaleView);
    v("UI_text_countdownTime", UI_text_countdownTime);
    v("ui_text_salePrice", ui_text_salePrice);
    v("ui_text_realPrice", ui_text_realPrice);
    v("object_pack", object_pack);
    v("ui_image_packMain", ui_image_packMain);
    v("ui_image_packBack", ui_image_packBack);
    v("ui_text_packName", ui_text_packName);
    v("object_item", object_item);
    v("ui_image_itemMain", ui_image_itemMain);
    v("ui_text_itemName", ui_text_itemName);
}

InappController* InappDailySale::Front() const {
    // The reference set on the component wins over the global instance. Either may be missing, so
    // callers test the result for null.
    return inappController ? inappController.get() : InappController::Instance.get();
}

void InappDailySale::Hide() {
    SetShown(Object_DailySaleView, false);
    gameObject()->SetActive(false);
}

void InappDailySale::Start() {
    // An unlocked index of 5 hides the sale, 6 lets it run. This comes first so that a player
    // below the limit gets no sale stored and no show counted.
    if (BrackleDataManager::GetLevelUnlocked(0) < kFirstSaleLevel) {
        Hide();
        return;
    }
    InappController* front = Front();
    InappPurchaseDatabase* catalogue = front != nullptr ? front->inAppdatabase.get() : nullptr;
    // The slots stay parallel to SaleIDs, with null for an id that has no usable product, because
    // the stored sale index is a position in this list. Dropping the gaps would make that index
    // point at another product.
    allIAPCanSale.assign(SaleIDs.size(), nullptr);
    for (std::size_t i = 0; i < SaleIDs.size() && catalogue != nullptr; ++i) {
        for (InappItemObject* product : catalogue->allInApp()) {
            if (product->InappItemID != SaleIDs[i]) continue;
            if (product->haveSale)
                allIAPCanSale[i] = product;
            else
                Debug::LogError(SaleIDs[i] + " have no sale");
        }
    }
    if (SaleIDs.empty()) {
        Hide();
        return;
    }
    if (front != nullptr) {
        // The front keeps this callback after Start has returned, so it holds a Ref and tests it
        // before filling the prices.
        engine::Ref<InappDailySale> self(this);
        front->onInitSuccess = [self] {
            if (self) self->FillPrices();
        };
    }
    const int index = BrackleDataManager::DailySaleCurrentSaleIndex();
    bool haveSale = true;
    // A negative index means that no sale has been stored yet. The range test has to come before
    // the day test, since a slot outside the list cannot be shown even on the day it was chosen.
    if (index < 0) {
        Debug::Log("not ever spawn dailySale,spawn new");
        haveSale = GetNewSale();
    } else if (index >= static_cast<int>(allIAPCanSale.size())) {
        // The list is shorter than when the sale was made: its slot is gone.
        Debug::Log("sale slot " + std::to_string(index) + " is gone,spawn new");
        haveSale = GetNewSale();
    } else if (IsNewDay()) {
        Debug::Log("new day,spawn new");
        haveSale = GetNewSale();
    }
    Debug::Log("current daily " + std::to_string(BrackleDataManager::DailySaleCurrentSaleIndex()));
    // GetNewSale sets the window end itself; this covers a sale kept from an earlier start, whose
    // window must go on from its stored beginning.
    windowEnd_ = BrackleDataManager::DailySaleLastUpdate().AddHours(kWindowHours);
    // The order matters: ShowCurrentSale registers the purchase handler and raises the show count,
    // so it must not run for a sale that is missing or already bought.
    if (!haveSale || BrackleDataManager::DailySaleIsBuy() || !ShowCurrentSale()) Hide();
}

bool InappDailySale::ShowCurrentSale() {
    const int index = BrackleDataManager::DailySaleCurrentSaleIndex();
    if (index < 0 || index >= static_cast<int>(allIAPCanSale.size()) || allIAPCanSale[index] == nullptr) return false;
    LoadSaleView(index);
    GameUtils::AddHandler<GameEvent::OnIAPSucsses>(this, &InappDailySale::OnIAPSucssesEvent);
    if (DataManager::preSceneName == GameUtils::SceneName::HOME_SCENE) {
        // The count is stored and a new sale resets it to 0, so starts 1, 3 and 5 after the home
        // scene open the popup while 2 and 4 leave it closed.
        const int shown = BrackleDataManager::DailySaleShowTime() + 1;
        BrackleDataManager::SetDailySaleShowTime(shown);
        if (shown % 2 == 1) SetShown(Object_DailySaleView, true);
    }
    return true;
}

void InappDailySale::TestNewSale() {
    if (!GetNewSale() || !ShowCurrentSale()) Hide();
}

bool InappDailySale::checkProductBought(const InappItemObject* product) {
    const auto* combo = dynamic_cast<const ComboShipInappItem*>(product);
    // Only non-consumable ship combos can count as bought. Coin and item packs return false and
    // may come round again.
    if (combo == nullptr) return false;
    Debug::Log("checking " + combo->decription + " " + combo->ID());
    return combo->productType == engine::Purchasing::ProductType::NonConsumable &&
           InappController::HaveProductIDCache(combo->ID());
}

bool InappDailySale::GetNewSale() {
    const int count = static_cast<int>(allIAPCanSale.size());
    // Moves on from the stored slot and wraps: with 3 slots, stored 2 gives 3 and then 0, and a
    // negative index also ends at 0 or above. The index is therefore in range before the loop
    // reads the list; an empty list skips the loop.
    int index = BrackleDataManager::DailySaleCurrentSaleIndex() + 1;
    if (index < 0 || index >= count) index = 0;
    // One turn at most: a slot is shown only when it holds a product the view can show
    // (ships have no layout) that is not an owned combo pack.
    bool found = false;
    for (int tried = 0; tried < count && !found; ++tried) {
        const InappItemObject* product = allIAPCanSale[index];
        found = product != nullptr && dynamic_cast<const ShipInappItem*>(product) == nullptr &&
                !checkProductBought(product);
        if (!found) index = (index + 1) % count;
    }
    if (!found) {
        Debug::Log("no product for a daily sale today");
        return false;
    }
    BrackleDataManager::SetDailySaleCurrentSaleIndex(index);
    const int hours = TimeToMidNight();
    const DateTime now = Now();
    // With hours at 13 or less the start is pinned to 11:00 today, so the window closes at 23:00,
    // before the date changes. At 18:20 hours is 5 and the countdown begins at 04:40:00; at 08:00
    // hours is 16 and the window runs from 08:00 to 20:00. Both branches keep today's date, which
    // IsNewDay compares.
    const DateTime start = hours <= 13 ? now.Date().AddDays(1).AddHours(-13) : now;
    BrackleDataManager::SetDailySaleLastUpdate(start);
    windowEnd_ = start.AddHours(kWindowHours);
    BrackleDataManager::SetDailySaleIsBuy(false);
    BrackleDataManager::SetDailySaleShowTime(0);
    Debug::Log("next sale ID=" + std::to_string(index) + ",time2Mid9= " + std::to_string(hours) +
               ",lastUpdate= " + start.ToString());
    return true;
}

int InappDailySale::TimeToMidNight() {
    const DateTime now = Now();
    return (now.Date().AddDays(1) - now).Hours();
}

bool InappDailySale::IsNewDay() {
    // Dates are compared, not elapsed time: a start at 11:00 yesterday counts as a new day from
    // 00:00 on. A clock set back gives a negative number and keeps the sale.
    return (Now().Date() - BrackleDataManager::DailySaleLastUpdate().Date()).Days() > 0;
}

void InappDailySale::LoadSaleView(int index) {
    // The caller must have checked that the index is in range and the slot is filled, as
    // ShowCurrentSale does. Coin and item packs share the item layout; ship combos use the pack
    // layout. The short id has to be set before FillPrices, which asks for prices by it.
    dailySale_currentIndex = index;
    _currentSale = allIAPCanSale[index];
    const bool pack = dynamic_cast<ComboShipInappItem*>(_currentSale) != nullptr;
    SetShown(object_pack, pack);
    SetShown(object_item, !pack);
    if (auto* coin = dynamic_cast<CoinInappItem*>(_currentSale)) {
        if (ui_image_itemMain) ui_image_itemMain->SetSprite(coin->sprite_main.get());
        if (ui_text_itemName) ui_text_itemName->SetText(std::to_string(coin->coinValue));
        _currentIAPID = coin->coinId;
    } else if (auto* items = dynamic_cast<ComboItemPackInappItem*>(_currentSale)) {
        if (ui_image_itemMain) ui_image_itemMain->SetSprite(items->sprite_main.get());
        if (ui_text_itemName) ui_text_itemName->SetText(items->decription);
        _currentIAPID = items->comboId;
    } else if (auto* combo = dynamic_cast<ComboShipInappItem*>(_currentSale)) {
        if (ui_image_packMain) ui_image_packMain->SetSprite(combo->sprite_main.get());
        if (ui_image_packBack) ui_image_packBack->SetSprite(combo->sprite_back.get());
        if (ui_text_packName) ui_text_packName->SetText(combo->decription);
        _currentIAPID = combo->comboId;
    }
    // A store front that started before this scene reports nothing again: ask it now.
    InappController* front = Front();
    if (front != nullptr && front->IsInitialized()) FillPrices();
}

void InappDailySale::FillPrices() {
    InappController* front = Front();
    if (front == nullptr) return;
    _isLoadedPrice = true;
    // Both calls take the same short id: the first reads the price of the sale twin, the second
    // the regular price shown beside it.
    if (ui_text_salePrice) ui_text_salePrice->SetText(front->GetSalePrice(_currentIAPID));
    if (ui_text_realPrice) ui_text_realPrice->SetText(front->GetPrice(_currentIAPID));
}

void InappDailySale::Update() {
    const int64_t remaining = (windowEnd_ - Now()).Ticks();
    // Exactly zero still prints "00:00:00"; the sale goes away on the first frame past the end.
    if (remaining < 0) {
        if (UI_text_countdownTime) UI_text_countdownTime->gameObject()->SetActive(false);
        gameObject()->SetActive(false);
        return;
    }
    if (!UI_text_countdownTime) return;
    char text[16];
    FormatClock(remaining, text);
    UI_text_countdownTime->SetText(text);
}

void InappDailySale::ShowDailySale() { SetShown(Object_DailySaleView, true); }

void InappDailySale::HideDailySale() { SetShown(Object_DailySaleView, false); }

void InappDailySale::BuyCurrentSale() {
    InappController* front = Front();
    // The id is empty until LoadSaleView has filled it. This only starts the purchase; closing the
    // sale is left to OnIAPSucssesEvent.
    if (!_currentIAPID.empty() && front != nullptr) front->BuySaleProduct(_currentIAPID);
}

void InappDailySale::OnIAPSucssesEvent(GameEvent::OnIAPSucsses& message) {
    if (!gameObject()->activeInHierarchy() || message.googleItemID.empty()) return;
    const std::string full = std::string(kProductPrefix) + "." + _currentIAPID;
    // A non-consumable bought at its regular price ends the sale too, as it is now owned. A coin
    // pack that is consumable leaves the sale open unless the id carries the "_sale" suffix.
    const bool regularPack = message.IAPObject != nullptr &&
                             message.IAPObject->productType == engine::Purchasing::ProductType::NonConsumable &&
                             message.googleItemID == full;
    if (message.googleItemID != full + std::string(InappController::SALE_ID) && !regularPack) return;
    SetShown(Object_DailySaleView, false);
    // The stored flag keeps the sale hidden at later starts, until GetNewSale clears it for the
    // next one.
    BrackleDataManager::SetDailySaleIsBuy(true);
    gameObject()->SetActive(false);
}

// ---- the badge

void SaleObject::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("haveText", haveText);
    v("customText", customText);
    v("UI_text", UI_text);
}

engine::Image* SaleObject::BadgeImage() const {
    if (!UI_text) return nullptr;
    // The badge picture sits on the parent of the text, so moving the text in the hierarchy
    // changes which image is switched.
    engine::Transform* parent = UI_text->transform()->parent();
    return parent != nullptr ? parent->gameObject()->GetComponent<engine::Image>() : nullptr;
}

void SaleObject::Awake() {
    if (UI_text) UI_text->gameObject()->SetActive(false);
    if (engine::Image* image = BadgeImage()) image->SetEnabled(false);
}

void SaleObject::Update() {
    engine::Image* image = BadgeImage();
    // The global sale takes precedence over customText. With neither active, the whole object is
    // switched off below, so haveText has to be set before that branch is reached.
    if (DataManager::OnSale || haveText) {
        if (UI_text) {
            UI_text->gameObject()->SetActive(true);
            UI_text->SetText(DataManager::OnSale ? std::string("- 200%") : customText);
        }
        if (image != nullptr) image->SetEnabled(true);
        return;
    }
    if (UI_text) UI_text->gameObject()->SetActive(false);
    if (image != nullptr) image->SetEnabled(false);
    gameObject()->SetActive(false);
}

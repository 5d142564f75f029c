/*
 * Shows a gift's items, grants them on a claim and remembers that the gift was taken. Awake looks
 * the gift up in the table and creates one view per item; ClaimGift then calls each view, and the
 * view both adds its item to the player's stock and plays the fade. The claimed flag, stored per
 * store id and gift id, decides whether the button can be pressed. GiftInMapNewVersion keeps this
 * structure but tests a stored gift version and hides its panel after the claim.
 */
#include "frontend/map_gifts.h"

#include "core/config.h"
#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/function_extension.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "data/dovrelx.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace {

void SetShown(engine::Component* component, bool shown) {
    if (component != nullptr) component->gameObject()->SetActive(shown);
}

}  // namespace

// ---- ItemGiftDetail

void ItemGiftDetail::Get() const {
    // Adds to the stock instead of replacing it: 3 owned and an amount of 2 give 5.
    if (item) item->SetAmount(item->Amount() + amount);
}

// ---- GiftInMapPerView

void GiftInMapPerView::VisitFields(engine::FieldVisitor& v) {
    engine::Behaviour::VisitFields(v);
    v("giftView", giftView);
    v("giftNum", giftNum);
}

void GiftInMapPerView::Init(const ItemGiftDetail& item) {
    if (giftView && item.item) giftView->SetSprite(item.item->sprite.get());
    if (giftNum) giftNum->SetText("X" + std::to_string(item.amount));
    // Keeps its own copy, which Get grants later.
    _item = item;
}

void GiftInMapPerView::Get() {
    // Granted before any animation, so a view without picture or text still pays out.
    _item.Get();
    if (giftView) {
        // Only a RectTransform has an anchored position to move; the picture rises 100 units in
        // one second while it fades.
        if (auto* rect = dynamic_cast<engine::RectTransform*>(giftView->transform()))
            engine::tween::MoveAnchoredY(rect, rect->anchoredPosition().y + 100.0f, 1.0f);
        FunctionExtension::DoAlpha(giftView.get(), 0.0f, 1.0f);
    }
    // The target is transparent black, so the count darkens as it disappears.
    if (giftNum) engine::tween::ColorTo(giftNum.get(), engine::Color(0.0f, 0.0f, 0.0f, 0.0f), 1.0f);
}

void GiftInMapPerView::SetClaim(bool shown) {
    SetShown(giftView.get(), shown);
    SetShown(giftNum.get(), shown);
}

// ---- GiftInMapPanel

void GiftInMapPanel::VisitFields(engine::FieldVisitor& v) {
    engine::Behaviour::VisitFields(v);
    v("Button_show", Button_show);
    v("giftStoreID", giftStoreID);
    v("giftID", giftID);
    v("showWhenClaimed", showWhenClaimed);
    v("_giftDB", _giftDB);
    v("_viewPrefab", _viewPrefab);
    v("view", view);
    v("UI_button_claim", UI_button_claim);
}

bool GiftInMapPanel::GetGiftGet(int32_t ID) const {
    // Store id "GiftInChoose" with gift 2 gives the key "GIFTINMAP_ISRECEIVERGiftInChoose2". A key
    // never written reads as unclaimed.
    return DovrelX::GetBool(std::string(GIFTINMAP_ISRECEIVER) + giftStoreID + std::to_string(ID), false);
}

bool GiftInMapPanel::SetGiftGet(int32_t ID, bool value) {
    // The key must be built exactly as in GetGiftGet, or a claim would not be found again.
    DovrelX::SetBool(std::string(GIFTINMAP_ISRECEIVER) + giftStoreID + std::to_string(ID), value);
    return engine::Prefs::Save();
}

// The first entry with the id wins if there are duplicates. An entry with an empty item list still
// counts as found, unlike a missing one.
std::optional<std::vector<ItemGiftDetail>> GiftInMapPanel::GetItemsBuyID(int32_t ID) const {
    if (!_giftDB) return std::nullopt;
    for (const ItemGiftDetailList& list : _giftDB->itemDetailLists)
        if (list.ID == ID) return list.itemDetails;
    return std::nullopt;
}

void GiftInMapPanel::Awake() { BuildViews(); }

// Appends to giftViews, so it should run once per panel: a second run would add a second set of
// views, and each of them would grant its item on a claim.
bool GiftInMapPanel::BuildViews() {
    _itemDetails = GetItemsBuyID(giftID);
    if (!_itemDetails) {
        engine::Debug::LogError(std::string(kTypeName) + ": the gift table has no gift " + std::to_string(giftID));
        return false;
    }
    const bool claimed = GetGiftGet(giftID);
    if (_viewPrefab && view) {
        for (const ItemGiftDetail& item : *_itemDetails) {
            GiftInMapPerView* itemView = engine::Instantiate(_viewPrefab.get(), view.get());
            itemView->gameObject()->SetActive(true);
            itemView->Init(item);
            // For a claimed gift the views are still created, but hidden.
            itemView->SetClaim(!claimed);
            giftViews.emplace_back(itemView);
        }
    }
    SetClaimable();
    return true;
}

void GiftInMapPanel::SetClaimable() {
    if (UI_button_claim) UI_button_claim->SetInteractable(!GetGiftGet(giftID));
}

// Reads the flag again each time the panel opens, as it may have changed since Awake.
void GiftInMapPanel::OnEnable() { SetClaimable(); }

void GiftInMapPanel::canShow() {
    if (Button_show) Button_show->SetActive(!GetGiftGet(giftID));
}

void GiftInMapPanel::Show(bool isShow) {
    if (showWhenClaimed || !GetGiftGet(giftID)) gameObject()->SetActive(isShow);
}

bool GiftInMapPanel::CheckClaim() { return BrackleDataManager::IAP_Time() > 0; }

void GiftInMapPanel::ClaimGift() {
    engine::Debug::Log("get claim gift,IAP TIme=" + std::to_string(BrackleDataManager::IAP_Time()));
    if (!CheckClaim()) {
        // The player is pointed to the store instead: GO raises the message that asks for its PACK
        // tab.
        Context::Confirm()->AddMessageYes(
            "", "RECHARGE TO CLAIM",
            [](const std::any&) {
                HomeMessages::InappMessage message;
                message.tab = HomeMessages::InappMessage::InappTab::PACK;
                GameUtils::RaiseMessage(message);
            },
            {}, "GO");
        return;
    }
    if (!_itemDetails) {
        engine::Debug::LogError(std::string(kTypeName) + ": gift " + std::to_string(giftID) + " has nothing to claim");
        return;
    }
    for (const engine::Ref<GiftInMapPerView>& itemView : giftViews)
        if (itemView) itemView->Get();
    SetGiftGet(giftID, true);
    if (UI_button_claim) UI_button_claim->SetInteractable(false);
    GameEvent::OnIAPSucsses* purchase = GameEvent::OnIAPSucsses::Instance();
    // The event object comes from Instance(), so values from an earlier raise could still be in
    // it; this claim has no product to report.
    purchase->googleItemID.clear();
    purchase->IAPObject = nullptr;
    GameUtils::RaiseMessage(purchase);
    if (Button_show) Button_show->SetActive(false);
}

// ---- GiftInMapNewVersion

void GiftInMapNewVersion::Awake() {
    // Has to precede the base Awake, which looks up the items by giftID.
    giftID = Config::giftCode;
    GiftInMapPanel::Awake();
}

// With a stored version of 3 and a giftCode of 4 the gift is open; claiming stores 4, and 4 < 4
// closes it.
bool GiftInMapNewVersion::CheckClaim() { return BrackleDataManager::App_CurrentGiftVersion() < Config::giftCode; }

void GiftInMapNewVersion::ClaimGift() {
    // Clicks during the closing second are dropped silently; without this they would reach the
    // "Already claimed" dialog, since the version is stored at once.
    if (isClaiming) return;
    if (!CheckClaim()) {
        Context::Confirm()->AddMessageYes("", "Already claimed", nullptr, {}, "OK");
        return;
    }
    if (!_itemDetails) {
        engine::Debug::LogError(std::string(kTypeName) + ": gift " + std::to_string(giftID) + " has nothing to claim");
        return;
    }
    isClaiming = true;
    for (const engine::Ref<GiftInMapPerView>& itemView : giftViews)
        if (itemView) itemView->Get();
    // Two records are kept: the version is what CheckClaim tests, the flag is what the button and
    // the views go by.
    BrackleDataManager::SetApp_CurrentGiftVersion(Config::giftCode);
    SetGiftGet(giftID, true);
    if (UI_button_claim) UI_button_claim->SetInteractable(false);
    GameUtils::RaiseMessage(GameEvent::OnIAPSucsses::Instance());
    StartRoutine(Dis());
}

engine::Routine GiftInMapNewVersion::Dis() {
    // Matches the one-second animations in GiftInMapPerView::Get, so they can play out before the
    // panel is hidden.
    co_await engine::WaitForSeconds(1.0f);
    isClaiming = false;
    gameObject()->SetActive(false);
}

/*
 * Chooses which half of the offer popup to show and runs both halves, plus a separate pack
 * shortcut. check2Show reads the cached offer into offerInfor, OnEnable turns its end into the
 * static timeEndOff and activates one half, and the banner counts down to that same static. So
 * check2Show has to run before the panel is enabled, or OnEnable works from an earlier record or
 * finds none and shows the ship half. The ship half draws its ship from the catalogue, and the
 * buttons lead elsewhere by raising messages rather than buying anything themselves.
 */
#include "frontend/offer_popups.h"

#include <cstdio>

#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/horvane.h"
#include "data/account_store.h"
#include "data/dovrelx.h"
#include "frontend/infinity_scroll.h"
#include "store/inapp_controller.h"

namespace Debug = engine::Debug;
using engine::DateTime;
using Tab = HomeMessages::InappMessage::InappTab;

namespace {

// Offer times in these classes are compared through this one clock; mixing in another could make
// the switcher and the banner disagree.
DateTime Now() { return Horvane::Instance()->Now(); }

void RaiseHome() {
    HomeMessages::HomeMessage message;
    GameUtils::RaiseMessage(message);
}

void RaiseShop(Tab tab) {
    HomeMessages::InappMessage message;
    message.tab = tab;
    GameUtils::RaiseMessage(message);
}

void ShowOnly(BaseSubPanel* shown, BaseSubPanel* hidden) {
    // Hiding first keeps the two halves from being active together. A null panel is skipped.
    if (hidden != nullptr) hidden->gameObject()->SetActive(false);
    if (shown != nullptr) shown->gameObject()->SetActive(true);
}

}  // namespace

// ---- the switcher

void IAPJumpMainPanel::VisitFields(engine::FieldVisitor& v) {
    BaseSubPanel::VisitFields(v);
    v("UI_panel_banner", UI_panel_banner);
    v("UI_panel_ship", UI_panel_ship);
    v("shop_player", shop_player);
}

void IAPJumpMainPanel::Awake() {
    if (shop_player) shop_player->LoadShopData();
}

bool IAPJumpMainPanel::check2Show() {
    Debug::Log("========>check 2 shjow offer");
    // The record is kept even when the answer is false, and OnEnable judges it again by itself.
    offerInfor = DataManager::GetCachedOffer();
    if (!offerInfor || !offerInfor->offer) return false;
    // The date is tested before isOfferEnd, so that an unreadable end is logged and told apart
    // from an offer that has run out.
    if (!offerInfor->getEndTime()) {
        Debug::LogError("cached offer: end_time \"" + offerInfor->end_time + "\" is not dd/MM/yyyy: no offer");
        return false;
    }
    if (offerInfor->isOfferEnd(Now())) return false;
    Debug::Log(offerInfor->end_time);
    return true;
}

void IAPJumpMainPanel::OnEnable() {
    // An empty end covers three cases at once: no record, a record without its offer, and an
    // unreadable date.
    const std::optional<DateTime> end =
        offerInfor && offerInfor->offer ? offerInfor->getEndTime() : std::optional<DateTime>();
    if (!end) {
        Debug::Log("<color=yellow>no offerrrrrrrrrrrrrrr</color>");
        ShowOnly(UI_panel_ship.get(), UI_panel_banner.get());
        return;
    }
    Debug::Log("<color=yellow>=================>have offer</color> " + offerInfor->end_time);
    // Stored before ShowOnly can activate the banner, whose Update reads it.
    timeEndOff = *end;
    // The time is tested again, since the offer may run out between check2Show and this call.
    if (Now() < timeEndOff) {
        Debug::Log("<color=yellow>show offer</color>");
        ShowOnly(UI_panel_banner.get(), UI_panel_ship.get());
    } else {
        Debug::Log("<color=yellow>offer end</color>");
        ShowOnly(UI_panel_ship.get(), UI_panel_banner.get());
    }
}

// ---- the banner

void IAPJumpBannerPanel::VisitFields(engine::FieldVisitor& v) {
    BaseSubPanel::VisitFields(v);
    v("UI_Text_TimeCount", UI_Text_TimeCount);
}

void IAPJumpBannerPanel::Update() {
    const DateTime now = Now();
    // At the exact end the difference is 0 and the label still reads 00:00:00; the closing text
    // comes with the next later reading.
    if (IAPJumpMainPanel::timeEndOff < now) {
        if (UI_Text_TimeCount) UI_Text_TimeCount->SetText("SALE OFF END");
        // Cleared even when there is no label, which is why the label's null test comes after this
        // branch.
        DataManager::OnSale = false;
        return;
    }
    if (!UI_Text_TimeCount) return;
    // Hours of the day: the days of a longer wait are not shown.
    const int64_t seconds = (IAPJumpMainPanel::timeEndOff - now).Ticks() / engine::TimeSpan::TicksPerSecond;
    char text[16];
    // The branch above has ruled out negative values. For example, 93784 seconds is 26 h 3 min 4 s
    // and prints as "02:03:04".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    UI_Text_TimeCount->SetText(text);
}

void IAPJumpBannerPanel::OnClickHome() { RaiseHome(); }

void IAPJumpBannerPanel::OnClickShop() { RaiseShop(Tab::NONE); }

// ---- the ship offer

void IAPJumpPopupPanel::VisitFields(engine::FieldVisitor& v) {
    BaseSubPanel::VisitFields(v);
    v("inappController", inappController);
    v("UI_Button_Buy", UI_Button_Buy);
    v("UI_shipViewer", UI_shipViewer);
    v("shipDB", shipDB);
    v("iapMainPanel", iapMainPanel);
    v("UI_Text_ButtonBuy", UI_Text_ButtonBuy);
    v("UI_Text_SalePrice", UI_Text_SalePrice);
    v("UI_Text_SalePercent", UI_Text_SalePercent);
    v("UI_Panel_salePercent", UI_Panel_salePercent);
    v("UI_Text_UserCoins_TextTween", UI_Text_UserCoins_TextTween);
}

void IAPJumpPopupPanel::Awake() {
    if (UI_Button_Buy) {
        // The listener holds a reference and tests it when clicked, so a click after the panel is
        // destroyed does nothing.
        engine::Ref<IAPJumpPopupPanel> self(this);
        UI_Button_Buy->onClick.AddListener([self] {
            if (self) self->OnBuyItemClickEvent();
        });
    }
    // The ship is picked before the callback is set, so Refill has one to redraw.
    InitData();
    // The controller assigned in content wins; the global instance is the fallback, and Refill
    // uses the same rule.
    InappController* front = inappController ? inappController.get() : InappController::Instance.get();
    if (front != nullptr) {
        engine::Ref<IAPJumpPopupPanel> self(this);
        front->onInitSuccess = [self] {
            if (self) self->Refill();
        };
    }
}

void IAPJumpPopupPanel::Start() {
    GameUtils::AddHandler<GameEvent::OnIAPShipSucsses>(this, &IAPJumpPopupPanel::OnIAPShipSucssesEventHandler);
}

void IAPJumpPopupPanel::InitData() {
    Debug::Log("IAPJump init D\u00e2ta");
    items2Show.clear();
    if (shipDB) {
        shipDB->LoadShopData();
        // The loop variable is a reference because its address is stored; a copy would leave
        // pointers to a dead object. A ship qualifies when it is not owned and its buy type is
        // ONPACK.
        for (InfinityItemData& ship : shipDB->itemDatas)
            if (!ship.checkBuy() && ship.buyType == InfinityItemData::BuyType::ONPACK) items2Show.push_back(&ship);
    }
    if (items2Show.empty()) {
        // Both records are emptied, so a buy click does nothing and the switcher keeps no earlier
        // ship.
        item2Show = nullptr;
        if (iapMainPanel) iapMainPanel->item2Show.reset();
        Debug::LogError("no ship to buy");
    } else {
        // The draw needs at least one entry, hence the empty case above. With 3 ships the index is
        // 0, 1 or 2.
        item2Show = items2Show[engine::Random::Range(0, static_cast<int>(items2Show.size()))];
        if (iapMainPanel) iapMainPanel->item2Show = *item2Show;
        if (UI_shipViewer) UI_shipViewer->FillData(item2Show, true);
    }
    Debug::Log("Init done");
}

// Runs from the controller's onInitSuccess. It redraws the ship already picked and makes no new
// draw, so the offer does not change in front of the player.
void IAPJumpPopupPanel::Refill() {
    InappController* front = inappController ? inappController.get() : InappController::Instance.get();
    if (front != nullptr && front->shipDB) front->shipDB->LoadShopData();
    if (item2Show != nullptr && UI_shipViewer) UI_shipViewer->FillData(item2Show, true);
}

void IAPJumpPopupPanel::OnClickHome() { RaiseHome(); }

void IAPJumpPopupPanel::OnBuyItemClickEvent() {
    Debug::Log("on buy now click");
    if (item2Show == nullptr) return;
    RaiseShop(Tab::PACK);
}

void IAPJumpPopupPanel::OnIAPShipSucssesEventHandler(GameEvent::OnIAPShipSucsses&) {
    Context::Confirm()->AddMessageYes("Info", "Ship were unlocked", nullptr, {}, "OK");
    // The hub is asked for at once, without waiting for the box to be answered.
    RaiseHome();
}

// ---- the pack shortcut

void JumpToInappPack::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("packIDs", packIDs);
    v("inappController", inappController);
    v("UI_Text_TimeCount", UI_Text_TimeCount);
}

int64_t JumpToInappPack::TimeEnd() { return DovrelX::GetLong(SaleOff_Key, 0); }

void JumpToInappPack::SetTimeEnd(int64_t ticks) { DovrelX::SetLong(SaleOff_Key, ticks); }

void JumpToInappPack::Awake() {
    // 0 marks a sale that has not begun. The end is stored once, three days ahead, so later
    // launches do not push it back.
    if (TimeEnd() == 0) SetTimeEnd(Now().AddDays(3).Ticks());
}

// ResetUI may switch off its own object. The test then runs again when the object is activated or
// ResetUI is called from outside.
void JumpToInappPack::OnEnable() { ResetUI(); }

void JumpToInappPack::ResetUI() {
    bool allOwned = true;
    for (const std::string& id : packIDs) {
        // The list holds short ids, while ownership is looked up by the full one: the prefix, a
        // dot, then the id. One pack not owned settles the answer, so the loop stops there.
        if (!InappController::HaveProductIDCache(std::string(kProductPrefix) + "." + id)) {
            allOwned = false;
            break;
        }
    }
    // An empty list has nothing to lead to either.
    gameObject()->SetActive(!packIDs.empty() && !allOwned);
}

void JumpToInappPack::OnButtonClick() { RaiseShop(Tab::PACK); }

#include "store/inapp_panel.h"

#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/horvane.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "store/advertisements.h"

namespace Debug = engine::Debug;

namespace {

constexpr int kWatchVideoQuest = 9;

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}

}  // namespace

void InappCoinItem::UpdatePrice() {
    InappController* front = inappController_.get();
    SetText(priceText, front != nullptr ? front->GetPrice(inappID) : "?");
    if (fakePriceText) SetText(fakePriceText, front != nullptr ? front->GetFakePrice(inappID, salePercent) : "?");
    if (receiveText) SetText(receiveText, front != nullptr ? front->GetReceive(inappID) : "?");
}

void InappCoinItem::OnClickBuy() {
    if (InappController* front = inappController_.get()) front->BuyCoin(inappID);
}

void InappPanel::Awake() {
    for (const auto& tab : buttonsToggle) {
        if (!tab) continue;
        tab->Init([self = engine::Ref<InappPanel>(this)](ButtonChangeObject* b) { if (self) self->OnClickActive(b); },
                  [self = engine::Ref<InappPanel>(this)](ButtonChangeObject* b) { if (self) self->OnClickDisactive(b); });
    }
    if (!inappController) inappController = engine::FindObjectOfType<InappController>();
    if (!inappController) Debug::LogError("no inapp Controller");
}

void InappPanel::Start() {
    if (InappController* front = inappController.get()) {
        front->onInitSuccess = [self = engine::Ref<InappPanel>(this)] {
            if (self) self->UpdatePrice();
        };
    }
    SetText(videoRewardText, std::to_string(videoReward));
    GameUtils::AddHandler<GameEvent::OnIAPSucsses>(this, &InappPanel::HandlePurchased);
}

void InappPanel::OnEnable() {
    if (Image_x2Coin) Image_x2Coin->SetActive(BrackleDataManager::IAP_TimeCoin() == 0);
    for (const auto& item : inappTextPrice) {
        if (item) item->Init(inappController.get());
    }
    RefreshPackUI();
    Debug::Log("enable" + engine::EnumToString(tabToOpen_));
    SelectTab(tabToOpen_);
    tabToOpen_ = InappTab::NONE;
}

void InappPanel::OnDisable() { tabToOpen_ = InappTab::NONE; }

void InappPanel::ReloadUI() {
    RefreshPackUI();
    Debug::Log("reload UI " + engine::EnumToString(tabToOpen_));
    SelectTab(tabToOpen_);
}

void InappPanel::SelectTab(InappTab tab) {
    const std::size_t index = tab == InappTab::ITEM ? 2 : tab == InappTab::PACK ? 1 : 0;
    if (index < buttonsToggle.size() && buttonsToggle[index]) buttonsToggle[index]->SetActive(true);
}

void InappPanel::OnClickActive(ButtonChangeObject* pressed) {
    for (const auto& tab : buttonsToggle) {
        if (tab && tab.get() != pressed) tab->SetActive(false);
    }
    if (pressed->ControlObject) pressed->ControlObject->SetActive(true);
}

void InappPanel::OnClickDisactive(ButtonChangeObject* released) {
    if (released->ControlObject) released->ControlObject->SetActive(false);
}

void InappPanel::RefreshPackUI() {
    InappController* front = inappController.get();
    for (const auto& pack : inappPack) {
        if (!pack) continue;
        pack->Init(front);
        if (front == nullptr) continue;
        switch (front->CheckProductAvailable(std::string(kProductPrefix) + "." + pack->inappID)) {
            case InAppStatus::NotOwned: pack->gameObject()->SetActive(true); break;
            case InAppStatus::Owned:
                Debug::Log("olele" + pack->inappID);
                pack->gameObject()->SetActive(false);
                break;
            case InAppStatus::NotAvailable: break;
        }
    }
}

void InappPanel::UpdatePrice() {
    for (const auto& item : inappTextPrice) {
        if (item) item->UpdatePrice();
    }
}

void InappPanel::HandlePurchased(GameEvent::OnIAPSucsses*) {
    if (Image_x2Coin && BrackleDataManager::IAP_TimeCoin() > 0) Image_x2Coin->SetActive(false);
    RefreshPackUI();
}

bool InappPanel::OnPressEscape() {
    Debug::Log("inapp close");
    return true;
}

void InappPanel::OnClickHome() {
    HomeMessages::HomeMessage home;
    GameUtils::RaiseMessage(&home);
    HomeMessages::IAPJumpPopupFromIAP jump;
    GameUtils::RaiseMessage(&jump);
}

void InappPanel::OnClickWatchVideo() {
    MyAPI::Advertisements* ads = MyAPI::Advertisements::Ins.get();
    if (ads != nullptr && ads->IsRewardVideoAvailable()) {
        Context::showPause = false;
        ads->ShowRewardedVideo([self = engine::Ref<InappPanel>(this)](bool watched) {
            if (self) self->OnVideoResult(watched);
        });
        return;
    }
    Context::Confirm()->AddMessageYes("No Video", "No video available at the moment!", nullptr, {}, "Yes");
}

void InappPanel::OnVideoResult(bool watched) {
    if (!watched) {
        Context::Confirm()->AddMessageYes("Error", "The ad failed to be shown.", nullptr, {}, "Yes");
        return;
    }
    Debug::Log("The ad was successfully shown.");
    GameUtils::RaiseQuestProgress(kWatchVideoQuest, 1);
    BrackleDataManager::SetLastInappRewardGift(Horvane::Instance()->Now());
    const int reward = DataManager::OnSale ? 2 * videoReward : videoReward;
    BrackleDataManager::SetCoin(BrackleDataManager::Coin() + reward);
    Analytics::LogVideoInapp();
    Context::Confirm()->AddMessageYes("Info", engine::Format("You have received {0}", reward), nullptr, {}, "Yes");
    GameUtils::RaiseMessage(HomeMessages::GoldMessage::Instance());
}

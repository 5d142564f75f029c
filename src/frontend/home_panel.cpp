/*
 * Drives the hub's start screen: it sets up badges and announcements once, then turns button
 * clicks into scene loads, dialogs or messages. Awake loads the ship catalogue before anything
 * reads it; OnEnable rereads the time of the last wheel reward whenever the panel comes back, and
 * Update compares it with the clock. Panel changes are not made here: a click raises a
 * HomeMessages message and HomeScene's handler switches panels. What the next scene needs is left
 * in static game state before its load is requested.
 */
#include "frontend/home_panel.h"

#include "core/config.h"
#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/horvane.h"
#include "core/platform_utils.h"
#include "core/waiting_box.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "frontend/home_scene.h"
#include "frontend/box_panel2.h"
#include "frontend/map_gifts.h"
#include "frontend/meta_panels.h"
#include "services/store.h"
#include "store/inapp_controller.h"

namespace {

// Acts on the whole game object behind the component; a reference left unset is skipped.
void SetShown(engine::Component* component, bool shown) {
    if (component != nullptr) component->gameObject()->SetActive(shown);
}

// For messages that need no data. The message is a local, so it lives just for the call;
// OnClickInapp builds its own because it has to fill in a tab.
template <class Message>
void Raise() {
    Message message;
    GameUtils::RaiseMessage(message);
}

void LoadThroughLoadingScene(std::string_view scene) { Context::LoadLevelAsyn(scene, true, true); }

// Mode and reset flag are statics that outlive this scene, and both are written before the load is
// requested.
void StartEndless(bool reset) {
    GameUtils::gameMode = GameplayGameMode::ENDLESS;
    BrackleDataManager::Endless_reset = reset;
    LoadThroughLoadingScene(GameUtils::SceneName::PLAY_SCENE);
}

}  // namespace

void HomePanel::VisitFields(engine::FieldVisitor& v) {
    BaseSubPanel::VisitFields(v);
    v("BlockPanel", BlockPanel);
    v("homeScene", homeScene);
    v("giftPanel", giftPanel);
    v("descriptionText", descriptionText);
    v("giftButton", giftButton);
    v("questButton", questButton);
    v("textTime", textTime);
    v("missionButton", missionButton);
    v("missionDatabase", missionDatabase);
    v("notificationMission", notificationMission);
    v("notificationQuest", notificationQuest);
    v("notifShop", notifShop);
    v("notificationWheel", notificationWheel);
    v("removeAdsButton", removeAdsButton);
    v("inappController", inappController);
    v("Shop_ship", Shop_ship);
    v("GIM_newVer", GIM_newVer);
}

// Starts from hidden and stops at the first ship the coins pay for, since one is enough for the
// badge.
void HomePanel::UpdateShopBadge() {
    SetShown(notifShop.get(), false);
    if (!Shop_ship) return;
    for (InfinityItemData& ship : Shop_ship->itemDatas) {
        if (ship.canUseCoin()) {
            SetShown(notifShop.get(), true);
            return;
        }
    }
}

void HomePanel::UpdateMissionBadge() {
    // A finished mission whose reward was already taken today no longer lights the badge.
    const bool complete = missionDatabase && BrackleDataManager::IsMissionComplete(*missionDatabase) &&
                          !BrackleDataManager::IsDailyMissionRewarded();
    SetShown(notificationMission.get(), complete);
}

void HomePanel::Awake() {
    if (Shop_ship) Shop_ship->LoadShopData();
    UpdateShopBadge();

    std::string list;
    int unlocked = 0;
    if (Shop_ship) {
        for (InfinityItemData& ship : Shop_ship->itemDatas) {
            // Leaves the ships that are not yet owned but whose level is reached. They are saved
            // as they are found and share one dialog, one name per line.
            if (ship.checkBuy() || !ship.isUnlockedByLevel()) continue;
            ship.SaveData(true);
            ++unlocked;
            list += ship.itemDesc + "\n";
        }
    }
    if (unlocked > 0)
        Context::ConfirmBig()->AddMessageYes("Unlocked new ships",
                                             "You have been unlocked new ships:\n <color=red>" + list + "</color>",
                                             nullptr, {}, "OK");

    // Compares the stored gift version with the configured one: stored 3 against 4 opens the
    // panel, 4 against 4 does not.
    if (BrackleDataManager::App_CurrentGiftVersion() < Config::giftCode && GIM_newVer) GIM_newVer->Show(true);
}

void HomePanel::OnEnable() {
    SetShown(notificationQuest.get(), GameUtils::CheckQuestComplete());
    if (missionDatabase) BrackleDataManager::ValidateNewMission(*missionDatabase);
    // CountDailyReward works from this copy every frame, so a reward taken on the wheel panel
    // starts the countdown once this panel is switched on again.
    lastUpgrade = BrackleDataManager::GetLastRewardGift();
}

void HomePanel::Start() {
    // Undoes the ENDLESS mode an earlier run may have left, so play started by OnClickTapToPlay
    // does not inherit it.
    GameUtils::gameMode = GameplayGameMode::MISSION;
    if (BlockPanel) BlockPanel->gameObject()->SetActive(false);
    if (missionDatabase) BrackleDataManager::ValidateNewMission(*missionDatabase);
    UpdateMissionBadge();
    GameUtils::AddHandler<GameEvent::OnIAPSucsses>(this, &HomePanel::OnIAPDoneHandler);
    GameUtils::AddHandler<HomeMessages::GetRewardMission>(this, &HomePanel::handleGetRewardMission);
    SetShown(removeAdsButton.get(), !DataManager::ISRemoveAds());
    SetShown(notificationQuest.get(), GameUtils::CheckQuestComplete());
}

void HomePanel::OnIAPDoneHandler(GameEvent::OnIAPSucsses&) { UpdateShopBadge(); }

void HomePanel::handleGetRewardMission(HomeMessages::GetRewardMission&) {
    // Stops any tween still running on the mission button before the badge is worked out again.
    if (missionButton) engine::tween::Kill(missionButton->transform());
    UpdateMissionBadge();
}

void HomePanel::CountDailyReward() {
    const engine::DateTime now = Horvane::Instance()->Now();
    const engine::DateTime next = lastUpgrade.AddHours(BrackleDataManager::REWARD_TIME);
    isComplete = !(next > now);
    // Fewer than two spins keep the wheel open even while the time still runs; isComplete then
    // stays false. The time test is strict: with next at 14:00, a clock of exactly 14:00 already
    // counts as complete.
    if (isComplete || BrackleDataManager::SpinCount() < 2) {
        SetShown(descriptionText.get(), false);
        if (textTime) textTime->SetActive(false);
        SetShown(notificationWheel.get(), true);
        if (giftButton) giftButton->SetInteractable(true);
        return;
    }
    const engine::TimeSpan remaining = next - now;
    // The parts are not padded: 3 hours, 5 minutes and 9 seconds read "3:5:9".
    if (descriptionText)
        descriptionText->SetText(std::to_string(remaining.Hours()) + ":" + std::to_string(remaining.Minutes()) +
                                 ":" + std::to_string(remaining.Seconds()));
    SetShown(descriptionText.get(), true);
    if (textTime) textTime->SetActive(true);
    SetShown(notificationWheel.get(), false);
}

bool HomePanel::IsNewDay() const {
    const engine::DateTime now = Horvane::Instance()->Now();
    return now.Date() > LWDataManager::ReadTimestamp(now.AddDays(-1)).Date();
}

// HomeScene reads the result: false means the key was dealt with here, true lets the scene apply
// its own rule, which does nothing while this panel is current.
bool HomePanel::OnPressEscape() {
    // While the new-version gift is up, the back key claims it instead of asking to quit.
    if (GIM_newVer && GIM_newVer->gameObject()->activeSelf()) {
        GIM_newVer->ClaimGift();
        return false;
    }
    if (giftPanel && !giftPanel->OnPressEscape()) return true;
    // The yes button reads "No" and only closes; the no button reads "Yes" and quits.
    Context::Confirm()->AddMessageYesNo(
        "Quit", "Do you want to exit?", nullptr, {}, [](const std::any&) { engine::Application::Quit(); }, {},
        "No", "Yes", false);
    return false;
}

void HomePanel::OnClickTapToPlay() {
    LoadThroughLoadingScene(GameUtils::SceneName::CHOOSE_SCENE);
    // Stays on until the scene goes, as Start is the one place here that switches it off.
    if (BlockPanel) BlockPanel->gameObject()->SetActive(true);
}

void HomePanel::OnClickShop() { LoadThroughLoadingScene(GameUtils::SceneName::SHOP_SCENE); }

void HomePanel::OnClickEndlessMode() {
    // A last wave of 0 or 1 has nothing worth continuing, so the run starts afresh without asking;
    // from 2 on the player chooses.
    if (BrackleDataManager::endless_lastPlay_wave() < 2) {
        StartEndless(true);
        return;
    }
    Context::Confirm()->AddMessageYesNo(
        "Endless Mode", "Do you want to continue from last time?", [](const std::any&) { StartEndless(false); }, {},
        [](const std::any&) { StartEndless(true); }, {}, "YES", "RESTART", false);
}

void HomePanel::OnClickSetting() { Raise<HomeMessages::SettingsMessage>(); }
void HomePanel::OnClickQuest() { Raise<HomeMessages::QuestMessage>(); }
void HomePanel::OnClickMission() { Raise<HomeMessages::MissionMessage>(); }
void HomePanel::OnClickOpenBox() { Raise<HomeMessages::WheelMessage>(); }
void HomePanel::OnClickDailyLogin() { Raise<HomeMessages::DailyLoginMessage>(); }
void HomePanel::OnClickUpgrade() { Raise<HomeMessages::UpgradeMessage>(); }

void HomePanel::OnClickInapp() {
    HomeMessages::InappMessage message;
    // HomeScene hands this tab to the shop panel before showing it.
    message.tab = HomeMessages::InappMessage::InappTab::COIN;
    GameUtils::RaiseMessage(message);
}

void HomePanel::OnClickFriend() {
    BrackleDataManager::SetFirstTime(true);
    Raise<HomeMessages::FacebookMessage>();
}

void HomePanel::OnClickMap() {
    Context::Waiting()->ShowWaiting();
    Raise<HomeMessages::MapMessage>();
}

void HomePanel::OnClickRate() {
    APIUtils::RateApp();
    Analytics::LogRate();
}

void HomePanel::OnClickWelcomePack() {
    // The availability check takes the full product id, the purchase the short name. A missing
    // controller ends in the same connection dialog as an unavailable product.
    if (inappController && inappController->IsAvaiable("com.tamsel.kelvarin.remove_ads")) {
        inappController->BuyCoin("remove_ads");
        return;
    }
    Context::Confirm()->AddMessageYes("Internet connection!", "Please check your internet connection!", nullptr, {},
                                      "Yes");
}

/*
 * Keeps one panel of the hub current and moves between panels as messages, the back key or the
 * start logic ask. Awake sets up the context and the event table, Start registers the handlers and
 * then picks the first panel, which a waiting daily gift or the offer popup may replace at once.
 * Nearly every change ends in Switch, which records the current panel that OnPressEscape later
 * consults. OnDestroy clears the event table, because its handlers point at objects of this scene.
 */
#include "frontend/home_scene.h"

#include <nlohmann/json.hpp>

#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/horvane.h"
#include "core/music_manager.h"
#include "core/waiting_box.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "frontend/daily_gift_panel.h"
#include "frontend/meta_panels.h"
#include "frontend/offer_popups.h"
#include "frontend/try_ship_panel.h"
#include "services/store.h"
#include "store/cross_manager.h"
#include "store/inapp_panel.h"

void HomeScene::VisitFields(engine::FieldVisitor& v) {
    BaseScene::VisitFields(v);
    v("TIME2SHOWBANNER", TIME2SHOWBANNER);
    v("IAPJumpController", IAPJumpController);
    v("HomePanel", HomePanel);
    v("SettingPanel", SettingPanel);
    v("MissionPanel", MissionPanel);
    v("InappPanel", InappPanel);
    v("WheelPanel", WheelPanel);
    v("DailyPanel", DailyPanel);
    v("QuestPanel", QuestPanel);
    v("JumpIAPPanel", JumpIAPPanel);
    v("BGM", BGM);
}

void HomeScene::Awake() {
    Context::Init();
    // The event table has to be set up before Start adds handlers to it.
    GameUtils::EventHandlerIni();
}

void HomeScene::Start() {
    GameUtils::AddHandler<HomeMessages::HomeMessage>(this, &HomeScene::HandleHomeMessage);
    GameUtils::AddHandler<HomeMessages::IAPJumpPopupFromIAP>(this, &HomeScene::HandleIAPJumpFromIAPMessage);
    GameUtils::AddHandler<HomeMessages::GoldMessage>(this, &HomeScene::HandleGoldMessage);
    GameUtils::AddHandler<HomeMessages::MissionMessage>(this, &HomeScene::HandleMissionMessage);
    GameUtils::AddHandler<HomeMessages::InappMessage>(this, &HomeScene::HandleInappMessage);
    GameUtils::AddHandler<GameEvent::OnIAPSucsses>(this, &HomeScene::OnIAPSucssesEvent);
    GameUtils::AddHandler<HomeMessages::SettingsMessage>(this, &HomeScene::HandleSettingsMessage);
    GameUtils::AddHandler<HomeMessages::WheelMessage>(this, &HomeScene::HandleWheelMessage);
    GameUtils::AddHandler<HomeMessages::DailyLoginMessage>(this, &HomeScene::HandleDailyLoginMessage);
    GameUtils::AddHandler<HomeMessages::QuestMessage>(this, &HomeScene::HandleQuestMessage);
    GameUtils::AddHandler<HomeMessages::FacebookMessage>(this, &HomeScene::HandleFacebookMessage);

    // Clears what a run may have left in static state: the level and the ship on trial, with -1
    // for none.
    GameUtils::currentLevel = 0;
    TryShipPanel::ID_ShipInTry = -1;

    // Another scene can leave a wish for the first panel here. It is used once and then set back
    // to Home, so the next visit is not sent to the same panel again.
    switch (Context::showPanel) {
        case BrackleEnum::Inapp: ShowInapp(); break;
        case BrackleEnum::Mission: ShowMission(); break;
        default: ShowHome(); break;
    }
    Context::showPanel = BrackleEnum::Home;

    if (MusicManager* music = MusicManager::Instance()) {
        music->SetMasterVolume(music->MasterVolume());
        music->SetSoundVolume(music->SoundVolume());
        music->SetMusicVolume(music->MusicVolume());
    }
    StartRoutine(PlayBGM());

    // The field is typed as the base panel, so the daily gift logic is looked up on its game
    // object. A visit that opens the gift is not counted towards the offer popup.
    auto* daily = DailyPanel ? DailyPanel->gameObject()->GetComponent<DailyGiftPanel>() : nullptr;
    if (daily != nullptr && daily->IsNewReward()) {
        ShowDailyLogin();
    } else {
        BrackleDataManager::SetTemp_ShowHomeTime(BrackleDataManager::temp_ShowHomeTime() + 1);
        // With TIME2SHOWBANNER at 4, visits 1 to 3 just count and the fourth tries the popup. The
        // count returns to 0 even if there was nothing to show.
        if (BrackleDataManager::temp_ShowHomeTime() >= TIME2SHOWBANNER) {
            ShowIAPJumpPopup();
            BrackleDataManager::SetTemp_ShowHomeTime(0);
        }
    }

    // The flag is static, so this block runs once per process and not on later returns to the hub.
    if (IsNewSession) {
        const engine::DateTime now = Horvane::Instance()->Now();
        const int day = now.DayOfYear();
        // The last login is compared before it is overwritten below. Say today is day 120: the
        // first start finds 119 and logs nothing, the second finds 120 and logs, and the third is
        // stopped by LastLogDay, now 120.
        if (day == BrackleDataManager::LastLogin().DayOfYear() && day != BrackleDataManager::LastLogDay()) {
            Analytics::LogPlayTwicePerDay();
            BrackleDataManager::SetLastLogDay(day);
        }
        IsNewSession = false;
        BrackleDataManager::SetLastLogin(now);
    }

    if (MusicManager* music = MusicManager::Instance())
        if (music->shotSource) music->shotSource->SetMute(true);

    if (Tavrosi::CrossManager* cross = Tavrosi::CrossManager::Ins.get())
        cross->SetCondition(BrackleDataManager::GetLevelUnlocked(0));
}

void HomeScene::OnDestroy() {
    if (auto* router = Vantorel::ServiceFactory::Instance().Resolve<Vantorel::MessageRouter>(true))
        router->Reset();
    // Handlers were added with raw object pointers to a table that outlives the scene, so they
    // must not stay behind.
    GameUtils::EventHandlerReset();
    DataManager::preSceneName = std::string(GameUtils::SceneName::HOME_SCENE);
}

// The seven main panels go off before the new one comes on, so its OnEnable runs with the others
// already closed. The popup is not in that list; without offPopup it can stay open over the new
// panel.
void HomeScene::Switch(BaseSubPanel* shown, bool offPopup) {
    // A null panel is recorded too: everything listed goes off and the back key then does nothing.
    _currentSubPanel = shown;
    for (BaseSubPanel* panel : {HomePanel.get(), SettingPanel.get(), MissionPanel.get(), InappPanel.get(),
                                WheelPanel.get(), DailyPanel.get(), QuestPanel.get()})
        if (panel != nullptr && panel != shown) panel->gameObject()->SetActive(false);
    if (offPopup && JumpIAPPanel && JumpIAPPanel.get() != shown) JumpIAPPanel->gameObject()->SetActive(false);
    if (shown != nullptr) shown->gameObject()->SetActive(true);
}

void HomeScene::ShowHome() { Switch(HomePanel.get(), true); }
void HomeScene::ShowSetting() { Switch(SettingPanel.get(), false); }
void HomeScene::ShowMission() { Switch(MissionPanel.get(), false); }
void HomeScene::ShowInapp() {
    Switch(InappPanel.get(), true);
    engine::Debug::Log("current panel = IAP");
}
void HomeScene::ShowWheel() { Switch(WheelPanel.get(), false); }
void HomeScene::ShowDailyLogin() { Switch(DailyPanel.get(), false); }
void HomeScene::ShowQuest() { Switch(QuestPanel.get(), false); }

void HomeScene::ShowIAPJumpPopup() {
    engine::Debug::Log("<color=red>show iap jump ppopup</color>");
    // With no offer ready, the current panel stays as it is and the flag stays unset.
    if (!IAPJumpController || !IAPJumpController->check2Show()) {
        engine::Debug::Log("IAP jump:nothing 2 show");
        return;
    }
    // Nothing here clears this flag, so once an offer has been shown, ShowJumpIAPFromIAP goes home
    // for the rest of this scene's life.
    _isShowJumpPopUpFromIAP = true;
    Switch(JumpIAPPanel.get(), false);
}

void HomeScene::ShowJumpIAPFromIAP() {
    engine::Debug::Log("ShowJumpIAPFromIAP");
    if (_isShowJumpPopUpFromIAP) {
        engine::Debug::Log("was show,show home");
        ShowHome();
    } else {
        engine::Debug::Log("not show,show IAP");
        ShowIAPJumpPopup();
    }
}

void HomeScene::HandleHomeMessage(HomeMessages::HomeMessage&) { ShowHome(); }
void HomeScene::HandleIAPJumpFromIAPMessage(HomeMessages::IAPJumpPopupFromIAP&) { ShowJumpIAPFromIAP(); }
void HomeScene::HandleMissionMessage(HomeMessages::MissionMessage&) { ShowMission(); }
void HomeScene::HandleInappMessage(HomeMessages::InappMessage& message) {
    // The leading :: is needed because the member InappPanel hides the class of that name. The tab
    // is set and the content rebuilt before the panel is switched on.
    if (auto* shop = InappPanel ? InappPanel->gameObject()->GetComponent<::InappPanel>() : nullptr) {
        shop->SetTabToOpen(message.tab);
        shop->ReloadUI();
    }
    ShowInapp();
}
void HomeScene::HandleSettingsMessage(HomeMessages::SettingsMessage&) { ShowSetting(); }
void HomeScene::HandleWheelMessage(HomeMessages::WheelMessage&) { ShowWheel(); }
void HomeScene::HandleDailyLoginMessage(HomeMessages::DailyLoginMessage&) { ShowDailyLogin(); }
void HomeScene::HandleQuestMessage(HomeMessages::QuestMessage&) { ShowQuest(); }
void HomeScene::HandleIAPJumpMessage(HomeMessages::IAPJumpPopup&) { ShowIAPJumpPopup(); }

void HomeScene::OnPressEscape() {
    BaseSubPanel* current = _currentSubPanel.get();
    // A panel returns false when it has handled the key itself; true sends whichever panel is
    // current back home, unless it is the home panel.
    if (current == nullptr || !current->OnPressEscape()) return;
    engine::Debug::Log("press back from " + current->gameObject()->name());
    if (current == InappPanel.get() && !_isShowJumpPopUpFromIAP) {
        engine::Debug::Log("back from inapp");
        ShowHome();
        return;
    }
    if (current != HomePanel.get()) ShowHome();
}

// The counts must match exactly: seven times "first", four times "second", then seven times
// "third". An eighth "first" closes the second step, and a fifth "second" the third.
void HomeScene::OnClickCheat(std::string st) {
    if (st == "first") {
        ++firstCheat;
    } else if (st == "second" && firstCheat == 7) {
        ++secondCheat;
    } else if (st == "third" && secondCheat == 4) {
        // The old value is compared, so the seventh call passes and later ones do not repeat the
        // unlock.
        if (thirdCheat++ == 6) {
            BrackleDataManager::SetLevelUnlocked(100, 0);
            Context::Confirm()->AddMessageYes("You are Admin!", "", nullptr, {}, "Yes");
        }
    }
}

engine::Routine HomeScene::PlayBGM() {
    // Lets the frame of Start finish before the music is chosen.
    co_await engine::NextFrame{};
    if (MusicManager* music = MusicManager::Instance()) {
        std::vector<engine::AudioClipPtr> clips;
        for (const auto& clip : BGM) clips.push_back(clip.ptr());
        music->RandomizeMusic(clips);
    }
}

engine::Routine HomeScene::WaitForRequest(engine::HttpRequestHandle request) {
    // Polled: with GCC 12 a predicate lambda holding the request in the co_await released it
    // once too often.
    while (!request->IsDone()) co_await engine::NextFrame{};
    // Hidden before the result is looked at, so a failed request also takes the overlay down.
    Context::Waiting()->HideWaiting();
    const engine::HttpResult& result = request->Result();
    if (!result.ok) {
        engine::Debug::Log("WWW Error: " + result.error);
        Context::showAdsCounter = 1;
        co_return;
    }
    // With exceptions turned off, malformed text gives a discarded value, which is not an object,
    // and both settings keep their values.
    const nlohmann::json reply = nlohmann::json::parse(result.Text(), nullptr, false);
    if (!reply.is_object()) co_return;
    // The type is checked first because get would throw on a mismatch; a string such as "true" is
    // ignored.
    if (auto flag = reply.find("change_scene"); flag != reply.end() && flag->is_boolean())
        Context::change_scene = flag->get<bool>();
    if (auto count = reply.find("number_ads"); count != reply.end() && count->is_number_integer())
        Context::showAdsCounter = count->get<int>();
}

#pragma once
// The scene controller of the home hub ("MainHome"). It shows one full-screen panel at a
// time and switches panels when a HomeMessages message asks for one. At start it picks the
// first panel, applies the saved volumes again, starts the menu music, opens the daily gift
// when one waits or, every TIME2SHOWBANNER counted visits, tries the offer popup, and keeps
// the once-a-day session bookkeeping. It routes the back key and carries a hidden tap
// sequence that unlocks all levels.
#include <string>
#include <vector>

#include "core/base_scene.h"
#include "core/messages.h"
#include "engine/audio/audio.h"
#include "engine/net/net.h"
#include "engine/object/object.h"

class IAPJumpMainPanel;

class HomeScene : public BaseScene {
    ENGINE_BEHAVIOUR(HomeScene, BaseScene)
public:
    // True from process start until the first home start.
    static inline bool IsNewSession = true;

    int TIME2SHOWBANNER = 4;
    engine::Ref<IAPJumpMainPanel> IAPJumpController;
    engine::Ref<BaseSubPanel> HomePanel;
    engine::Ref<BaseSubPanel> SettingPanel;
    engine::Ref<BaseSubPanel> MissionPanel;
    engine::Ref<BaseSubPanel> InappPanel;  // holds an InappPanel
    engine::Ref<BaseSubPanel> WheelPanel;
    engine::Ref<BaseSubPanel> DailyPanel;  // holds a DailyGiftPanel
    engine::Ref<BaseSubPanel> QuestPanel;
    engine::Ref<BaseSubPanel> JumpIAPPanel;
    std::vector<engine::AudioClipRef> BGM;

    engine::Ref<BaseSubPanel> _currentSubPanel;
    bool _isShowJumpPopUpFromIAP = false;
    int firstCheat = 0;
    int secondCheat = 0;
    int thirdCheat = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnPause() override {}
    void OnResume() override {}
    void OnPressEscape() override;

    void HandleHomeMessage(HomeMessages::HomeMessage& message);
    void HandleIAPJumpFromIAPMessage(HomeMessages::IAPJumpPopupFromIAP& message);
    void HandleGoldMessage(HomeMessages::GoldMessage& message) {}
    void HandleMissionMessage(HomeMessages::MissionMessage& message);
    void HandleInappMessage(HomeMessages::InappMessage& message);
    void OnIAPSucssesEvent(GameEvent::OnIAPSucsses& message) {}
    void HandleSettingsMessage(HomeMessages::SettingsMessage& message);
    void HandleWheelMessage(HomeMessages::WheelMessage& message);
    void HandleDailyLoginMessage(HomeMessages::DailyLoginMessage& message);
    void HandleQuestMessage(HomeMessages::QuestMessage& message);
    void HandleFacebookMessage(HomeMessages::FacebookMessage& message) {}
    void HandleIAPJumpMessage(HomeMessages::IAPJumpPopup& message);

    void ShowHome();
    void ShowSetting();
    void ShowMission();
    void ShowInapp();
    void ShowWheel();
    void ShowDailyLogin();
    void ShowQuest();
    void ShowIAPJumpPopup();
    void ShowJumpIAPFromIAP();
    void ShowFacebook() {}

    // Bound to three hidden controls passing "first", "second" and "third".
    void OnClickCheat(std::string st);

    engine::Routine PlayBGM();
    // Reads the scene-change ad settings from a web reply; nothing starts it.
    engine::Routine WaitForRequest(engine::HttpRequestHandle request);

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<HomeScene>& m) {
        m("OnClickCheat", &HomeScene::OnClickCheat);
    }

private:
    // Makes `shown` current and switches it on and the other panels off; the offer popup is
    // switched off only with `offPopup`.
    void Switch(BaseSubPanel* shown, bool offPopup);
};

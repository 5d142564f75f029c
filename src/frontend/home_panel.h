#pragma once
// The hub's start screen: play, endless, shop, settings, quests, mission, wheel, daily gift,
// coins, rate and remove-ads buttons. Buttons load a scene or raise the HomeMessages message
// the home scene turns into a panel change. The panel keeps the badges current (a ship the
// coins pay for, a finished mission, a finished quest, a free wheel spin with the countdown
// to the next one), announces the ships a reached level unlocked, asks before continuing or
// restarting an endless run and before quitting.
#include "core/base_scene.h"
#include "core/messages.h"
#include "data/ship_catalogue.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "services/frontend.h"

class HomeScene;
class BoxPanel2;
class GiftInMapNewVersion;
class InappController;

class HomePanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(HomePanel, BaseSubPanel)
public:
    engine::Ref<engine::RectTransform> BlockPanel;
    engine::Ref<HomeScene> homeScene;
    engine::Ref<BoxPanel2> giftPanel;
    bool isComplete = false;
    engine::DateTime lastUpgrade;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Button> giftButton;
    engine::Ref<engine::Button> questButton;
    engine::Ref<engine::GameObject> textTime;
    engine::Ref<engine::Button> missionButton;
    engine::AssetRef<MissionDatabase> missionDatabase;
    engine::Ref<engine::Image> notificationMission;
    engine::Ref<engine::Image> notificationQuest;
    engine::Ref<engine::Image> notifShop;
    engine::Ref<engine::Image> notificationWheel;
    engine::Ref<engine::Button> removeAdsButton;
    engine::Ref<InappController> inappController;
    engine::tween::Tween tween;
    engine::tween::Tween questTween;
    engine::AssetRef<ShopData> Shop_ship;
    engine::Ref<GiftInMapNewVersion> GIM_newVer;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override { CountDailyReward(); }
    bool OnPressEscape() override;

    void OnClickTapToPlay();
    void OnClickShop();
    void OnClickEndlessMode();
    void OnClickSetting();
    void OnClickQuest();
    void OnClickMission();
    void OnClickOpenBox();
    void OnClickDailyLogin();
    void OnClickInapp();
    void OnClickUpgrade();
    void OnClickFriend();
    // Raises a message the home scene does not answer, so its overlay would stay up: no
    // control of the hub is bound to it.
    void OnClickMap();
    void OnClickRate();
    void OnClickLeaderBoard() {}
    void OnClickWelcomePack();

    void OnIAPDoneHandler(GameEvent::OnIAPSucsses& message);
    void handleGetRewardMission(HomeMessages::GetRewardMission& message);
    // The wheel badge and the countdown to the next free spin.
    void CountDailyReward();
    bool IsNewDay() const;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<HomePanel>& m) {
        m("OnClickTapToPlay", &HomePanel::OnClickTapToPlay);
        m("OnClickShop", &HomePanel::OnClickShop);
        m("OnClickEndlessMode", &HomePanel::OnClickEndlessMode);
        m("OnClickSetting", &HomePanel::OnClickSetting);
        m("OnClickQuest", &HomePanel::OnClickQuest);
        m("OnClickMission", &HomePanel::OnClickMission);
        m("OnClickOpenBox", &HomePanel::OnClickOpenBox);
        m("OnClickDailyLogin", &HomePanel::OnClickDailyLogin);
        m("OnClickInapp", &HomePanel::OnClickInapp);
        m("OnClickUpgrade", &HomePanel::OnClickUpgrade);
        m("OnClickFriend", &HomePanel::OnClickFriend);
        m("OnClickRate", &HomePanel::OnClickRate);
        m("OnClickLeaderBoard", &HomePanel::OnClickLeaderBoard);
        m("OnClickWelcomePack", &HomePanel::OnClickWelcomePack);
    }

private:
    void UpdateShopBadge();
    void UpdateMissionBadge();
};

#pragma once
// The two views of the daily mission (the mission's rules and stored state are the progress
// store's): the hub's MissionPanel, with its countdown and a once-only claim, and MissionPause
// on the battle's pause screen, with a percentage and a claim that replaces the mission at
// once. Both run on the device's local time. An expired mission is replaced within a frame of
// a view running; a stored mission id the table lacks is replaced before a view paints.
#include "core/base_scene.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "services/frontend.h"

class MissionPanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(MissionPanel, BaseSubPanel)
public:
    engine::Ref<engine::Text> missionNameText;
    engine::Ref<engine::Text> missionExpireText;
    engine::Ref<engine::Text> rewardText;
    engine::Ref<engine::Text> missionProgressText;
    engine::Ref<engine::Button> getRewardButton;
    engine::Ref<engine::Slider> progressSlider;
    engine::AssetRef<MissionDatabase> missionDatabase;
    engine::Ref<engine::Transform> imagePanel;
    engine::Ref<engine::ParticleSystem> coinVFX;

    engine::DateTime MissionExpire;
    engine::Ref<engine::GameObject> missionIcon;
    bool isExpired = false;
    float cooldown = 0.0f;  // seconds to the next countdown refresh

    void UpdateUI();
    void ChangeMission();
    // Pays once, while the mission is complete and its reward not taken.
    void OnClickGetReward();
    void OnClickHome();
    void OnClickAchievement();
    void OnClickInappButton();
    bool OnPressEscape() override { return true; }

    void OnEnable() override;
    void Update() override;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<MissionPanel>& m) {
        m("OnClickGetReward", &MissionPanel::OnClickGetReward);
        m("OnClickHome", &MissionPanel::OnClickHome);
        m("OnClickAchievement", &MissionPanel::OnClickAchievement);
        m("OnClickInappButton", &MissionPanel::OnClickInappButton);
    }
};

class MissionPause : public engine::Behaviour {
    ENGINE_BEHAVIOUR(MissionPause, engine::Behaviour)
public:
    engine::Ref<engine::Text> missionProgressText;
    engine::Ref<engine::Text> percentText;
    engine::Ref<engine::Slider> progressSlider;
    engine::AssetRef<MissionDatabase> missionDatabase;
    engine::Ref<engine::Transform> imagePanel;

    engine::DateTime MissionExpire;
    engine::Ref<engine::GameObject> missionIcon;
    bool isExpired = false;
    float cooldown = 0.0f;

    void UpdateUI();
    void ChangeMission();
    // Pays while the mission is complete and its reward not taken, then draws a new mission.
    void OnClickGetReward();
    void OnClickHome();
    // Not implemented: reports so and does nothing else.
    void OnClickAchievement();

    void OnEnable() override;
    void Update() override;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<MissionPause>& m) {
        m("OnClickGetReward", &MissionPause::OnClickGetReward);
        m("OnClickHome", &MissionPause::OnClickHome);
        m("OnClickAchievement", &MissionPause::OnClickAchievement);
    }
};

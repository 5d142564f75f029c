#pragma once
// The scene controller of the level map ("Choose"): the level panel and the shop panel, one
// shown at a time. The booster box's start button raises ReadyPlayGameMessage, which this
// scene answers: it counts level starts (once the current mode has passed its third level),
// offers a ship trial from the fourth start on, and otherwise commits the boosters and loads
// the battle. The back key walks back from the trial offer, the map gift, the daily sale and
// the shop panel, and finally to the home scene.
#include "core/base_scene.h"
#include "core/messages.h"
#include "engine/object/object.h"

class GiftInMapPanel;
class TryShipPanel;

namespace Pelluna {

class ChooseLevelScene : public BaseScene {
    ENGINE_BEHAVIOUR(ChooseLevelScene, BaseScene)
public:
    // The live controller; nothing reads it.
    static inline engine::Ref<ChooseLevelScene> Instance;

    engine::Ref<BaseSubPanel> LevelPanel;
    engine::Ref<BaseSubPanel> InappPanel;  // holds an InappPanel
    engine::Ref<engine::GameObject> Panel_dailySale;
    engine::Ref<GiftInMapPanel> Panel_GIM;
    engine::Ref<::TryShipPanel> TryShipPanel;
    engine::Ref<BaseSubPanel> _currentSubPanel;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnPause() override {}
    void OnResume() override {}
    void OnPressEscape() override;

    void HandleHomeMessage(HomeMessages::HomeMessage& message) { ShowHome(); }
    void HandleMapMessage(HomeMessages::MapMessage& message) { ShowLevel(); }
    void HandleGoldMessage(HomeMessages::GoldMessage& message) {}
    void HandleInappMessage(HomeMessages::InappMessage& message);
    // The one way from the map into battle.
    void HandleReadyGameMessage(HomeMessages::ReadyPlayGameMessage& message);

    // The level panel on, the shop panel off; the current panel stays.
    void ShowLevel();
    // From the level panel (or none) to "MainHome"; from the shop back to the level panel.
    void ShowHome();
    void ShowInapp();
    void UpdateGold() {}

    void VisitFields(engine::FieldVisitor& v) override;

private:
    // Loads "MainHome" through the loading scene, once per visit.
    void LoadHome();
    bool homeRequested_ = false;
};

}  // namespace Pelluna

/*
 * Switches the level map between its level and shop panels in answer to messages, and decides
 * whether a start request leads to battle or to a trial offer. Awake prepares the message handling
 * before Start adds the handlers, and OnDestroy resets it when the scene goes. _currentSubPanel
 * tells ShowHome and OnPressEscape whether to step back to the level panel or leave for home, and
 * homeRequested_ keeps the scene change from being requested twice.
 */
#include "frontend/choose_level_scene.h"

#include "core/context.h"
#include "core/game_utils.h"
#include "core/music_manager.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "frontend/map_gifts.h"
#include "frontend/meta_panels.h"
#include "frontend/select_item_box.h"
#include "frontend/try_ship_panel.h"
#include "store/inapp_panel.h"

namespace Pelluna {

namespace {

void SetShown(engine::Component* component, bool shown) {
    if (component != nullptr) component->gameObject()->SetActive(shown);
}

bool Shown(engine::Component* component) {
    return component != nullptr && component->gameObject()->activeSelf();
}

}  // namespace

void ChooseLevelScene::VisitFields(engine::FieldVisitor& v) {
    BaseScene::VisitFields(v);
    v("LevelPanel", LevelPanel);
    v("InappPanel", InappPanel);
    v("Panel_dailySale", Panel_dailySale);
    v("Panel_GIM", Panel_GIM);
    v("TryShipPanel", TryShipPanel);
}

void ChooseLevelScene::Awake() {
    Instance = this;
    Context::Init();
    GameUtils::EventHandlerIni();
    GameUtils::currentLevel = 0;
}

void ChooseLevelScene::Start() {
    GameUtils::AddHandler<HomeMessages::HomeMessage>(this, &ChooseLevelScene::HandleHomeMessage);
    GameUtils::AddHandler<HomeMessages::MapMessage>(this, &ChooseLevelScene::HandleMapMessage);
    GameUtils::AddHandler<HomeMessages::GoldMessage>(this, &ChooseLevelScene::HandleGoldMessage);
    GameUtils::AddHandler<HomeMessages::InappMessage>(this, &ChooseLevelScene::HandleInappMessage);
    GameUtils::AddHandler<HomeMessages::ReadyPlayGameMessage>(this, &ChooseLevelScene::HandleReadyGameMessage);
    if (MusicManager* music = MusicManager::Instance())
        if (music->shotSource) music->shotSource->SetMute(true);
    if (Panel_GIM) Panel_GIM->canShow();
}

void ChooseLevelScene::OnDestroy() {
    // A count that has reached the trial offer starts over on leaving the scene, while a lower one
    // carries on: leaving at 2 keeps 2, leaving at 4 or 5 gives 0.
    if (BrackleDataManager::temp_playTime() > 3) BrackleDataManager::SetTemp_playTime(0);
    if (auto* router = Vantorel::ServiceFactory::Instance().Resolve<Vantorel::MessageRouter>(true))
        router->Reset();
    GameUtils::EventHandlerReset();
    DataManager::preSceneName = std::string(GameUtils::SceneName::CHOOSE_SCENE);
}

void ChooseLevelScene::HandleInappMessage(HomeMessages::InappMessage& message) {
    // The leading :: is needed because the member InappPanel hides the class of the same name in
    // this scope. The tab is set before the panel is shown.
    if (auto* shop = InappPanel ? InappPanel->gameObject()->GetComponent<::InappPanel>() : nullptr)
        shop->SetTabToOpen(message.tab);
    ShowInapp();
}

void ChooseLevelScene::HandleReadyGameMessage(HomeMessages::ReadyPlayGameMessage&) {
    // With a stored count of 3, a start in a mode whose unlocked level is 3 raises it to 4 and
    // brings the offer; at unlocked level 2 the count stays 3 and the battle loads.
    if (BrackleDataManager::GetLevelUnlocked(BrackleDataManager::HardValue()) > 2)
        BrackleDataManager::SetTemp_playTime(BrackleDataManager::temp_playTime() + 1);
    if (BrackleDataManager::temp_playTime() < 4) {
        if (SelectItemBox* box = SelectItemBox::Setup()) box->ConfirmBuy();
        Context::LoadLevelAsyn(GameUtils::SceneName::PLAY_SCENE, true, true);
        return;
    }
    SelectItemBox::Show(false);
    if (TryShipPanel) {
        TryShipPanel->InitData();
        TryShipPanel->Show();
    }
}

void ChooseLevelScene::ShowLevel() {
    DataManager::Cache_ChooseTab = 0;
    SetShown(LevelPanel.get(), true);
    SetShown(InappPanel.get(), false);
}

void ChooseLevelScene::LoadHome() {
    if (homeRequested_) return;
    homeRequested_ = true;
    Context::LoadLevelAsyn(GameUtils::SceneName::HOME_SCENE, true, true);
}

void ChooseLevelScene::ShowHome() {
    // No current panel counts as the level panel, which is the state before the shop has been
    // opened.
    if (!_currentSubPanel || _currentSubPanel == LevelPanel) {
        LoadHome();
        return;
    }
    _currentSubPanel = LevelPanel;
    ShowLevel();
}

void ChooseLevelScene::ShowInapp() {
    // Recording the shop as current is what makes the next ShowHome return to the level panel
    // instead of leaving the scene.
    _currentSubPanel = InappPanel;
    SetShown(LevelPanel.get(), false);
    SetShown(InappPanel.get(), true);
    SelectItemBox::Show(false);
    SetShown(TryShipPanel.get(), false);
}

// Overlays are tested before the panels and a press closes one of them at most, so with the trial
// offer and the map gift both open, the first press closes the offer and the second the gift.
void ChooseLevelScene::OnPressEscape() {
    engine::Debug::Log("PRESS FC");
    if (Shown(TryShipPanel.get())) {
        engine::Debug::Log("try press");
        SetShown(TryShipPanel.get(), false);
        _currentSubPanel = nullptr;
        return;
    }
    if (Shown(Panel_GIM.get())) {
        SetShown(Panel_GIM.get(), false);
        return;
    }
    if (Panel_dailySale && Panel_dailySale->activeSelf()) {
        Panel_dailySale->SetActive(false);
        return;
    }
    BaseSubPanel* current = _currentSubPanel.get();
    if (current == nullptr) {
        LoadHome();
        return;
    }
    // A false answer means the panel used the key itself, so the scene stays as it is.
    if (!current->OnPressEscape()) return;
    if (current != LevelPanel.get()) {
        engine::Debug::Log("2");
        _currentSubPanel = LevelPanel;
        ShowLevel();
        return;
    }
    engine::Debug::Log("1");
    // The level panel's answer has asked for the home scene already; a second request would
    // load it twice.
    homeRequested_ = true;
    ShowHome();
}

}  // namespace Pelluna

/*
 * Runs the main menu and a row of numbered level buttons, turning clicks into scene loads or
 * dialogs. ChooseSceneManager hands each button its index at start; the button keeps it and, when
 * clicked, passes it on through GameUtils::currentLevel.
 */
#include "frontend/main_menu_scene.h"

#include <string>

#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/game_utils.h"
#include "core/music_manager.h"
#include "data/account_store.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "frontend/option_box.h"

// ---- MainMenuScene

void MainMenuScene::VisitFields(engine::FieldVisitor& v) {
    BaseScene::VisitFields(v);
    v("mainMenuSoundTrack", mainMenuSoundTrack);
}

void MainMenuScene::Awake() {
    BaseScene::Awake();
    // Done in Awake so that the context is ready before the click handlers, which go through it.
    Context::Init();
}

void MainMenuScene::Start() {
    DataManager::Cache_ChooseTab = 0;
    if (MusicManager* music = MusicManager::Instance()) {
        // Each volume is read and passed back through its own setter before the track starts.
        // Without a music manager the menu stays silent.
        music->SetMasterVolume(music->MasterVolume());
        music->SetSoundVolume(music->SoundVolume());
        music->SetMusicVolume(music->MusicVolume());
        music->PlayMusic(mainMenuSoundTrack);
    }
}

void MainMenuScene::OnPressEscape() {
    Context::Confirm()->AddMessageYesNo(
        "", "Do you want to leave?", [](const std::any&) { engine::Application::Quit(); }, {}, nullptr, {}, "OK",
        "Cancel", false);
}

void MainMenuScene::OnClickPlayButton() {
    engine::Debug::Log("Choose");
    Context::LoadLevelAsyn(GameUtils::SceneName::CHOOSE_SCENE, true, true);
}

// The option box is a separate screen; the menu keeps only the button's entry point.
void MainMenuScene::OnClickSettingButton() { OptionBox::Setup(); }

void MainMenuScene::OnClickLeaderBoardButton() { Context::ShowLeaderBoard(); }

// ---- ChooseButton

void ChooseButton::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("LeveLindex", LeveLindex);
}

// Indices count from 0 and labels from 1, so index 4 reads "Level 5". The index is kept even when
// no label is found.
void ChooseButton::UpdateIndex(int index) {
    LeveLindex = index;
    engine::Transform* label = transform()->GetChild(0);
    if (auto* text = label ? label->GetComponent<engine::Text>() : nullptr)
        text->SetText("Level " + std::to_string(index + 1));
}

void ChooseButton::OnClick() {
    // Set before the load begins, as the static is what carries the choice across the scene
    // change.
    GameUtils::currentLevel = LeveLindex;
    Context::LoadLevelAsyn(GameUtils::SceneName::PLAY_SCENE, true, true);
}

// ---- ChooseSceneManager

void ChooseSceneManager::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("buttonsParent", buttonsParent);
}

void ChooseSceneManager::Start() {
    engine::Transform* parent = buttonsParent.get();
    if (parent == nullptr) return;
    // The number is the child's position, so a child without a ChooseButton still uses one up:
    // button, spacer, button get 0 and 2.
    for (int i = 0; i < parent->childCount(); ++i)
        if (auto* button = parent->GetChild(i)->GetComponent<ChooseButton>()) button->UpdateIndex(i);
}

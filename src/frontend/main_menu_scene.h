#pragma once
// The older main menu: PLAY to the level map "Choose", SETTINGS, the leaderboard, and the
// quit question on the back key. No code loads its scene by name; a run starts in it with
// --scene MainMenu. Beside it a row of numbered level buttons (ChooseSceneManager) that load
// the battle straight at their level.
#include "core/base_scene.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"

class MainMenuScene : public BaseScene {
    ENGINE_BEHAVIOUR(MainMenuScene, BaseScene)
public:
    engine::AudioClipRef mainMenuSoundTrack;

    void Awake() override;
    void Start() override;
    void OnPause() override {}
    void OnResume() override {}
    // "Do you want to leave?": OK quits, Cancel only closes.
    void OnPressEscape() override;

    void OnClickPlayButton();
    void OnClickSettingButton();
    void OnClickLeaderBoardButton();

    static void DeclareMethods(engine::MethodRegistrar<MainMenuScene>& m) {
        m("OnClickPlayButton", &MainMenuScene::OnClickPlayButton);
        m("OnClickSettingButton", &MainMenuScene::OnClickSettingButton);
        m("OnClickLeaderBoardButton", &MainMenuScene::OnClickLeaderBoardButton);
    }
    void VisitFields(engine::FieldVisitor& v) override;
};

// A numbered level button: its first child's label reads "Level N"; a click plays that level.
class ChooseButton : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ChooseButton, engine::Behaviour)
public:
    int LeveLindex = 0;

    void UpdateIndex(int index);
    // GameUtils::currentLevel = LeveLindex, then "Level".
    void OnClick();

    static void DeclareMethods(engine::MethodRegistrar<ChooseButton>& m) {
        m("OnClick", &ChooseButton::OnClick);
    }
    void VisitFields(engine::FieldVisitor& v) override;
};

// Numbers the ChooseButton children of buttonsParent 0, 1, ... before the first frame.
class ChooseSceneManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ChooseSceneManager, engine::Behaviour)
public:
    engine::Ref<engine::Transform> buttonsParent;

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

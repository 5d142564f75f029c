#pragma once
// The bases of the scene controllers and of the screen panels.
//
// Every scene controller derives from BaseScene, which handles the phone's two hardware keys
// each frame: the back key (Escape) closes the open dialog box, or, when none is open, goes
// to the scene's OnPressEscape; the menu key calls OnPressMenu. A controller that declares
// its own Update replaces the key handling and calls BaseScene::Update to keep it.
#include <string>
#include <string_view>

#include "engine/object/object.h"

class BaseScene : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BaseScene, engine::Behaviour)
public:
    void Awake() override {}
    void Update() override;
    virtual void OnPause() = 0;
    virtual void OnResume() = 0;
    virtual void OnPressEscape() = 0;
    virtual void OnPressMenu() {}
};

class BaseGameScene : public BaseScene {
    ENGINE_BEHAVIOUR(BaseGameScene, BaseScene)
public:
    virtual std::string BackSceneName() const = 0;
    void Start() override { OnStart(); }
    virtual void OnStart();
    virtual void OnEndGame(bool isWin);
    virtual void EndGameWin() {}
    virtual void EndLose() {}
    void OnClickExit() {}
    void ShowAdvert() {}
};

class BaseMainMenuScene : public BaseScene {
    ENGINE_BEHAVIOUR(BaseMainMenuScene, BaseScene)
public:
    virtual void OnLoginSuccess() = 0;
    void OnclickLeaderBoard();
    void OnClickLoginFB();
    static void DeclareMethods(engine::MethodRegistrar<BaseMainMenuScene>& m) {
        m("OnclickLeaderBoard", &BaseMainMenuScene::OnclickLeaderBoard);
        m("OnClickLoginFB", &BaseMainMenuScene::OnClickLoginFB);
    }
};

class BaseLoadingScene : public BaseScene {
    ENGINE_BEHAVIOUR(BaseLoadingScene, BaseScene)
public:
    void Awake() override;
};

// A full-screen panel of a scene, one shown at a time.
class BaseSubPanel : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BaseSubPanel, engine::Behaviour)
public:
    // True when the panel has nothing of its own left to close (the scene may leave it);
    // false when it handled the back key itself.
    virtual bool OnPressEscape() = 0;
};

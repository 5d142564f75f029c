/*
 * Routes the two hardware keys to the open box or the scene, and passes game end, leaderboard,
 * login and startup on to scene hooks or Context.
 */
#include "core/base_scene.h"

#include "core/base_box.h"
#include "core/context.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "services/store.h"

void BaseScene::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        BaseBox* box = BaseBox::currentBaseBox();
        // A box whose CloseCurrentBox returns false leaves the key to the scene.
        if (box != nullptr && box->CloseCurrentBox()) {
            engine::Debug::Log("quit");
        } else {
            OnPressEscape();
        }
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::Menu)) OnPressMenu();
}

void BaseGameScene::OnStart() { Analytics::LogSceneName({}); }

void BaseGameScene::OnEndGame(bool isWin) {
    if (isWin) {
        EndGameWin();
    } else {
        EndLose();
    }
}

void BaseMainMenuScene::OnclickLeaderBoard() { Context::ShowLeaderBoard(); }

void BaseMainMenuScene::OnClickLoginFB() {
    Context::LoginFacebook([this] { OnLoginSuccess(); }, nullptr);
}

// Init returns at once after its first full run, so entering a loading scene again repeats
// nothing.
void BaseLoadingScene::Awake() { Context::Init(); }

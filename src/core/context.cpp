#include "core/context.h"

#include "core/loading_scene.h"
#include "core/waiting_box.h"
#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "services/store.h"

void Context::Init() {
    if (IsInit) return;
    engine::Time::SetTargetFrameRate(60);
    engine::GameServices::SignIn([](bool ok) {
        engine::Debug::Log(std::string("Social.localUser.Authenticate: ") + (ok ? "True" : "False"));
    });
    runInBackground = true;
    Analytics::LogAppOpen();
    IsInit = true;
}

void Context::LoadLevelAsyn(std::string_view scene, bool showLoading, bool useLoadingScene) {
    engine::Debug::Log("LoadLevelAsyn " + std::string(scene));
    const std::string target = useLoadingScene ? engine::Trim(scene) : std::string(scene);
    if (!engine::SceneManager::SceneExists(target)) {
        engine::Debug::LogError("LoadLevelAsyn: there is no scene named '" + target +
                                "'; staying in the current scene");
        return;
    }
    if (showLoading) WaitingBox::Setup()->ShowWaiting();
    // Loads are not throttled in this engine, so the high background priority needs no
    // setting for the direct load.
    const bool started = useLoadingScene ? LoadingSceneManager::LoadScene(target)
                                         : engine::SceneManager::LoadScene(target);
    if (!started) {
        // The target's file does not parse, or the loading scene cannot be loaded (the
        // reason is logged above): the overlay shown for the change goes again.
        engine::Debug::LogError("LoadLevelAsyn: '" + target +
                                "' cannot be loaded; staying in the current scene");
        if (showLoading) WaitingBox::Setup()->HideWaiting();
    }
}

WaitingBox* Context::Waiting() { return WaitingBox::Setup(); }

void Context::ShowLeaderBoard() {
    if (engine::GameServices::IsSignedIn()) {
        engine::GameServices::ShowLeaderboard();
        return;
    }
    engine::GameServices::SignIn([](bool ok) {
        if (ok) engine::GameServices::ShowLeaderboard();
    });
}

InputType Context::inputType() {
    return engine::Prefs::GetInt("INPUT_TYPE_KEY", 0) == 1 ? InputType::Point : InputType::Follow;
}

void Context::SetInputType(InputType type) {
    if (type == InputType::Point) {
        engine::Prefs::SetInt("INPUT_TYPE_KEY", 1);
    } else if (type == InputType::Follow) {
        engine::Prefs::SetInt("INPUT_TYPE_KEY", 0);
    }
}

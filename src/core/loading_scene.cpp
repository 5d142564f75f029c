#include "core/loading_scene.h"

#include "core/context.h"
#include "core/music_manager.h"
#include "engine/base/mathf.h"
#include "engine/scene/scene.h"

void LoadingSceneManager::LoadScene(std::string_view sceneToLoad) {
    _sceneToLoad = std::string(sceneToLoad);
    if (!LoadingScreenSceneName.empty()) engine::SceneManager::LoadScene(LoadingScreenSceneName);
}

void LoadingSceneManager::Start() {
    _loadingTextValue = loadingText_;
    if (!_sceneToLoad.empty()) StartRoutine(LoadAsynchronously());
    if (MusicManager* music = MusicManager::Instance()) {
        if (music->shotSource) music->shotSource->SetMute(true);
    }
}

void LoadingSceneManager::Update() {
    const float dt = engine::Time::deltaTime();
    _cooldownLoading -= dt;
    if (_cooldownLoading <= 0.0f) {
        loadingText_ += ".";
        if (loadingText_.size() > 10) loadingText_ = "LOADING";
        _cooldownLoading = 1.0f;
    }
    barValue_ = engine::Mathf::MoveTowards(barValue_, _fillTarget, dt * ProgressBarSpeed);
}

void LoadingSceneManager::LoadingSetup() {
    barValue_ = 0.0f;
    loadingText_ = _loadingTextValue;
}

engine::Routine LoadingSceneManager::LoadAsynchronously() {
    LoadingSetup();
    _asyncOperation = engine::SceneManager::LoadSceneAsync(_sceneToLoad);
    if (!_asyncOperation) co_return;  // the engine logged why
    _asyncOperation->SetAllowSceneActivation(false);
    while (_asyncOperation->progress() < 0.9f) {
        _fillTarget = _asyncOperation->progress();
        co_await engine::NextFrame{};
    }
    _fillTarget = 1.0f;
    while (barValue_ != _fillTarget) co_await engine::NextFrame{};
    LoadingComplete();
    co_await engine::WaitForSeconds(LoadCompleteDelay);
    co_await engine::WaitForSeconds(ExitFadeDuration);
    _asyncOperation->SetAllowSceneActivation(true);
}

void ChangeScene::DoChangeScene(std::string sceneName) { Context::LoadLevelAsyn(sceneName, true, true); }

/*
 * Carries a scene change through the loading scene. The static LoadScene stores the target and the
 * scene being left, and the manager in the loading scene picks them up in Start. From there a
 * routine and Update work together: the routine sets _fillTarget from the load's progress, Update
 * moves the bar toward it, and the routine waits for the bar to arrive before it lets the target
 * in.
 */
#include "core/loading_scene.h"

#include "core/context.h"
#include "core/music_manager.h"
#include "engine/base/base.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

bool LoadingSceneManager::LoadScene(std::string_view sceneToLoad) {
    engine::Scene* current = engine::SceneManager::GetActiveScene();
    // Read before the loading scene is loaded, since the active scene changes with it.
    sceneLeft = current ? current->name() : std::string();
    _sceneToLoad = std::string(sceneToLoad);
    if (!LoadingScreenSceneName.empty() &&
        engine::SceneManager::LoadScene(LoadingScreenSceneName)) {
        return true;
    }
    engine::Debug::LogError("LoadingSceneManager: the loading scene \"" + LoadingScreenSceneName +
                            "\" cannot be loaded");
    // An abandoned target must not stay behind, because Start loads whatever name it finds here.
    _sceneToLoad.clear();
    return false;
}

void LoadingSceneManager::SetLoadingText(std::string text) {
    loadingText_ = std::move(text);
    if (LoadingText) LoadingText->SetText(loadingText_);
}

void LoadingSceneManager::SetBarValue(float value) {
    // Kept even without a slider, because the routine waits on this value.
    barValue_ = value;
    if (SliderBar) SliderBar->SetValueWithoutNotify(value);
}

void LoadingSceneManager::Start() {
    if (LoadingText) loadingText_ = LoadingText->text();
    _loadingTextValue = loadingText_;
    // With no target stored, the label and bar still run but nothing is loaded.
    if (!_sceneToLoad.empty()) StartRoutine(LoadAsynchronously());
    if (MusicManager* music = MusicManager::Instance()) {
        if (music->shotSource) music->shotSource->SetMute(true);
    }
}

void LoadingSceneManager::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    _cooldownLoading -= dt;
    if (_cooldownLoading <= 0.0f) {
        std::string text = loadingText_ + ".";
        // "LOADING" has 7 characters, so it grows to three dots at 10; a fourth would make 11 and
        // starts the text over.
        if (text.size() > 10) text = "LOADING";
        SetLoadingText(std::move(text));
        _cooldownLoading = 1.0f;
    }
    SetBarValue(engine::Mathf::MoveTowards(barValue_, _fillTarget, dt * ProgressBarSpeed));
}

void LoadingSceneManager::LoadingSetup() {
    SetBarValue(0.0f);
    SetLoadingText(_loadingTextValue);
}

engine::Routine LoadingSceneManager::LoadAsynchronously() {
    LoadingSetup();
    _asyncOperation = engine::SceneManager::LoadSceneAsync(_sceneToLoad);
    if (!_asyncOperation) {
        // The target's file does not parse (the engine logged why).
        engine::Debug::LogError("LoadingSceneManager: \"" + _sceneToLoad +
                                "\" cannot be loaded; returning to \"" + sceneLeft + "\"");
        engine::SceneManager::LoadScene(sceneLeft);
        co_return;
    }
    // Set before the first wait, otherwise the target could replace this scene while the bar is
    // still filling.
    _asyncOperation->SetAllowSceneActivation(false);
    while (_asyncOperation->progress() < 0.9f) {
        _fillTarget = _asyncOperation->progress();
        co_await engine::NextFrame{};
    }
    // Progress stops at 0.9 while activation is held, so the last stretch is set by hand. The
    // exact comparison below works because MoveTowards lands on its target; it needs a
    // ProgressBarSpeed above 0.
    _fillTarget = 1.0f;
    while (barValue_ != _fillTarget) co_await engine::NextFrame{};
    LoadingComplete();
    co_await engine::WaitForSecondsRealtime(LoadCompleteDelay);
    // Adds to the delay before it: 0.5 s and 0.2 s by default, 0.7 s in total.
    co_await engine::WaitForSecondsRealtime(ExitFadeDuration);
    _asyncOperation->SetAllowSceneActivation(true);
}

void ChangeScene::DoChangeScene(std::string sceneName) {
    Context::LoadLevelAsyn(sceneName, true, true);
}

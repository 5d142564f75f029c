#pragma once
// The loading scene ("LoadingScreen") that lies between two scenes: it loads the target in
// the background with its activation held back, moves a progress bar toward the load's
// progress (held at 0.9 by the engine until activation), fills it, waits, then lets the
// target replace it. It runs on unscaled time, so a change started at time scale 0 (from a
// paused screen) finishes; a target that does not load sends the game back to the scene it
// came from. It starts no message bus, so the outgoing scene's teardown always runs
// before the incoming scene's controller starts its bus.
//
// The label text and the bar value are kept here and shown by the scene's label
// (`LoadingText`) and slider (`SliderBar`) when they are set; a scene without them still loads.
#include <memory>
#include <string>
#include <string_view>

#include "engine/object/object.h"
#include "engine/time/time.h"
#include "engine/ui/ui.h"

class LoadingSceneManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(LoadingSceneManager, engine::Behaviour)
public:
    static inline std::string LoadingScreenSceneName = "LoadingScreen";
    static inline std::string _sceneToLoad;
    // The scene the change started from: the game returns there when the target turns out
    // not to load.
    static inline std::string sceneLeft;

    // Remembers the target and loads the loading scene at once. False (logged) when the
    // loading scene cannot be loaded: nothing changes.
    static bool LoadScene(std::string_view sceneToLoad);

    float StartFadeDuration = 0.2f;
    float ProgressBarSpeed = 2.0f;   // bar units per second
    float ExitFadeDuration = 0.2f;   // s
    float LoadCompleteDelay = 0.5f;  // s

    void Start() override;
    void Update() override;

    virtual engine::Routine LoadAsynchronously();
    virtual void LoadingSetup();
    virtual void LoadingComplete() {}

    engine::Ref<engine::Text> LoadingText;
    engine::Ref<engine::Slider> SliderBar;

    // The label's text and the bar's value (0 to 1).
    const std::string& loadingText() const { return loadingText_; }
    void SetLoadingText(std::string text);
    float barValue() const { return barValue_; }
    float fillTarget() const { return _fillTarget; }
    const std::shared_ptr<engine::AsyncOperation>& asyncOperation() const {
        return _asyncOperation;
    }

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("LoadingText", LoadingText);
        v("SliderBar", SliderBar);
        v("StartFadeDuration", StartFadeDuration);
        v("ProgressBarSpeed", ProgressBarSpeed);
        v("ExitFadeDuration", ExitFadeDuration);
        v("LoadCompleteDelay", LoadCompleteDelay);
    }

private:
    void SetBarValue(float value);

    std::shared_ptr<engine::AsyncOperation> _asyncOperation;
    float _fadeDuration = 0.5f;
    float _fillTarget = 0.0f;
    std::string _loadingTextValue;
    float _cooldownLoading = 0.0f;
    std::string loadingText_ = "LOADING";
    float barValue_ = 0.0f;
};

// Bound to buttons: goes to a scene through the loading scene with the waiting overlay.
class ChangeScene : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ChangeScene, engine::Behaviour)
public:
    static void DeclareMethods(engine::MethodRegistrar<ChangeScene>& m) {
        m("DoChangeScene", &ChangeScene::DoChangeScene);
    }
    void DoChangeScene(std::string sceneName);
};

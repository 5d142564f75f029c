#pragma once
// The application context: run-time state kept between scenes in static fields, the
// one-time start-up and the one scene-change operation.
#include <any>
#include <functional>
#include <string>
#include <string_view>

#include "data/ship_catalogue.h"

class WaitingBox;
class ConfirmBox;
class ConfirmBigBox;

// The home scene's sub-panels.
enum class BrackleEnum : int {
    Home = 0,
    Setting = 1,
    Upgrade = 2,
    Shop = 3,
    Mission = 4,
    Level = 5,
    Inapp = 6
};

// The control scheme of the player's ship.
enum class InputType : int { Follow = 0, Point = 1 };

class Context {
public:
    // Dialog callbacks: with the payload given when the box was filled, or without argument.
    using OnDeletegateObject = std::function<void(const std::any&)>;
    using OnDeletegateNone = std::function<void()>;

    static inline bool IsInit = false;
    static inline BrackleEnum showPanel = BrackleEnum::Home;
    static constexpr float FIRERATE_NORMAL = 1.0f;
    static constexpr float FIRERATE_INACTION = 0.5f;
    static inline float firerate = FIRERATE_NORMAL;
    static inline bool showPause = true;
    static inline int showAdsCounter = 1;
    static inline bool change_scene = true;
    static inline std::string CurrentLevel;
    static inline std::string CurrentLand;
    static inline int CurrentLevelIndex = 0;
    static inline int CurrentMaxScore = 0;
    static inline SelectItemType::ItemType CurrentSelectItem = SelectItemType::ItemType::None;
    // Whether the app keeps running in the background (set by Init).
    static inline bool runInBackground = false;

    // Start-up, once per process: frame rate 60, the game-services sign-in (its answer only
    // logged), running in the background, the app-open analytics hook.
    static void Init();

    // The scene change: logs "LoadLevelAsyn <scene>"; with showLoading shows the waiting
    // overlay; with useLoadingScene goes through the "LoadingScreen" scene with the trimmed
    // name, else loads the scene at once. A scene the build does not contain is refused with
    // an error and the game stays in its current scene (no overlay left behind).
    static void LoadLevelAsyn(std::string_view scene, bool showLoading, bool useLoadingScene);

    // The shared waiting overlay and confirm boxes, made on first use in the current scene
    // (and again after their scene was unloaded) and switched on at every call.
    static WaitingBox* Waiting();
    static ConfirmBox* Confirm();
    static ConfirmBigBox* ConfirmBig();

    // Shows the platform leaderboard, signing in first when needed (nothing on failure).
    static void ShowLeaderBoard();
    // Does nothing; neither callback is called.
    static void LoginFacebook(OnDeletegateNone onSuccess, OnDeletegateNone onError) {}

    // Over the preference int "INPUT_TYPE_KEY": 1 reads Point, anything else Follow.
    static InputType inputType();
    static void SetInputType(InputType type);
};

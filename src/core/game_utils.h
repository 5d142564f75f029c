#pragma once
// The static facade every component uses: the per-scene message bus (start, raise, add,
// remove), the quest service, the scene names, the level being played and the land-save
// helpers.
#include <memory>
#include <string>
#include <string_view>

#include "core/game_mode.h"
#include "core/message_router.h"
#include "engine/base/base.h"
#include "services/core.h"
#include "services/frontend.h"
#include "services/service_factory.h"

class LevelSaveGame;
namespace engine {
class Component;
class Transform;
}

class GameUtils {
public:
    // ---- message bus
    // Starts the bus of a scene: the locator keeps only its multi-scene instances and a new
    // router type is registered (made on the first facade call). Handlers of the previous
    // scene are gone afterwards.
    static void EventHandlerIni();
    static void EventHandlerReset();

    // With no router registered (after a reset, before the next EventHandlerIni) these do
    // nothing.
    template <class T>
    static void RaiseMessage(T* msg) {
        if (auto router = Router()) router->RaiseMessage(msg);
    }
    template <class T>
        requires(!std::is_pointer_v<std::remove_cvref_t<T>> &&
                 !std::is_null_pointer_v<std::remove_cvref_t<T>>)
    static void RaiseMessage(T& msg) {
        RaiseMessage(&msg);
    }
    static void RaiseMessage(std::nullptr_t) {
        if (auto router = Router()) router->RaiseMessage(nullptr);
    }
    template <class T, class C, class R, class A>
    static void AddHandler(C* target, R (C::*method)(A)) {
        if (auto router = Router()) router->AddHandler<T>(target, method);
    }
    template <class T, class R, class A>
    static void AddHandler(R (*function)(A)) {
        if (auto router = Router()) router->AddHandler<T>(function);
    }
    template <class T, class C, class R, class A>
    static void RemoveHandler(C* target, R (C::*method)(A)) {
        if (auto router = Router()) router->RemoveHandler<T>(target, method);
    }
    template <class T, class R, class A>
    static void RemoveHandler(R (*function)(A)) {
        if (auto router = Router()) router->RemoveHandler<T>(function);
    }

    // ---- quest service (does nothing / false when none is registered)
    static void RaiseQuestProgress(int questId, int progressValue);
    static bool CheckQuestComplete();

    static inline bool _isEventHandlerInit = false;
    static inline IQuestService* _iQuestService = nullptr;

    // ---- scenes and the level being played
    struct SceneName {
        static constexpr std::string_view HOME_SCENE = "MainHome";
        static constexpr std::string_view CHOOSE_SCENE = "Choose";
        static constexpr std::string_view PLAY_SCENE = "Level";
        static constexpr std::string_view SHOP_SCENE = "Shop";
    };

    static inline int& LEVEL_PER_ZONE = CoreShared::levelPerZone;
    static inline std::string currentLevelName;
    static inline float currentLevelTime = 0.0f;  // seconds
    static inline int currentLevel = 0;
    static inline int currentZone = 0;
    static inline int currentPlayerID = 1;
    static inline int weaponIndex = 0;
    // Playfield corners in viewport fractions.
    static inline engine::Vector2 VIEW_PORT_LEFT_BOTTOM{0.01f, 0.02f};
    static inline engine::Vector2 VIEW_PORT_RIGHT_TOP{0.99f, 1.0f};
    static inline engine::Vector2 VIEW_PORT_LEFT_BOTTOM_SHIP_AREA{0.01f, 0.12f};
    static inline engine::Vector2 VIEW_PORT_RIGHT_TOP_SHIP_AREA{0.89f, 1.0f};
    static inline GameplayGameMode gameMode = GameplayGameMode::MISSION;

    // The preference int "Current_Difficult" (default 0).
    static int Difficult();
    static void SetDifficult(int value);

    // ---- land saves, stored under the name's last '/'-separated part
    static std::unique_ptr<LevelSaveGame> CreateNewSave(std::string_view saveName);
    // The stored save; a new one (written at once) when there is none or it does not parse
    // (the old file is set aside first). A file that cannot be read or set aside is left as it
    // is, with an error logged, and the new save stays in memory.
    static std::unique_ptr<LevelSaveGame> Load(std::string_view saveName);
    static bool Save(const LevelSaveGame& save, std::string_view saveName);
    static std::string_view SaveKey(std::string_view saveName);

    // The canvas of the nearest ancestor (the object itself excluded) that carries a UI
    // canvas, or null.
    static engine::Component* GetParentCanvas(engine::Transform* transform);

private:
    static std::shared_ptr<Vantorel::MessageRouter> Router() {
        return Vantorel::ServiceFactory::Instance().ResolveShared<Vantorel::MessageRouter>();
    }
};

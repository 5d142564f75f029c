#pragma once
// The main-thread dispatcher: code on other threads (ad SDK callbacks) hands work to the
// main thread here, and it runs in the next frame in posting order. It also relays the
// app's focus and pause changes to registered callbacks.
//
// Posting takes one lock; the frame step reads an atomic empty flag first, so a frame with
// nothing queued costs one load. Actions run outside the lock, so an action may post again
// (that one waits for the next frame).
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "engine/object/object.h"
#include "engine/time/time.h"

namespace MyUtils {

class RuntimeHelper : public engine::Behaviour {
    ENGINE_BEHAVIOUR(RuntimeHelper, engine::Behaviour)
public:
    using Action = std::function<void()>;
    using BoolAction = std::function<void(bool)>;

    // Once: with a running engine, a hidden object that survives scene loads carries the
    // dispatcher; without one, the dispatcher is a dummy that never runs actions.
    static void Init();
    static void InitIfNeeded() { Init(); }
    static bool IsInitialized();
    static RuntimeHelper* Instance();

    // Any thread. A null action is an argument error naming "action".
    static void RunOnMainThread(Action action);

    // Wrappers that, called from any thread, queue `act` with the arguments given. A null
    // `act` gives an action that does nothing.
    static Action ToMainThread(Action act);
    template <class... A>
    static std::function<void(A...)> ToMainThread(std::function<void(A...)> act) {
        if (!act) return [](A...) {};
        return [act = std::move(act)](A... args) {
            RunOnMainThread([act, args...] { act(args...); });
        };
    }

    static engine::RoutineHandle RunCoroutine(engine::Routine routine);
    static void EndCoroutine(engine::RoutineHandle routine);

    // Callbacks are told apart by a caller-chosen key, since std::function has no identity.
    static void AddFocusCallback(int key, BoolAction callback);
    static void AddPauseCallback(int key, BoolAction callback);
    static bool RemoveFocusCallback(int key);
    static bool RemovePauseCallback(int key);

    // Destroys the dispatcher object when nothing waits and no callback is registered.
    static void DestroyProxy();

    // The key of the first pair whose value equals `val`, or none.
    template <class K, class V>
    static const K* GetKeyForValue(const std::map<K, V>& dict, const V& val) {
        for (const auto& [key, value] : dict) {
            if (value == val) return &key;
        }
        return nullptr;
    }

    void Update() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;

private:
    static void Relay(std::vector<std::pair<int, BoolAction>>& callbacks, bool state,
                      const char* what);

    static inline std::atomic<RuntimeHelper*> mInstance{nullptr};
    static inline std::mutex mQueueLock;  // guards mToMainThreadQueue
    static inline std::vector<Action> mToMainThreadQueue;
    static inline std::atomic<bool> mIsToMainThreadQueueEmpty{true};
    static inline std::vector<std::pair<int, BoolAction>> mPauseCallbackQueue;
    static inline std::vector<std::pair<int, BoolAction>> mFocusCallbackQueue;
    static inline std::atomic<bool> mIsDummy{false};

    std::vector<Action> localToMainThreadQueue;
};

}  // namespace MyUtils

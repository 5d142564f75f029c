/*
 * Moves work from other threads to the main thread and passes focus and pause changes to keyed
 * callbacks. Posts collect in a static queue under a lock; Update swaps that queue into the
 * object's own vector and runs the actions unlocked. Queue, flags and callback lists are static,
 * so they outlast the object that serves them. Init has to run before the first post: without an
 * instance a post is logged and dropped, and in dummy mode it is dropped silently.
 */
#include "store/runtime_helper.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/base/base.h"
#include "engine/time/time.h"

namespace MyUtils {

// The dummy state is final: once Init has run without an engine, later calls return at the first
// test even if an engine exists by then.
void RuntimeHelper::Init() {
    if (mInstance.load() != nullptr || mIsDummy.load()) return;
    if (engine::Engine::Current() == nullptr) {
        mIsDummy = true;
        return;
    }
    engine::GameObject* object = engine::GameObject::Create("RuntimeHelper");
    engine::DontDestroyOnLoad(object);
    mInstance = object->AddComponent<RuntimeHelper>();
}

bool RuntimeHelper::IsInitialized() { return mInstance.load() != nullptr; }

RuntimeHelper* RuntimeHelper::Instance() {
    if (mInstance.load() == nullptr) Init();
    return mInstance.load();
}

void RuntimeHelper::RunOnMainThread(Action action) {
    if (!action) throw std::invalid_argument("action");
    if (mIsDummy.load()) return;
    if (mInstance.load() == nullptr) {
        engine::Debug::LogError("Using RunOnMainThread without initializing Helper.");
        return;
    }
    std::lock_guard guard(mQueueLock);
    mToMainThreadQueue.push_back(std::move(action));
    mIsToMainThreadQueueEmpty.store(false, std::memory_order_release);
}

RuntimeHelper::Action RuntimeHelper::ToMainThread(Action act) {
    if (!act) {
        static const Action nothing = [] {};
        return nothing;
    }
    // The wrapper keeps its own `act` and posts a copy, so it can be called repeatedly.
    return [act = std::move(act)] { RunOnMainThread(act); };
}

engine::RoutineHandle RuntimeHelper::RunCoroutine(engine::Routine routine) {
    RuntimeHelper* helper = Instance();
    if (!routine.valid() || helper == nullptr) return {};
    return helper->StartRoutine(std::move(routine));
}

// Reads mInstance directly, because Instance() would create a dispatcher just to stop something on
// it.
void RuntimeHelper::EndCoroutine(engine::RoutineHandle routine) {
    if (RuntimeHelper* helper = mInstance.load()) helper->StopRoutine(routine);
}

namespace {
using Callbacks = std::vector<std::pair<int, RuntimeHelper::BoolAction>>;

// The first callback under a key wins. Adding key 5 twice keeps the first, so replacing one means
// removing it beforehand.
void AddCallback(Callbacks& list, int key, RuntimeHelper::BoolAction callback) {
    if (std::ranges::any_of(list, [key](const auto& entry) { return entry.first == key; })) return;
    list.emplace_back(key, std::move(callback));
}

bool RemoveCallback(Callbacks& list, int key) {
    return std::erase_if(list, [key](const auto& entry) { return entry.first == key; }) > 0;
}
}  // namespace

void RuntimeHelper::AddFocusCallback(int key, BoolAction callback) {
    AddCallback(mFocusCallbackQueue, key, std::move(callback));
}
void RuntimeHelper::AddPauseCallback(int key, BoolAction callback) {
    AddCallback(mPauseCallbackQueue, key, std::move(callback));
}
bool RuntimeHelper::RemoveFocusCallback(int key) { return RemoveCallback(mFocusCallbackQueue, key); }
bool RuntimeHelper::RemovePauseCallback(int key) { return RemoveCallback(mPauseCallbackQueue, key); }

void RuntimeHelper::DestroyProxy() {
    RuntimeHelper* helper = mInstance.load();
    if (helper == nullptr || mIsDummy.load() || !mIsToMainThreadQueueEmpty.load()) return;
    if (!mFocusCallbackQueue.empty() || !mPauseCallbackQueue.empty()) return;
    engine::Destroy(helper->gameObject());
}

void RuntimeHelper::Update() {
    // One load while nothing waits. A dummy needs no test of its own: it takes no posts, so
    // its queue stays empty.
    if (mIsToMainThreadQueueEmpty.load(std::memory_order_acquire)) [[likely]] {
        return;
    }
    // Must come before the swap: leftover actions of the last batch would otherwise return to the
    // shared queue and run again.
    localToMainThreadQueue.clear();
    {
        std::lock_guard guard(mQueueLock);
        localToMainThreadQueue.swap(mToMainThreadQueue);
        // Set under the lock that posters hold for push and flag, so a post cannot slip between
        // the swap and this store and be forgotten.
        mIsToMainThreadQueueEmpty.store(true, std::memory_order_relaxed);
    }
    // One failing action is logged and the rest of the frame's actions still run: the
    // others are answers some caller is waiting for.
    for (Action& action : localToMainThreadQueue) {
        engine::SafeCall(this, "RunOnMainThread", action);
    }
}

// Clears mInstance only if it still points here, so another helper going down leaves the current
// one registered. A failed exchange overwrites its first argument, hence the local `self`.
void RuntimeHelper::OnDisable() {
    RuntimeHelper* self = this;
    mInstance.compare_exchange_strong(self, nullptr);
}

void RuntimeHelper::Relay(Callbacks& callbacks, bool state, const char* what) {
    // A copy, so a callback may add or remove callbacks.
    const Callbacks current = callbacks;
    // A callback removed during this loop is still called this time, and one added waits for the
    // next change.
    for (const auto& [key, callback] : current) {
        try {
            callback(state);
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("Exception executing action in ") + what + ":" + e.what() +
                             "\n");
        } catch (...) {
            engine::Debug::LogError(std::string("Exception executing action in ") + what +
                             ":unknown exception\n");
        }
    }
}

void RuntimeHelper::OnApplicationFocus(bool focused) {
    Relay(mFocusCallbackQueue, focused, "OnApplicationFocus");
}

void RuntimeHelper::OnApplicationPause(bool paused) {
    Relay(mPauseCallbackQueue, paused, "OnApplicationPause");
}

}  // namespace MyUtils

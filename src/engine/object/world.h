#pragma once
// Private: the runtime state behind the object model, owned by the Engine. Everything here
// runs on the main thread.
//
// Dispatch: each per-frame step kind (FixedUpdate, Update, LateUpdate) has a dense array of
// (order key, behaviour) sorted by execution order then creation order. Only started, live
// behaviours whose class overrides the step are in it. Removal during a pass nulls the entry
// (compacted after the pass); additions during a pass wait in a side list until it ends, so a
// pass never reallocates under its own feet.
//
// Destroy: a destroy request silences the object at once (out of every dispatch list, its
// routines and invokes stopped) and queues it; the Destroy phase runs OnDisable then
// OnDestroy of a whole batch before any of it reads as none. Memory goes to a graveyard freed
// at the end of Engine::Step, so raw pointers held by running code never dangle.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/object/object.h"
#include "engine/time/routine.h"

namespace engine::detail {

struct TimeState;

struct DispatchEntry {
    std::int64_t key;
    Behaviour* behaviour;  // null: removed, awaiting compaction
};

class DispatchList {
public:
    void Add(Behaviour* b, std::int64_t key);
    void Remove(Behaviour* b, std::int64_t key);
    template <class F>
    void Run(F&& f) {
        iterating_ = true;
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (Behaviour* b = entries_[i].behaviour) f(b);
        }
        iterating_ = false;
        Settle();
    }
    std::size_t size() const { return entries_.size() - holes_ + pending_.size(); }

private:
    void Settle();
    std::vector<DispatchEntry> entries_;
    std::vector<DispatchEntry> pending_;
    std::size_t holes_ = 0;
    bool iterating_ = false;
};

struct RoutineTask {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    std::uint64_t sequence = 0;
    Behaviour* host = nullptr;
    std::string name;
    std::coroutine_handle<> root;
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    int waitFrame = 0;
    std::uint64_t waitPass = 0;  // end-of-frame / fixed pass counter when the wait began
    double waitStart = 0.0;
    double waitSeconds = 0.0;
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> operation;
    AsyncOperation* operationRaw = nullptr;
    RoutineHandle other;
    std::exception_ptr error;
    int running = 0;
    bool done = false;
    bool stopped = false;
};

struct InvokeEntry {
    Ref<Behaviour> host;
    std::string method;
    double due = 0.0;
    double interval = 0.0;
    std::uint64_t addedPass = 0;
    int lastFrame = -1;
    bool repeating = false;
    bool cancelled = false;
};

struct DelayedDestroy {
    Ref<Object> target;
    double due = 0.0;
};

class World {
public:
    explicit World(TimeState& time);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The current engine's world; throws std::logic_error when there is no engine.
    static World& Get();
    static World* TryGet();

    TimeState& time() { return time_; }

    // ---- scenes
    Scene* CreateScene(std::string name);
    Scene* ActiveSceneOrCreate();
    Scene* active() const { return active_; }
    bool SetActiveScene(Scene* s);
    void UnloadScene(Scene* s);
    Scene* persistent() { return persistent_.get(); }
    Scene* prototypes() { return prototypes_.get(); }
    std::vector<Scene*> LoadedScenes() const;
    void MoveToScene(GameObject* root, Scene* scene);
    // Pre-order over every object of the searchable scenes (loaded ones, then persistent).
    // fn returns true to stop; inactive subtrees are skipped unless includeInactive.
    bool ForEachObject(bool includeInactive, const std::function<bool(GameObject*)>& fn) const;

    // ---- objects
    GameObject* CreateObject(std::string name, Scene* scene, Transform* parent);
    Component* AttachComponent(GameObject* go, std::unique_ptr<Component> c);
    void SetActive(GameObject* go, bool active);
    void SetEnabled(Behaviour* b, bool enabled);
    void SetParent(Transform* t, Transform* parent, bool worldPositionStays);
    void SetSiblingIndex(Transform* t, int index);
    void BeginConstruction() { ++constructionDepth_; }
    void EndConstruction();

    // ---- destroy
    void RequestDestroy(Object* obj, double delaySeconds);
    void DestroyImmediate(Object* obj);
    void ProcessDestroys();
    void FlushGraveyard();

    // ---- per-frame dispatch
    void RunStartPass();
    void DispatchFixedUpdate();
    void DispatchUpdate();
    void DispatchLateUpdate();

    // ---- routines
    RoutineHandle StartRoutine(Behaviour* host, Routine routine, std::string name);
    void StopRoutine(RoutineHandle h);
    void StopRoutinesNamed(Behaviour* host, std::string_view name);
    void StopAllRoutines(Behaviour* host);
    bool IsRunning(RoutineHandle h) const;
    bool BeginWait(RoutineTask* task, const WaitSpec& spec);
    void ResumeRoutines();
    void ResumeFixedUpdateWaits();
    void ResumeEndOfFrameWaits();
    std::size_t routineCount() const { return liveTasks_; }

    // ---- invokes
    void AddInvoke(Behaviour* b, std::string_view method, double delay, double interval, bool repeating);
    void CancelInvokes(Behaviour* b, std::string_view method, bool all);
    bool IsInvoking(const Behaviour* b, std::string_view method, bool any) const;
    void RunInvokes();

    // Calls a named method on b (SafeCall); starts it when it returns a routine.
    bool CallMethod(Behaviour* b, std::string_view method, const MethodArg& arg);

    void Shutdown();

    // The steps b's class overrides (all of them for a class declared without the macro).
    static std::uint32_t StepMaskOf(const Behaviour* b) { return b->stepMask_; }
    // c as a behaviour when it is one whose class overrides one of `steps`, else null.
    static Behaviour* BehaviourFor(Component* c, std::uint32_t steps) {
        return (c->stepMask_ & steps) != 0 ? static_cast<Behaviour*>(c) : nullptr;
    }
    // Live (enabled, active, started or not) and not being destroyed; with includeDisabled
    // also disabled behaviours of active objects.
    static bool Dispatchable(const Behaviour* b, bool includeDisabled);
    // Pre-order over the live behaviours of the searchable scenes.
    void ForEachLiveBehaviour(const std::function<void(Behaviour*)>& fn) const;

private:
    void UpdateActivity(GameObject* root);
    void ActivateBehaviour(Behaviour* b);
    void RefreshLive(Behaviour* b);
    void AddToDispatch(Behaviour* b);
    void RemoveFromDispatch(Behaviour* b);
    void Silence(Component* c);
    void MarkDestroyRequested(GameObject* go);
    void DestroyBatch(const std::vector<Object*>& items);
    void DetachFromParent(GameObject* go);
    // A scene's roots in order with no holes (closed up first), to read or reorder.
    static std::vector<GameObject*>& Roots(Scene* s);
    // Appends go to the scene's roots / takes it out, leaving a hole unless it was last.
    static void AddRoot(Scene* s, GameObject* go);
    static void RemoveRoot(Scene* s, GameObject* go);
    void SetSceneRecursive(GameObject* go, Scene* scene);
    void ReplaceTransform(GameObject* go, std::unique_ptr<Component> t);
    void Invalidate(Object* o);
    void RunTask(RoutineTask* task);
    void FinishTask(RoutineTask* task);
    void ResumeWhere(bool (*ready)(World&, RoutineTask&));
    static bool SceneIsLive(const Scene* s);

    TimeState& time_;
    std::vector<std::unique_ptr<Scene>> scenes_;  // ordinary loaded scenes, load order
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> prototypes_;
    Scene* active_ = nullptr;
    int nextSceneHandle_ = 1;

    DispatchList fixedUpdate_;
    DispatchList update_;
    DispatchList lateUpdate_;
    std::vector<Behaviour*> pendingStart_;

    int constructionDepth_ = 0;
    std::vector<Ref<Component>> pendingConstruction_;

    std::vector<Ref<Object>> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<std::unique_ptr<Scene>> deadScenes_;

    std::vector<std::unique_ptr<RoutineTask>> tasks_;  // by slot index; null: free
    std::vector<std::uint32_t> taskGenerations_;
    std::vector<std::uint32_t> freeTasks_;
    std::vector<RoutineTask*> taskOrder_;  // start order; null: ended
    std::size_t liveTasks_ = 0;
    std::uint64_t taskSequence_ = 0;
    std::uint64_t fixedPass_ = 0;
    std::uint64_t endOfFramePass_ = 0;
    // Some routine may wait for the fixed step / the end of the frame: without one, those
    // passes skip the scan of every routine.
    bool fixedWaits_ = false;
    bool endOfFrameWaits_ = false;

    std::vector<InvokeEntry> invokes_;
    std::uint64_t invokePass_ = 0;
    bool invoking_ = false;
};

// Creation order of components, for execution-order ties.
std::uint64_t NextSerial();

}  // namespace engine::detail

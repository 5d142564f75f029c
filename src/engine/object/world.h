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
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/time/routine.h"

namespace engine::detail {

struct TimeState;
class RoutineScheduler;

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
        // A pass calls thousands of behaviours spread over the heap, most of them doing little:
        // each is fetched a few entries ahead so its call does not wait for memory, the
        // engine's part and the first fields of its own class. A removed entry's behaviour is
        // null (nothing to fetch), and a destroyed one stays in memory to the frame's end.
        constexpr std::size_t kAhead = 8;
        constexpr std::size_t kLines = 4;
        iterating_ = true;
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kAhead < n) PrefetchLines(entries_[i + kAhead].behaviour, kLines);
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
    World(TimeState& time, RoutineScheduler& routines);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The current engine's world; throws std::logic_error when there is no engine.
    static World& Get();
    static World* TryGet();

    TimeState& time() { return time_; }
    RoutineScheduler& routines() { return routines_; }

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
    // Enabled, active and not being destroyed: may start routines (also inside Awake).
    static bool CanRunRoutines(const Behaviour* b);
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
    static bool SceneIsLive(const Scene* s);

    TimeState& time_;
    RoutineScheduler& routines_;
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

    std::vector<InvokeEntry> invokes_;
    std::uint64_t invokePass_ = 0;
    bool invoking_ = false;
};

// Creation order of components, for execution-order ties.
std::uint64_t NextSerial();

}  // namespace engine::detail

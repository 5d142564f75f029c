// The world: scenes, object creation, activation, the lifecycle steps, destroy and dispatch.
#include "engine/object/world.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <unordered_set>

#include "engine/time/scheduler.h"
#include "engine/time/time.h"

namespace engine::detail {

namespace {

// Dispatch order as one number: the execution order fills the high bits and the low 40 bits of the
// serial break ties, so a lower order runs first and equal orders run by serial. Order 2 with
// serial 7 gives 2 * 2^40 + 7 = 2199023255559; order -1 with serial 5 is negative and sorts before
// order 0. The order has to fit in the 24 bits left above the serial.
std::int64_t OrderKey(const Behaviour* b, int order, std::uint64_t serial) {
    (void)b;
    return (static_cast<std::int64_t>(order) << 40) + static_cast<std::int64_t>(serial & ((1ull << 40) - 1));
}

// Runs one lifecycle step of b, logging an exception with the object's name.
template <class F>
void RunStep(Behaviour* b, const char* step, F&& f) {
    // The exception ends here, so the caller carries on with its state changes: a behaviour whose
    // Awake throws still goes on to OnEnable, and a batch goes on to its next member.
    try {
        f();
    } catch (const std::exception& e) {
        LogException(b, step, e.what());
    } catch (...) {
        LogException(b, step, "unknown exception");
    }
}

// Pre-order walk: a parent is pushed before its children. UpdateActivity relies on this to read a
// parent's new state before it works out the child's.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) CollectSubtree(child->gameObject(), out);
}

}  // namespace

// ---- DispatchList

void DispatchList::Add(Behaviour* b, std::int64_t key) {
    // entries_ stays sorted by key, holes included, so the place is found by binary search.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const DispatchEntry& e, std::int64_t k) { return e.key < k; });
    // A null entry with this key is the slot Remove left behind. Filling it shifts nothing, so it
    // is allowed even during iteration. If the slot is still occupied the call is a repeat and
    // changes nothing.
    if (it != entries_.end() && it->key == key) {
        if (it->behaviour == nullptr) {
            it->behaviour = b;
            --holes_;
        }
        return;
    }
    // An insert here would shift or reallocate the entries under the running loop. The addition
    // waits in pending_, once per key, until Settle merges it.
    if (iterating_) {
        for (const DispatchEntry& p : pending_) {
            if (p.key == key) return;
        }
        pending_.push_back({key, b});
        return;
    }
    entries_.insert(it, {key, b});
}

// Leaves a hole instead of erasing, so the positions of the other entries hold while a loop is
// running over them.
void DispatchList::Remove(Behaviour* b, std::int64_t key) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const DispatchEntry& e, std::int64_t k) { return e.key < k; });
    if (it != entries_.end() && it->key == key && it->behaviour == b) {
        it->behaviour = nullptr;
        ++holes_;
    }
    // A behaviour added and removed within the same iteration exists only in pending_; left there,
    // Settle would bring it back.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const DispatchEntry& e) { return e.key == key; }),
                   pending_.end());
    // Compacts only when holes are both numerous and over a quarter of the list: 33 holes in 131
    // entries qualify (132 > 131), 33 in 200 do not. This spreads the linear cost over many
    // removals.
    if (!iterating_ && holes_ > 32 && holes_ * 4 > entries_.size()) Settle();
}

// Must not run while the list is being iterated, because it moves entries. Holes go first, then
// the waiting additions are merged in key order.
void DispatchList::Settle() {
    if (holes_ > 0) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [](const DispatchEntry& e) { return e.behaviour == nullptr; }),
                       entries_.end());
        holes_ = 0;
    }
    if (!pending_.empty()) {
        std::vector<DispatchEntry> add;
        // Swapped out first because Add can itself append to pending_, which would invalidate the
        // loop below.
        add.swap(pending_);
        for (const DispatchEntry& e : add) Add(e.behaviour, e.key);
    }
}

// ---- World basics

World::World(TimeState& time, RoutineScheduler& routines) : time_(time), routines_(routines) {
    // The two special scenes are held outside scenes_, so LoadedScenes does not list them. Their
    // special_ flag makes SetActiveScene and UnloadScene refuse them; Shutdown empties them
    // itself.
    persistent_ = std::make_unique<Scene>();
    persistent_->name_ = "DontDestroyOnLoad";
    persistent_->special_ = true;
    persistent_->handle_ = nextSceneHandle_++;
    prototypes_ = std::make_unique<Scene>();
    prototypes_->name_ = "Prototypes";
    prototypes_->special_ = true;
    // This flag makes SceneIsLive false, so the roots in this scene, and everything below them,
    // stay inactive and their behaviours do not awake.
    prototypes_->prototypes_ = true;
    prototypes_->handle_ = nextSceneHandle_++;
}

World::~World() { Shutdown(); }

World& World::Get() {
    World* w = TryGet();
    if (w == nullptr) throw std::logic_error("no engine: construct an engine::Engine first");
    return *w;
}

World* World::TryGet() {
    Engine* e = Engine::Current();
    return e ? &e->world() : nullptr;
}

bool World::SceneIsLive(const Scene* s) { return s != nullptr && s->loaded_ && !s->prototypes_; }

// Tests enabled_ and the object's activity rather than live_, because live_ is still false during
// the first Awake and a routine may be started from there.
bool World::CanRunRoutines(const Behaviour* b) {
    return b != nullptr && !b->IsDestroyed() && !b->destroyRequested_ && b->enabled_ &&
           b->gameObject_ != nullptr && b->gameObject_->activeInHierarchy_ &&
           !b->gameObject_->destroyRequested_;
}

// With includeDisabled, a behaviour that is switched off still qualifies once it has awoken,
// provided its object is active. Anything already marked for destruction or still under
// construction is refused in both modes.
bool World::Dispatchable(const Behaviour* b, bool includeDisabled) {
    if (b->IsDestroyed() || b->destroyRequested_ || b->pendingActivation_) return false;
    const GameObject* go = b->gameObject();
    if (go == nullptr || go->destroyRequested_) return false;
    if (b->live_) return true;
    return includeDisabled && b->awoken_ && go->activeInHierarchy_;
}

void World::Shutdown() {
    // Unload everything, running destroy steps, then free.
    for (int round = 0; round < 4; ++round) {
        // UnloadScene erases from scenes_, so the loop runs over a copy of the pointers. The outer
        // rounds are there because a destroy step in one scene can create objects in another that
        // was already emptied; four rounds bound a step that keeps creating.
        std::vector<Scene*> all;
        for (auto& s : scenes_) all.push_back(s.get());
        for (Scene* s : all) UnloadScene(s);
        if (persistent_ && persistent_->rootCount() != 0) {
            // Roots returns the scene's own list, which DestroyBatch changes through RemoveRoot;
            // hence the copy in the next line.
            const std::vector<GameObject*>& live = Roots(persistent_.get());
            DestroyBatch(std::vector<Object*>(live.begin(), live.end()));
        }
        if (prototypes_ && prototypes_->rootCount() != 0) {
            const std::vector<GameObject*>& live = Roots(prototypes_.get());
            DestroyBatch(std::vector<Object*>(live.begin(), live.end()));
        }
        if (scenes_.empty() && persistent_->rootCount() == 0 && prototypes_->rootCount() == 0) break;
    }
    // Routines, invokes and both destroy queues are dropped before the memory is freed, so no
    // queued work outlasts the objects it was meant for.
    routines_.StopEverything();
    invokes_.clear();
    destroyQueue_.clear();
    delayedDestroys_.clear();
    FlushGraveyard();
}

// ---- scenes

Scene* World::CreateScene(std::string name) {
    auto s = std::make_unique<Scene>();
    s->name_ = std::move(name);
    s->handle_ = nextSceneHandle_++;
    // The scene is owned by scenes_ through a unique_ptr, so this pointer stays valid when the
    // vector grows or its elements move.
    Scene* raw = s.get();
    scenes_.push_back(std::move(s));
    return raw;
}

Scene* World::ActiveSceneOrCreate() {
    // A missing or unloaded active scene is replaced by the first loaded one in creation order; a
    // new scene is made only when none is loaded.
    if (active_ == nullptr || !active_->loaded_) {
        active_ = nullptr;
        for (auto& s : scenes_) {
            if (s->loaded_) {
                active_ = s.get();
                break;
            }
        }
        if (active_ == nullptr) active_ = CreateScene("Untitled");
    }
    return active_;
}

bool World::SetActiveScene(Scene* s) {
    if (s == nullptr || !s->loaded_ || s->special_) return false;
    active_ = s;
    return true;
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_) {
        if (s->loaded_) out.push_back(s.get());
    }
    return out;
}

// Special scenes and scenes no longer in scenes_ are ignored, so a second unload of the same scene
// does nothing.
void World::UnloadScene(Scene* s) {
    if (s == nullptr || s->special_) return;
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& p) { return p.get() == s; });
    if (it == scenes_.end()) return;
    // Destroy steps may create objects in the scene; go round until it is empty.
    for (int round = 0; round < 8 && s->rootCount() != 0; ++round) {
        const std::vector<GameObject*>& live = Roots(s);
        DestroyBatch(std::vector<Object*>(live.begin(), live.end()));
    }
    // Cleared after the destroy steps, so while they run the scene still counts as loaded and its
    // objects as active.
    s->loaded_ = false;
    // Looked up again because the destroy steps may have created or unloaded scenes, which
    // invalidates the earlier iterator. If one of them unloaded this very scene, it is no longer
    // found and the move is skipped.
    it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& p) { return p.get() == s; });
    if (it != scenes_.end()) {
        // Kept until FlushGraveyard, since dead objects still point to the scene through scene_.
        deadScenes_.push_back(std::move(*it));
        scenes_.erase(it);
    }
    // Falls back to the first scene still loaded, or to null, in which case ActiveSceneOrCreate
    // makes one on demand.
    if (active_ == s) {
        active_ = nullptr;
        for (auto& other : scenes_) {
            if (other->loaded_) {
                active_ = other.get();
                break;
            }
        }
    }
}

// Stamps the scene on a subtree and nothing else. Root lists and activity are the caller's job, as
// MoveToScene and SetParent show.
void World::SetSceneRecursive(GameObject* go, Scene* scene) {
    go->scene_ = scene;
    for (Transform* child : go->transform()->children()) SetSceneRecursive(child->gameObject(), scene);
}

// Expects an object without a parent. It leaves the old root list before it joins the new one
// because AddRoot overwrites rootIndex_, the hint RemoveRoot looks it up by. UpdateActivity comes
// last since it reads the new scene_: a root moved from the prototypes to a loaded scene awakes
// here.
void World::MoveToScene(GameObject* root, Scene* scene) {
    if (root->scene_ == scene) return;
    Scene* old = root->scene_;
    if (old != nullptr) RemoveRoot(old, root);
    AddRoot(scene, root);
    SetSceneRecursive(root, scene);
    UpdateActivity(root);
}

// Returns true as soon as fn does, which stops the whole walk. Loaded scenes come first and the
// persistent scene last; prototypes are not visited.
bool World::ForEachObject(bool includeInactive, const std::function<bool(GameObject*)>& fn) const {
    std::function<bool(GameObject*)> visit = [&](GameObject* go) {
        if (go->IsDestroyed()) return false;
        // Skipping the whole subtree is right, because no child can be active in the hierarchy
        // below an inactive parent.
        if (!includeInactive && !go->activeInHierarchy_) return false;
        if (fn(go)) return true;
        // Copy: fn may re-parent.
        const std::vector<Transform*> children = go->transform()->children();
        for (Transform* child : children) {
            if (visit(child->gameObject())) return true;
        }
        return false;
    };
    auto visitScene = [&](const Scene* s) {
        const std::vector<GameObject*> roots = s->GetRootGameObjects();
        for (GameObject* go : roots) {
            if (visit(go)) return true;
        }
        return false;
    };
    for (const auto& s : scenes_) {
        if (s->loaded_ && visitScene(s.get())) return true;
    }
    return visitScene(persistent_.get());
}

void World::ForEachLiveBehaviour(const std::function<void(Behaviour*)>& fn) const {
    // Collected first and called afterwards, so fn may create, destroy or switch objects freely.
    // Behaviours that appear during the calls are not visited.
    std::vector<Ref<Behaviour>> live;
    ForEachObject(false, [&](GameObject* go) {
        for (const auto& c : go->components_) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                if (Dispatchable(b, false)) live.emplace_back(b);
            }
        }
        return false;
    });
    for (const Ref<Behaviour>& r : live) {
        if (Behaviour* b = r.get()) {
            // Tested again because an earlier fn may have disabled this one or requested its
            // destruction since it was collected.
            if (Dispatchable(b, false)) fn(b);
        }
    }
}

// ---- objects

GameObject* World::CreateObject(std::string name, Scene* scene, Transform* parent) {
    // Owned by no smart pointer while alive; DestroyBatch hands it to graveyard_, which frees it.
    auto* go = new GameObject(std::move(name));
    auto t = std::make_unique<Transform>();
    t->gameObject_ = go;
    t->serial_ = NextSerial();
    go->transform_ = t.get();
    // The Transform is the first entry in components_ and is owned there; transform_ is a plain
    // pointer to it.
    go->components_.push_back(std::move(t));
    go->scene_ = scene;
    // Even an object with a parent starts as a root, so that SetParent can detach it in the
    // ordinary way. Activity is set directly because there are no behaviours yet to notify.
    AddRoot(scene, go);
    go->activeInHierarchy_ = SceneIsLive(scene);
    // False keeps the local pose, so the new object sits relative to its parent instead of holding
    // its place in the world.
    if (parent != nullptr) SetParent(go->transform_, parent, false);
    return go;
}

// Takes ownership of c. On the refusals that return null, the component is freed when c goes out
// of scope. On success, Awake and OnEnable may already have run by the time this returns.
Component* World::AttachComponent(GameObject* go, std::unique_ptr<Component> c) {
    if (c->gameObject_ != nullptr) {
        Debug::LogError("AddComponent: the component already belongs to '" + c->gameObject_->name() + "'");
        return nullptr;
    }
    // An object has exactly one transform: a plain Transform is refused, while a derived type
    // takes the place of the existing one.
    if (dynamic_cast<Transform*>(c.get()) != nullptr) {
        if (typeid(*c) == typeid(Transform)) {
            Debug::LogError("'" + go->name() + "' already has a Transform");
            return nullptr;
        }
        Component* raw = c.get();
        ReplaceTransform(go, std::move(c));
        return raw;
    }
    Component* raw = c.get();
    raw->gameObject_ = go;
    raw->serial_ = NextSerial();
    auto* b = dynamic_cast<Behaviour*>(raw);
    if (b != nullptr) {
        std::uint32_t mask = b->StepMask();
        // A class without its own declaration macro inherits its base's mask, which may miss
        // steps it overrides: dispatch every step to it.
        if (typeid(*b) != b->DeclaredType()) mask = kStepAll;
        b->stepMask_ = mask;
        // Kept in a field because dispatch entries are found by their key: AddToDispatch and
        // RemoveFromDispatch must compute the same one.
        b->order_ = b->ExecutionOrder();
    }
    go->components_.push_back(std::move(c));
    go->ComponentsChanged();
    if (b == nullptr) return raw;
    b->OnMaybeSwitchedOn();
    // During construction Awake is held back, so that it can see the complete set of objects.
    // EndConstruction activates the waiting behaviours in the order they were attached.
    if (constructionDepth_ > 0) {
        b->pendingActivation_ = true;
        pendingConstruction_.emplace_back(b);
        return raw;
    }
    ActivateBehaviour(b);
    return raw;
}

// Moves pose, serial, parent and children to the new transform, which then takes the old one's
// slot in components_. The component must derive from Transform, as the unchecked cast requires.
void World::ReplaceTransform(GameObject* go, std::unique_ptr<Component> c) {
    auto* fresh = static_cast<Transform*>(c.get());
    Transform* old = go->transform_;
    fresh->gameObject_ = go;
    fresh->serial_ = old->serial_;
    fresh->localPosition_ = old->localPosition_;
    fresh->localRotation_ = old->localRotation_;
    fresh->localScale_ = old->localScale_;
    fresh->parent_ = old->parent_;
    fresh->children_ = old->children_;
    for (Transform* child : fresh->children_) child->parent_ = fresh;
    fresh->Restamp();  // the chains below now run through it
    if (old->parent_ != nullptr) {
        // Replaced in place, so the object keeps its sibling index.
        std::replace(old->parent_->children_.begin(), old->parent_->children_.end(), old, fresh);
    }
    old->parent_ = nullptr;
    old->children_.clear();
    go->transform_ = fresh;
    ++GameObject::transformReplacements_;
    for (auto& slot : go->components_) {
        if (slot.get() == old) {
            // Moved out before the slot is overwritten, since the assignment would otherwise free
            // the old transform at once. It goes to the graveyard so that pointers to it stay
            // readable until the flush.
            std::unique_ptr<Component> dead = std::move(slot);
            slot = std::move(c);
            go->ComponentsChanged();
            Invalidate(dead.get());
            graveyard_.push_back(std::move(dead));
            break;
        }
    }
    fresh->Changed();
}

// Construction scopes nest, and only the end of the outermost one activates: from depth 2 the
// first call just drops to 1.
void World::EndConstruction() {
    if (constructionDepth_ <= 0) return;
    if (--constructionDepth_ > 0) return;
    std::vector<Ref<Component>> pending;
    // Swapped out because an Awake below may open a construction scope of its own and fill the
    // list again.
    pending.swap(pendingConstruction_);
    // All flags are cleared before the first Awake, so a behaviour can activate another of the
    // batch early. The later ActivateBehaviour for that one then finds awoken_ set and does not
    // run Awake again.
    for (const Ref<Component>& r : pending) {
        if (Component* c = r.get()) c->pendingActivation_ = false;
    }
    for (const Ref<Component>& r : pending) {
        if (auto* b = dynamic_cast<Behaviour*>(r.get())) ActivateBehaviour(b);
    }
}

void World::SetActive(GameObject* go, bool active) {
    go->activeSelf_ = active;
    UpdateActivity(go);
}

void World::SetEnabled(Behaviour* b, bool enabled) {
    b->enabled_ = enabled;
    if (enabled) b->OnMaybeSwitchedOn();
    // Once awoken, only the live state can change. Otherwise enabling attempts a full activation,
    // which does nothing while the object is inactive.
    if (b->awoken_) {
        RefreshLive(b);
    } else if (enabled) {
        ActivateBehaviour(b);
    }
}

namespace {
// Scratch lists of UpdateActivity, one set per nesting level (an OnEnable may switch other
// objects on), kept between calls so that switching an object on or off allocates nothing
// once the lists have grown. Main thread only, like the rest of the object model.
struct ActivityScratch {
    std::vector<GameObject*> objects, turnedOn, turnedOff;
    std::vector<Ref<Behaviour>> behaviours;
};
// Leases are released in reverse order of creation, which the nesting of UpdateActivity calls
// ensures. If SetActive uses level 0 and an OnEnable inside it calls SetActive, the inner call
// gets level 1 and the outer lists stay intact.
class ScratchLease {
public:
    ScratchLease() {
        static std::vector<std::unique_ptr<ActivityScratch>> levels;
        static std::size_t depth = 0;
        // Each level sits behind a unique_ptr, so growing this vector does not move the lists that
        // outer calls hold references to.
        if (levels.size() <= depth) levels.push_back(std::make_unique<ActivityScratch>());
        scratch_ = levels[depth].get();
        depth_ = &depth;
        ++depth;
    }
    ~ScratchLease() {
        // clear() keeps the capacity, which is what makes later calls free of allocation. It also
        // drops the Refs now rather than at the next use.
        scratch_->objects.clear();
        scratch_->turnedOn.clear();
        scratch_->turnedOff.clear();
        scratch_->behaviours.clear();
        --*depth_;
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    ActivityScratch& operator*() const { return *scratch_; }

private:
    ActivityScratch* scratch_;
    std::size_t* depth_;
};
}  // namespace

// Works in two stages: first the flags of the whole subtree are settled, then the lifecycle steps
// run, so a step sees the final activity of every object collected. Objects whose state does not
// change are left alone.
void World::UpdateActivity(GameObject* root) {
    const ScratchLease lease;
    std::vector<GameObject*>& objects = (*lease).objects;
    CollectSubtree(root, objects);
    std::vector<GameObject*>& turnedOn = (*lease).turnedOn;
    std::vector<GameObject*>& turnedOff = (*lease).turnedOff;
    for (GameObject* go : objects) {
        Transform* p = go->transform_->parent_;
        // p comes earlier in objects or lies outside the subtree, so its flag is already up to
        // date. Switching off a root thus turns its child off in the same pass, though the child's
        // activeSelf_ stays true and brings it back later.
        const bool parentActive = p ? p->gameObject_->activeInHierarchy_ : SceneIsLive(go->scene_);
        const bool now = go->activeSelf_ && parentActive;
        if (now == go->activeInHierarchy_) continue;
        go->activeInHierarchy_ = now;
        (now ? turnedOn : turnedOff).push_back(go);
    }
    std::vector<Ref<Behaviour>>& behaviours = (*lease).behaviours;
    // Behaviours are gathered as Refs before any step runs, because a step may add or remove
    // components or destroy some of those still waiting.
    for (GameObject* go : turnedOff) {
        for (const auto& c : go->components_) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.emplace_back(b);
        }
    }
    for (const Ref<Behaviour>& r : behaviours) {
        if (Behaviour* b = r.get()) RefreshLive(b);
    }
    behaviours.clear();
    for (GameObject* go : turnedOn) {
        for (const auto& c : go->components_) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.emplace_back(b);
        }
    }
    for (const Ref<Behaviour>& r : behaviours) {
        if (Behaviour* b = r.get()) ActivateBehaviour(b);
    }
}

void World::ActivateBehaviour(Behaviour* b) {
    b->OnMaybeSwitchedOn();
    if (b->IsDestroyed() || b->destroyRequested_ || b->pendingActivation_) return;
    GameObject* go = b->gameObject_;
    if (go == nullptr || !go->activeInHierarchy_ || go->destroyRequested_) return;
    // enabled_ is not tested, so a disabled behaviour on an active object still gets Awake, but
    // not OnEnable. The flag is set before the call so that activation from within Awake does not
    // run it a second time.
    if (!b->awoken_) {
        b->awoken_ = true;
        if (b->stepMask_ & kStepAwake) RunStep(b, "Awake", [b] { b->Awake(); });
    }
    // Computed afresh, since Awake may have disabled the behaviour, deactivated its object or
    // requested its destruction.
    RefreshLive(b);
}

// Works out whether b should be live and acts only on a change, so repeated calls are harmless and
// OnEnable and OnDisable stay paired.
void World::RefreshLive(Behaviour* b) {
    GameObject* go = b->gameObject_;
    const bool want = b->awoken_ && b->enabled_ && !b->IsDestroyed() && !b->destroyRequested_ &&
                      !b->pendingActivation_ && go != nullptr && go->activeInHierarchy_ &&
                      !go->destroyRequested_;
    if (want == b->live_) return;
    // Set before the callbacks, so a nested call from OnEnable or OnDisable compares with the new
    // state.
    b->live_ = want;
    if (want) {
        if (b->stepMask_ & kStepOnEnable) RunStep(b, "OnEnable", [b] { b->OnEnable(); });
        // OnEnable may have switched b off again, and the nested call has then already taken it
        // out. If it went off and on, b is already listed and this second add is ignored.
        if (b->live_) AddToDispatch(b);
    } else {
        // Dispatch and routines stop before OnDisable, so nothing of b is left scheduled when that
        // step runs.
        RemoveFromDispatch(b);
        routines_.StopAll(b);
        if (b->stepMask_ & kStepOnDisable) RunStep(b, "OnDisable", [b] { b->OnDisable(); });
    }
}

void World::AddToDispatch(Behaviour* b) {
    // A behaviour that has not started waits for RunStartPass, which calls this again once
    // started_ is set. One that is re-enabled later goes straight into the update lists.
    if (!b->started_) {
        if (!b->startPending_) {
            b->startPending_ = true;
            // Switching off and on before the first Start can list b twice, since the old entry
            // stays behind. The started_ test in RunStartPass keeps Start to one call.
            pendingStart_.push_back(b);
        }
        return;
    }
    const std::int64_t key = OrderKey(b, b->order_, b->serial_);
    if (b->stepMask_ & kStepUpdate) update_.Add(b, key);
    if (b->stepMask_ & kStepLateUpdate) lateUpdate_.Add(b, key);
    if (b->stepMask_ & kStepFixedUpdate) fixedUpdate_.Add(b, key);
}

void World::RemoveFromDispatch(Behaviour* b) {
    if (b->startPending_) {
        // Its entry stays until the next start pass or graveyard flush drops it: removing it
        // here would make a big batch destroyed before its first frame quadratic.
        b->startPending_ = false;
    }
    // The update lists hold only behaviours that have started, so there is nothing to remove
    // before that.
    if (!b->started_) return;
    const std::int64_t key = OrderKey(b, b->order_, b->serial_);
    if (b->stepMask_ & kStepUpdate) update_.Remove(b, key);
    if (b->stepMask_ & kStepLateUpdate) lateUpdate_.Remove(b, key);
    if (b->stepMask_ & kStepFixedUpdate) fixedUpdate_.Remove(b, key);
}

// ---- hierarchy

void World::DetachFromParent(GameObject* go) {
    // Leaves the object with neither a parent nor a place among the roots. The caller must attach
    // it again, as SetParent does.
    Transform* t = go->transform_;
    if (t->parent_ != nullptr) {
        auto& siblings = t->parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), t), siblings.end());
        Transform* p = t->parent_;
        t->parent_ = nullptr;
        t->Restamp();
        p->OnChildrenChanged();
    } else if (go->scene_ != nullptr) {
        RemoveRoot(go->scene_, go);
    }
}

// Gives the scene's own list with no null entries. Callers that destroy objects must copy it
// first, because RemoveRoot changes it.
std::vector<GameObject*>& World::Roots(Scene* s) {
    if (s->rootHoles_ != 0) s->CloseRootHoles();
    return s->roots_;
}

void World::AddRoot(Scene* s, GameObject* go) {
    go->rootIndex_ = s->roots_.size();
    s->roots_.push_back(go);
}

void World::RemoveRoot(Scene* s, GameObject* go) {
    auto& roots = s->roots_;
    // rootIndex_ is a hint that makes removal constant-time. If it is stale the list is searched
    // instead, and an object not in the list is ignored.
    std::size_t i = go->rootIndex_;
    if (i >= roots.size() || roots[i] != go) {
        i = static_cast<std::size_t>(std::find(roots.begin(), roots.end(), go) - roots.begin());
        if (i == roots.size()) return;
    }
    if (i + 1 == roots.size()) {
        roots.pop_back();
    } else {
        // A hole keeps the later hints valid: removing A from [A, B, C] gives [null, B, C], with B
        // still at 1.
        roots[i] = nullptr;
        ++s->rootHoles_;
    }
    // Close up once holes are most of the list, so unread lists do not grow without bound.
    if (s->rootHoles_ > 32 && s->rootHoles_ * 2 > roots.size()) s->CloseRootHoles();
}

// A destroyed parent counts as none, which makes t a root of its current scene. Setting the
// present parent again returns before any notification is sent.
void World::SetParent(Transform* t, Transform* parent, bool worldPositionStays) {
    if (parent != nullptr && parent->IsDestroyed()) parent = nullptr;
    if (parent == t->parent_) return;
    if (parent != nullptr && parent->IsChildOf(t)) {
        Debug::LogError("SetParent: '" + t->name() + "' cannot become a child of its own descendant '" +
                        parent->name() + "'");
        return;
    }
    GameObject* go = t->gameObject_;
    // Read before detaching, because world values depend on the old parent chain.
    const Vector3 worldPos = t->position();
    const Quaternion worldRot = t->rotation();
    const Vector3 worldScale = t->lossyScale();
    DetachFromParent(go);
    if (parent != nullptr) {
        t->parent_ = parent;
        t->Restamp();
        parent->children_.push_back(t);
        // A child lives in its parent's scene, so the whole subtree follows when the two differ.
        if (go->scene_ != parent->gameObject_->scene_) SetSceneRecursive(go, parent->gameObject_->scene_);
        parent->OnChildrenChanged();
    } else {
        AddRoot(go->scene_, go);
    }
    if (worldPositionStays) {
        if (parent != nullptr) {
            // World rotation is parent rotation times local rotation, so the inverse of the
            // parent's recovers the local one. Rotation, position and scale are all taken relative
            // to the new parent.
            t->localRotation_ = Quaternion::Inverse(parent->rotation()) * worldRot;
            t->localPosition_ = parent->InverseTransformPoint(worldPos);
            const Vector3 ps = parent->lossyScale();
            // A world scale of 6 under a parent scale of 2 becomes a local 3. With a parent scale
            // of 0 the value is kept, which avoids infinity or NaN.
            auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
            t->localScale_ = Vector3(div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z));
        } else {
            t->localRotation_ = worldRot;
            t->localPosition_ = worldPos;
            t->localScale_ = worldScale;
        }
    }
    t->OnParentChanged();
    t->Changed();
    // Last, because it can run Awake, OnEnable or OnDisable, and those must see the finished
    // hierarchy and pose.
    UpdateActivity(go);
}

void World::SetSiblingIndex(Transform* t, int index) {
    GameObject* go = t->gameObject_;
    auto move = [&](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        const int n = static_cast<int>(list.size());
        // The index counts positions after the item has been taken out. Moving A of [A, B, C] to 1
        // gives [B, A, C]; 99 puts it last and -1 first.
        const int at = std::clamp(index, 0, n);
        list.insert(list.begin() + at, item);
    };
    if (t->parent_ != nullptr) {
        move(t->parent_->children_, t);
        t->parent_->OnChildrenChanged();
    } else if (go->scene_ != nullptr) {
        // Roots closes the holes first, so the index counts real objects and not gaps.
        move(Roots(go->scene_), go);
        go->scene_->CloseRootHoles();  // renumbers the index hints
    }
}

// ---- destroy

void World::Silence(Component* c) {
    // Stops a component's updates, routines and invokes as soon as destruction is requested. live_
    // and awoken_ are left alone on purpose: they tell DestroyBatch whether OnDisable and
    // OnDestroy are still owed.
    c->destroyRequested_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        RemoveFromDispatch(b);
        routines_.StopAll(b);
        CancelInvokes(b, {}, true);
    }
}

void World::MarkDestroyRequested(GameObject* go) {
    go->destroyRequested_ = true;
    for (const auto& c : go->components_) Silence(c.get());
    for (Transform* child : go->transform_->children_) MarkDestroyRequested(child->gameObject_);
}

void World::RequestDestroy(Object* obj, double delaySeconds) {
    if (obj == nullptr || obj->destroyed_) return;
    if (delaySeconds > 0.0) {
        // Nothing is marked yet, so the object runs as usual until it is due. ProcessDestroys then
        // passes it here again with no delay.
        delayedDestroys_.push_back({Ref<Object>(obj), time_.time + delaySeconds});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        // One request is enough: the object was marked with its whole subtree and is already
        // queued or being destroyed.
        if (go->destroyRequested_) return;
        MarkDestroyRequested(go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c) != nullptr) {
            Debug::LogError("Destroying the Transform of '" + c->name() +
                            "' is not allowed; destroy the game object instead");
            return;
        }
        if (c->destroyRequested_) return;
        Silence(c);
    }
    destroyQueue_.emplace_back(obj);
}

// Runs the destroy steps before returning, but the memory still lasts until FlushGraveyard. A null
// obj fails both casts and is skipped by DestroyBatch.
void World::DestroyImmediate(Object* obj) {
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        if (!go->destroyRequested_) MarkDestroyRequested(go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c) != nullptr) {
            Debug::LogError("Destroying the Transform of '" + c->name() +
                            "' is not allowed; destroy the game object instead");
            return;
        }
        Silence(c);
    }
    DestroyBatch({obj});
}

void World::ProcessDestroys() {
    // Delayed destroys now due join the queue.
    if (!delayedDestroys_.empty()) {
        std::vector<DelayedDestroy> keep;
        std::vector<Ref<Object>> due;
        for (const DelayedDestroy& d : delayedDestroys_) {
            if (!d.target) continue;
            // The small tolerance absorbs rounding in summed frame times: an object due at 2.0
            // goes at 1.9999995 instead of a frame later.
            if (time_.time + 1e-6 >= d.due) {
                due.push_back(d.target);
            } else {
                keep.push_back(d);
            }
        }
        delayedDestroys_.swap(keep);
        for (const Ref<Object>& r : due) {
            if (Object* o = r.get()) RequestDestroy(o, 0.0);
        }
    }
    // Destroy steps may request more destroys: those are handled in the same phase.
    for (int round = 0; round < 16 && !destroyQueue_.empty(); ++round) {
        std::vector<Ref<Object>> queue;
        queue.swap(destroyQueue_);
        std::vector<Object*> batch;
        for (const Ref<Object>& r : queue) {
            if (Object* o = r.get()) batch.push_back(o);
        }
        if (!batch.empty()) DestroyBatch(batch);
    }
}

// The order of stages matters: collect and silence everything, run OnDisable on all, run OnDestroy
// on all, invalidate, unlink from survivors, then move to the graveyard. Steps can therefore still
// reach the other objects that die with them.
void World::DestroyBatch(const std::vector<Object*>& items) {
    // Everything that dies, in hierarchy order; the destroy steps of all of it run before any
    // of it reads as none.
    std::vector<GameObject*> objects;
    std::vector<Component*> loose;  // components destroyed on their own
    std::unordered_set<const Object*> dying;
    for (Object* o : items) {
        if (o == nullptr || o->destroyed_ || dying.count(o)) continue;
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            std::vector<GameObject*> sub;
            CollectSubtree(go, sub);
            for (GameObject* g : sub) {
                // With a child listed before its parent, the child is met again in the parent's
                // subtree; the set keeps it to one entry.
                if (dying.insert(g).second) {
                    if (!g->destroyRequested_) MarkDestroyRequested(g);
                    objects.push_back(g);
                }
            }
        } else if (auto* c = dynamic_cast<Component*>(o)) {
            // The component dies with its object, so it needs no separate handling.
            if (c->gameObject_ != nullptr && dying.count(c->gameObject_)) continue;
            if (!c->destroyRequested_) Silence(c);
            dying.insert(c);
            loose.push_back(c);
        }
    }
    std::vector<Ref<Behaviour>> behaviours;
    for (GameObject* go : objects) {
        for (const auto& c : go->components_) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.emplace_back(b);
        }
    }
    for (Component* c : loose) {
        if (auto* b = dynamic_cast<Behaviour*>(c)) behaviours.emplace_back(b);
    }
    for (const Ref<Behaviour>& r : behaviours) {
        Behaviour* b = r.get();
        // Behaviours that are not live are owed no OnDisable. The flag also skips one gathered
        // twice, as happens when a component is listed ahead of its own object.
        if (b == nullptr || !b->live_) continue;
        b->live_ = false;
        RemoveFromDispatch(b);
        routines_.StopAll(b);
        if (b->stepMask_ & kStepOnDisable) RunStep(b, "OnDisable", [b] { b->OnDisable(); });
    }
    for (const Ref<Behaviour>& r : behaviours) {
        Behaviour* b = r.get();
        // OnDestroy is owed only to a behaviour that had its Awake.
        if (b == nullptr || !b->awoken_) continue;
        b->awoken_ = false;  // OnDestroy runs once
        if (b->stepMask_ & kStepOnDestroy) RunStep(b, "OnDestroy", [b] { b->OnDestroy(); });
        routines_.StopAll(b);  // in case OnDestroy started one
    }
    // Now everything reads as none.
    for (Component* c : loose) {
        if (c->destroyed_) continue;
        GameObject* go = c->gameObject_;
        Invalidate(c);
        if (go != nullptr) {
            for (auto it = go->components_.begin(); it != go->components_.end(); ++it) {
                if (it->get() == c) {
                    graveyard_.push_back(std::move(*it));
                    go->components_.erase(it);
                    go->ComponentsChanged();
                    break;
                }
            }
        }
    }
    // Out of the living hierarchy: roots leave a hole in their scene's list (closed up when
    // next read), and one pass goes over each surviving parent's children however many of
    // them die, so a scene unload or a run of single destroys stays linear.
    std::vector<Transform*> parents;
    std::unordered_set<const Transform*> seenParents;
    for (GameObject* go : objects) {
        if (go->destroyed_) continue;
        Transform* p = go->transform_->parent_;
        if (p != nullptr) {
            // Only parents that survive need their child list cleaned; links inside a dying
            // subtree are freed together with it.
            if (!dying.count(p->gameObject_) && seenParents.insert(p).second) parents.push_back(p);
        } else if (go->scene_ != nullptr) {
            RemoveRoot(go->scene_, go);
        }
    }
    for (Transform* p : parents) {
        std::erase_if(p->children_, [&](Transform* t) {
            if (t->gameObject_->destroyed_ || dying.count(t->gameObject_) == 0) return false;
            t->parent_ = nullptr;
            t->Restamp();
            return true;
        });
        p->OnChildrenChanged();
    }
    for (GameObject* go : objects) {
        if (go->destroyed_) continue;
        // Children attached by the destroy steps themselves do not die with it: they become
        // roots rather than keep a parent that is about to be freed.
        const std::vector<Transform*> children = go->transform_->children_;
        for (Transform* child : children) {
            if (!dying.count(child->gameObject_)) SetParent(child, nullptr, true);
        }
    }
    for (GameObject* go : objects) {
        if (go->destroyed_) continue;
        for (const auto& c : go->components_) Invalidate(c.get());
        Invalidate(go);
        // The graveyard takes ownership here. Raw pointers to the object remain readable until the
        // flush, which RunStartPass depends on.
        graveyard_.emplace_back(go);
    }
    routines_.StopOrphanedWaits();
}

// Ends an object's life without freeing it; repeated calls do nothing. CancelInvokes must come
// before ReleaseSlot, because it finds the entries by resolving their host reference, which no
// longer works once the object reads as none.
void World::Invalidate(Object* o) {
    if (o->destroyed_) return;
    if (auto* b = dynamic_cast<Behaviour*>(o)) {
        b->live_ = false;
        RemoveFromDispatch(b);
        routines_.StopAll(b);
        CancelInvokes(b, {}, true);
    }
    o->destroyed_ = true;
    ReleaseSlot(o->slot_);
}

void World::FlushGraveyard() {
    // Behaviours switched off before their Start leave the pending list before they are freed.
    std::erase_if(pendingStart_, [](const Behaviour* b) { return !b->startPending_; });
    // Objects' destructors may not destroy other objects; swap first anyway.
    while (!graveyard_.empty()) {
        // Whatever a destructor adds to graveyard_ lands in the emptied list and is freed in the
        // next round.
        std::vector<std::unique_ptr<Object>> dead;
        dead.swap(graveyard_);
        dead.clear();
    }
    // After the objects, whose scene_ may still point to these scenes.
    deadScenes_.clear();
}

// ---- per-frame dispatch

void World::RunStartPass() {
    if (pendingStart_.empty()) return;
    std::vector<Behaviour*> batch;
    // Behaviours that become live during a Start go into the fresh list and wait for the next
    // pass.
    batch.swap(pendingStart_);
    for (Behaviour* b : batch) b->startPending_ = false;
    std::stable_sort(batch.begin(), batch.end(), [](const Behaviour* a, const Behaviour* b) {
        return OrderKey(a, a->order_, a->serial_) < OrderKey(b, b->order_, b->serial_);
    });
    // Every entry stays in memory until the end of the frame, even if destroyed meanwhile.
    for (Behaviour* b : batch) {
        // An earlier Start in the batch may have switched this one off or requested its
        // destruction. started_ also skips a second entry for the same behaviour.
        if (!b->live_ || b->started_ || b->destroyRequested_) continue;
        // Set before the call, so a behaviour that switches itself off and on inside Start is put
        // in the update lists and not queued to start again.
        b->started_ = true;
        if (b->stepMask_ & kStepStart) RunStep(b, "Start", [b] { b->Start(); });
        if (b->live_ && !b->destroyRequested_) AddToDispatch(b);
    }
}

void World::DispatchFixedUpdate() {
    fixedUpdate_.Run([](Behaviour* b) { RunStep(b, "FixedUpdate", [b] { b->FixedUpdate(); }); });
}

void World::DispatchUpdate() {
    update_.Run([](Behaviour* b) { RunStep(b, "Update", [b] { b->Update(); }); });
}

void World::DispatchLateUpdate() {
    lateUpdate_.Run([](Behaviour* b) { RunStep(b, "LateUpdate", [b] { b->LateUpdate(); }); });
}

// ---- calls by name and invokes

bool World::CallMethod(Behaviour* b, std::string_view method, const MethodArg& arg) {
    // False means there was no usable behaviour, no method of that name, or a call that failed.
    if (b == nullptr || b->IsDestroyed()) return false;
    const MethodTable::Method* m = b->Methods().Find(method);
    if (m == nullptr) return false;
    Routine routine;
    const bool ok = SafeCall(b, method, [&] { routine = m->call(*b, arg); });
    // A method that returns a routine has only created it; it is started here under the method's
    // name.
    if (ok && routine.valid()) routines_.Start(b, std::move(routine), std::string(method));
    return ok;
}

void World::AddInvoke(Behaviour* b, std::string_view method, double delay, double interval, bool repeating) {
    if (b == nullptr || b->IsDestroyed() || b->destroyRequested_) return;
    if (!b->HasMethod(method)) {
        Debug::LogError("Trying to Invoke method: " + std::string(b->TypeName()) + "." + std::string(method) +
                        " couldn't be called (on '" + b->name() + "')");
        return;
    }
    InvokeEntry e;
    e.host = b;
    e.method = std::string(method);
    // A negative delay counts as zero.
    e.due = time_.time + std::max(0.0, delay);
    e.interval = interval;
    e.repeating = repeating;
    // RunInvokes raises the counter first and skips entries that carry the current number. One
    // added during pass 5 first runs in pass 6, even with zero delay.
    e.addedPass = invokePass_;
    invokes_.push_back(std::move(e));
}

void World::CancelInvokes(Behaviour* b, std::string_view method, bool all) {
    for (InvokeEntry& e : invokes_) {
        if (e.cancelled || e.host.get() != b) continue;
        // Only flagged, since this may be called from inside RunInvokes, which walks the vector by
        // index. With all set the method name is ignored.
        if (all || e.method == method) e.cancelled = true;
    }
}

bool World::IsInvoking(const Behaviour* b, std::string_view method, bool any) const {
    for (const InvokeEntry& e : invokes_) {
        if (e.cancelled || e.host.get() != b) continue;
        if (any || e.method == method) return true;
    }
    return false;
}

void World::RunInvokes() {
    ++invokePass_;
    // Fixed before the loop, so entries appended by the calls are left for a later pass.
    const std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The vector may grow during a call: index, never hold a reference across it.
        if (invokes_[i].cancelled) continue;
        Behaviour* b = invokes_[i].host.get();
        if (b == nullptr) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (invokes_[i].addedPass >= invokePass_) continue;
        // Keeps an entry to one call per frame number, however often the pass runs.
        if (invokes_[i].lastFrame == time_.frameCount) continue;
        if (time_.time + 1e-6 < invokes_[i].due) continue;
        invokes_[i].lastFrame = time_.frameCount;
        // Marked before the call, so IsInvoking is already false for this entry inside the method,
        // which may then schedule itself again.
        if (!invokes_[i].repeating) invokes_[i].cancelled = true;
        // CallMethod takes a view of the name, and the entry's own string may move or be freed
        // when the vector grows.
        const std::string method = invokes_[i].method;
        CallMethod(b, method, {});
        InvokeEntry& e = invokes_[i];
        if (e.repeating && !e.cancelled) {
            // Counting from the due time keeps the rhythm: due at 1.0 with interval 0.5 and run at
            // 1.03, the next call is due at 1.5, not 1.53. An interval of zero or less runs once
            // per frame.
            e.due = e.interval > 0.0 ? e.due + e.interval : time_.time;
        }
    }
    // The one place where single entries leave the list, after the loop so that its indexes stay
    // valid.
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeEntry& e) { return e.cancelled; }),
                   invokes_.end());
}

}  // namespace engine::detail

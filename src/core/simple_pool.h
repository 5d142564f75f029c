#pragma once
// Object pools: for every object template a stack of switched-off copies. Taking a copy
// reuses the most recently shelved one (skipping copies destroyed meanwhile, e.g. with an
// earlier scene) or makes a new one; returning a copy switches it off and shelves it.
//
// Pools are process-wide and keyed by the template object itself; the battle and shop scenes
// forget them all (ClearPool) when they end. A copy keeps the link to the pool that made it
// for its whole life, so a copy returned after ClearPool goes back to its forgotten pool.
// Once a pool holds enough copies, taking and returning allocate nothing.
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "core/kivo.h"
#include "engine/base/base.h"
#include "engine/object/object.h"

class SimplePool {
public:
    static constexpr int DEFAULT_POOL_SIZE = 3;

    class Pool {
    public:
        Pool(engine::GameObject* prefab, int initialQty);
        engine::GameObject* Spawn(engine::Vector3 position, engine::Quaternion rotation);
        // Shelves `object` only when it is active in the hierarchy.
        void Despawn(engine::GameObject* object);
        // Destroys every shelved copy.
        void Clear();
        int StackCount() const { return static_cast<int>(inactive.size()); }

    private:
        int nextId = 1;
        std::vector<engine::Ref<engine::GameObject>> inactive;  // last shelved on top
        engine::Ref<engine::GameObject> prefab;
        std::weak_ptr<Pool> self;  // handed to the members of the copies it makes
        friend class SimplePool;
    };

    // Added to every copy a pool makes.
    class PoolMember : public engine::Behaviour {
        ENGINE_BEHAVIOUR(PoolMember, engine::Behaviour)
    public:
        std::shared_ptr<Pool> myPool;
    };

    // Makes sure the template has a pool (capacity qty), takes qty copies at the origin and
    // returns them all; only the copies missing from the shelf are created.
    static std::vector<engine::GameObject*> Preload(engine::GameObject* prefab, int qty);
    static engine::GameObject* Spawn(engine::GameObject* prefab, engine::Vector3 position,
                                     engine::Quaternion rotation);
    static engine::GameObject* Spawn(engine::GameObject* prefab) {
        return Spawn(prefab, engine::Vector3::zero(), engine::Quaternion::identity());
    }
    template <class T>
    requires std::is_base_of_v<engine::Component, T>
    static T* Spawn(T* component, engine::Vector3 position, engine::Quaternion rotation) {
        if (component == nullptr) return nullptr;
        engine::GameObject* copy = Spawn(component->gameObject(), position, rotation);
        return copy ? copy->GetComponent<T>() : nullptr;
    }
    template <class T>
    requires std::is_base_of_v<engine::Component, T>
    static T* Spawn(T* component) {
        return Spawn(component, engine::Vector3::zero(), engine::Quaternion::identity());
    }
    // Hands a copy back to its pool; an object no pool made is destroyed (with a log line).
    static void Despawn(engine::GameObject* object);
    // Shelved copies of the template's pool; 0 (and no pool made) when it has none.
    static int GetStackCount(engine::GameObject* prefab);
    // Forgets every pool; no object is destroyed.
    static void ClearPool();
    // Destroys the shelved copies of one template and forgets its pool.
    static void ClearAllPoolType(engine::GameObject* prefab);

private:
    // The template's pool, made with stack capacity qty when it has none; the map keeps it.
    static Pool& Init(engine::GameObject* prefab, int qty);
};

// Returns its object to the pool `delTime` seconds (frame time) after each switch-on.
class AutoDel : public engine::Behaviour {
    ENGINE_BEHAVIOUR(AutoDel, engine::Behaviour)
public:
    float delTime = 1.0f;
    float myCountTemp = Kivo::StopValue;

    void OnEnable() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("delTime", delTime);
    }
};

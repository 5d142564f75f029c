/*
 * Hands out copies of object templates and takes them back, through one map from template to pool.
 * A request finds or makes the template's pool, which pops a shelved copy or instantiates a new
 * one. Each new copy gets a member component that shares ownership of its pool, so the way back
 * goes through the copy itself and not through the map. Emptying the map therefore leaves the
 * copies still in use with a working pool. The timed behaviour at the end is one user of that
 * return path.
 */
#include "core/simple_pool.h"

#include <optional>
#include <typeinfo>
#include <unordered_map>

#include "engine/base/base.h"

namespace {
using PoolMap =
    std::unordered_map<engine::Ref<engine::GameObject>, std::shared_ptr<SimplePool::Pool>>;
// The optional tells "no map yet" from "empty map", so a query such as GetStackCount can answer
// without creating one.
std::optional<PoolMap>& Pools() {
    static std::optional<PoolMap> pools;  // made on first use
    return pools;
}
PoolMap& EnsurePools() {
    auto& pools = Pools();
    if (!pools) pools.emplace();
    return *pools;
}
}  // namespace

SimplePool::Pool::Pool(engine::GameObject* prefab, int initialQty) : prefab(prefab) {
    // A negative quantity becomes 0 first; cast directly to an unsigned size it would ask for a
    // huge reservation.
    inactive.reserve(initialQty > 0 ? static_cast<std::size_t>(initialQty) : 0u);
}

engine::GameObject* SimplePool::Pool::Spawn(engine::Vector3 position, engine::Quaternion rotation) {
    engine::GameObject* copy = nullptr;
    // Entries whose object was destroyed while shelved read as null and are dropped here, until a
    // living copy turns up or the stack is empty.
    while (!inactive.empty()) {
        engine::GameObject* top = inactive.back().get();
        inactive.pop_back();
        if (top != nullptr) {
            copy = top;
            break;
        }
    }
    if (copy == nullptr) {
        engine::GameObject* source = prefab.get();
        if (source == nullptr) {
            engine::Debug::LogError("SimplePool: the template of this pool no longer exists");
            return nullptr;
        }
        copy = engine::Instantiate(source, position, rotation);
        if (copy == nullptr) return nullptr;
        // The number counts copies created, not copies taken: the first two from "Coin" are "Coin
        // (1)" and "Coin (2)", and a reused copy keeps its name.
        copy->SetName(source->name() + " (" + std::to_string(nextId++) + ")");
        auto* member = copy->GetComponent<PoolMember>();  // copied from a pooled template
        if (member == nullptr) member = copy->AddComponent<PoolMember>();
        // The pool is owned by the map or by earlier copies' members; share that ownership.
        member->myPool = self.lock();
    }
    // A reused copy still has its old pose, so it is placed before it is switched on; whatever
    // runs on switch-on then sees the new position.
    copy->transform()->SetPositionAndRotation(position, rotation);
    copy->SetActive(true);
    return copy;
}

void SimplePool::Pool::Despawn(engine::GameObject* object) {
    // A copy that is already switched off is ignored. Shelving it twice would let two later Spawn
    // calls hand out the same object.
    if (object == nullptr || !object->activeInHierarchy()) return;
    object->SetActive(false);
    inactive.emplace_back(object);
}

void SimplePool::Pool::Clear() {
    while (!inactive.empty()) {
        engine::Destroy(inactive.back().get());
        inactive.pop_back();
    }
}

namespace {
// The pool member of a copy: the pool adds it last and nothing derives from it, so an exact
// type match from the back finds it without a cast through every component.
SimplePool::PoolMember* MemberOf(engine::GameObject* object) {
    // The decrement sits in the test because the index is unsigned: with 3 components it visits 2,
    // 1, 0 and stops without wrapping round.
    for (std::size_t i = object->componentCount(); i-- > 0;) {
        engine::Component* c = object->componentAt(i);
        if (typeid(*c) == typeid(SimplePool::PoolMember))
            return static_cast<SimplePool::PoolMember*>(c);
    }
    return nullptr;
}
}  // namespace

SimplePool::Pool& SimplePool::Init(engine::GameObject* prefab, int qty) {
    PoolMap& pools = EnsurePools();
    // The lookup inserts an empty slot for a new template, filled just below. For a known template
    // qty has no effect.
    auto& slot = pools[engine::Ref<engine::GameObject>(prefab)];
    if (!slot) {
        slot = std::make_shared<Pool>(prefab, qty);
        // The pool's link to itself is weak; a shared one would keep the pool alive for ever.
        slot->self = slot;
    }
    return *slot;
}

std::vector<engine::GameObject*> SimplePool::Preload(engine::GameObject* prefab, int qty) {
    std::vector<engine::GameObject*> copies;
    if (prefab == nullptr || qty <= 0) return copies;
    Pool* pool = &Init(prefab, qty);
    copies.reserve(static_cast<std::size_t>(qty));
    for (int i = 0; i < qty; ++i) {
        copies.push_back(pool->Spawn(engine::Vector3::zero(), engine::Quaternion::identity()));
    }
    // Returned only after all were taken: returning each one inside the first loop would let the
    // next Spawn pop the same copy again. With 2 copies shelved and qty 5, 2 are reused, 3 are
    // made and 5 end up shelved.
    for (engine::GameObject* copy : copies) pool->Despawn(copy);
    return copies;
}

engine::GameObject* SimplePool::Spawn(engine::GameObject* prefab, engine::Vector3 position,
                                      engine::Quaternion rotation) {
    if (prefab == nullptr) {
        engine::Debug::LogError("SimplePool: Spawn of a template that is none");
        return nullptr;
    }
    // The size is only reserved space for the stack, not a limit on the number of copies.
    return Init(prefab, DEFAULT_POOL_SIZE).Spawn(position, rotation);
}

void SimplePool::Despawn(engine::GameObject* object) {
    if (object == nullptr) return;
    PoolMember* member = MemberOf(object);
    if (member == nullptr || !member->myPool) {
        engine::Debug::Log("Object '" + object->name() +
                           "' wasn't spawned from a pool. Destroying it instead.");
        engine::Destroy(object);
        return;
    }
    member->myPool->Despawn(object);
}

int SimplePool::GetStackCount(engine::GameObject* prefab) {
    auto& pools = Pools();
    if (!pools) return 0;
    auto it = pools->find(engine::Ref<engine::GameObject>(prefab));
    return it == pools->end() ? 0 : it->second->StackCount();
}

void SimplePool::ClearPool() {
    if (auto& pools = Pools()) pools->clear();
}

void SimplePool::ClearAllPoolType(engine::GameObject* prefab) {
    if (prefab == nullptr) return;
    auto& pools = Pools();
    if (!pools) {
        engine::Debug::Log("pool null");
        pools.emplace();
    }
    auto it = pools->find(engine::Ref<engine::GameObject>(prefab));
    if (it == pools->end()) {
        engine::Debug::Log("not ct,eturn");
        return;
    }
    // The shelved copies are destroyed while the map still holds the pool. Copies in use keep the
    // old pool through their member, and the next Spawn of this template makes a new one.
    it->second->Clear();
    pools->erase(it);
}

void AutoDel::OnEnable() {
    // Reloaded on each switch-on, so a reused copy gets its full time again.
    myCountTemp = delTime;
}

void AutoDel::Update() {
    if (Kivo::ManualCoutdown(myCountTemp, 0.0f) == 1) {
        myCountTemp = Kivo::StopValue;
        SimplePool::Despawn(gameObject());
    }
}

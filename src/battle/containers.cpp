/*
 * Empties, switches and kills the children of the scene's container objects, and fills the effect
 * pools. The three DespawnAll methods hand their own transform to one shared helper, which works
 * on direct children only.
 */
#include "battle/containers.h"

#include <vector>

#include "battle/combat_seam.h"
#include "core/simple_pool.h"

void DespawnActiveChildren(engine::Transform* parent) {
    // Despawning re-parents nothing, but copy anyway: a pool may destroy a stray child.
    const std::vector<engine::Transform*> children = parent->children();
    for (engine::Transform* child : children) {
        if (child->gameObject()->activeInHierarchy()) SimplePool::Despawn(child->gameObject());
    }
}

void ContainerInterface::ActiveAll(bool isActive) {
    for (engine::Transform* child : transform()->children()) child->gameObject()->SetActive(isActive);
}

void ContainerInterface::DespawnAll() { DespawnActiveChildren(transform()); }

void ContainerInterface::KillAll() {
    // Copied because OnKill may move or destroy children while the loop is still walking the list.
    const std::vector<engine::Transform*> children = transform()->children();
    for (engine::Transform* child : children) {
        // Tested at each turn, not beforehand, so a child that an earlier kill switched off is
        // skipped.
        if (!child->gameObject()->activeInHierarchy()) continue;
        if (auto* killable = child->GetComponent<IKillable>()) {
            heathTemp = killable;
            killable->OnKill();
        }
    }
}

void ItemContain::DespawnAll() { DespawnActiveChildren(transform()); }

void EffectContainer::Awake() {
    Instance = this;
    // Each entry refers to the member itself. With all four prefabs set, 10 + 2 + 2 + 4 = 18
    // objects are preloaded; an unset prefab is passed over.
    const struct {
        const engine::AssetRef<engine::GameObject>& prefab;
        int count;
    } pools[] = {{EnemyDestroyEffectPrefab, 10}, {Boss_Die_effect, 2}, {Boss_Break_effect, 2}, {Ping_effect, 4}};
    for (const auto& pool : pools) {
        if (pool.prefab) SimplePool::Preload(pool.prefab.get(), pool.count);
    }
}

void EffectContainer::DespawnAll() { DespawnActiveChildren(transform()); }

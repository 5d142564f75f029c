/*
 * Manages the battle's enemies through two parents, one for flying and one for parked ones, and
 * plays their sounds. Awake publishes the container and looks up the shared audio source that
 * PlaySound needs. DespawnAll and KillAll both walk a list taken by ActiveChildren, not the live
 * hierarchy.
 */
#include "combat/enemies_contain.h"

#include <string>
#include <vector>

#include "combat/base_enemy.h"
#include "core/game_utils.h"
#include "core/simple_pool.h"
#include "engine/base/base.h"

namespace {

// The children of `parent` active in the hierarchy, collected before any of them moves.
std::vector<engine::GameObject*> ActiveChildren(engine::Transform* parent) {
    // DespawnAll reparents enemies while walking this result; doing so over children() itself
    // would change the list under the loop.
    std::vector<engine::GameObject*> active;
    if (parent == nullptr) return active;
    for (engine::Transform* child : parent->children()) {
        if (child->gameObject()->activeInHierarchy()) active.push_back(child->gameObject());
    }
    return active;
}

}  // namespace

void EnemiesContain::Awake() {
    Instance = this;
    CombatServices::enemies = this;
    _audioSource = GetComponent<engine::AudioSource>();
    GameUtils::AddHandler<GameEvent::OnAEnemySpawn>(this, &EnemiesContain::OnAEnemySpawn);
    GameUtils::AddHandler<GameEvent::OnAEnemyDead>(this, &EnemiesContain::OnAEnemyDead);
}

void EnemiesContain::PlaySound(engine::AudioClipPtr au) {
    if (engine::AudioSource* source = _audioSource.get(); source && au) source->PlayOneShot(std::move(au));
}

void EnemiesContain::DespawnAll() {
    for (engine::GameObject* enemy : ActiveChildren(EnemyActive.get())) {
        SimplePool::Despawn(enemy);
        if (_enemyDisactive) enemy->transform()->SetParent(_enemyDisactive.get());
    }
    for (engine::GameObject* enemy : ActiveChildren(_enemyDisactive.get())) SimplePool::Despawn(enemy);
}

void EnemiesContain::KillAll() {
    // The count includes inactive children, so with 5 children of which 3 are active this logs
    // "kill5" while at most 3 are killed.
    engine::Debug::Log("kill" + std::to_string(EnemyActive ? EnemyActive->childCount() : 0));
    for (engine::GameObject* child : ActiveChildren(EnemyActive.get())) {
        if (auto* enemy = child->GetComponent<BaseEnemy>()) {
            enemy->ResetEnemy();
            enemy->OnKill();
        }
    }
}

// The conversion to the interface needs BaseEnemy's full definition, which the header only
// forward-declares.
IDropMarks* EnemiesContain::DropMarksOf(BaseEnemy* enemy) { return enemy; }

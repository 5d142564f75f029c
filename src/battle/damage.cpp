#include "battle/damage.h"

#include "battle/character.h"
#include "core/kivo.h"

namespace {

IHeath* HealthOf(engine::Component* c) { return c ? c->GetComponent<IHeath>() : nullptr; }

}  // namespace

void OneTimeDamage::Damage(engine::Transform* collider, float damage) {
    if (IHeath* target = HealthOf(collider)) target->TakeDamage(damage, false);
}

void AreaDamage::Damage(engine::Transform* collider, float damage) {
    if (collider == nullptr) return;
    if (collider->CompareTag(ValueManager::TagManager::TAG_ENEMYBOSS)) {
        DamageOnPositionBoss(collider->position(), damage);
    } else {
        DamageOnPosition(collider->position(), damage);
    }
}

void AreaDamage::DamageOnPosition(engine::Vector3 position, float damage) {
    Blast(position, radius * _modifySize, damage, true);
}

void AreaDamage::DamageOnPositionBoss(engine::Vector3 position, float damage) {
    Blast(position, radius * _modifySize * 10.0f, damage, false);
}

void AreaDamage::Blast(engine::Vector3 position, float reach, float damage, bool directDam) {
    const std::vector<engine::Collider2D*> hits =
        engine::Physics2D::OverlapCircleAll({position.x, position.y}, reach, maskLayer);
    _colliders.assign(hits.begin(), hits.end());
    // Victims lie spread over memory, and each hit waits on its collider's object, then on the
    // damage interface found there: the objects of the hits two stages on and the interfaces of
    // the hits one stage on are fetched ahead. Only fetched: the hit itself still looks its
    // target up, after the deaths before it. Queried colliders stay in memory for the frame.
    constexpr std::size_t kStage = 4;
    const std::size_t n = hits.size();
    for (std::size_t i = 0; i < n && i < 2 * kStage; ++i) __builtin_prefetch(hits[i]->gameObject());
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 2 * kStage < n) __builtin_prefetch(hits[i + 2 * kStage]->gameObject());
        if (i + kStage < n) {
            if (IHeath* ahead = HealthOf(hits[i + kStage])) __builtin_prefetch(ahead);
        }
        // An earlier victim's death may have switched later colliders off or destroyed them
        // (which their handles in _colliders would read as none too).
        if (!engine::Object::IsAlive(hits[i])) continue;
        if (IHeath* target = HealthOf(hits[i])) target->TakeDamage(damage, directDam);
    }
}

void DamageLink::TakeDamage(float dame, bool directDam) {
    if (BaseCharacter* owner = baseE.get()) owner->TakeDamage(dame, directDam);
}

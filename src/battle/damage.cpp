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
    for (const engine::Ref<engine::Collider2D>& hit : _colliders) {
        // An earlier victim's death may have switched later colliders off or destroyed them.
        if (IHeath* target = HealthOf(hit.get())) target->TakeDamage(damage, directDam);
    }
}

void DamageLink::TakeDamage(float dame, bool directDam) {
    if (BaseCharacter* owner = baseE.get()) owner->TakeDamage(dame, directDam);
}

/*
 * Keeps a boss's visible damage in step with its health. Init gathers the child objects and
 * spreads them evenly over the lower half of the health bar, so it has to run before UpdateStatus.
 * UpdateStatus compares the health percentage with the threshold for the current index and hands
 * over to ActiveCrack, which advances the index, shows or drops one child and spawns a break
 * effect there.
 */
#include "combat/boss_crack_manager.h"

#include <limits>

#include "battle/containers.h"
#include "core/function_extension.h"
#include "core/simple_pool.h"
#include "engine/base/base.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"

void BossCrackManager::Init() {
    cracks.clear();
    for (engine::Transform* child : transform()->children()) {
        cracks.emplace_back(child);
        child->gameObject()->SetActive(_crackType == CrackType::DropAfterStep);
    }
    crackIndex = -1;
    // No cracks: an infinite step, and the rule then applies none.
    crackStep = cracks.empty() ? std::numeric_limits<float>::infinity() : 50.0f / static_cast<float>(cracks.size());
}

// With 5 cracks the step is 10: indexes -1 and 0 both pass at 50, index 1 at 40, and index 3 lets
// the last crack through at 20.
void BossCrackManager::UpdateStatus(float HPPercent) {
    if (HPPercent <= 50.0f && HPPercent <= 50.0f - crackStep * static_cast<float>(crackIndex)) ActiveCrack();
}

void BossCrackManager::ActiveCrack() {
    if (crackIndex >= static_cast<int>(cracks.size()) - 1) return;
    // Moves on before the null check, so a child that is gone uses up its turn instead of blocking
    // the later ones.
    ++crackIndex;
    engine::Transform* crack = cracks[static_cast<std::size_t>(crackIndex)].get();
    if (!crack) return;
    namespace tw = engine::tween;
    if (_crackType == CrackType::ShowAfterStep) {
        crack->gameObject()->SetActive(true);
    } else {
        const auto fall = static_cast<float>(engine::Random::Range(-3, -5));
        tw::MoveY(crack, fall, 3.0f).SetRelative();
        const auto angle = static_cast<float>(engine::Random::Range(-360, 360) * engine::Random::Range(1, 5));
        tw::RotateLocal(crack, {0.0f, 0.0f, angle}, static_cast<float>(engine::Random::Range(3, 5)),
                        tw::RotateMode::FastBeyond360);
        if (auto* sprite = crack->GetComponent<engine::SpriteRenderer>()) FunctionExtension::DoAlpha(sprite, 0.5f, 5.0f);
        // The delay matches the 3 s fall; a longer spin or fade is cut off here.
        engine::Destroy(crack->gameObject(), 3.0f);
    }
    EffectContainer* effects = EffectContainer::Instance.get();
    if (effects && effects->Boss_Break_effect)
        _temp = SimplePool::Spawn(effects->Boss_Break_effect.get(), crack->position(), engine::Quaternion::identity());
}

void BossCrackManager::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("_crackType", _crackType);
    v("crackStep", crackStep);
}

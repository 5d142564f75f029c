/*
 * Runs a wave of segments that grows and fades along two curves. Awake routes each segment's
 * trigger to TriggerPartAction, which deals the damage, switches that segment off and ends the
 * wave once none is active. Update can also end it by time or when no segment is visible. OnEnable
 * undoes the previous flight, so one pooled wave can be launched again.
 */
#include "combat/rainbow.h"

#include "combat/projectiles.h"
#include "core/function_extension.h"
#include "core/simple_pool.h"
#include "engine/time/time.h"

void RainbowBehaviour::Awake() {
    for (const engine::Ref<RainbowPart>& part : parts) {
        if (part) part->TriggerAction = [this](engine::Collider2D* c, RainbowPart* p) { TriggerPartAction(c, p); };
    }
    // Update goes on evaluating past animTime while the wave lives, so the scale curve must hold
    // its last value.
    animCurve.postWrapMode = engine::WrapMode::ClampForever;
}

void RainbowBehaviour::OnEnable() {
    timerSinceLaunch = 0.0f;
    // Segments that hit during the last flight were switched off and must come back on.
    for (const engine::Ref<RainbowPart>& part : parts) if (part) part->ResetPart();
    _currentScale = kStartScale;
    transform()->SetLocalScale(engine::Vector3::one() * kStartScale);
    SetTranparent(1.0f);
}

void RainbowBehaviour::SetTranparent(float alpha) {
    _currentTranparent = alpha;
    for (const engine::Ref<RainbowPart>& part : parts) if (part) part->SetTranparent(alpha);
}

bool RainbowBehaviour::CheckRenderVisible() const {
    for (const engine::Ref<RainbowPart>& part : parts) {
        if (part && part->gameObject()->activeSelf() && part->IsVisible()) return true;
    }
    return false;
}

void RainbowBehaviour::Update() {
    if (_movementType) _movementType->Move(gameObject());
    if (!CheckRenderVisible() && lifeTime < 0.0f) {
        SimplePool::Despawn(gameObject());
        return;
    }
    timerSinceLaunch += engine::Time::deltaTime();
    if (timerSinceLaunch > lifeTime && lifeTime > 0.0f) {
        if (_damageType) _damageType->DamageOnPosition(transform()->position(), Damage());
        OnDeath();
        // OnDeath has parked and despawned the wave, so its scale and opacity are left alone.
        return;
    }
    _currentScale = animCurve.Evaluate(timerSinceLaunch / animTime);
    // With animTime 0.4, a wave 0.2 seconds old reads the curves at 0.5; a scale of 0.8 there and
    // a MaxSize of 3 give 2.4.
    transform()->SetLocalScale(engine::Vector3::one() * (_currentScale * MaxSize()));
    SetTranparent(alphaCurve.Evaluate(timerSinceLaunch / animTime));
}

void RainbowBehaviour::TriggerPartAction(engine::Collider2D* collider, RainbowPart* part) {
    if ((effectLayers & (1 << collider->gameObject()->layer())) == 0) return;
    // Unlike a plain projectile, a segment without a damage object still vanishes on a hit.
    if (_damageType) _damageType->Damage(collider->transform(), Damage());
    // Switched off before the scan below, which would otherwise find this segment active and never
    // reach OnDeath.
    part->gameObject()->SetActive(false);
    SpawnKillEffect(part->transform()->position());
    for (const engine::Ref<RainbowPart>& other : parts) {
        if (other && other->gameObject()->activeSelf()) return;
    }
    OnDeath();
}

void RainbowBehaviour::OnDeath() {
    // The action runs before the move to kParkedAt, so it still finds the wave where it died.
    if (_actionType) _actionType->DoAction(gameObject());
    transform()->SetPosition(kParkedAt);
    SimplePool::Despawn(gameObject());
}

void RainbowBehaviour::SpawnKillEffect(engine::Vector3 position) { SpawnEffect(killEffect.get(), position); }

void RainbowBehaviour::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("effectLayers", effectLayers);
    v("killEffect", killEffect);
    v("parts", parts);
    v("animCurve", animCurve);
    v("alphaCurve", alphaCurve);
    v("animTime", animTime);
    v("lifeTime", lifeTime);
}

void RainbowPart::SetTranparent(float alpha) {
    if (spriteRenderer) FunctionExtension::SetAlpha(spriteRenderer.get(), alpha);
}

void RainbowPart::OnTriggerEnter2D(engine::Collider2D* other) {
    // The wave's answer may switch this part off; call through a copy.
    const auto action = TriggerAction;
    if (action) action(other, this);
}

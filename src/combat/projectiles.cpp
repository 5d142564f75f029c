/*
 * Runs pooled projectiles from launch to death. Each frame the movement object moves the
 * projectile, which ends by leaving the screen, by running out of time or by touching an object on
 * its layers. In the last two cases the damage object acts first, then OnDeath spawns the kill
 * effect, runs the optional action and returns a non-piercing projectile to the pool. The missile
 * and the bomb change just the kill effect step.
 */
#include "combat/projectiles.h"

#include "battle/containers.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "engine/time/time.h"

engine::ParticleSystem* SpawnEffect(engine::ParticleSystem* prefab, engine::Vector3 position) {
    engine::ParticleSystem* effect = SimplePool::Spawn(prefab, position, engine::Quaternion::identity());
    if (effect && EffectContainer::Instance) effect->transform()->SetParent(EffectContainer::Instance->transform());
    return effect;
}

void BaseProjectileBehaviour::Awake() {
    if (renderer) _defaultSprite = renderer->sprite();
    _defaultKillEffect = killEffect;
    // A near-zero default means the built size is not recorded yet. SetBoxSize may have recorded
    // it already, and the collider read here would then hold a scaled size.
    if (_defaultBoxSize.sqrMagnitude() < 1e-10f && boxCollider) _defaultBoxSize = boxCollider->size();
}

void BaseProjectileBehaviour::OnEnable() {
    timerSinceLaunch = 0.0f;
    enabledFrame_ = engine::Time::frameCount();
    if (trail) trail->Clear();
}

const engine::SpritePtr& BaseProjectileBehaviour::sprite() const {
    static const engine::SpritePtr none;
    return renderer ? renderer->sprite() : none;
}

void BaseProjectileBehaviour::SetSprite(engine::SpritePtr sprite) {
    if (renderer) renderer->SetSprite(sprite ? std::move(sprite) : _defaultSprite);
}

void BaseProjectileBehaviour::ClearSprite() {
    if (renderer) renderer->SetSprite(nullptr);
}

void BaseProjectileBehaviour::SetBoxSize(float size) {
    if (!boxCollider) return;
    if (_defaultBoxSize.sqrMagnitude() < 1e-10f) _defaultBoxSize = boxCollider->size();
    // With a built box of 2 by 1, size 3 gives 6 by 3, and a later size 1 gives 2 by 1 again.
    boxCollider->SetSize(_defaultBoxSize * size);
}

bool BaseProjectileBehaviour::CheckRenderVisible() const {
    // Switched on during a frame, it is drawn at that frame's end; between two frames, at the
    // next one's end. Until then its renderer's visibility is stale.
    if (engine::Time::frameCount() - enabledFrame_ <= 1) return true;
    return renderer && renderer->isVisible();
}

void BaseProjectileBehaviour::Update() {
    if (_movementType) _movementType->Move(gameObject());
    // Leaving the screen is a silent end: no damage, kill effect or action. A lifeTime of 0 passes
    // both this test and the timed one below.
    if (lifeTime < 0.0f && !CheckRenderVisible()) {
        SimplePool::Despawn(gameObject());
        return;
    }
    timerSinceLaunch += engine::Time::deltaTime();
    if (timerSinceLaunch > lifeTime && lifeTime > 0.0f) {
        if (_damageType) _damageType->DamageOnPosition(transform()->position(), Damage());
        OnDeath();
        // A piercing projectile survives its death; past its time it would detonate again
        // every frame and never leave, so a timed detonation always ends its flight.
        SimplePool::Despawn(gameObject());
    }
}

void BaseProjectileBehaviour::OnTriggerEnter2D(engine::Collider2D* other) {
    // effectLayers is a bit mask: an object on layer 8 is hit when the bit worth 256 is set.
    if ((effectLayers & (1 << other->gameObject()->layer())) == 0) return;
    // Without a damage object the touch is ignored and the projectile flies on.
    if (!_damageType) return;
    _damageType->Damage(other->transform(), Damage());
    OnDeath();
}

void BaseProjectileBehaviour::OnDeath() {
    SpawnKillEffect(transform()->position());
    if (_actionType) _actionType->DoAction(gameObject());
    if (!isPiercing) SimplePool::Despawn(gameObject());
}

engine::ParticleSystem* BaseProjectileBehaviour::CurrentKillEffect() const {
    return killEffect ? killEffect.get() : _defaultKillEffect.get();
}

void BaseProjectileBehaviour::SpawnKillEffect(engine::Vector3 position) {
    // A set effectPos wins over the position passed in.
    SpawnEffect(CurrentKillEffect(), effectPos ? effectPos->position() : position);
}

void BaseProjectileBehaviour::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("effectLayers", effectLayers);
    v("effectPos", effectPos);
    v("renderer", renderer);
    v("boxCollider", boxCollider);
    v("killEffect", killEffect);
    v("trail", trail);
    v("lifeTime", lifeTime);
    v("isPiercing", isPiercing);
}

void MissileBehaviour::SpawnKillEffect(engine::Vector3 position) {
    BaseProjectileBehaviour::SpawnKillEffect(position);
    if (MusicManager* music = MusicManager::Instance()) {
        music->PlayOneShot(explosionSound, MusicManager::SourceAudio::Shot);
    }
}

void ExplosiveBombBehaviour::SpawnKillEffect(engine::Vector3 position) {
    if (killEffect) {
        engine::ParticleSystem* effect =
            SimplePool::Spawn(killEffect.get(), position, engine::Quaternion::identity());
        // A Resize to 2 gives a start size of 10. The size is written at each spawn because the
        // pooled effect may still carry another bomb's.
        if (effect) effect->main().startSize = kEffectStartSize * _modifySize;
    }
    if (MusicManager* music = MusicManager::Instance()) {
        music->PlaySingle(explosionSound, MusicManager::SourceAudio::Effect);
    }
}

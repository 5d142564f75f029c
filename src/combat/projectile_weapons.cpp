/*
 * Turns weapon settings into pooled projectiles, a rainbow wave or a timed missile salvo. Each
 * Shoot asks Due first, reads the owner's position, spawns its objects and ends in Fired, which
 * sounds the shot and restarts the gate. InitWeapon has to run before the shooting starts: it
 * stamps the gate and, depending on the weapon, rewinds the entry cycle or looks up the ship's
 * character. Fault joins whatever the settings lack into one string; an empty string means nothing
 * was found lacking.
 */
#include "combat/projectile_weapons.h"

#include <cmath>

#include "combat/enemies.h"
#include "core/context.h"
#include "core/function_extension.h"
#include "core/kivo.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"

namespace {

using Tags = ValueManager::TagManager;

// Turns about the forward axis, so a projectile rotates within the plane of the 2D picture.
engine::Quaternion Turn(float degrees) { return engine::Quaternion::AngleAxis(degrees, engine::Vector3::forward()); }

// Under the bullet container when the scene has one.
void Contain(engine::Component* object) {
    // Without a container the object keeps the parent it has.
    if (BulletContainer::Instance) object->transform()->SetParent(BulletContainer::Instance->InstanceTransform());
}

// A field naming a resource that did not load.
template <class Slot>
bool Unresolved(const Slot& slot) {
    // An empty path is no fault: a slot may be left blank, and the weapon's default can then stand
    // in.
    return !slot.GetPath().empty() && !slot.get();
}

// Adds `what` to the list when the check fails, so one pass reports everything: two failures read
// "projectilePrefab, damageType".
void Require(std::string& fault, bool ok, std::string_view what) {
    if (ok) return;
    if (!fault.empty()) fault += ", ";
    fault += what;
}

// Serves both kinds of entry list. The `requires` test picks the branch at compile time: asset
// references, which may fail to load, or plain records held by value.
template <class Entries>
void RequireEntries(std::string& fault, const Entries& entries) {
    for (const auto& entry : entries) {
        if constexpr (requires { entry.get(); }) {
            Require(fault, entry.get() != nullptr, "a bulletProps record that does not load");
            // A record that did not load has no fields to check, and reading them would
            // dereference null.
            if (!entry) continue;
            Require(fault, !Unresolved(entry->bulletSprite), "an entry's bulletSprite");
            Require(fault, !Unresolved(entry->killEffect), "an entry's killEffect");
        } else {
            Require(fault, !Unresolved(entry.bulletSprite), "an entry's bulletSprite");
            Require(fault, !Unresolved(entry.killEffect), "an entry's killEffect");
        }
    }
}

// The k of projectile i of n, symmetric about the middle (half spacings for an even n).
float Rank(int i, int n) { return static_cast<float>(i) - static_cast<float>(n - 1) / 2.0f; }

}  // namespace

// Returns one of its two arguments by reference, so both must outlive the use of the result. An
// entry's sprite counts only once it has loaded.
const engine::SpriteRef& SpriteRule(const engine::SpriteRef& entry, const engine::SpriteRef& fallback) {
    return entry.get() ? entry : fallback;
}

// ---- the base

void BaseProjectileWeapon::InitWeapon(engine::GameObject* ship) { timeSinceLastShoot = engine::Time::time(); }

bool BaseProjectileWeapon::Due() const {
    return engine::Time::time() > timeSinceLastShoot + fireDelay * Context::firerate;
}

void BaseProjectileWeapon::Fired() {
    if (shotsound) {
        if (MusicManager* music = MusicManager::Instance()) music->PlaySingleOnShotSource(shotsound);
    }
    // Stamps the present time, not the time the shot fell due, so a late shot moves the following
    // ones back and missed shots are never made up.
    timeSinceLastShoot = engine::Time::time();
}

// The checks shared by the weapons built on projectilePrefab. Neither movement nor actionType is
// asked for here; a weapon that needs a certain movement checks it in its own Fault.
std::string BaseProjectileWeapon::Fault() const {
    std::string fault;
    Require(fault, projectilePrefab.get() != nullptr, "projectilePrefab");
    Require(fault, damageType != nullptr, "damageType");
    Require(fault, !Unresolved(shotsound), "shotsound");
    return fault;
}

// Pooled objects come back with the state of their last flight, so each setting is written again
// on every spawn. A new per-shot setting belongs here too, or it leaks from one shot into the
// next.
BaseProjectileBehaviour* BaseProjectileWeapon::SpawnProjectile() {
    BaseProjectileBehaviour* spawned = SimplePool::Spawn(projectilePrefab.get());
    projectile = spawned;
    if (spawned == nullptr) return nullptr;
    spawned->transform()->SetRotation(engine::Quaternion::identity());
    spawned->SetMovement(movement);
    spawned->SetDamageType(damageType);
    spawned->SetActionType(actionType);
    spawned->SetBoxSize(bulletSize);
    spawned->SetDamage(damage);
    spawned->lifeTime = lifeTime;
    // The projectile may last have flown for a piercing weapon. PiercingCannon sets the flag again
    // after Place returns.
    spawned->isPiercing = false;
    return spawned;
}

// SpawnProjectile resets the rotation, so the angle has to be set after it. Returns null when
// nothing was spawned, and callers that go on to use the projectile must test for that.
BaseProjectileBehaviour* BaseProjectileWeapon::Place(engine::Vector3 position, float angle,
                                                     const engine::SpriteRef& sprite,
                                                     const engine::AssetRef<engine::ParticleSystem>& effect) {
    BaseProjectileBehaviour* p = SpawnProjectile();
    if (p == nullptr) return nullptr;
    p->transform()->SetPosition(position);
    p->transform()->SetRotation(Turn(angle));
    p->SetSprite(sprite.get());
    p->SetKillEffect(effect);
    Contain(p);
    return p;
}

// The strings are the names under which the visitor sees the fields. timeSinceLastShoot and
// projectile are run-time state and stay out.
void BaseProjectileWeapon::VisitFields(engine::FieldVisitor& v) {
    v("projectilePrefab", projectilePrefab);
    v("fireDelay", fireDelay);
    v("damage", damage);
    v("lifeTime", lifeTime);
    v("totalTime", totalTime);
    v("bulletSize", bulletSize);
    v("movement", movement);
    v("damageType", damageType);
    v("actionType", actionType);
    v("shotsound", shotsound);
    v("UpgradedValue", UpgradedValue);
}

// ---- straight cannons

bool DefaultCanon::Shoot(engine::GameObject* owner) {
    if (!Due()) return false;
    const engine::Vector3 at = owner->transform()->position();
    // All entries leave in the same frame from one reading of the owner's position. Each record
    // must have loaded, which Fault checks.
    for (const auto& entry : bulletProps) {
        Place(at + entry->offsetPosition, static_cast<float>(entry->startAngle),
              SpriteRule(entry->bulletSprite, defaultBulletSprite),
              entry->killEffect ? entry->killEffect : defaultKillEffect);
    }
    // Outside the loop: the whole volley makes one sound and one stamp, even when the entry list
    // is empty.
    Fired();
    return true;
}

std::vector<engine::GameObject*> DefaultCanon::PreloadObject() {
    return TopUpPool(projectilePrefab ? projectilePrefab->gameObject() : nullptr, kPoolSize);
}

std::string DefaultCanon::Fault() const {
    std::string fault = BaseProjectileWeapon::Fault();
    RequireEntries(fault, bulletProps);
    Require(fault, !Unresolved(defaultBulletSprite), "defaultBulletSprite");
    Require(fault, !Unresolved(defaultKillEffect), "defaultKillEffect");
    return fault;
}

void DefaultCanon::VisitFields(engine::FieldVisitor& v) {
    BaseProjectileWeapon::VisitFields(v);
    v("bulletProps", bulletProps);
    v("defaultBulletSprite", defaultBulletSprite);
    v("defaultKillEffect", defaultKillEffect);
    v("initTip", initTip);
}

void GatlingCannon::InitWeapon(engine::GameObject* ship) {
    BaseProjectileWeapon::InitWeapon(ship);
    _ship = ship ? ship->GetComponent<BaseCharacter>() : nullptr;
}

bool GatlingCannon::Shoot(engine::GameObject* owner) {
    if (!Due()) return false;
    const engine::Vector3 at = owner->transform()->position();
    for (const auto& entry : bulletProps) {
        // Drawn inside the loop, so the entries of one volley scatter independently. With
        // offsetXPos 0.2, an entry at x offset 1 starts between 0.8 and 1.2 from the owner; its
        // height is unchanged.
        const engine::Vector3 shift(engine::Random::Range(-offsetXPos, offsetXPos), 0.0f, 0.0f);
        Place(at + entry->offsetPosition + shift, static_cast<float>(entry->startAngle),
              SpriteRule(entry->bulletSprite, defaultBulletSprite),
              entry->killEffect ? entry->killEffect : defaultKillEffect);
    }
    Fired();
    return true;
}

std::vector<engine::GameObject*> GatlingCannon::PreloadObject() {
    return TopUpPool(projectilePrefab ? projectilePrefab->gameObject() : nullptr, kPoolSize);
}

std::string GatlingCannon::Fault() const {
    std::string fault = BaseProjectileWeapon::Fault();
    RequireEntries(fault, bulletProps);
    Require(fault, !Unresolved(defaultBulletSprite), "defaultBulletSprite");
    Require(fault, !Unresolved(defaultKillEffect), "defaultKillEffect");
    return fault;
}

void GatlingCannon::VisitFields(engine::FieldVisitor& v) {
    BaseProjectileWeapon::VisitFields(v);
    v("bulletProps", bulletProps);
    v("defaultBulletSprite", defaultBulletSprite);
    v("defaultKillEffect", defaultKillEffect);
    v("offsetXPos", offsetXPos);
}

bool PiercingCannon::Shoot(engine::GameObject* owner) {
    if (!Due()) return false;
    const engine::Vector3 at = owner->transform()->position();
    // An empty reference that resolves to no sprite, passed in place of the sprite rule. It is
    // static because Place takes a reference and each shot can share the same one.
    static const engine::SpriteRef ownSprite;
    for (const auto& entry : bulletProps) {
        BaseProjectileBehaviour* p = Place(at + entry->offsetPosition, static_cast<float>(entry->startAngle), ownSprite,
                                           entry->killEffect ? entry->killEffect : defaultKillEffect);
        // Has to follow Place, whose SpawnProjectile call clears the flag.
        if (p) p->isPiercing = true;
    }
    Fired();
    return true;
}

std::string PiercingCannon::Fault() const {
    std::string fault = BaseProjectileWeapon::Fault();
    RequireEntries(fault, bulletProps);
    Require(fault, !Unresolved(defaultKillEffect), "defaultKillEffect");
    return fault;
}

void PiercingCannon::VisitFields(engine::FieldVisitor& v) {
    BaseProjectileWeapon::VisitFields(v);
    v("bulletProps", bulletProps);
    v("defaultKillEffect", defaultKillEffect);
}

// ---- the fan

void FolkCannon::InitWeapon(engine::GameObject* ship) {
    BaseProjectileWeapon::InitWeapon(ship);
    // Cloning a weapon copies the position in the cycle as well, so this rewind is what makes
    // every arming begin with the first entry.
    entries_.Restart();
}

bool FolkCannon::Shoot(engine::GameObject* owner) {
    if (!Due()) return false;
    // One entry per shot, unlike the cannons above, which fire all of theirs at once. Next also
    // moves the cycle on, so call it only after the gate has passed; null means the list is empty.
    if (const FolkBulletProperties* entry = entries_.Next(bulletProps, TypeName())) {
        const engine::Vector3 at = owner->transform()->position();
        for (int i = 0; i < entry->count; ++i) {
            // With count 4, offset 0.2 and angle 10 the ranks are -1.5, -0.5, 0.5 and 1.5. The
            // first projectile starts 0.3 to the right and 0.075 down, turned by -15 degrees. An
            // odd count has a middle projectile at rank 0, which is neither shifted nor turned.
            const float k = Rank(i, entry->count);
            Place(at + engine::Vector3(-k * entry->offset, -std::fabs(k) * kDropPerRank, 0.0f), k * entry->angle,
                  SpriteRule(entry->bulletSprite, defaultBulletSprite),
                  entry->killEffect ? entry->killEffect : defaultKillEffect);
        }
    }
    Fired();
    return true;
}

std::vector<engine::GameObject*> FolkCannon::PreloadObject() {
    return TopUpPool(projectilePrefab ? projectilePrefab->gameObject() : nullptr, kPoolSize);
}

std::string FolkCannon::Fault() const {
    std::string fault = BaseProjectileWeapon::Fault();
    RequireEntries(fault, bulletProps);
    Require(fault, !Unresolved(defaultBulletSprite), "defaultBulletSprite");
    Require(fault, !Unresolved(defaultKillEffect), "defaultKillEffect");
    return fault;
}

// The cycle position in entries_ is run-time state and is not visited.
void FolkCannon::VisitFields(engine::FieldVisitor& v) {
    BaseProjectileWeapon::VisitFields(v);
    v("bulletProps", bulletProps);
    v("defaultBulletSprite", defaultBulletSprite);
    v("defaultKillEffect", defaultKillEffect);
}

// ---- the ring of seekers

void SwampCannon::InitWeapon(engine::GameObject* ship) {
    BaseProjectileWeapon::InitWeapon(ship);
    entries_.Restart();
}

// The target is kept from shot to shot; the searches run only once it is untagged, destroyed or
// inactive. Calling this can therefore change the remembered target as well as return a point.
engine::Vector3 SwampCannon::FindValidPosition(engine::GameObject* owner) {
    if (_target && _target->CompareTag(Tags::TAG_UNTAGGED)) _target = nullptr;
    if (!_target || !_target->gameObject()->activeInHierarchy()) {
        engine::GameObject* found = FunctionExtension::FindClosestObjectWithTag(owner, Tags::TAG_ENEMY);
        // Each further search runs only when the one before found nothing, so ordinary enemies
        // come before a boss, and a boss before a bonus enemy.
        if (found == nullptr) found = engine::GameObject::FindWithTag(Tags::TAG_ENEMYBOSS);
        if (found == nullptr) found = engine::GameObject::FindWithTag(Tags::TAG_ENEMY_BONUS);
        _targetObject = found;
        // Both references are set together. When nothing was found they are cleared, and the next
        // shot searches again.
        _target = found ? found->transform() : nullptr;
    }
    if (engine::Transform* target = _target.get()) return target->position();
    return owner->transform()->position() + engine::Vector3(0.0f, kAimAbove, 0.0f);
}

bool SwampCannon::Shoot(engine::GameObject* owner) {
    if (!Due()) return false;
    // Taken once before the ring is spawned, so all its projectiles share one aim point, the
    // target's position at the moment of the shot.
    const engine::Vector3 aim = FindValidPosition(owner);
    auto seeker = std::dynamic_pointer_cast<DelaySeekerMovement>(movement);
    if (const SwampBulletProperties* entry = entries_.Next(bulletProps, TypeName())) {
        const engine::Vector3 at = owner->transform()->position();
        for (int j = 0; j < entry->count; ++j) {
            // Spreads the ring evenly: count 4 with offsetAngle 45 gives 45, 135, 225 and 315
            // degrees.
            const float angle = 360.0f / static_cast<float>(entry->count) * static_cast<float>(j) + entry->offsetAngle;
            BaseProjectileBehaviour* p = Place(at, angle, SpriteRule(entry->bulletSprite, defaultBulletSprite),
                                               entry->killEffect ? entry->killEffect : defaultKillEffect);
            if (p == nullptr) continue;
            // Each projectile needs a movement of its own, as the target, the straight time and
            // the clock are set per flight; writing them to the weapon's movement would alter the
            // shared prototype. The clone replaces the movement SpawnProjectile has just set.
            _delayMovement = seeker->Clone();
            _delayMovement->SetTargetPosition(aim);
            _delayMovement->SetLinearTime(entry->linerTime);
            _delayMovement->ResetTime();
            p->SetMovement(_delayMovement);
        }
    }
    Fired();
    return true;
}

std::vector<engine::GameObject*> SwampCannon::PreloadObject() {
    return TopUpPool(projectilePrefab ? projectilePrefab->gameObject() : nullptr, kPoolSize);
}

std::string SwampCannon::Fault() const {
    std::string fault = BaseProjectileWeapon::Fault();
    // The cast yields null for a missing movement as well as for one of another type, so both are
    // reported. Shoot depends on this check, since it clones through the same cast.
    Require(fault, dynamic_cast<const DelaySeekerMovement*>(movement.get()) != nullptr,
            "a DelaySeekerMovement as its movement");
    RequireEntries(fault, bulletProps);
    Require(fault, !Unresolved(defaultBulletSprite), "defaultBulletSprite");
    Require(fault, !Unresolved(defaultKillEffect), "defaultKillEffect");
    return fault;
}

void SwampCannon::VisitFields(engine::FieldVisitor& v) {
    BaseProjectileWeapon::VisitFields(v);
    v("bulletProps", bulletProps);
    v("defaultBulletSprite", defaultBulletSprite);
    v("defaultKillEffect", defaultKillEffect);
}

// ---- the rainbow wave

bool RainbowCannon::Shoot(engine::GameObject* owner) {
    if (!Due()) return false;
    // Spawns from the pool directly, since the wave is a RainbowBehaviour and not a projectile of
    // projectilePrefab. The settings SpawnProjectile would make are therefore repeated here as far
    // as they apply to a wave.
    if (RainbowBehaviour* wave = SimplePool::Spawn(rainbowPrefab.get())) {
        wave->transform()->SetRotation(engine::Quaternion::identity());
        wave->SetMovement(movement);
        wave->SetDamageType(damageType);
        wave->SetActionType(actionType);
        wave->SetDamage(damage);
        wave->SetMaxSize(maxSize);
        wave->lifeTime = lifeTime;
        // A lifeTime of 2 s gives 1.8 s of growth and leaves 0.2 s at full size.
        wave->animTime = kAnimShare * lifeTime;
        wave->transform()->SetPosition(owner->transform()->position());
        Contain(wave);
    }
    Fired();
    return true;
}

std::vector<engine::GameObject*> RainbowCannon::PreloadObject() {
    return TopUpPool(rainbowPrefab ? rainbowPrefab->gameObject() : nullptr, kPoolSize);
}

// Does not build on the base check, which would demand a projectilePrefab this weapon never
// spawns.
std::string RainbowCannon::Fault() const {
    std::string fault;
    Require(fault, rainbowPrefab.get() != nullptr, "rainbowPrefab");
    Require(fault, damageType != nullptr, "damageType");
    Require(fault, !Unresolved(shotsound), "shotsound");
    return fault;
}

void RainbowCannon::VisitFields(engine::FieldVisitor& v) {
    BaseProjectileWeapon::VisitFields(v);
    v("rainbowPrefab", rainbowPrefab);
    v("maxSize", maxSize);
}

// ---- the missile salvo

void DefaultMissile::InitWeapon(engine::GameObject* ship) {
    BaseProjectileWeapon::InitWeapon(ship);
    _ship = ship ? ship->GetComponent<BaseCharacter>() : nullptr;
    // Kept when the weapon is armed again. Shoot tests for it, so a weapon that was never armed
    // starts no salvo.
    if (!_waitHere) _waitHere = std::make_shared<engine::WaitForSeconds>(kSalvoStep);
}

bool DefaultMissile::Shoot(engine::GameObject* owner) {
    if (!Due()) return false;
    if (_ship && _waitHere) {
        // The copy fixes the weapon's own fields for this salvo, so later changes to them do not
        // reach missiles still to come. The copy's `projectile` follows the launches, while this
        // weapon's does not.
        _shootSequence = _ship->StartRoutine(Salvo(std::make_shared<DefaultMissile>(*this), owner));
    }
    // The gate counts from the start of the salvo, not its end: five entries take about 0.5 s, so
    // with a delay of 0.3 s a second salvo begins while the first still runs.
    Fired();
    return true;
}

// Both parameters are taken by value because the routine lives on after Shoot returns; a reference
// could dangle at the first wait.
engine::Routine DefaultMissile::Salvo(std::shared_ptr<DefaultMissile> weapon, engine::Ref<engine::GameObject> owner) {
    for (const auto& entry : weapon->bulletProps) {
        // Tested before every missile, as the owner may be destroyed during a wait; the rest of
        // the salvo is then dropped.
        if (!owner) co_return;
        BaseProjectileBehaviour* p = weapon->SpawnProjectile();
        if (p != nullptr) {
            p->transform()->SetPosition(owner->transform()->position() + entry->offsetPosition);
            p->transform()->SetRotation(Turn(static_cast<float>(entry->startAngle)));
            p->SetSprite(SpriteRule(entry->bulletSprite, weapon->defaultBulletSprite).get());
            Contain(p);
        }
        // Waits after a failed spawn too, so a missing missile leaves a gap and does not pull the
        // later ones forward.
        co_await *weapon->_waitHere;
    }
}

std::vector<engine::GameObject*> DefaultMissile::PreloadObject() {
    return TopUpPool(projectilePrefab ? projectilePrefab->gameObject() : nullptr, kPoolSize);
}

std::string DefaultMissile::Fault() const {
    std::string fault = BaseProjectileWeapon::Fault();
    RequireEntries(fault, bulletProps);
    Require(fault, !Unresolved(defaultBulletSprite), "defaultBulletSprite");
    return fault;
}

// The ship, the wait object and the routine handle are made at run time and are not visited.
void DefaultMissile::VisitFields(engine::FieldVisitor& v) {
    BaseProjectileWeapon::VisitFields(v);
    v("bulletProps", bulletProps);
    v("defaultBulletSprite", defaultBulletSprite);
    v("initTip", initTip);
}

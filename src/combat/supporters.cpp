/*
 * Runs escort drones that share one launch cycle: arm the weapon on the anchor, let Update fire
 * it, and stop it by a timer routine. The templates at the top hold that cycle for the two weapon
 * carriers, and the bazooka puts a charge in front of it. The bomber has no weapon or timer; its
 * trigger contacts deal the damage, paced by a single time stamp. The missile launcher is a weapon
 * for such a supporter and runs its salvo as a routine on it.
 */
#include "combat/supporters.h"

#include "combat/bullet_container.h"
#include "combat/gadget_behaviours.h"
#include "combat/projectiles.h"
#include "core/kivo.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "core/yielders.h"

namespace {

using Tags = ValueManager::TagManager;

// What BaseSupporter and DragonHeadSupporter share; S has their common members.
template <class S>
engine::GameObject* Anchor(const S& s) {
    // Ship without a target falls back to the supporter itself.
    if (s.anchorObject != SupporterAnchor::Self && s.target) return s.target->gameObject();
    return s.gameObject();
}

engine::Routine StopAfter(ISupporter* supporter, float seconds) {
    co_await Yielders::Get(seconds);
    supporter->StopWeapon();
}

template <class S>
void Launch(S& s) {
    s.SetCanShoot(true);
    if (!s.supWeapon) return;
    s.supWeapon->InitWeapon(s.AnchorObject());
    // With a TotalTime of 5, launches at 0 and 3 s set stops at 5 and 8 s, so the second launch
    // fires for only 2 s.
    s.StartRoutine(StopAfter(&s, s.supWeapon->TotalTime()));
}

template <class S>
void Stop(S& s) {
    if (s.supWeapon) s.supWeapon->StopShoot();
    s.SetCanShoot(false);
}

template <class S>
void FollowStep(S& s) {
    if (s.target && s.followTarget) s.followTarget->Follow(s.transform(), s.target.get());
}

}  // namespace

// ---- the base supporter

engine::GameObject* BaseSupporter::AnchorObject() const { return Anchor(*this); }

void BaseSupporter::Shoot() { Launch(*this); }

void BaseSupporter::StopWeapon() { Stop(*this); }

void BaseSupporter::Update() {
    // Asked every frame; the weapon itself decides whether this frame fires. The owner passed is
    // the supporter, even when the weapon was armed on the ship.
    if (_canShoot && supWeapon) supWeapon->Shoot(gameObject());
}

void BaseSupporter::FixedUpdate() { FollowStep(*this); }

void BaseSupporter::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("target", target);
    v.SharedStrategy("followTarget", followTarget);
    v("anchorObject", anchorObject);
    v("supWeapon", supWeapon);
}

// ---- the bazooka

void BazookaSupporter::Shoot() { StartRoutine(Charge()); }

engine::Routine BazookaSupporter::Charge() {
    if (chargeParticle) chargeParticle->Play();
    if (MusicManager* music = MusicManager::Instance()) music->PlaySingleOnShotSource(chargeSound);
    co_await Yielders::Get(kChargeSeconds);
    // The qualified call skips the virtual override; a plain Shoot() would start another charge
    // and never launch. The weapon's TotalTime counts from here.
    BaseSupporter::Shoot();
}

void BazookaSupporter::VisitFields(engine::FieldVisitor& v) {
    BaseSupporter::VisitFields(v);
    v("chargeParticle", chargeParticle);
    v("chargeSound", chargeSound);
}

// ---- the dragon head

engine::GameObject* DragonHeadSupporter::AnchorObject() const { return Anchor(*this); }

void DragonHeadSupporter::Shoot() { Launch(*this); }

void DragonHeadSupporter::StopWeapon() { Stop(*this); }

void DragonHeadSupporter::Update() {
    if (!_canShoot || !supWeapon) return;
    // The trigger is set only on frames in which the weapon reports a shot.
    if (supWeapon->Shoot(gameObject()) && animator) animator->SetTrigger(kShootTrigger);
}

void DragonHeadSupporter::FixedUpdate() { FollowStep(*this); }

void DragonHeadSupporter::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("target", target);
    v.SharedStrategy("followTarget", followTarget);
    v("supWeapon", supWeapon);
    v("anchorObject", anchorObject);
    v("animator", animator);
}

// ---- the bomber

void BomberSupporter::Shoot() { ShowActive(true); }

void BomberSupporter::StopWeapon() { ShowActive(false); }

void BomberSupporter::ShowActive(bool active) {
    _canShoot = active;
    if (animator) animator->SetBool(ACTIVE_ANIMKEY, active);
}

void BomberSupporter::FixedUpdate() {
    if (!target) return;
    if (followTarget) {
        followTarget->Follow(transform(), target.get());
    } else if (!noFollowLogged_) {
        // This runs every physics step, so the flag keeps the log to one line.
        noFollowLogged_ = true;
        engine::Debug::LogError("Bomber " + engine::Quoted(gameObject()->name()) +
                                " has no follow strategy: it stays where it is");
    }
}

void BomberSupporter::OnTriggerEnter2D(engine::Collider2D* other) {
    EnterTrigger(other);
    HitCheck(other);
}

void BomberSupporter::OnTriggerStay2D(engine::Collider2D* other) {
    // An object already deactivated gets no further ticks while its contact is still reported.
    if (other->gameObject()->activeInHierarchy()) HitCheck(other);
}

void BomberSupporter::EnterTrigger(engine::Collider2D* other) {
    if ((layermask & (1 << other->gameObject()->layer())) != 0) SpawnKillEffect(other->transform()->position());
}

void BomberSupporter::HitCheck(engine::Collider2D* other) {
    if ((layermask & (1 << other->gameObject()->layer())) == 0) return;
    // One time stamp serves all contacts, so of two enemies touched at once only the first gets
    // the tick. A Damage of 50 gives 5 per tick.
    if (ContactTick::Open(_timeSinceLastShoot) && other->CompareTag(Tags::TAG_ENEMY)) {
        if (_damageType) {
            _damageType->Damage(other->transform(), Damage * ContactTick::kShare);
            _timeSinceLastShoot = engine::Time::time();
        } else if (!noDamageLogged_) {
            noDamageLogged_ = true;
            engine::Debug::LogError("Bomber " + engine::Quoted(gameObject()->name()) +
                                    " has no damage strategy: its contacts do nothing");
        }
    }
    CheckTrigger(other);
}

void BomberSupporter::SpawnKillEffect(engine::Vector3 position) { SpawnEffect(killEffect.get(), position); }

void BomberSupporter::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("target", target);
    v.SharedStrategy("followTarget", followTarget);
    v("animator", animator);
    v("layermask", layermask);
    v("killEffect", killEffect);
    v.SharedStrategy("_damageType", _damageType);
    v("Damage", Damage);
}

// ---- the one-salvo launcher

void SupporterMissile::InitWeapon(engine::GameObject* ship) {
    BaseProjectileWeapon::InitWeapon(ship);
    engine::Behaviour* runner = nullptr;
    // A supporter is both ISupporter and Behaviour, so the cast crosses between the two bases;
    // starting a routine needs the Behaviour side.
    if (ship) runner = dynamic_cast<engine::Behaviour*>(ship->GetComponent<ISupporter>());
    _ship = runner;
    if (!_waitHere) _waitHere = std::make_shared<engine::WaitForSeconds>(kSalvoStep);
    _isShoot = false;
}

bool SupporterMissile::Shoot(engine::GameObject* owner) {
    if (_isShoot) return false;
    // Set before the check below, so an arming without a supporter warns once and not every frame.
    _isShoot = true;
    if (!_ship) {
        engine::Debug::LogWarning("SupporterMissile is armed on an object without a supporter: no salvo");
        return false;
    }
    // The salvo works on a copy held by shared pointer, which lives as long as the routine even if
    // this weapon goes away.
    _shootSequence = _ship->StartRoutine(Salvo(std::make_shared<SupporterMissile>(*this), owner));
    Fired();
    return true;
}

engine::Routine SupporterMissile::Salvo(std::shared_ptr<SupporterMissile> weapon, engine::Ref<engine::GameObject> owner) {
    for (const auto& entry : weapon->bulletProps) {
        // The owner may be destroyed between two missiles; the rest of the salvo is then dropped.
        if (!owner) co_return;
        if (BaseProjectileBehaviour* p = weapon->SpawnProjectile()) {
            p->transform()->SetPosition(owner->transform()->position() + entry->offsetPosition);
            p->transform()->SetRotation(
                engine::Quaternion::AngleAxis(static_cast<float>(entry->startAngle), engine::Vector3::forward()));
            p->SetSprite(entry->bulletSprite.get());
            if (BulletContainer::Instance) p->transform()->SetParent(BulletContainer::Instance->InstanceTransform());
        }
        // Also waited when no missile could be spawned, so the later entries keep their times: the
        // third leaves about 0.2 s after the first.
        co_await *weapon->_waitHere;
    }
}

std::vector<engine::GameObject*> SupporterMissile::PreloadObject() {
    return TopUpPool(projectilePrefab ? projectilePrefab->gameObject() : nullptr, kPoolSize);
}

std::string SupporterMissile::Fault() const {
    std::string fault = BaseProjectileWeapon::Fault();
    for (const auto& entry : bulletProps) {
        // Stops at the first bad record, so the text names this fault once however many entries
        // fail.
        if (entry.get() == nullptr) return fault + (fault.empty() ? "" : ", ") + "a bulletProps record that does not load";
    }
    return fault;
}

void SupporterMissile::VisitFields(engine::FieldVisitor& v) {
    BaseProjectileWeapon::VisitFields(v);
    v("bulletProps", bulletProps);
}

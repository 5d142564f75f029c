#pragma once
// Supporters: escort drones beside the ship. Launched (Shoot), a supporter arms its weapon on
// its anchor, fires it every frame and stops it TotalTime seconds later; a second launch while
// launched arms again and adds a second stop timer, and the first timer to end stops the
// weapon. The weapon is the template's own object, never cloned. Every physics step the
// follow strategy keeps the supporter beside its target.
#include <memory>
#include <string>
#include <vector>

#include "battle/damage.h"
#include "combat/bullet_properties.h"
#include "combat/follow.h"
#include "combat/projectile_weapons.h"
#include "combat/weapon.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

class ISupporter {
public:
    virtual ~ISupporter() = default;
    virtual void Init(engine::Transform* followTarget) = 0;
    // Launches the supporter.
    virtual void Shoot() = 0;
    virtual void StopWeapon() = 0;
};

// Where a supporter arms its weapon: on itself or on the object it follows.
enum class SupporterAnchor : int { Self = 0, Ship = 1 };

template <>
struct engine::EnumText<SupporterAnchor> {
    static constexpr engine::EnumEntry<SupporterAnchor> entries[] = {
        {SupporterAnchor::Self, "Self"},
        {SupporterAnchor::Ship, "Ship"},
    };
};

class BaseSupporter : public engine::Behaviour, public ISupporter {
    ENGINE_BEHAVIOUR(BaseSupporter, engine::Behaviour)
public:
    using EffectPoint = SupporterAnchor;

    engine::Ref<engine::Transform> target;
    std::shared_ptr<IFollow> followTarget;
    EffectPoint anchorObject = EffectPoint::Self;
    std::shared_ptr<IWeapon> supWeapon;

    bool CanShoot() const { return _canShoot; }
    void SetCanShoot(bool value) { _canShoot = value; }
    // The followed object for Ship, else the supporter's own.
    engine::GameObject* AnchorObject() const;

    void Init(engine::Transform* followTarget) override { target = followTarget; }
    // Without a weapon only the flag is set.
    void Shoot() override;
    void StopWeapon() override;

    void Update() override;
    void FixedUpdate() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    bool _canShoot = false;
};

// Charges for a second (particle and sound) before each launch.
class BazookaSupporter : public BaseSupporter {
    ENGINE_BEHAVIOUR(BazookaSupporter, BaseSupporter)
public:
    static constexpr float kChargeSeconds = 1.0f;

    engine::Ref<engine::ParticleSystem> chargeParticle;
    engine::AudioClipRef chargeSound;

    void Shoot() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Charge();
};

// As BaseSupporter, and its animator plays "Shoot" whenever the weapon fires.
class DragonHeadSupporter : public engine::Behaviour, public ISupporter {
    ENGINE_BEHAVIOUR(DragonHeadSupporter, engine::Behaviour)
public:
    using EffectPoint = SupporterAnchor;
    static constexpr const char* ACTIVE_ANIMKEY = "IsActive";
    static constexpr const char* kShootTrigger = "Shoot";

    engine::Ref<engine::Transform> target;
    std::shared_ptr<IFollow> followTarget;
    std::shared_ptr<IWeapon> supWeapon;
    EffectPoint anchorObject = EffectPoint::Self;
    engine::Ref<engine::Animator> animator;

    bool CanShoot() const { return _canShoot; }
    void SetCanShoot(bool value) { _canShoot = value; }
    engine::GameObject* AnchorObject() const;

    void Init(engine::Transform* followTarget) override { target = followTarget; }
    void Shoot() override;
    void StopWeapon() override;

    void Start() override { _timeSinceLastShoot = engine::Time::time(); }
    void Update() override;
    void FixedUpdate() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    float _timeSinceLastShoot = 0.0f;
    bool _canShoot = false;
};

// A drone that damages what it touches, launched or not: at most one tick of Damage x 0.1
// per 0.1 x Context::firerate seconds to objects tagged "Enemy". Launching only shows it
// active; nothing stops it by itself.
class BomberSupporter : public engine::Behaviour, public ISupporter {
    ENGINE_BEHAVIOUR(BomberSupporter, engine::Behaviour)
public:
    static constexpr const char* ACTIVE_ANIMKEY = "IsActive";

    engine::Ref<engine::Transform> target;
    std::shared_ptr<IFollow> followTarget;
    engine::Ref<engine::Animator> animator;
    int layermask = 0;
    engine::AssetRef<engine::ParticleSystem> killEffect;  // may be none
    std::shared_ptr<IDamage> _damageType;
    float Damage = 0.0f;

    bool CanShoot() const { return _canShoot; }

    void Init(engine::Transform* followTarget) override { target = followTarget; }
    void Shoot() override;
    void StopWeapon() override;
    virtual void CheckTrigger(engine::Collider2D* other) {}
    virtual void EnterTrigger(engine::Collider2D* other);
    virtual void SpawnKillEffect(engine::Vector3 position);

    void Start() override { _timeSinceLastShoot = engine::Time::time(); }
    // Without a follow strategy, or a damage strategy, it logs once and skips that step.
    void FixedUpdate() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerStay2D(engine::Collider2D* other) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void HitCheck(engine::Collider2D* other);
    void ShowActive(bool active);

    float _timeSinceLastShoot = 0.0f;
    bool _canShoot = false;
    bool noFollowLogged_ = false;
    bool noDamageLogged_ = false;
};

// The supporters' launcher: one salvo per arming, a missile per entry 0.1 s apart, each at
// the owner's position of that moment. The salvo runs on the supporter the weapon is armed
// on; armed on an object without a supporter it warns and fires nothing.
class SupporterMissile : public BaseProjectileWeapon {
    ENGINE_STRATEGY(SupporterMissile, BaseProjectileWeapon)
public:
    static constexpr int kPoolSize = 10;
    static constexpr float kSalvoStep = 0.1f;

    std::vector<engine::AssetRef<BulletProperties>> bulletProps;

    std::shared_ptr<IWeapon> Clone() const override { return std::make_shared<SupporterMissile>(*this); }
    void InitWeapon(engine::GameObject* ship) override;
    // True once per arming, when the salvo starts.
    bool Shoot(engine::GameObject* owner) override;
    std::vector<engine::GameObject*> PreloadObject() override;
    std::string Fault() const override;
    void VisitFields(engine::FieldVisitor& v) override;

    bool isShoot() const { return _isShoot; }

private:
    static engine::Routine Salvo(std::shared_ptr<SupporterMissile> weapon, engine::Ref<engine::GameObject> owner);

    std::shared_ptr<engine::WaitForSeconds> _waitHere;  // made once
    engine::Ref<engine::Behaviour> _ship;
    engine::RoutineHandle _shootSequence;
    bool _isShoot = false;
};

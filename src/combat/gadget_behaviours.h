#pragma once
// Gadgets: pooled objects that accompany the ship instead of flying away from it (shields, an
// option, a flame, a magnet, mines, an electric trail). A gadget weapon takes one from the pool
// and configures it; the pool has already switched it on, so OnInit sees the values of its
// last use.
//
// Times are game-time stamps. A gadget with a positive lifeTime expires in the first frame
// whose game time is strictly past its switch-on plus lifeTime: it blasts through its damage
// strategy's DamageOnPosition and dies (kill effect, EndGadget, back to the pool). A weapon
// that stops returns its gadget to the pool without either.
//
// Contact: a new touch runs EnterTrigger then HitCheck, every physics step of continued
// contact with an active object runs HitCheck. The contact damage is one tick of Damage x 0.1
// per 0.1 x Context::firerate seconds per gadget, shared by every enemy touching it, and
// reaches only objects tagged "Enemy".
//
// A gadget without a damage strategy skips the hits and blasts it would hand to it, with one
// error line per object.
#include <memory>
#include <vector>

#include "battle/damage.h"
#include "engine/audio/audio.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"

// The contact damage rule of gadgets and the bomber drone: a tick of kShare x Damage when the
// game time is strictly past the last tick plus kSeconds x Context::firerate.
struct ContactTick {
    static constexpr float kShare = 0.1f;
    static constexpr float kSeconds = 0.1f;

    static bool Open(float lastTick);
};

class BaseGadgetBehaviour : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BaseGadgetBehaviour, engine::Behaviour)
public:
    float lifeTime = 0.0f;  // > 0: seconds until it expires
    engine::Ref<engine::Transform> target;  // what a follower follows
    int layermask = 0;
    engine::AssetRef<engine::ParticleSystem> killEffect;

    float Damage() const { return _damage; }
    void SetDamage(float damage) { _damage = damage; }
    void SetDamageType(std::shared_ptr<IDamage> damageType) { _damageType = std::move(damageType); }
    const std::shared_ptr<IDamage>& damageType() const { return _damageType; }
    float timerSinceLaunch() const { return _timerSinceLaunch; }

    virtual void OnInit() {}
    virtual void OnUpdateStep() {}
    virtual void EndGadget() {}
    virtual void CheckTrigger(engine::Collider2D* other) {}
    // A kill effect where an object of the mask starts touching.
    virtual void EnterTrigger(engine::Collider2D* other);
    virtual void SpawnKillEffect(engine::Vector3 position);

    void HitCheck(engine::Collider2D* other);
    // The contact damage rule, gated per gadget.
    void DealDamage(engine::Transform* other);
    void OnDeath();

    // Stamps both times, then OnInit.
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerStay2D(engine::Collider2D* other) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    bool InMask(const engine::Collider2D* other) const;
    // The strategy, or null after logging once that the gadget has none.
    IDamage* Strategy();

    std::shared_ptr<IDamage> _damageType;
    float _timerSinceLaunch = 0.0f;
    float _timeSinceLastShoot = 0.0f;

private:
    float _damage = 0.0f;
    bool noStrategyLogged_ = false;
};

// Stays at its target's position plus an offset.
class BaseFollowerBehaviour : public BaseGadgetBehaviour {
    ENGINE_BEHAVIOUR(BaseFollowerBehaviour, BaseGadgetBehaviour)
public:
    engine::Vector3 offsetPosition;

    void OnUpdateStep() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// The shields' look: white, blinking through the gradient (twice a second) in the last
// kBlinkSeconds of a positive life.
struct ShieldBlink {
    static constexpr float kBlinkSeconds = 3.0f;
    static constexpr float kBlinksPerSecond = 2.0f;

    engine::Ref<engine::SpriteRenderer> renderer;
    engine::Gradient gradient;

    void Reset() const;
    void Step(const BaseGadgetBehaviour& gadget) const;
    void Visit(engine::FieldVisitor& v);
};

// A shield around its target.
class RamShieldBehaviour : public BaseFollowerBehaviour {
    ENGINE_BEHAVIOUR(RamShieldBehaviour, BaseFollowerBehaviour)
public:
    ShieldBlink look;

    void OnInit() override { look.Reset(); }
    void OnUpdateStep() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// A shield trailing its target.
class TailShieldBehaviour : public BaseFollowerBehaviour {
    ENGINE_BEHAVIOUR(TailShieldBehaviour, BaseFollowerBehaviour)
public:
    ShieldBlink look;

    void OnInit() override { look.Reset(); }
    void OnUpdateStep() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// A shield that stays where it was placed.
class ImmobileShieldBehaviour : public BaseGadgetBehaviour {
    ENGINE_BEHAVIOUR(ImmobileShieldBehaviour, BaseGadgetBehaviour)
public:
    ShieldBlink look;

    void OnInit() override { look.Reset(); }
    void OnUpdateStep() override { look.Step(*this); }
    void VisitFields(engine::FieldVisitor& v) override;
};

// An option whose body grows in and swings through maxAngle for ever; the swing is made once
// per object and keeps running across reuses.
class OptionShieldBehaviour : public BaseFollowerBehaviour {
    ENGINE_BEHAVIOUR(OptionShieldBehaviour, BaseFollowerBehaviour)
public:
    static constexpr float kGrowSeconds = 0.5f;

    engine::Ref<engine::Transform> body;
    float maxAngle = 360.0f;
    float rotateTime = 1.0f;
    engine::tween::LoopType loopType = engine::tween::LoopType::Restart;
    engine::tween::Tween rotateTween;

    void OnInit() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// Pulls the items it touches: each flies to the magnet.
class MagnetGadgetBehaviour : public BaseFollowerBehaviour {
    ENGINE_BEHAVIOUR(MagnetGadgetBehaviour, BaseFollowerBehaviour)
public:
    static constexpr float kGrowSeconds = 0.5f;
    static constexpr float kTurnSeconds = 3.0f;

    engine::Ref<engine::Transform> body;

    void OnInit() override;
    // An item without its ItemGameInterface is not pulled; the magnet says so once.
    void CheckTrigger(engine::Collider2D* other) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    bool noItemLogged_ = false;
};

// Also burns bosses: the full Damage in every physics step of contact, ungated.
class FlameBehaviour : public BaseFollowerBehaviour {
    ENGINE_BEHAVIOUR(FlameBehaviour, BaseFollowerBehaviour)
public:
    void CheckTrigger(engine::Collider2D* other) override;
};

// Explodes at its first contact with anything in its mask: the explosion shows at the other
// object and at the mine, and sounds each time. The turn is made once per object.
class MinesBehaviour : public BaseGadgetBehaviour, public IResize {
    ENGINE_BEHAVIOUR(MinesBehaviour, BaseGadgetBehaviour)
public:
    static constexpr float kGrowSeconds = 0.5f;
    static constexpr float kEffectStartSize = 7.0f;  // times _modifySize
    static constexpr float kTurnSeconds = 3.0f;      // plus a draw in [0, kTurnSpread]
    static constexpr float kTurnSpread = 2.0f;

    engine::Ref<engine::Transform> body;
    engine::AudioClipRef explosionSound;
    engine::tween::Tween rotateTween;
    float _modifySize = 1.0f;

    void OnInit() override;
    void CheckTrigger(engine::Collider2D* other) override { OnDeath(); }
    void SpawnKillEffect(engine::Vector3 position) override;
    void Resize(float size) override { _modifySize = size; }
    void VisitFields(engine::FieldVisitor& v) override;
};

// A lightning trail behind a follower: a point is recorded every segmentLength travelled (the
// oldest dropped beyond maxNode), and the line runs through the recorded points to the gadget.
class ElectroTrailBehaviour : public BaseFollowerBehaviour {
    ENGINE_BEHAVIOUR(ElectroTrailBehaviour, BaseFollowerBehaviour)
public:
    engine::Ref<engine::LineRenderer> line;
    float segmentLength = 5.0f;
    int maxNode = 10;
    std::vector<engine::Vector3> positionList;

    void OnInit() override;
    void OnUpdateStep() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::vector<engine::Vector3> drawn_;  // the line's points, kept to draw without allocating
};

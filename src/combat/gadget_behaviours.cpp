/*
 * Runs pooled gadgets that hurt what they touch and may expire after a set time. The base class
 * holds the cycle: enabling stamps two clocks and calls OnInit, Update handles expiry and calls
 * OnUpdateStep, and trigger contacts pass a layer filter and a damage tick before reaching
 * CheckTrigger. The shields, option, magnet, flame, mines and trail fill in these hooks. Followers
 * move in OnUpdateStep, so an override has to call the base step to stay with its target.
 */
#include "combat/gadget_behaviours.h"

#include <cmath>

#include "battle/item_game_interface.h"
#include "combat/projectiles.h"
#include "core/context.h"
#include "core/kivo.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "engine/time/time.h"

namespace {

using Tags = ValueManager::TagManager;

engine::Quaternion AboutZ(float degrees) { return engine::Quaternion::AngleAxis(degrees, engine::Vector3::forward()); }

// Grows from nothing to full size.
void GrowIn(engine::Transform* transform, float seconds) {
    // A reused gadget still has the scale of its last life, so it is set to zero before growing.
    transform->SetLocalScale(engine::Vector3::zero());
    engine::tween::Scale(transform, 1.0f, seconds);
}

// An endless linear turn by `degrees` every `seconds`, from wherever the transform stands.
engine::tween::Tween EndlessTurn(engine::Transform* transform, float degrees, float seconds) {
    // FastBeyond360 makes a full 360 degree turn possible; the shortest way to that angle would be
    // no turn at all. Each loop is relative, so it joins the last without a jump.
    return engine::tween::RotateLocal(transform, {0.0f, 0.0f, degrees}, seconds,
                                      engine::tween::RotateMode::FastBeyond360)
        .SetRelative()
        .SetEase(engine::tween::Ease::Linear)
        .SetLoops(-1, engine::tween::LoopType::Restart);
}

}  // namespace

// ---- the base

bool ContactTick::Open(float lastTick) { return engine::Time::time() > lastTick + kSeconds * Context::firerate; }

// Runs on each reuse from the pool, so lifetime and damage tick start anew. The first contact
// damage comes a full tick after enabling.
void BaseGadgetBehaviour::OnEnable() {
    _timerSinceLaunch = engine::Time::time();
    _timeSinceLastShoot = engine::Time::time();
    OnInit();
}

void BaseGadgetBehaviour::Update() {
    // A lifeTime of 0 or less means the gadget does not expire by itself. The closing blast uses
    // the full Damage(), not the share a contact tick deals.
    if (lifeTime > 0.0f && engine::Time::time() > _timerSinceLaunch + lifeTime) {
        if (IDamage* strategy = Strategy()) strategy->DamageOnPosition(transform()->position(), Damage());
        OnDeath();
    }
    // Also runs in the frame in which the gadget expired, so a step must cope with a gadget that
    // was just despawned.
    OnUpdateStep();
}

void BaseGadgetBehaviour::OnDeath() {
    SpawnKillEffect(transform()->position());
    // The gadget's own cleanup comes before the pool takes the object back.
    EndGadget();
    SimplePool::Despawn(gameObject());
}

void BaseGadgetBehaviour::OnTriggerEnter2D(engine::Collider2D* other) {
    EnterTrigger(other);
    HitCheck(other);
}

void BaseGadgetBehaviour::OnTriggerStay2D(engine::Collider2D* other) {
    // The other object may have been switched off during the contact, for example by an earlier
    // hit, and is then left alone.
    if (other->gameObject()->activeInHierarchy()) HitCheck(other);
}

bool BaseGadgetBehaviour::InMask(const engine::Collider2D* other) const {
    return (layermask & (1 << other->gameObject()->layer())) != 0;
}

void BaseGadgetBehaviour::EnterTrigger(engine::Collider2D* other) {
    if (InMask(other)) SpawnKillEffect(other->transform()->position());
}

void BaseGadgetBehaviour::HitCheck(engine::Collider2D* other) {
    if (!InMask(other)) return;
    // The tick is shut in most steps of a contact: the clock is read before the tag.
    if (ContactTick::Open(_timeSinceLastShoot) && other->CompareTag(Tags::TAG_ENEMY)) DealDamage(other->transform());
    // Not held back by the tick: subclasses get each enter and stay step for objects in the mask,
    // whatever their tag.
    CheckTrigger(other);
}

void BaseGadgetBehaviour::DealDamage(engine::Transform* other) {
    if (!ContactTick::Open(_timeSinceLastShoot)) return;
    IDamage* strategy = Strategy();
    if (strategy == nullptr) return;
    strategy->Damage(other, Damage() * ContactTick::kShare);
    // One clock serves the whole gadget, so of several enemies touching it, the first one handled
    // takes the tick and the others wait.
    _timeSinceLastShoot = engine::Time::time();
}

// Can return null, so callers must check. The flag keeps the error to one line per gadget, as
// contacts would otherwise repeat it many times a second.
IDamage* BaseGadgetBehaviour::Strategy() {
    if (!_damageType && !noStrategyLogged_) {
        noStrategyLogged_ = true;
        engine::Debug::LogError("Gadget " + engine::Quoted(gameObject()->name()) +
                                " has no damage strategy: its hits and blasts do nothing");
    }
    return _damageType.get();
}

void BaseGadgetBehaviour::SpawnKillEffect(engine::Vector3 position) { SpawnEffect(killEffect.get(), position); }

void BaseGadgetBehaviour::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("lifeTime", lifeTime);
    v("target", target);
    v("layermask", layermask);
    v("killEffect", killEffect);
    v.SharedStrategy("_damageType", _damageType);
}

void BaseFollowerBehaviour::OnUpdateStep() {
    if (target) transform()->SetPosition(target->position() + offsetPosition);
}

void BaseFollowerBehaviour::VisitFields(engine::FieldVisitor& v) {
    BaseGadgetBehaviour::VisitFields(v);
    v("offsetPosition", offsetPosition);
}

// ---- shields

void ShieldBlink::Reset() const {
    // Takes off the tint that Step may have left on a shield when its last life ended.
    if (renderer) renderer->SetColor(engine::Color::white());
}

void ShieldBlink::Step(const BaseGadgetBehaviour& gadget) const {
    if (!renderer || gadget.lifeTime <= 0.0f) return;
    const float now = engine::Time::time();
    if (now + kBlinkSeconds > gadget.timerSinceLaunch() + gadget.lifeTime) {
        // fmod keeps the fraction, so the gradient runs from 0 to 1 again and again: a product of
        // 7.25 reads it at 0.25. This starts kBlinkSeconds before the end.
        renderer->SetColor(gradient.Evaluate(std::fmod(kBlinksPerSecond * now, 1.0f)));
    }
}

void ShieldBlink::Visit(engine::FieldVisitor& v) {
    v("renderer", renderer);
    v("gradient", gradient);
}

void RamShieldBehaviour::OnUpdateStep() {
    BaseFollowerBehaviour::OnUpdateStep();
    look.Step(*this);
}

void RamShieldBehaviour::VisitFields(engine::FieldVisitor& v) {
    BaseFollowerBehaviour::VisitFields(v);
    look.Visit(v);
}

void TailShieldBehaviour::OnUpdateStep() {
    BaseFollowerBehaviour::OnUpdateStep();
    look.Step(*this);
}

void TailShieldBehaviour::VisitFields(engine::FieldVisitor& v) {
    BaseFollowerBehaviour::VisitFields(v);
    look.Visit(v);
}

void ImmobileShieldBehaviour::VisitFields(engine::FieldVisitor& v) {
    BaseGadgetBehaviour::VisitFields(v);
    look.Visit(v);
}

// ---- the option

void OptionShieldBehaviour::OnInit() {
    if (!body) return;
    GrowIn(body.get(), kGrowSeconds);
    // The swing starts at plus half the angle and heads for minus half: a maxAngle of 90 goes from
    // 45 to -45.
    body->SetLocalRotation(AboutZ(maxAngle / 2.0f));
    // A tween still alive from an earlier use is kept, since a second one would fight it over the
    // same rotation.
    if (rotateTween.IsActive()) return;
    rotateTween = engine::tween::RotateLocal(body.get(), {0.0f, 0.0f, -maxAngle / 2.0f}, rotateTime,
                                             engine::tween::RotateMode::FastBeyond360)
                      .SetEase(engine::tween::Ease::Linear)
                      .SetLoops(-1, loopType);
}

void OptionShieldBehaviour::VisitFields(engine::FieldVisitor& v) {
    BaseFollowerBehaviour::VisitFields(v);
    v("body", body);
    v("maxAngle", maxAngle);
    v("rotateTime", rotateTime);
    v("loopType", loopType);
}

// ---- the magnet

void MagnetGadgetBehaviour::OnInit() {
    // Ends the tweens of an earlier use first; otherwise each reuse would add another endless turn
    // to the body.
    engine::tween::Kill(transform());
    if (body) engine::tween::Kill(body.get());
    GrowIn(transform(), kGrowSeconds);
    if (body) EndlessTurn(body.get(), -360.0f, kTurnSeconds);
}

void MagnetGadgetBehaviour::CheckTrigger(engine::Collider2D* other) {
    if (!other->CompareTag(Tags::TAG_ITEM)) return;
    if (auto* item = other->GetComponent<ItemGameInterface>()) {
        // The item is given its goal and does the moving itself.
        item->targetMove = transform();
        return;
    }
    if (noItemLogged_) return;
    noItemLogged_ = true;
    engine::Debug::LogError("Magnet " + engine::Quoted(gameObject()->name()) + ": item " +
                            engine::Quoted(other->gameObject()->name()) +
                            " has no ItemGameInterface and is not pulled");
}

void MagnetGadgetBehaviour::VisitFields(engine::FieldVisitor& v) {
    BaseFollowerBehaviour::VisitFields(v);
    v("body", body);
}

// ---- the flame

void FlameBehaviour::CheckTrigger(engine::Collider2D* other) {
    // HitCheck's ticked damage covers TAG_ENEMY. A boss takes the full Damage() here on entering
    // and on each stay step, without the tick.
    if (!other->CompareTag(Tags::TAG_ENEMYBOSS)) return;
    if (IDamage* strategy = Strategy()) strategy->Damage(other->transform(), Damage());
}

// ---- mines

void MinesBehaviour::OnInit() {
    GrowIn(transform(), kGrowSeconds);
    if (rotateTween.IsActive() || !body) return;
    // The random extra gives mines different turning speeds, so a group of them does not spin in
    // step.
    rotateTween = EndlessTurn(body.get(), 360.0f, kTurnSeconds + engine::Random::Range(0.0f, kTurnSpread));
}

void MinesBehaviour::SpawnKillEffect(engine::Vector3 position) {
    if (killEffect) {
        engine::ParticleSystem* effect = SimplePool::Spawn(killEffect.get(), position, engine::Quaternion::identity());
        // Written on each spawn, because a pooled effect may still carry the size given by another
        // mine.
        if (effect) effect->main().startSize = kEffectStartSize * _modifySize;
    }
    if (MusicManager* music = MusicManager::Instance()) {
        music->PlaySingle(explosionSound, MusicManager::SourceAudio::Effect);
    }
}

void MinesBehaviour::VisitFields(engine::FieldVisitor& v) {
    BaseGadgetBehaviour::VisitFields(v);
    v("body", body);
    v("explosionSound", explosionSound);
    v("_modifySize", _modifySize);
}

// ---- the electric trail

void ElectroTrailBehaviour::OnInit() {
    const engine::Vector3 at = transform()->position();
    positionList.clear();
    // The starting point goes in twice so the line has both its ends from the first frame.
    // Clearing first keeps the trail from stretching back to where the last life ended.
    positionList.push_back(at);
    positionList.push_back(at);
    if (line) {
        const engine::Vector3 ends[] = {at, at};
        line->SetPositions(ends);
    }
}

void ElectroTrailBehaviour::OnUpdateStep() {
    BaseFollowerBehaviour::OnUpdateStep();
    const engine::Vector3 at = transform()->position();
    // A new node is stored only after moving segmentLength from the last one, so a resting gadget
    // does not fill the list.
    if (positionList.empty() || engine::Vector3::Distance(at, positionList.back()) >= segmentLength) {
        positionList.push_back(at);
        // The oldest node makes room: with maxNode 20, the 21st pushes out the first.
        if (static_cast<int>(positionList.size()) > maxNode) positionList.erase(positionList.begin());
    }
    if (!line) return;
    drawn_.assign(positionList.begin(), positionList.end());
    // The current position is added to the drawn copy alone, which keeps the line attached to the
    // gadget between nodes. It can therefore have one point more than maxNode.
    drawn_.push_back(at);
    line->SetPositions(drawn_);
}

void ElectroTrailBehaviour::VisitFields(engine::FieldVisitor& v) {
    BaseFollowerBehaviour::VisitFields(v);
    v("line", line);
    v("segmentLength", segmentLength);
    v("maxNode", maxNode);
}

#include "combat/movement.h"

#include <cmath>

#include "core/function_extension.h"
#include "core/kivo.h"
#include "engine/time/time.h"

namespace {

using Tags = ValueManager::TagManager;

bool AboutZ(engine::Quaternion q) { return q.x == 0.0f && q.y == 0.0f; }

// Quaternion::RotateTowards for two turns about the screen normal, the only turns a flying
// projectile makes: the way between them stays about z, so the step is one turn of `step`
// (cos and sin of half maxDegrees) the shorter way, with none of the inverse cosines and
// sines of the general slerp. Any other pair takes the general path.
engine::Quaternion TurnTowardsAboutZ(engine::Quaternion from, engine::Quaternion to, float maxDegrees,
                                     const HalfTurn& step) {
    if (!AboutZ(from) || !AboutZ(to) || !(maxDegrees >= 0.0f) || maxDegrees >= 180.0f) {
        return engine::Quaternion::RotateTowards(from, to, maxDegrees);
    }
    float dot = from.z * to.z + from.w * to.w;  // cos of half the angle between them
    float z = to.z, w = to.w;
    if (dot < 0.0f) {
        z = -z;
        w = -w;
        dot = -dot;
    }
    // Close enough, or within reach: there, as the general path goes.
    if (dot > 1.0f - 1e-6f || step.cos <= dot) return to;
    const float side = from.w * z - from.z * w;  // the sense of the turn from `from` to `to`
    const float s = side < 0.0f ? -step.sin : step.sin;
    return {0.0f, 0.0f, from.w * s + from.z * step.cos, from.w * step.cos - from.z * s};
}

void Advance(engine::Transform* t, float distance) { t->Translate(engine::Vector3::up() * distance); }

// Exactly the identity (the quaternion's own == is a tolerance).
bool Straight(engine::Quaternion q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f; }

}  // namespace

float NoseAngle(engine::Vector3 direction) {
    return std::atan2(direction.y, direction.x) * 57.29578f - 90.0f;
}

void LinearMovement::Move(engine::GameObject* entity) {
    Advance(entity->transform(), bullettSpeed * engine::Time::deltaTime());
}

const HalfTurn& HalfTurn::Of(float most) {
    if (most != degrees) {
        const float half = 0.5f * most * engine::Mathf::Deg2Rad;
        *this = {most, std::cos(half), std::sin(half)};
    }
    return *this;
}

void BendLinearMovement::Move(engine::GameObject* entity) {
    engine::Transform* t = entity->transform();
    // Once straight it stays straight: the turn would hand back the same rotation.
    if (const engine::Quaternion now = t->rotation(); !Straight(now)) {
        const float most = turnSpeed * engine::Time::deltaTime();
        t->SetRotation(TurnTowardsAboutZ(now, engine::Quaternion::identity(), most, turn_.Of(most)));
    }
    Advance(t, bullettSpeed * engine::Time::deltaTime());
}

float SenoidalMovement::SwingStep(float t, float dt) {
    if (t != swing_.time || dt != swing_.dt || amplitude != swing_.amplitude || frequency != swing_.frequency) {
        constexpr float kTwoPi = 6.2831855f;
        swing_ = {t, dt, amplitude, frequency,
                  amplitude * (std::sin(kTwoPi * frequency * t) - std::sin(kTwoPi * frequency * (t - dt)))};
    }
    return swing_.step;
}

void SenoidalMovement::Move(engine::GameObject* entity) {
    const float dt = engine::Time::deltaTime();
    entity->transform()->Translate(engine::Vector3(SwingStep(engine::Time::time(), dt), speed * dt, 0.0f));
}

void HeatSeekerMovement::Move(engine::GameObject* entity) {
    if (_target && _target->CompareTag(Tags::TAG_UNTAGGED)) _target = nullptr;
    if (!_target || !_target->gameObject()->activeInHierarchy()) {
        engine::GameObject* found = FunctionExtension::FindClosestObjectWithTag(entity, Tags::TAG_ENEMY);
        if (found == nullptr) found = engine::GameObject::FindWithTag(Tags::TAG_ENEMYBOSS);
        if (found == nullptr) found = engine::GameObject::FindWithTag(Tags::TAG_ENEMY_BONUS);
        _targetObject = found;
        _target = found ? found->transform() : nullptr;
    }
    engine::Transform* t = entity->transform();
    if (engine::Transform* target = _target.get()) {
        const engine::Vector3 from = t->position();
        engine::Vector3 toTarget = target->position() - from;
        const float d = toTarget.magnitude();
        randomOffset = 0.0f;
        if (d > 50.0f) {
            missileTurnSpeed = 180.0f;
        } else if (d < 10.0f) {
            missileTurnSpeed = 300.0f;
        }
        toTarget.z = 0.0f;
        _direction = toTarget.normalized();
        // Most projectiles see their target well outside the cone: a test one degree wider
        // than the cone, without the arc tangent, passes them by.
        constexpr float kWiderConeTan2 = 0.14735f;  // tan(21 degrees), squared
        const float dx = _direction.x, dy = _direction.y;
        if (dy > 0.0f && dx * dx < kWiderConeTan2 * dy * dy) {
            _angle = NoseAngle(_direction);
            if (std::fabs(_angle) < 20.0f) {
                // The turn that puts the nose along the unit direction, from its half-angle
                // cosine and sine (the nose is +y, so cos = dy, sin = -dx): no sine of the angle.
                const float c = std::sqrt(0.5f * (1.0f + dy));
                const engine::Quaternion aim(0.0f, 0.0f, -dx / (2.0f * c), c);
                const float most = missileTurnSpeed * engine::Time::deltaTime();
                t->SetRotation(TurnTowardsAboutZ(t->rotation(), aim, most, turn_.Of(most)));
            }
        }
    }
    Advance(t, missileSpeed * engine::Time::deltaTime());
}

void DelaySeekerMovement::ResetTime() {
    timeSinceLastShoot = engine::Time::time();
    isTurned = false;
}

void DelaySeekerMovement::Move(engine::GameObject* entity) {
    engine::Transform* t = entity->transform();
    if (engine::Time::time() > timeSinceLastShoot + _linearTime && !isTurned) {
        engine::Vector3 toTarget = _targetPosition - t->position();
        toTarget.z = 0.0f;
        t->SetRotation(engine::Quaternion::AngleAxis(NoseAngle(toTarget.normalized()), engine::Vector3::forward()));
        isTurned = true;
    }
    Advance(t, bullettSpeed * engine::Time::deltaTime());
}

void Rotate::Update() {
    angle.z += engine::Time::deltaTime() * speed;
    transform()->SetEulerAngles(angle);
}

void Rotate1::Update() {
    angle.z += engine::Time::deltaTime() * 100.0f;
    transform()->SetEulerAngles(angle);
}

#include "combat/movement.h"

#include <cmath>

#include "core/function_extension.h"
#include "core/kivo.h"
#include "engine/time/time.h"

namespace {

using Tags = ValueManager::TagManager;

void TurnToward(engine::Transform* t, float angle, float maxDegrees) {
    const engine::Quaternion target = engine::Quaternion::AngleAxis(angle, engine::Vector3::forward());
    t->SetRotation(engine::Quaternion::RotateTowards(t->rotation(), target, maxDegrees));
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

void BendLinearMovement::Move(engine::GameObject* entity) {
    engine::Transform* t = entity->transform();
    // Once straight it stays straight: the turn would hand back the same rotation.
    if (const engine::Quaternion now = t->rotation(); !Straight(now)) {
        t->SetRotation(engine::Quaternion::RotateTowards(now, engine::Quaternion::identity(),
                                                         turnSpeed * engine::Time::deltaTime()));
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
            if (std::fabs(_angle) < 20.0f) TurnToward(t, _angle, missileTurnSpeed * engine::Time::deltaTime());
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
        TurnToward(t, NoseAngle(toTarget.normalized()), 360.0f);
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

#include "combat/movement.h"

#include <bit>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/function_extension.h"
#include "core/kivo.h"
#include "engine/time/time.h"

namespace {

using Tags = ValueManager::TagManager;

// A part's bits with the sign shifted out: zero exactly where the part == 0.0f (either zero).
// Tested on the bits, a quaternion's zero parts cost a few integer steps and one jump; the
// float compares' unordered case makes a flag dance of each.
std::uint32_t Unsigned(float part) { return std::bit_cast<std::uint32_t>(part) << 1; }

bool AboutZ(engine::Quaternion q) { return (Unsigned(q.x) | Unsigned(q.y)) == 0; }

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

// `now` where `turned` equals it (== on every part, so a zero of either sign matches), else
// `turned`. The test stands at the end of the seeker's chain of roots and divides, and a seeker
// tracking its target comes out either way from frame to frame: picked with vector masks, it
// is no jump to guess, which the compiler makes of the plain form's four compares.
engine::Quaternion KeepIfSame(engine::Quaternion now, engine::Quaternion turned) {
#if defined(__SSE2__)
    const __m128 n = _mm_setr_ps(now.x, now.y, now.z, now.w);
    const __m128 t = _mm_setr_ps(turned.x, turned.y, turned.z, turned.w);
    __m128 same = _mm_cmpeq_ps(n, t);
    same = _mm_and_ps(same, _mm_shuffle_ps(same, same, _MM_SHUFFLE(2, 3, 0, 1)));
    same = _mm_and_ps(same, _mm_shuffle_ps(same, same, _MM_SHUFFLE(1, 0, 3, 2)));
    alignas(16) float q[4];
    _mm_store_ps(q, _mm_or_ps(_mm_and_ps(same, n), _mm_andnot_ps(same, t)));
    return {q[0], q[1], q[2], q[3]};
#else
    return turned.Equals(now) ? now : turned;
#endif
}

// rotation * (up * distance): the rotated point's terms in its y alone, as the general
// product works them out, without the terms it multiplies by the zero x and z (zeros for
// any finite rotation, so the sum differs at most in the sign of a zero).
engine::Vector3 NoseStep(engine::Quaternion q, float distance) {
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    return {(q.x * y2 - q.w * z2) * distance, (1.0f - (q.x * x2 + q.z * z2)) * distance,
            (q.y * z2 + q.w * x2) * distance};
}

// rotation * (side, ahead, 0) the same way: the general product less its zero z column.
engine::Vector3 PlanarStep(engine::Quaternion q, float side, float ahead) {
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return {(1.0f - (yy + zz)) * side + (xy - wz) * ahead, (xy + wz) * side + (1.0f - (xx + zz)) * ahead,
            (xz - wy) * side + (yz + wx) * ahead};
}

void Advance(engine::Transform* t, float distance) {
    if (t->parent() != nullptr) return t->Translate(engine::Vector3::up() * distance);
    t->Translate(NoseStep(t->localRotation(), distance), engine::Space::World);
}

// SetRotation then Advance in one write, the root's step worked out from the new rotation
// at hand.
inline void TurnAndAdvance(engine::Transform* t, engine::Quaternion rotation, float distance) {
    if (t->parent() != nullptr) return t->SetRotationAndTranslate(rotation, engine::Vector3::up() * distance);
    t->SetRotationAndTranslate(rotation, NoseStep(rotation, distance), engine::Space::World);
}

// The unit direction along the planar offset (x, y); none for an offset too short to point.
engine::Vector3 UnitDirection(float x, float y) {
    const float planar = std::sqrt(x * x + y * y);
    return planar > 1e-5f ? engine::Vector3(x / planar, y / planar, 0.0f) : engine::Vector3();
}

// Within 20 degrees of straight up, for a unit direction: above, and sideways less than
// tan 20 degrees of the height (the cone's test on the angle, without the arc tangent).
constexpr float kConeTan2 = 0.13247433f;  // tan(20 degrees), squared
bool InsideCone(float dx, float dy) { return dy > 0.0f && dx * dx < kConeTan2 * dy * dy; }

// The same test on the offset itself, for an offset the unit direction's test can only put
// outside: below, or sideways by a clear margin beyond the cone's edge. The margin (1e-4)
// dwarfs the few roundings either form makes; near the edge, or where the squares leave the
// normal float range, the answer is no and the unit direction decides. Many seekers of a
// volley fly outside the cone, and this spares them the root and the divides.
bool ClearlyOutsideCone(float x, float y) {
    if (!(y > 0.0f)) return y <= 0.0f;
    const float reach = kConeTan2 * y * y;
    return reach > 1e-30f && x * x > reach * 1.0001f;
}

// Exactly the identity (the quaternion's own == is a tolerance).
bool Straight(engine::Quaternion q) {
    return (Unsigned(q.x) | Unsigned(q.y) | Unsigned(q.z)) == 0 && std::bit_cast<std::uint32_t>(q.w) == 0x3f800000u;
}

}  // namespace

engine::Vector3 HeatSeekerMovement::_direction() const { return UnitDirection(_toTarget.x, _toTarget.y); }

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
    const float dt = engine::Time::deltaTime();
    // Once straight it stays straight: the turn would hand back the same rotation.
    if (const engine::Quaternion now = t->rotation(); !Straight(now)) {
        const float most = turnSpeed * dt;
        return TurnAndAdvance(t, TurnTowardsAboutZ(now, engine::Quaternion::identity(), most, turn_.Of(most)),
                              bullettSpeed * dt);
    }
    Advance(t, bullettSpeed * dt);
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
    engine::Transform* t = entity->transform();
    const float side = SwingStep(engine::Time::time(), dt);
    if (t->parent() != nullptr) return t->Translate(engine::Vector3(side, speed * dt, 0.0f));
    t->Translate(PlanarStep(t->localRotation(), side, speed * dt), engine::Space::World);
}

void HeatSeekerMovement::Move(engine::GameObject* entity) {
    // The handle is checked once: every projectile of the frame reads the same target.
    engine::Transform* target = _target.get();
    engine::GameObject* targetObject = target ? target->gameObject() : nullptr;
    if (targetObject && targetObject->CompareTag(Tags::TAG_UNTAGGED)) {
        _target = nullptr;
        targetObject = nullptr;
    }
    if (!targetObject || !targetObject->activeInHierarchy()) {
        engine::GameObject* found = FunctionExtension::FindClosestObjectWithTag(entity, Tags::TAG_ENEMY);
        if (found == nullptr) found = engine::GameObject::FindWithTag(Tags::TAG_ENEMYBOSS);
        if (found == nullptr) found = engine::GameObject::FindWithTag(Tags::TAG_ENEMY_BONUS);
        _targetObject = found;
        target = found ? found->transform() : nullptr;
        _target = target;
    }
    engine::Transform* t = entity->transform();
    const float dt = engine::Time::deltaTime();
    if (target != nullptr) {
        const engine::Vector3 toTarget = target->position() - t->position();
        const float x = toTarget.x, y = toTarget.y;
        // The distance rule on squares: no square root on the way to the turn speed.
        const float d2 = toTarget.sqrMagnitude();
        randomOffset = 0.0f;
        if (d2 > 50.0f * 50.0f) {
            missileTurnSpeed = 180.0f;
        } else if (d2 < 10.0f * 10.0f) {
            missileTurnSpeed = 300.0f;
        }
        _toTarget = {x, y};
        if (!ClearlyOutsideCone(x, y)) {
            const engine::Vector3 direction = UnitDirection(x, y);
            const float dx = direction.x, dy = direction.y;
            if (InsideCone(dx, dy)) {
                // The turn that puts the nose along the unit direction, from its half-angle
                // cosine and sine (the nose is +y, so cos = dy, sin = -dx): no sine of the angle.
                const float c = std::sqrt(0.5f * (1.0f + dy));
                const engine::Quaternion aim(0.0f, 0.0f, -dx / (2.0f * c), c);
                const float most = missileTurnSpeed * dt;
                const engine::Quaternion now = t->rotation();
                const engine::Quaternion turned = TurnTowardsAboutZ(now, aim, most, turn_.Of(most));
                // A root writes its rotation back even when the turn left it as it was, so that
                // the test is a pick rather than a jump.
                if (t->parent() == nullptr) return TurnAndAdvance(t, KeepIfSame(now, turned), missileSpeed * dt);
                if (!turned.Equals(now)) return TurnAndAdvance(t, turned, missileSpeed * dt);
            }
        }
    }
    Advance(t, missileSpeed * dt);
}

void DelaySeekerMovement::ResetTime() {
    timeSinceLastShoot = engine::Time::time();
    isTurned = false;
}

void DelaySeekerMovement::Move(engine::GameObject* entity) {
    engine::Transform* t = entity->transform();
    if (!isTurned && engine::Time::time() > timeSinceLastShoot + _linearTime) {
        engine::Vector3 toTarget = _targetPosition - t->position();
        toTarget.z = 0.0f;
        isTurned = true;
        return TurnAndAdvance(t, engine::Quaternion::AngleAxis(NoseAngle(toTarget.normalized()), engine::Vector3::forward()),
                              bullettSpeed * engine::Time::deltaTime());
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

/*
 * Implements the longer operations of the 2D, 3D and 4D vectors: lengths, angles, movement toward
 * a target, rotation, smoothing and text output. Near-zero lengths are handled before dividing,
 * and cosines are clamped before Acos, since rounding could push them outside its domain. Angle
 * functions share one helper on dot products, and 2D smoothing runs through the 3D version. The
 * functions keep no state; SmoothDamp carries its velocity between calls in a reference owned by
 * the caller.
 */
#include "engine/base/vector.h"

#include <cstdio>
#include <ostream>

namespace engine {
namespace {

// Shorter vectors leave the last arguments at zero; snprintf ignores arguments that the pattern
// does not use.
std::string Format(const char* pattern, float a, float b, float c = 0.0f, float d = 0.0f) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, double(a), double(b), double(c), double(d));
    return buf;
}

// Shared by the 2D and 3D forms: the unsigned angle from dot product and squared lengths.
float AngleFromDot(float dot, float sqrA, float sqrB) {
    // One root of the product replaces two separate lengths. For (1,0) and (1,1) it is 1.414, so
    // the cosine is 0.707 and the angle 45 degrees.
    const float denominator = Mathf::Sqrt(sqrA * sqrB);
    if (denominator < 1e-15f) return 0.0f;
    return Mathf::Acos(Mathf::Clamp(dot / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

// A unit vector perpendicular to `v` (v is expected to be a unit vector).
Vector3 AnyPerpendicular(Vector3 v) {
    Vector3 axis = Vector3::Cross(v, Vector3::right());
    // The cross product with the x axis vanishes when v lies along that axis; the y axis is then
    // certain to work.
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(v, Vector3::up());
    return axis.normalized();
}

// Smoothing factor of the critically damped spring (a cheap approximation of exp(-omega dt)).
float DampFactor(float omega, float deltaTime) {
    const float x = omega * deltaTime;
    // For x = 1 this gives 1 / 2.715 = 0.3683, close to exp(-1) = 0.3679.
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

}  // namespace

// ---- Vector2 ----

Vector2 Vector2::normalized() const {
    const float m = magnitude();
    return m > kVectorEpsilon ? *this / m : zero();
}

std::string Vector2::ToString() const {
    return Format("(%.2f, %.2f)", x, y);
}

float Vector2::Distance(Vector2 a, Vector2 b) {
    return (a - b).magnitude();
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    const Vector2 to = target - current;
    const float sq = to.sqrMagnitude();
    // The zero test prevents a division by zero below. A negative step never counts as arriving
    // and moves away from the target instead.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
        return target;
    // From (0,0) toward (3,4) with step 2, the squared distance is 25, so the result is (3,4) / 5
    // * 2 = (1.2, 1.6).
    return current + to / Mathf::Sqrt(sq) * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    // Comparing squares avoids a root when the vector is already short enough.
    if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    return AngleFromDot(Dot(from, to), from.sqrMagnitude(), to.sqrMagnitude());
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    // The z component of the 3D cross product: positive when `to` lies counter-clockwise from
    // `from`, with x right and y up.
    const float cross = from.x * to.y - from.y * to.x;
    return Angle(from, to) * Mathf::Sign(cross);
}

Vector2 Vector2::Reflect(Vector2 inDirection, Vector2 inNormal) {
    // Twice the component along the normal is removed, which mirrors the direction only if
    // inNormal has unit length.
    return -2.0f * Dot(inNormal, inDirection) * inNormal + inDirection;
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    Vector3 velocity = currentVelocity;
    const Vector3 out =
        Vector3::SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
    // Copies the updated velocity back, because the 3D call changed only the local variable.
    currentVelocity = velocity;
    return out;
}

// ---- Vector3 ----

Vector3 Vector3::normalized() const {
    const float m = magnitude();
    return m > kVectorEpsilon ? *this / m : zero();
}

std::string Vector3::ToString() const {
    return Format("(%.2f, %.2f, %.2f)", x, y, z);
}

float Vector3::Distance(Vector3 a, Vector3 b) {
    return (a - b).magnitude();
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 to = target - current;
    const float sq = to.sqrMagnitude();
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + to / Mathf::Sqrt(sq) * maxDistanceDelta;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    return AngleFromDot(Dot(from, to), from.sqrMagnitude(), to.sqrMagnitude());
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    // The angle itself is unsigned; `axis` only selects the side from which the turn counts as
    // positive.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Reflect(Vector3 inDirection, Vector3 inNormal) {
    return -2.0f * Dot(inNormal, inDirection) * inNormal + inDirection;
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    const float sq = onNormal.sqrMagnitude();
    if (sq < kVectorEpsilonSq * kVectorEpsilonSq) return zero();
    // Dividing by the squared length means onNormal need not be a unit vector.
    return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    return v - Project(v, planeNormal);
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    const float la = a.magnitude();
    const float lb = b.magnitude();
    // A near-zero vector has no direction to turn, so the blend is linear.
    if (la <= kVectorEpsilon || lb <= kVectorEpsilon) return LerpUnclamped(a, b, t);
    const Vector3 ua = a / la;
    const Vector3 ub = b / lb;
    const float dot = Mathf::Clamp(Dot(ua, ub), -1.0f, 1.0f);
    // Direction and length are interpolated separately. From (2,0,0) to (0,4,0) at t = 0.5 the
    // length is 3 and the turn 45 degrees, giving about (2.12, 2.12, 0).
    const float length = la + (lb - la) * t;
    // For nearly parallel vectors `ub - ua * dot` is almost zero and would give an unreliable
    // axis.
    if (dot > 1.0f - 1e-6f) return LerpUnclamped(ua, ub, t).normalized() * length;
    // Opposite directions have no unique great circle; turn about any perpendicular axis.
    const Vector3 perp = dot < -1.0f + 1e-6f ? AnyPerpendicular(ua) : (ub - ua * dot).normalized();
    const float angle = Mathf::Acos(dot) * t;
    // ua and perp are perpendicular unit vectors, so this sum is again a unit vector, turned by
    // `angle` from ua toward ub.
    return (ua * Mathf::Cos(angle) + perp * Mathf::Sin(angle)) * length;
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    const float lc = current.magnitude();
    const float lt = target.magnitude();
    if (lc <= kVectorEpsilon || lt <= kVectorEpsilon)
        return MoveTowards(current, target, maxMagnitudeDelta);
    const Vector3 uc = current / lc;
    const Vector3 ut = target / lt;
    const float dot = Mathf::Clamp(Dot(uc, ut), -1.0f, 1.0f);
    const float angle = Mathf::Acos(dot);
    const float length = Mathf::MoveTowards(lc, lt, maxMagnitudeDelta);
    // Landing exactly on the target direction stops overshoot, and the small-angle test avoids
    // building an axis from almost parallel vectors.
    if (angle <= maxRadiansDelta || angle < 1e-6f) return ut * length;
    const Vector3 perp = dot < -1.0f + 1e-6f ? AnyPerpendicular(uc) : (ut - uc * dot).normalized();
    return (uc * Mathf::Cos(maxRadiansDelta) + perp * Mathf::Sin(maxRadiansDelta)) * length;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    // Keeps omega finite when the caller passes zero or a negative time.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float factor = DampFactor(omega, deltaTime);
    const Vector3 originalTarget = target;
    // Limiting the distance to maxSpeed * smoothTime limits the speed; the working target is then
    // moved closer to match, and the real one is kept for the overshoot test.
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;
    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * factor;
    Vector3 output = target + (change + temp) * factor;
    // Never overshoot: stop on the target instead.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        currentVelocity = zero();
    }
    return output;
}

// ---- Vector4 ----

Vector4 Vector4::normalized() const {
    const float m = magnitude();
    return m > kVectorEpsilon ? *this / m : zero();
}

std::string Vector4::ToString() const {
    return Format("(%.2f, %.2f, %.2f, %.2f)", x, y, z, w);
}

float Vector4::Distance(Vector4 a, Vector4 b) {
    return (a - b).magnitude();
}

Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
    const Vector4 to = target - current;
    const float sq = to.sqrMagnitude();
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + to / Mathf::Sqrt(sq) * maxDistanceDelta;
}

std::ostream& operator<<(std::ostream& out, const Vector2& v) {
    return out << v.ToString();
}
std::ostream& operator<<(std::ostream& out, const Vector3& v) {
    return out << v.ToString();
}
std::ostream& operator<<(std::ostream& out, const Vector4& v) {
    return out << v.ToString();
}

}  // namespace engine

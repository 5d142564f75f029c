#pragma once
// Rotations as unit quaternions (x, y, z vector part, w scalar part). Angles are in degrees.
//
// Conventions: left-handed, +y up, +z into the screen. A positive angle about an axis turns
// clockwise when looking along the axis, so Euler(0, 0, 90) turns +x to +y (a 2D sprite's
// rotation is its z angle). Euler angles apply z first, then x, then y:
// Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
//
// Equality (==) is approximate: two quaternions are equal when they describe nearly the same
// rotation (|Dot| above 1 - 1e-6), so q and -q compare equal.
#include <iosfwd>
#include <string>

#include "engine/base/vector.h"

namespace engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    constexpr void Set(float x_, float y_, float z_, float w_) { x = x_, y = y_, z = z_, w = w_; }

    // Rotation from Euler angles in degrees (z, then x, then y).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
    // Euler angles in degrees, each in [0, 360), such that Euler(eulerAngles()) gives this
    // rotation back.
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 euler) { *this = Euler(euler); }

    // Rotation of `angle` degrees about `axis` (normalised here; a zero axis gives identity).
    static Quaternion AngleAxis(float angle, Vector3 axis);
    // Reads the rotation back as an angle in degrees in [0, 360] and a unit axis.
    void ToAngleAxis(float& angle, Vector3& axis) const;

    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // The opposite rotation (the conjugate; exact for unit quaternions).
    static constexpr Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    static Quaternion Normalize(Quaternion q);
    void Normalize() { *this = Normalize(*this); }
    Quaternion normalized() const { return Normalize(*this); }

    // The angle in degrees between two rotations, [0, 180].
    static float Angle(Quaternion a, Quaternion b);
    // Turns `from` toward `to` by at most `maxDegreesDelta` (reaching `to` exactly).
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    // Normalised linear interpolation along the shorter arc.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    // Spherical interpolation along the shorter arc, constant angular speed.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // The rotation that turns direction `from` onto direction `to`.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    // The rotation whose +z points along `forward` and whose +y is as close to `upwards` as
    // possible. A zero `forward` gives identity.
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up());

    constexpr bool Equals(const Quaternion& o) const {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }
    std::string ToString() const;

    // Composition: (a * b) applies b first, then a.
    friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend constexpr Quaternion& operator*=(Quaternion& a, Quaternion b) { return a = a * b; }
    // Rotates a point.
    friend constexpr Vector3 operator*(Quaternion q, Vector3 p) {
        const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
        const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        return {(1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
                (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
                (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z};
    }
    friend bool operator==(Quaternion a, Quaternion b);
    friend bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }
};

// Prints ToString(), so test failures show values.
std::ostream& operator<<(std::ostream& out, const Quaternion& v);

}  // namespace engine

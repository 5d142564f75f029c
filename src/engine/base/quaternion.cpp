/*
 * Builds rotations from angles, axes and directions, blends between them, and reads angles back
 * out. Callers pass and receive degrees; the trigonometry inside is in radians of half the turn.
 * The clamped blends and RotateTowards lead to the unclamped ones, which end in Normalize so that
 * rounding does not build up. A quaternion and its negation are the same rotation, so the
 * comparing and blending code drops or flips the sign of the dot product. Inputs too short to
 * define a rotation mostly give identity.
 */
#include "engine/base/quaternion.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace engine {
namespace {

// Rotation matrix (columns are the rotated axes) to quaternion.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    const float m00 = right.x, m01 = up.x, m02 = forward.x;
    const float m10 = right.y, m11 = up.y, m12 = forward.y;
    const float m20 = right.z, m21 = up.z, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times one component, and the tests choose one that is large, so
    // s stays well away from zero. Half a turn about x has trace -1 and m00 = 1, which gives s = 4
    // and x = 1; the first branch would divide by zero there.
    if (trace > 0.0f) {
        const float s = Mathf::Sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = Mathf::Sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = Mathf::Sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = Mathf::Sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

// Degrees wrapped into [0, 360).
float WrapDegrees(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 on the next line.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f) d = 0.0f;  // -tiny + 360 rounds up to 360
    return d;
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    // A turn about z alone (every sprite's) is the last factor as it stands: the two identity
    // factors before it change no value but the signs of its zeros, which come out positive.
    if (x == 0.0f && y == 0.0f) {
        const float half = z * Mathf::Deg2Rad * 0.5f;
        // Adding 0.0f turns a sine of -0 into +0 and changes nothing else.
        return {0.0f, 0.0f, Mathf::Sin(half) + 0.0f, Mathf::Cos(half)};
    }
    // The order y, x, z is the one eulerAngles takes apart, so the two must change together.
    return AngleAxis(y, Vector3::up()) * AngleAxis(x, Vector3::right()) *
           AngleAxis(z, Vector3::forward());
}

Vector3 Quaternion::eulerAngles() const {
    // Worked in double: near straight up or down the angles hang on small differences of
    // matrix entries, which single precision would blur.
    double x = this->x, y = this->y, z = this->z, w = this->w;
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length < 1e-12) return Vector3::zero();
    x /= length, y /= length, z /= length, w /= length;
    // Entries of R = Ry * Rx * Rz: m12 = -sin(ex), (m10, m11) = cos(ex) (sin(ez), cos(ez)),
    // (m02, m22) = cos(ex) (sin(ey), cos(ey)).
    const double m12 = 2.0 * (y * z - w * x);
    const double m10 = 2.0 * (x * y + w * z);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    // Never negative, so ex lies between -90 and 90 degrees before wrapping: a pitch of -30 comes
    // out as 330. Using atan2 with it also avoids asin, which is imprecise near 90 degrees and
    // fails just past 1.
    const double cosX = std::hypot(m10, m11);
    const double ex = std::atan2(-m12, cosX);
    double ey, ez;
    if (cosX > 1e-9) {
        const double m02 = 2.0 * (x * z + w * y);
        const double m22 = 1.0 - 2.0 * (x * x + y * y);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Straight up or down: y and z turn about the same axis; put it all in y.
        const double m00 = 1.0 - 2.0 * (y * y + z * z);
        const double m20 = 2.0 * (x * z - w * y);
        // With z taken as 0, m00 is cos(ey) and m20 is -sin(ey), which still fixes the combined
        // turn when m02, m22, m10 and m11 have all vanished.
        ey = std::atan2(-m20, m00);
        ez = 0.0;
    }
    constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
    return {WrapDegrees(float(ex * kToDegrees)), WrapDegrees(float(ey * kToDegrees)),
            WrapDegrees(float(ez * kToDegrees))};
}

// The axis may have any length from 1e-6 up, since dividing by m scales it to one: 90 degrees
// about (0, 2, 0) gives (0, 0.7071, 0, 0.7071).
Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
    const float m = axis.magnitude();
    if (m < 1e-6f) return identity();
    const float half = angle * Mathf::Deg2Rad * 0.5f;
    const Vector3 v = axis * (Mathf::Sin(half) / m);
    return {v.x, v.y, v.z, Mathf::Cos(half)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    const Quaternion q = normalized();
    // Rounding can push w slightly past 1, where acos gives NaN and the root below would take a
    // negative number.
    const float w = Mathf::Clamp(q.w, -1.0f, 1.0f);
    angle = 2.0f * Mathf::Acos(w) * Mathf::Rad2Deg;
    const float s = Mathf::Sqrt(1.0f - w * w);
    // s is the sine of half the angle. Near zero there is no axis to recover, so x stands in
    // rather than a division by almost nothing.
    axis = s < 1e-6f ? Vector3::right() : Vector3(q.x / s, q.y / s, q.z / s);
}

Quaternion Quaternion::Normalize(Quaternion q) {
    const float m = Mathf::Sqrt(Dot(q, q));
    if (m < 1e-12f) return identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

// Taking the absolute dot product gives the shorter turn, from 0 to 180 degrees. Turns below about
// 0.16 degrees count as 0.
float Quaternion::Angle(Quaternion a, Quaternion b) {
    const float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    return dot > 1.0f - 1e-6f ? 0.0f : Mathf::Acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // The zero test also guards the division below. With 90 degrees to go and a step of 30, t is
    // 1/3; a negative step turns away from the target.
    if (angle == 0.0f || maxDegreesDelta >= angle) return to;
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    // Flipping b keeps the rotation but makes the blend take the short way round.
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    const float s = 1.0f - t;
    return Normalize({a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float dot = Dot(a, b);
    if (dot < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    // Nearly equal rotations: sin(theta) vanishes, and the straight blend is exact enough.
    if (dot > 0.9995f) return LerpUnclamped(a, b, t);
    // This is half the angle of the turn between the two. For rotations 90 degrees apart theta is
    // 45 degrees, and at t = 0.5 both weights are 0.3827 / 0.7071 = 0.5412.
    const float theta = Mathf::Acos(Mathf::Min(dot, 1.0f));
    const float s = Mathf::Sin(theta);
    const float wa = Mathf::Sin((1.0f - t) * theta) / s;
    const float wb = Mathf::Sin(t * theta) / s;
    return Normalize(
        {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    const float dot = Vector3::Dot(a, b);
    // For opposite directions the cross product and 1 + dot both vanish, so the general formula
    // below has nothing to normalize.
    if (dot < -1.0f + 1e-6f) {
        // Half a turn about any axis perpendicular to `from`.
        Vector3 axis = Vector3::Cross(a, Vector3::right());
        // The first cross product vanishes when `from` lies along x; up is then perpendicular to
        // it. AngleAxis scales the axis, so it need not have unit length.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(a, Vector3::up());
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(a, b);
    // For an angle t between the directions, the cross product has length sin(t) = 2 sin(t/2)
    // cos(t/2) and 1 + dot is 2 cos(t/2) squared. Normalizing removes the common factor and leaves
    // the half-angle form without any trigonometry.
    return Normalize({c.x, c.y, c.z, 1.0f + dot});
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
    const Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(upwards, f);
    // With `upwards` zero or along the view direction there is no right axis, so the shortest turn
    // from forward is used.
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), f);
    r = r.normalized();
    // Up is worked out anew, so `upwards` need not be perpendicular to `forward`; the three axes
    // are unit length and at right angles, as FromBasis needs.
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

std::string Quaternion::ToString() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "(%.5f, %.5f, %.5f, %.5f)", double(x), double(y), double(z),
                  double(w));
    return buf;
}

// Compares rotations, not components: q equals -q, and so do turns closer than about 0.16 degrees.
// It expects unit length; a zero quaternion does not equal even itself.
bool operator==(Quaternion a, Quaternion b) {
    return Mathf::Abs(Quaternion::Dot(a, b)) > 1.0f - 1e-6f;
}

std::ostream& operator<<(std::ostream& out, const Quaternion& v) {
    return out << v.ToString();
}

}  // namespace engine

/*
 * Turns positions into headings for aiming, spreads the ways of a volley around a base angle, and
 * waits on ZepTimer's clock. The two heading functions differ only in the axis they read beside x,
 * and both finish in NegatedHeading. The transform helpers at the end read the world Euler angles,
 * replace one of them and write all three back.
 */
#include "combat/zep_util.h"

#include <cmath>

#include "combat/zep_timer.h"
#include "engine/platform/platform.h"

namespace ZepUtil {

namespace {
constexpr float kDegreesPerRadian = 57.29578f;

// The negated arc tangent of (sine side, cosine side), brought into [0, 360] first.
float NegatedHeading(float sineSide, float cosineSide) {
    // The sine side goes first, so 0 lies along the second axis. For an offset of (-1, 1) the arc
    // tangent gives -45 degrees, which becomes 315 and is returned as -315.
    return -Get360Angle(std::atan2(sineSide, cosineSide) * kDegreesPerRadian);
}
}  // namespace

engine::Transform* GetTransformFromTagName(std::string_view tag) {
    if (tag.empty()) return nullptr;
    engine::GameObject* found = engine::GameObject::FindWithTag(tag);
    return found ? found->transform() : nullptr;
}

float GetAngleFromTwoPosition(const engine::Transform* from, const engine::Transform* to, AXIS axis) {
    switch (axis) {
        case AXIS::X_AND_Y: return GetZangleFromTwoPosition(from, to);
        case AXIS::X_AND_Z: return GetYangleFromTwoPosition(from, to);
    }
    // Reached only by a value outside the enum, such as a bad number cast to AXIS.
    return 0.0f;
}

float GetZangleFromTwoPosition(const engine::Transform* from, const engine::Transform* to) {
    if (from == nullptr || to == nullptr) return 0.0f;
    const engine::Vector3 a = from->position();
    const engine::Vector3 b = to->position();
    return NegatedHeading(b.x - a.x, b.y - a.y);
}

float GetYangleFromTwoPosition(const engine::Transform* from, const engine::Transform* to) {
    if (from == nullptr || to == nullptr) return 0.0f;
    const engine::Vector3 a = from->position();
    const engine::Vector3 b = to->position();
    return NegatedHeading(b.x - a.x, b.z - a.z);
}

// Both bounds are kept as they are: 360 stays 360 and does not become 0. -90 gives 270, and 725
// gives 5 after two turns.
float Get360Angle(float angle) {
    while (angle < 0.0f) angle += 360.0f;
    while (angle > 360.0f) angle -= 360.0f;
    return angle;
}

// Odd ways go up and even ways go down. With base 180 and a step of 10, ways 0 to 4 give 180, 190,
// 170, 200 and 160.
float GetShiftedAngle(int wayIndex, float baseAngle, float betweenAngle) {
    if (wayIndex % 2 == 0) return baseAngle - static_cast<float>(wayIndex / 2) * betweenAngle;
    return baseAngle + std::ceil(static_cast<float>(wayIndex) / 2.0f) * betweenAngle;
}

engine::Routine WaitForSeconds(float seconds) {
    float waited = 0.0f;
    while (waited < seconds) {
        // While the timer pauses its delta is 0, so the wait holds. A wait of 0.05 at 0.02 per
        // frame takes three frames, and the 0.01 beyond it is not carried over.
        waited += ZepTimer::Instance()->DeltaTime();
        co_await engine::NextFrame{};
    }
}

bool IsMobilePlatform() {
    const std::string& platform = engine::Platform::Identity().platformName;
    return platform == "Android" || platform == "IPhonePlayer";
}

}  // namespace ZepUtil

namespace ZepTransformExtention {

void ResetPosition(engine::Transform* t, bool world) {
    if (world) {
        t->SetPosition(engine::Vector3::zero());
    } else {
        t->SetLocalPosition(engine::Vector3::zero());
    }
}

void ResetRotation(engine::Transform* t, bool world) {
    if (world) {
        t->SetRotation(engine::Quaternion::identity());
    } else {
        t->SetLocalRotation(engine::Quaternion::identity());
    }
}

void SetEulerAnglesZ(engine::Transform* t, float value) {
    const engine::Vector3 e = t->eulerAngles();
    t->SetEulerAngles({e.x, e.y, value});
}

void SetEulerAnglesY(engine::Transform* t, float value) {
    const engine::Vector3 e = t->eulerAngles();
    t->SetEulerAngles({e.x, value, e.z});
}

void AddEulerAnglesZ(engine::Transform* t, float delta) { SetEulerAnglesZ(t, t->eulerAngles().z + delta); }

void AddEulerAnglesY(engine::Transform* t, float delta) { SetEulerAnglesY(t, t->eulerAngles().y + delta); }

}  // namespace ZepTransformExtention

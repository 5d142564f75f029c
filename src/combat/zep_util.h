#pragma once
// Helpers of the bullet-pattern engine: the play plane, angles (degrees, 0 along +y, counter-
// clockwise positive), target lookup by tag and the wait on the engine's own pausable clock.
#include <string_view>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/time/time.h"

namespace ZepUtil {

enum class AXIS : int {
    X_AND_Y = 0,  // play plane x-y; angles turn about z
    X_AND_Z = 1,  // play plane x-z; angles turn about y with the sign flipped
};

// The first object bearing `tag`, or none (also for an empty tag).
engine::Transform* GetTransformFromTagName(std::string_view tag);
// The heading from `from` toward `to` in the plane of `axis`; 0 when either is missing.
float GetAngleFromTwoPosition(const engine::Transform* from, const engine::Transform* to, AXIS axis);
// In [-360, 0]: right -90, up 0, left -270, down -180; 0 when either is missing.
float GetZangleFromTwoPosition(const engine::Transform* from, const engine::Transform* to);
// As the z version, with z in place of y.
float GetYangleFromTwoPosition(const engine::Transform* from, const engine::Transform* to);
// `angle` brought into [0, 360].
float Get360Angle(float angle);
// Way 0 at base, then +1, -1, +2, -2 ... steps of `betweenAngle` around it.
float GetShiftedAngle(int wayIndex, float baseAngle, float betweenAngle);
// Waits until the summed ZepTimer deltas reach `seconds`, adding the current delta before
// each frame's wait; `seconds` <= 0 does not wait.
engine::Routine WaitForSeconds(float seconds);
bool IsMobilePlatform();

}  // namespace ZepUtil

template <>
struct engine::EnumText<ZepUtil::AXIS> {
    static constexpr engine::EnumEntry<ZepUtil::AXIS> entries[] = {
        {ZepUtil::AXIS::X_AND_Y, "X_AND_Y"}, {ZepUtil::AXIS::X_AND_Z, "X_AND_Z"}};
};

// Transform helpers of the pattern engine, on world angles.
namespace ZepTransformExtention {
// World position (local when `world` is false) := zero.
void ResetPosition(engine::Transform* t, bool world);
// World rotation (local when `world` is false) := identity.
void ResetRotation(engine::Transform* t, bool world);
void SetEulerAnglesZ(engine::Transform* t, float value);
void SetEulerAnglesY(engine::Transform* t, float value);
void AddEulerAnglesZ(engine::Transform* t, float delta);
void AddEulerAnglesY(engine::Transform* t, float delta);
}  // namespace ZepTransformExtention

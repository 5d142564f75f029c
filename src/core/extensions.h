#pragma once
// Geometry helpers of the battle: the world box an orthographic camera shows, the clamp that
// keeps a point inside a box, and path operations.
#include <vector>

#include "engine/base/base.h"

namespace engine {
class Camera;
}

namespace CameraExtensions {
// Centre the camera's position; size (aspect × 2 × orthographic size, 2 × orthographic size,
// 0) with aspect = screen width / screen height in pixels.
engine::Bounds OrthographicBounds(const engine::Camera* camera);
}  // namespace CameraExtensions

namespace Odlumex::Extensions {
namespace Vector3Extensions {
// Each coordinate clamped into [centre − extent, centre + extent].
engine::Vector3 ClipToBounds(engine::Vector3 v, const engine::Bounds& bounds);

// n points at equal distances along the path (z 0 for the interpolated ones).
std::vector<engine::Vector3> Resample(const std::vector<engine::Vector3>& path, int n, bool closed);
float PathLength(const std::vector<engine::Vector3>& path, bool closed);
// Drops each interior point at which the path turns by less than maxAng degrees.
std::vector<engine::Vector3> RemoveColinear(const std::vector<engine::Vector3>& path, float maxAng, bool closed);
// Sums of the z components of the cross products of consecutive edges.
float Winding(const std::vector<engine::Vector3>& path);
float ClosedWinding(const std::vector<engine::Vector3>& path);
// Adds delta to every point in place; returns the same array.
std::vector<engine::Vector3>& MoveBy(std::vector<engine::Vector3>& points, engine::Vector3 delta);
// The x and y range of the points, at the first point's z.
engine::Bounds GetBounds(const std::vector<engine::Vector3>& points);
}  // namespace Vector3Extensions
}  // namespace Odlumex::Extensions

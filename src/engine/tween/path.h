#pragma once
// Paths through waypoints, measured by arc length so that a tween along one moves at
// constant speed, and the tween that follows one.
#include <functional>
#include <vector>

#include "engine/base/base.h"
#include "engine/tween/core.h"

namespace engine {
class Transform;
}

namespace engine::tween {

enum class PathType {
    Linear,      // straight segments between waypoints
    CatmullRom,  // a smooth curve through every waypoint
};

// How a path tween turns its target when it is given an orientation setter.
enum class PathMode {
    Ignore,          // never turns
    Full3D,          // the target's forward (+z) points along the path
    TopDown2D,       // turns about z only, so that the target's up (+y) points along the path
    Sidescroller2D,  // turns about z only, so that the target's right (+x) points along the path
};

inline constexpr int kDefaultPathResolution = 10;

// Where the last lookup along a path ended. A tween moves a little each frame, so starting
// from there finds the next place in a step or two, where a search would halve the whole path.
struct PathCursor {
    int segment = 0;
    int sample = 0;
};

// The geometry of a path: waypoint 0 is the start, the curve passes through every waypoint
// in order (and back to waypoint 0 when closed). Curved segments are sampled `resolution`
// times each to measure arc length; positions between samples are evaluated on the curve.
class PathGeometry {
public:
    PathGeometry() = default;
    PathGeometry(std::vector<Vector3> waypoints, PathType type,
                 int resolution = kDefaultPathResolution, bool closed = false);

    float Length() const { return length_; }
    // The point `distance` units along the path (clamped to the path).
    Vector3 PointAtDistance(float distance) const;
    // The same point, looked up from `near` onwards (either way), which is left at it.
    Vector3 PointAtDistance(float distance, PathCursor& near) const;
    // The point at `fraction` of the length, 0 = start, 1 = end.
    Vector3 PointAtFraction(float fraction) const { return PointAtDistance(fraction * length_); }
    // Arc length from the start to waypoint k; for a closed path, waypoint count() is the
    // start again, at the full length.
    float WaypointDistance(int k) const;
    // Waypoints including the closing one of a closed path.
    int WaypointCount() const { return static_cast<int>(waypointDistance_.size()); }
    const std::vector<Vector3>& waypoints() const { return points_; }

private:
    int Samples() const { return type_ == PathType::Linear ? 1 : resolution_; }
    // The point at `distance` (clamped) once `at` names the sample interval holding it.
    Vector3 PointIn(const PathCursor& at, float distance) const;
    Vector3 Evaluate(int segment, float t) const;
    Vector3 Control(int i) const;

    std::vector<Vector3> points_;            // given waypoints (closing point not repeated)
    std::vector<float> waypointDistance_;    // arc length at each waypoint
    std::vector<float> sampleDistance_;      // arc length at each sample, per segment
    PathType type_ = PathType::Linear;
    int resolution_ = kDefaultPathResolution;
    bool closed_ = false;
    float length_ = 0.0f;
};

struct PathOptions {
    PathType type = PathType::Linear;
    PathMode mode = PathMode::Full3D;
    int resolution = kDefaultPathResolution;
    bool closed = false;
    // With an orientation setter and a mode other than Ignore: how far ahead (a fraction of
    // the path) the target looks. 0 turns nothing.
    float lookAhead = 0.0f;
};

// A tween of a position along `points` (waypoint 0 is the position the getter answers when
// the tween starts, then the given points in order). Relative tweens offset the points by the
// start position; incremental loops add the end-to-start offset once per loop. Position is
// arc-length parametrised, so SetSpeedBased makes the duration length / speed. The ease is
// clamped to the path's ends. Waypoints are reported through OnWaypointChange.
// `orient`, when set, receives the rotation that looks along the path (see PathMode).
Tween Path(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
           std::vector<Vector3> points, float duration, PathOptions options = {},
           std::function<void(Quaternion)> orient = {});

// Path() on a transform's world or local position, which the tween reads and writes itself
// (the transform shortcuts' paths); `orient` turns the transform the same way.
Tween TransformPath(Transform* transform, bool local, std::vector<Vector3> points, float duration,
                    PathOptions options, bool orient);

// The rotation that points the axis named by `mode` along `direction` (identity for Ignore
// or a zero direction).
Quaternion LookAlong(Vector3 direction, PathMode mode);

}  // namespace engine::tween

/*
 * Builds a curve through waypoints, measures it, and moves a target along it by distance rather
 * than by curve parameter, so that equal steps of progress cover nearly equal lengths.
 * PathGeometry fills two tables of running distances once, and its lookups turn a distance into a
 * segment, a sample interval and then a point. PathPlugin is the tween side: Capture reads the
 * start and builds the geometry, and Apply then places the target, turns it and reports waypoints.
 * Between steps it keeps a cursor and the last reported waypoint, so both searches resume where
 * they stopped. Path and TransformPath differ only in the target type they plug in.
 */
#include "engine/tween/path.h"

#include <algorithm>
#include <cmath>

#include "engine/object/object.h"

namespace engine::tween {

// Members are initialised in the order the class declares them, so points_ has to be declared
// before closed_, which reads its size. A resolution below 1 becomes 1, since the sample count is
// a divisor. Closing needs at least two waypoints.
PathGeometry::PathGeometry(std::vector<Vector3> waypoints, PathType type, int resolution,
                           bool closed)
    : points_(std::move(waypoints)),
      type_(type),
      resolution_(std::max(resolution, 1)),
      closed_(closed && points_.size() >= 2) {
    if (points_.empty()) return;
    // A closed path has one more segment, from the last waypoint back to the first: 4 waypoints
    // give 4 segments closed and 3 open. A single waypoint gives none.
    const int segments = static_cast<int>(points_.size()) - (closed_ ? 0 : 1);
    waypointDistance_.push_back(0.0f);
    // One sample measures a straight segment exactly; a curve is measured as a chain of chords.
    const int samples = type_ == PathType::Linear ? 1 : resolution_;
    sampleDistance_.reserve(static_cast<std::size_t>(segments * (samples + 1)));
    float total = 0.0f;
    for (int s = 0; s < segments; ++s) {
        Vector3 previous = Evaluate(s, 0.0f);
        // Each segment stores its own start, repeating the end of the one before, so segment s
        // begins at index s * (samples + 1). A closed linear unit square gives 0, 1, 1, 2, 2, 3,
        // 3, 4.
        sampleDistance_.push_back(total);
        for (int j = 1; j <= samples; ++j) {
            const Vector3 p = Evaluate(s, static_cast<float>(j) / static_cast<float>(samples));
            total += (p - previous).magnitude();
            sampleDistance_.push_back(total);
            previous = p;
        }
        waypointDistance_.push_back(total);
    }
    length_ = total;
}

Vector3 PathGeometry::Control(int i) const {
    const int n = static_cast<int>(points_.size());
    // The second modulo is for negative indices: with 4 points, -1 % 4 is -1, which becomes 3, the
    // last waypoint.
    if (closed_) return points_[static_cast<std::size_t>(((i % n) + n) % n)];
    // Open ends are extended by reflecting the neighbour, so the curve leaves the first
    // waypoint and reaches the last one heading along their segment.
    if (i < 0) return points_[0] * 2.0f - points_[std::min(1, n - 1)];
    // With a single waypoint both terms are that point, so the reflection gives the point itself.
    if (i >= n) return points_[static_cast<std::size_t>(n - 1)] * 2.0f - points_[static_cast<std::size_t>(std::max(n - 2, 0))];
    return points_[static_cast<std::size_t>(i)];
}

// A Catmull-Rom cubic for the curved type: it gives p1 at t = 0 and p2 at t = 1, with p0 and p3
// shaping only the tangents, so neighbouring segments join without a gap.
Vector3 PathGeometry::Evaluate(int segment, float t) const {
    // Inside the waypoints every control point is a waypoint as it stands.
    const bool inside = segment >= 1 && static_cast<std::size_t>(segment) + 2 < points_.size();
    // Read only when inside holds, which keeps p[-1] to p[2] within the array. Elsewhere Control
    // wraps or reflects the index.
    const Vector3* p = points_.data() + segment;
    const Vector3 p1 = inside ? p[0] : Control(segment);
    const Vector3 p2 = inside ? p[1] : Control(segment + 1);
    if (type_ == PathType::Linear) return Vector3::LerpUnclamped(p1, p2, t);
    const Vector3 p0 = inside ? p[-1] : Control(segment - 1);
    const Vector3 p3 = inside ? p[2] : Control(segment + 2);
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

float PathGeometry::WaypointDistance(int k) const {
    if (waypointDistance_.empty()) return 0.0f;
    k = std::clamp(k, 0, WaypointCount() - 1);
    return waypointDistance_[static_cast<std::size_t>(k)];
}

Vector3 PathGeometry::PointAtDistance(float distance) const {
    if (waypointDistance_.size() < 2) return points_.empty() ? Vector3::zero() : points_[0];
    distance = std::clamp(distance, 0.0f, length_);
    // The segment holding `distance`, then the sample interval inside it.
    PathCursor at;
    // Only the inner waypoint distances are searched, so the result is a valid segment even at the
    // full length. With 0, 10, 25 a distance of 10 or 25 gives segment 1, and 4 gives segment 0.
    at.segment = static_cast<int>(std::upper_bound(waypointDistance_.begin() + 1, waypointDistance_.end() - 1, distance) -
                                  (waypointDistance_.begin() + 1));
    const int samples = Samples();
    const auto first = sampleDistance_.begin() + at.segment * (samples + 1);
    // The same search among the inner samples: for 0, 2, 4, 6, 8 and distance 5 it stops at 6,
    // index 3, which is sample 2.
    at.sample = static_cast<int>(std::upper_bound(first + 1, first + samples, distance) - first) - 1;
    return PointIn(at, distance);
}

// Walks from the caller's last position instead of searching, which is cheap when the distance
// changes little between calls. The cursor is only a hint: it is clamped, may be far off, and is
// updated on return.
Vector3 PathGeometry::PointAtDistance(float distance, PathCursor& near) const {
    if (waypointDistance_.size() < 2) return points_.empty() ? Vector3::zero() : points_[0];
    distance = std::clamp(distance, 0.0f, length_);
    // The same intervals the searches find: the last whose start is at most `distance`.
    const int lastSegment = static_cast<int>(waypointDistance_.size()) - 2;
    const int from = std::clamp(near.segment, 0, lastSegment);
    int s = from;
    while (s > 0 && waypointDistance_[static_cast<std::size_t>(s)] > distance) --s;
    while (s < lastSegment && waypointDistance_[static_cast<std::size_t>(s) + 1] <= distance) ++s;
    const int samples = Samples();
    const float* d = sampleDistance_.data() + s * (samples + 1);
    // After a change of segment the old sample means nothing, so the walk starts at the end it
    // came in by: the first sample going forward, the last going back.
    int j = s == from ? std::clamp(near.sample, 0, samples - 1) : (s > from ? 0 : samples - 1);
    while (j > 0 && d[j] > distance) --j;
    while (j < samples - 1 && d[j + 1] <= distance) ++j;
    near = {s, j};
    return PointIn(near, distance);
}

Vector3 PathGeometry::PointIn(const PathCursor& at, float distance) const {
    const int samples = Samples();
    const float* d = sampleDistance_.data() + at.segment * (samples + 1) + at.sample;
    // Repeated waypoints give intervals of zero length, which would otherwise divide by zero. For
    // distance 5 between samples at 4 and 6 this is 0.5; as sample 2 of 4, t is 0.625.
    const float within = d[1] > d[0] ? (distance - d[0]) / (d[1] - d[0]) : 0.0f;
    const float t = (static_cast<float>(at.sample) + within) / static_cast<float>(samples);
    return Evaluate(at.segment, t);
}

Quaternion LookAlong(Vector3 direction, PathMode mode) {
    if (mode == PathMode::Ignore || direction.sqrMagnitude() < kVectorEpsilonSq) {
        return Quaternion::identity();
    }
    switch (mode) {
        case PathMode::Full3D: return Quaternion::LookRotation(direction);
        case PathMode::TopDown2D: {
            // Turns local up towards the direction: straight up is 90 degrees and gives no
            // rotation.
            const float angle = std::atan2(direction.y, direction.x) * Mathf::Rad2Deg - 90.0f;
            return Quaternion::Euler(0.0f, 0.0f, angle);
        }
        case PathMode::Sidescroller2D: {
            // Turns local right towards the direction, so no offset is needed.
            const float angle = std::atan2(direction.y, direction.x) * Mathf::Rad2Deg;
            return Quaternion::Euler(0.0f, 0.0f, angle);
        }
        case PathMode::Ignore: break;
    }
    return Quaternion::identity();
}

namespace {

// What a path tween moves: the position it reads at the start, writes every step, and the
// rotation it may set. The getter/setter form serves any value; the transform form writes the
// transform itself, the path every enemy flies.
class FunctionTarget {
public:
    FunctionTarget(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                   std::function<void(Quaternion)> orient)
        : getter_(std::move(getter)), setter_(std::move(setter)), orient_(std::move(orient)) {}
    Vector3 Get() const { return getter_ ? getter_() : Vector3::zero(); }
    void Set(Vector3 v) const {
        if (setter_) setter_(v);
    }
    bool CanOrient() const { return static_cast<bool>(orient_); }
    // Calling an empty std::function throws, so CanOrient must be checked first.
    void Orient(Quaternion q) const { orient_(q); }

private:
    std::function<Vector3()> getter_;
    std::function<void(Vector3)> setter_;
    std::function<void(Quaternion)> orient_;
};

// Asks ref_ for the transform on every call; when it yields null, reads give zero and writes do
// nothing. The local flag picks the space for position and rotation alike, so what Get reads is in
// the space Set writes.
class TransformTarget {
public:
    TransformTarget(Transform* transform, bool local, bool orient)
        : ref_(transform), local_(local), orient_(orient) {}
    Vector3 Get() const {
        const Transform* t = ref_.get();
        if (t == nullptr) return Vector3::zero();
        return local_ ? t->localPosition() : t->position();
    }
    void Set(Vector3 v) const {
        if (Transform* t = ref_.get()) local_ ? t->SetLocalPosition(v) : t->SetPosition(v);
    }
    bool CanOrient() const { return orient_; }
    void Orient(Quaternion q) const {
        if (Transform* t = ref_.get()) local_ ? t->SetLocalRotation(q) : t->SetRotation(q);
    }

private:
    Ref<Transform> ref_;
    bool local_;
    bool orient_;
};

// Target must offer Get, Set, CanOrient and Orient, bound at compile time. Apply relies on the
// path, cursor and loop offset that Capture sets up.
template <class Target>
class PathPlugin final : public detail::Plugin {
public:
    PathPlugin(Target target, std::vector<Vector3> points, PathOptions options)
        : target_(std::move(target)), points_(std::move(points)), options_(options) {}

    void Capture(bool relative) override {
        const Vector3 start = target_.Get();
        std::vector<Vector3> waypoints;
        waypoints.reserve(points_.size() + 1);
        waypoints.push_back(start);
        // Relative points are all measured from the start, not from each other: start 5 with
        // points 1 and 2 gives 6 and 7. points_ itself is left unchanged, so a later Capture can
        // build from a new start.
        for (const Vector3& p : points_) waypoints.push_back(relative ? start + p : p);
        path_ = PathGeometry(std::move(waypoints), options_.type, options_.resolution,
                             options_.closed);
        cursor_ = {};
        const auto& wps = path_.waypoints();
        // An open path shifts by its whole displacement for each incremental loop: from 0 to 10,
        // two loops add 20. A closed one ends where it began.
        loopOffset_ = options_.closed ? Vector3::zero() : wps.back() - wps.front();
    }

    void Apply(float p, const detail::ApplyState& state) override {
        // An ease that overshoots is held at the ends of the path, since there is no curve beyond
        // them.
        const float fraction = std::clamp(p, 0.0f, 1.0f);
        const float distance = fraction * path_.Length();
        const Vector3 offset = loopOffset_ * static_cast<float>(state.incrementalLoops);
        const Vector3 position = path_.PointAtDistance(distance, cursor_) + offset;
        target_.Set(position);
        if (target_.CanOrient() && options_.mode != PathMode::Ignore && options_.lookAhead > 0.0f) {
            // The loop offset is taken off again because Orient compares this position with points
            // on the path, which do not include it.
            Orient(fraction, position - offset);
        }
        // Comes last, so the target is already in place when a waypoint is reported.
        ReportWaypoints(distance, state);
    }

    float Distance() const override { return path_.Length(); }

private:
    void Orient(float fraction, Vector3 position) {
        Vector3 direction;
        const float ahead = fraction + options_.lookAhead;
        if (ahead <= 1.0f || options_.closed) {
            // On a closed path the look-ahead wraps past the start: 0.95 plus 0.1 looks at 0.05.
            const float f = ahead <= 1.0f ? ahead : ahead - 1.0f;
            direction = path_.PointAtFraction(f) - position;
        } else {
            // Near the end of an open path nothing lies ahead, so the direction is taken from a
            // point behind to the current one.
            direction = position - path_.PointAtFraction(std::max(fraction - options_.lookAhead, 0.0f));
        }
        // A direction too short to use leaves the rotation as it was, where LookAlong would return
        // identity.
        if (direction.sqrMagnitude() >= kVectorEpsilonSq) target_.Orient(LookAlong(direction, options_.mode));
    }

    // The waypoint most recently passed in the direction of travel: forward the last one at
    // most `distance` along, backward the first one at least that far. The distances rise
    // along the path, so the walk may start from the waypoint reported last.
    int PassedWaypoint(float distance, bool backwards) const {
        const int count = path_.WaypointCount();
        // Absorbs rounding in the summed distances and grows with the path: 0.05 for a length of
        // 500, and never below 0.0001.
        const float epsilon = 1e-4f * std::max(path_.Length(), 1.0f);
        // With waypoints at 0, 10 and 20, a distance of 15 gives 1 going forward and 2 going
        // backward.
        int k = std::clamp(reported_, 0, count - 1);
        if (!backwards) {
            while (k > 0 && path_.WaypointDistance(k) > distance + epsilon) --k;
            while (k + 1 < count && path_.WaypointDistance(k + 1) <= distance + epsilon) ++k;
            return k;
        }
        while (k < count - 1 && path_.WaypointDistance(k) < distance - epsilon) ++k;
        while (k > 0 && path_.WaypointDistance(k - 1) >= distance - epsilon) --k;
        return k;
    }

    void ReportWaypoints(float distance, const detail::ApplyState& state) {
        if (path_.WaypointCount() == 0) return;
        const int k = PassedWaypoint(distance, state.backwards);
        if (k == reported_) return;
        // A jump, or the first report, names only the waypoint arrived at, not those in between.
        if (state.jump || reported_ < 0) {
            reported_ = k;
            detail::ReportWaypoint(state.tween, k);
            return;
        }
        // Travelled past several waypoints in one step: each is reported, in order.
        const int step = k > reported_ ? 1 : -1;
        // Going from 1 to 4 reports 2, 3 and 4. reported_ moves before each call, so it already
        // names the waypoint being reported.
        while (reported_ != k) {
            reported_ += step;
            detail::ReportWaypoint(state.tween, reported_);
        }
    }

    Target target_;
    std::vector<Vector3> points_;
    PathOptions options_;
    PathGeometry path_;
    PathCursor cursor_;
    Vector3 loopOffset_;
    // -1 means that nothing has been reported yet, so the first waypoint counts as new.
    int reported_ = -1;
};

template <class Target>
Tween CreatePath(Target target, std::vector<Vector3> points, float duration, PathOptions options) {
    return detail::Create(std::make_unique<PathPlugin<Target>>(std::move(target), std::move(points), options),
                          duration);
}

}  // namespace

// An empty orient leaves rotation alone, whatever the path mode.
Tween Path(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
           std::vector<Vector3> points, float duration, PathOptions options,
           std::function<void(Quaternion)> orient) {
    return CreatePath(FunctionTarget(std::move(getter), std::move(setter), std::move(orient)), std::move(points),
                      duration, options);
}

Tween TransformPath(Transform* transform, bool local, std::vector<Vector3> points, float duration,
                    PathOptions options, bool orient) {
    return CreatePath(TransformTarget(transform, local, orient), std::move(points), duration, options);
}

}  // namespace engine::tween

#include "engine/tween/path.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {

PathGeometry::PathGeometry(std::vector<Vector3> waypoints, PathType type, int resolution,
                           bool closed)
    : points_(std::move(waypoints)),
      type_(type),
      resolution_(std::max(resolution, 1)),
      closed_(closed && points_.size() >= 2) {
    if (points_.empty()) return;
    const int segments = static_cast<int>(points_.size()) - (closed_ ? 0 : 1);
    waypointDistance_.push_back(0.0f);
    const int samples = type_ == PathType::Linear ? 1 : resolution_;
    sampleDistance_.reserve(static_cast<std::size_t>(segments * (samples + 1)));
    float total = 0.0f;
    for (int s = 0; s < segments; ++s) {
        Vector3 previous = Evaluate(s, 0.0f);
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
    if (closed_) return points_[static_cast<std::size_t>(((i % n) + n) % n)];
    // Open ends are extended by reflecting the neighbour, so the curve leaves the first
    // waypoint and reaches the last one heading along their segment.
    if (i < 0) return points_[0] * 2.0f - points_[std::min(1, n - 1)];
    if (i >= n) return points_[static_cast<std::size_t>(n - 1)] * 2.0f - points_[static_cast<std::size_t>(std::max(n - 2, 0))];
    return points_[static_cast<std::size_t>(i)];
}

Vector3 PathGeometry::Evaluate(int segment, float t) const {
    const Vector3 p1 = Control(segment);
    const Vector3 p2 = Control(segment + 1);
    if (type_ == PathType::Linear) return Vector3::LerpUnclamped(p1, p2, t);
    const Vector3 p0 = Control(segment - 1);
    const Vector3 p3 = Control(segment + 2);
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
    if (points_.empty()) return Vector3::zero();
    if (waypointDistance_.size() < 2) return points_[0];
    distance = std::clamp(distance, 0.0f, length_);
    // The segment holding `distance`, then the sample interval inside it.
    const auto seg = std::upper_bound(waypointDistance_.begin() + 1, waypointDistance_.end() - 1,
                                      distance) -
                     (waypointDistance_.begin() + 1);
    const int segment = static_cast<int>(seg);
    const int samples = type_ == PathType::Linear ? 1 : resolution_;
    const auto first = sampleDistance_.begin() + segment * (samples + 1);
    const auto last = first + samples;
    auto it = std::upper_bound(first + 1, last, distance);
    if (it > last) it = last;
    const int j = static_cast<int>(it - first) - 1;
    const float d0 = *(first + j);
    const float d1 = *(first + j + 1);
    const float within = d1 > d0 ? (distance - d0) / (d1 - d0) : 0.0f;
    const float t = (static_cast<float>(j) + within) / static_cast<float>(samples);
    return Evaluate(segment, t);
}

Quaternion LookAlong(Vector3 direction, PathMode mode) {
    if (mode == PathMode::Ignore || direction.sqrMagnitude() < kVectorEpsilonSq) {
        return Quaternion::identity();
    }
    switch (mode) {
        case PathMode::Full3D: return Quaternion::LookRotation(direction);
        case PathMode::TopDown2D: {
            const float angle = std::atan2(direction.y, direction.x) * Mathf::Rad2Deg - 90.0f;
            return Quaternion::Euler(0.0f, 0.0f, angle);
        }
        case PathMode::Sidescroller2D: {
            const float angle = std::atan2(direction.y, direction.x) * Mathf::Rad2Deg;
            return Quaternion::Euler(0.0f, 0.0f, angle);
        }
        case PathMode::Ignore: break;
    }
    return Quaternion::identity();
}

namespace {

class PathPlugin final : public detail::Plugin {
public:
    PathPlugin(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
               std::vector<Vector3> points, PathOptions options,
               std::function<void(Quaternion)> orient)
        : getter_(std::move(getter)),
          setter_(std::move(setter)),
          orient_(std::move(orient)),
          points_(std::move(points)),
          options_(options) {}

    void Capture(bool relative) override {
        const Vector3 start = getter_ ? getter_() : Vector3::zero();
        std::vector<Vector3> waypoints;
        waypoints.reserve(points_.size() + 1);
        waypoints.push_back(start);
        for (const Vector3& p : points_) waypoints.push_back(relative ? start + p : p);
        path_ = PathGeometry(std::move(waypoints), options_.type, options_.resolution,
                             options_.closed);
        const auto& wps = path_.waypoints();
        loopOffset_ = options_.closed ? Vector3::zero() : wps.back() - wps.front();
    }

    void Apply(float p, const detail::ApplyState& state) override {
        const float fraction = std::clamp(p, 0.0f, 1.0f);
        const float distance = fraction * path_.Length();
        const Vector3 offset = loopOffset_ * static_cast<float>(state.incrementalLoops);
        const Vector3 position = path_.PointAtDistance(distance) + offset;
        if (setter_) setter_(position);
        if (orient_ && options_.mode != PathMode::Ignore && options_.lookAhead > 0.0f) {
            Orient(fraction, position - offset);
        }
        ReportWaypoints(distance, state);
    }

    float Distance() const override { return path_.Length(); }

private:
    void Orient(float fraction, Vector3 position) {
        Vector3 direction;
        const float ahead = fraction + options_.lookAhead;
        if (ahead <= 1.0f || options_.closed) {
            const float f = ahead <= 1.0f ? ahead : ahead - 1.0f;
            direction = path_.PointAtFraction(f) - position;
        } else {
            direction = position - path_.PointAtFraction(std::max(fraction - options_.lookAhead, 0.0f));
        }
        if (direction.sqrMagnitude() >= kVectorEpsilonSq) orient_(LookAlong(direction, options_.mode));
    }

    // The waypoint most recently passed in the direction of travel.
    int PassedWaypoint(float distance, bool backwards) const {
        const int count = path_.WaypointCount();
        const float epsilon = 1e-4f * std::max(path_.Length(), 1.0f);
        if (!backwards) {
            int k = 0;
            while (k + 1 < count && path_.WaypointDistance(k + 1) <= distance + epsilon) ++k;
            return k;
        }
        int k = count - 1;
        while (k > 0 && path_.WaypointDistance(k - 1) >= distance - epsilon) --k;
        return k;
    }

    void ReportWaypoints(float distance, const detail::ApplyState& state) {
        if (path_.WaypointCount() == 0) return;
        const int k = PassedWaypoint(distance, state.backwards);
        if (k == reported_) return;
        if (state.jump || reported_ < 0) {
            reported_ = k;
            detail::ReportWaypoint(state.tween, k);
            return;
        }
        // Travelled past several waypoints in one step: each is reported, in order.
        const int step = k > reported_ ? 1 : -1;
        while (reported_ != k) {
            reported_ += step;
            detail::ReportWaypoint(state.tween, reported_);
        }
    }

    std::function<Vector3()> getter_;
    std::function<void(Vector3)> setter_;
    std::function<void(Quaternion)> orient_;
    std::vector<Vector3> points_;
    PathOptions options_;
    PathGeometry path_;
    Vector3 loopOffset_;
    int reported_ = -1;
};

}  // namespace

Tween Path(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
           std::vector<Vector3> points, float duration, PathOptions options,
           std::function<void(Quaternion)> orient) {
    return detail::Create(std::make_unique<PathPlugin>(std::move(getter), std::move(setter),
                                                       std::move(points), options,
                                                       std::move(orient)),
                          duration);
}

}  // namespace engine::tween

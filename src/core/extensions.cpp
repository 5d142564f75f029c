/*
 * Works out the world box of an orthographic camera and does geometry on point lists. The
 * functions keep no state and can be called in any order; Resample takes its spacing from
 * PathLength, and both winding sums use CrossZ. A `closed` flag means that an edge from the last
 * point back to the first counts as well, without the caller repeating the first point.
 */
#include "core/extensions.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render.h"

namespace CameraExtensions {
engine::Bounds OrthographicBounds(const engine::Camera* camera) {
    if (camera == nullptr) return {};
    // Both sides are cast before dividing, as integer division would drop the fraction. On a 1080
    // by 1920 screen with orthographic size 5, the aspect is 0.5625 and the box 5.625 wide and 10
    // high.
    const float aspect = static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
    const float height = camera->orthographicSize() * 2.0f;
    return engine::Bounds(camera->transform()->position(), engine::Vector3(height * aspect, height, 0.0f));
}
}  // namespace CameraExtensions

namespace Odlumex::Extensions::Vector3Extensions {

using engine::Vector3;

// Extents must not be negative, since std::clamp is undefined when the low end exceeds the high
// one. Where the bounds have no depth, z is forced to the centre's z.
Vector3 ClipToBounds(Vector3 v, const engine::Bounds& bounds) {
    const Vector3 lo = bounds.center - bounds.extents;
    const Vector3 hi = bounds.center + bounds.extents;
    return {std::clamp(v.x, lo.x, hi.x), std::clamp(v.y, lo.y, hi.y), std::clamp(v.z, lo.z, hi.z)};
}

float PathLength(const std::vector<Vector3>& path, bool closed) {
    float length = 0.0f;
    for (std::size_t i = 1; i < path.size(); ++i) length += Vector3::Distance(path[i - 1], path[i]);
    if (closed && path.size() > 1) length += Vector3::Distance(path.back(), path.front());
    return length;
}

std::vector<Vector3> Resample(const std::vector<Vector3>& path, int n, bool closed) {
    std::vector<Vector3> out;
    if (path.empty() || n <= 0) return out;
    std::vector<Vector3> points = path;
    if (closed) points.push_back(path.front());
    out.push_back(points.front());
    if (n == 1) return out;
    // n points including both ends leave n - 1 gaps. On a closed path the last point therefore
    // lands on the first again.
    const float step = PathLength(path, closed) / static_cast<float>(n - 1);
    float carried = 0.0f;  // distance walked since the last emitted point
    for (std::size_t i = 1; i < points.size() && static_cast<int>(out.size()) < n; ++i) {
        Vector3 a = points[i - 1];
        const Vector3 b = points[i];
        float segment = Vector3::Distance(a, b);
        // step is 0 when all points coincide; the test keeps the division below from being 0 by 0.
        while (step > 0.0f && carried + segment >= step && static_cast<int>(out.size()) < n) {
            // For x = 0, 3, 10 and n = 3 the step is 5. The first segment only carries 3; in the
            // second, t = (5 - 3) / 7 gives x = 5, and the remaining 5 units give x = 10.
            const float t = (step - carried) / segment;
            Vector3 p = Vector3::Lerp(a, b, t);
            p.z = 0.0f;
            out.push_back(p);
            segment -= step - carried;
            a = p;
            carried = 0.0f;
        }
        carried += segment;
    }
    // Rounding can leave the walk just short of the final step, so the end point is added here.
    if (static_cast<int>(out.size()) < n) out.push_back(points.back());
    return out;
}

std::vector<Vector3> RemoveColinear(const std::vector<Vector3>& path, float maxAng, bool closed) {
    const std::size_t count = path.size();
    if (count < 3) return path;
    std::vector<Vector3> out;
    for (std::size_t i = 0; i < count; ++i) {
        const bool interior = closed || (i > 0 && i + 1 < count);
        if (!interior) {
            out.push_back(path[i]);
            continue;
        }
        // Neighbours come from the input, not from the points kept so far. Adding count before
        // subtracting 1 keeps the unsigned index from wrapping below zero at i = 0.
        const Vector3 prev = path[(i + count - 1) % count];
        const Vector3 next = path[(i + 1) % count];
        // The angle between the incoming and outgoing edge: 0 going straight on, 90 at a square
        // corner.
        const float turn = Vector3::Angle(path[i] - prev, next - path[i]);
        if (turn >= maxAng) out.push_back(path[i]);
    }
    return out;
}

namespace {
// Positive when b points counter-clockwise of a, with y upwards.
float CrossZ(Vector3 a, Vector3 b) { return a.x * b.y - a.y * b.x; }
}  // namespace

float Winding(const std::vector<Vector3>& path) {
    float sum = 0.0f;
    for (std::size_t i = 2; i < path.size(); ++i) sum += CrossZ(path[i - 1] - path[i - 2], path[i] - path[i - 1]);
    return sum;
}

// Also counts the two corners at the seam: a counter-clockwise unit square sums to 4 here, but to
// 2 in Winding.
float ClosedWinding(const std::vector<Vector3>& path) {
    const std::size_t count = path.size();
    float sum = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3 a = path[i], b = path[(i + 1) % count], c = path[(i + 2) % count];
        sum += CrossZ(b - a, c - b);
    }
    return sum;
}

std::vector<Vector3>& MoveBy(std::vector<Vector3>& points, Vector3 delta) {
    for (Vector3& p : points) p = p + delta;
    return points;
}

engine::Bounds GetBounds(const std::vector<Vector3>& points) {
    if (points.empty()) return {};
    // Starting from the first point rather than 0 keeps the origin out of the box.
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const Vector3& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const Vector3 centre((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, points[0].z);
    return engine::Bounds(centre, Vector3(maxX - minX, maxY - minY, 0.0f));
}

}  // namespace Odlumex::Extensions::Vector3Extensions

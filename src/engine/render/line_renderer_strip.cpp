/*
 * Builds the triangles of a ribbon from points that each have a width and a colour, and measures
 * distances along it. A caller first gets one u per point from StripU, then passes the same points
 * and those values to BuildStrip, which drops unusable points, finds a mitred normal at each one
 * left, and appends vertices, quads and optional round ends. Directions and offsets use x and y
 * alone, while the distances also count z. No state is kept between calls.
 */
#include "engine/render/line_renderer_strip.h"

#include <algorithm>
#include <cmath>

#include "engine/render/line_renderer.h"

namespace engine::detail {

namespace {

constexpr float kSame = 1e-6f;  // points closer than this count as one

Vector2 XY(const Vector3& v) {
    return {v.x, v.y};
}

// A quarter turn to the left: (1, 0) becomes (0, 1).
Vector2 Perp(Vector2 d) {
    return {-d.y, d.x};
}

}  // namespace

std::vector<float> StripFractions(std::span<const StripPoint> points) {
    std::vector<float> f(points.size(), 0.0f);
    if (points.size() < 2) return f;
    float total = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total += Vector3::Distance(points[i - 1].position, points[i].position);
        f[i] = total;
    }
    // A line without length would divide by zero, so its points are spread by index: three points
    // in one place get 0, 0.5 and 1.
    for (std::size_t i = 0; i < points.size(); ++i) {
        f[i] = total > 0.0f ? f[i] / total : float(i) / float(points.size() - 1);
    }
    return f;
}

std::vector<float> StripU(std::span<const StripPoint> points, LineTextureMode mode,
                          float* lengthOut) {
    std::vector<float> u(points.size(), 0.0f);
    float total = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total += Vector3::Distance(points[i - 1].position, points[i].position);
        u[i] = total;
    }
    if (lengthOut) *lengthOut = total;
    // Zero for an empty list and for a single point, which the cases below test before dividing by
    // it.
    const std::size_t last = points.empty() ? 0 : points.size() - 1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        switch (mode) {
            case LineTextureMode::Stretch:
                u[i] = total > 0.0f ? u[i] / total : (last ? float(i) / float(last) : 0.0f);
                break;
            // u[i] already holds the distance from the first point.
            case LineTextureMode::Tile:
                break;
            case LineTextureMode::DistributePerSegment:
                u[i] = last ? float(i) / float(last) : 0.0f;
                break;
            case LineTextureMode::RepeatPerSegment:
                u[i] = float(i);
                break;
        }
    }
    return u;
}

// `u` is read by the index of the original point, so it must be empty or as long as `points`.
// Vertices and indices are appended, so one DrawGeometry can collect several strips.
bool BuildStrip(std::span<const StripPoint> points, std::span<const float> u, int capVertices,
                DrawGeometry& out) {
    // Distinct points only (a repeat would have no direction).
    std::vector<std::size_t> idx;
    idx.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector3& p = points[i].position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
        // Compared with the last point kept, so tiny steps are dropped until they add up to a
        // visible move. Points that differ only in z count as one.
        if (!idx.empty() && (XY(p) - XY(points[idx.back()].position)).sqrMagnitude() < kSame * kSame)
            continue;
        idx.push_back(i);
    }
    const std::size_t n = idx.size();
    // Leaves before anything is appended, so `out` is unchanged on false.
    if (n < 2) return false;

    const float uEnd = u.empty() ? 0.0f : u[idx.back()];
    const float uStart = u.empty() ? 0.0f : u[idx.front()];
    auto uAt = [&](std::size_t k) { return u.empty() ? 0.0f : u[idx[k]]; };
    auto dirOf = [&](std::size_t a, std::size_t b) {
        return (XY(points[idx[b]].position) - XY(points[idx[a]].position)).normalized();
    };
    const std::uint32_t base = static_cast<std::uint32_t>(out.vertices.size());
    std::vector<Vector2> normals(n);
    std::vector<float> miter(n, 1.0f);
    // The normal at a corner is square to the average of the two directions; the end points use
    // their only segment for both. c is the cosine of half the turn, so a right angle gives about
    // 0.71 and stretches the offset by 1.41, which keeps the ribbon's width. From a turn of 120
    // degrees the stretch stays at 2, so sharp corners do not grow long spikes.
    for (std::size_t k = 0; k < n; ++k) {
        const Vector2 in = k > 0 ? dirOf(k - 1, k) : dirOf(0, 1);
        const Vector2 outDir = k + 1 < n ? dirOf(k, k + 1) : in;
        Vector2 t = in + outDir;
        if (t.sqrMagnitude() < 1e-8f) t = outDir;  // the line turns straight back
        t = t.normalized();
        normals[k] = Perp(t);
        const float c = Vector2::Dot(normals[k], Perp(outDir));
        miter[k] = c > 0.5f ? 1.0f / c : 2.0f;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const StripPoint& p = points[idx[k]];
        const Vector2 off = normals[k] * (0.5f * p.width * miter[k]);
        // u rescaled to 0..1 between the first and last points kept: u values of 2, 3 and 6 give
        // 0, 0.25 and 1.
        const float lu = uEnd != uStart ? (uAt(k) - uStart) / (uEnd - uStart) : 0.0f;
        out.vertices.push_back(DrawVertex{Vector3(p.position.x - off.x, p.position.y - off.y,
                                                  p.position.z),
                                          {uAt(k), 0.0f}, p.color, {lu, 0.0f}});
        out.vertices.push_back(DrawVertex{Vector3(p.position.x + off.x, p.position.y + off.y,
                                                  p.position.z),
                                          {uAt(k), 1.0f}, p.color, {lu, 1.0f}});
    }
    // Each point added its right vertex and then its left, so point k owns base + 2k and base + 2k
    // + 1. Two triangles join it to the next point.
    for (std::uint32_t k = 0; k + 1 < n; ++k) {
        const std::uint32_t r0 = base + 2 * k, l0 = r0 + 1, r1 = r0 + 2, l1 = r0 + 3;
        out.indices.insert(out.indices.end(), {r0, r1, l1, r0, l1, l0});
    }
    // Round ends: a fan around each end point, on the side facing away from the line.
    if (capVertices > 0) {
        for (int end = 0; end < 2; ++end) {
            const std::size_t k = end == 0 ? 0 : n - 1;
            const StripPoint& p = points[idx[k]];
            const Vector2 away = end == 0 ? dirOf(0, 1) * -1.0f : dirOf(n - 2, n - 1);
            const Vector2 side = Perp(away);  // left of travel away from the line
            const float hw = 0.5f * p.width;
            const float lu = end == 0 ? 0.0f : 1.0f;
            const std::uint32_t centre = static_cast<std::uint32_t>(out.vertices.size());
            out.vertices.push_back(DrawVertex{p.position, {uAt(k), 0.5f}, p.color, {lu, 0.5f}});
            std::uint32_t prev = 0;
            // Walks half a circle from `side` through `away` to the opposite side. One cap vertex
            // gives angles of 0, 90 and 180 degrees, so three rim points and two triangles.
            for (int s = 0; s <= capVertices + 1; ++s) {
                const float a = Mathf::PI * float(s) / float(capVertices + 1);
                const Vector2 d = side * std::cos(a) + away * std::sin(a);
                // At the start, left of `away` is the ribbon's right side, so the sign flips to
                // keep v = 0 on the right at both ends.
                const float v = 0.5f + 0.5f * std::cos(a) * (end == 0 ? -1.0f : 1.0f);
                const std::uint32_t id = static_cast<std::uint32_t>(out.vertices.size());
                out.vertices.push_back(DrawVertex{
                    Vector3(p.position.x + d.x * hw, p.position.y + d.y * hw, p.position.z),
                    {uAt(k), v}, p.color, {lu, v}});
                if (s > 0) out.indices.insert(out.indices.end(), {centre, prev, id});
                prev = id;
            }
        }
    }
    return true;
}

Bounds StripBounds(std::span<const StripPoint> points) {
    Bounds b;
    bool first = true;
    for (const StripPoint& p : points) {
        const float r = 0.5f * std::fabs(p.width);
        const Bounds q(p.position, Vector3(2 * r, 2 * r, 0));
        // The first box replaces the default one, which would otherwise be taken into the result.
        if (first) {
            b = q;
            first = false;
        } else {
            b.Encapsulate(q);
        }
    }
    return b;
}

}  // namespace engine::detail

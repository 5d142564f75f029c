/*
 * Turns a collider's shape into convex pieces for Box2D, given in the body's frame. Boxes and
 * circles become at most one piece each, with scale folded into their sizes. An outline is moved
 * into the body's frame first, then stripped of near-duplicate points, put in counter-clockwise
 * order and kept whole if it is convex and within Box2D's limits; otherwise it is cut into
 * triangles. That order matters, because scaling can merge points or flip the winding, and ear
 * clipping relies on counter-clockwise input. Pieces that are too small are left out, so an empty
 * result is normal.
 */
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {
namespace {

// Box2D welds polygon vertices closer than half its linear slop and asserts when fewer than
// three remain, and it asserts on polygons of (nearly) no area when computing mass. Pieces
// are kept well clear of both limits.
constexpr float kMinEdge = b2_linearSlop;
constexpr float kMinArea = 1e-6f;

float Cross(b2Vec2 a, b2Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Shoelace sum, positive for counter-clockwise order: the unit square (0,0), (1,0), (1,1), (0,1)
// adds 0+1+1+0, halved to 1.
float SignedArea(const std::vector<b2Vec2>& p) {
    float area = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i) area += Cross(p[i], p[(i + 1) % p.size()]);
    return 0.5f * area;
}

bool IsConvex(const std::vector<b2Vec2>& p) {
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        const b2Vec2 e1 = p[(i + 1) % n] - p[i];
        const b2Vec2 e2 = p[(i + 2) % n] - p[(i + 1) % n];
        if (Cross(e1, e2) < 0.0f) return false;
    }
    return true;
}

bool UsablePolygon(const std::vector<b2Vec2>& p) {
    if (p.size() < 3 || p.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Compares all pairs, not just neighbours, since Box2D's welding also looks at points that
        // are not adjacent.
        for (std::size_t j = i + 1; j < p.size(); ++j) {
            if (b2Distance(p[i], p[j]) < kMinEdge) return false;
        }
    }
    return SignedArea(p) > kMinArea;
}

bool Finite(b2Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Needs a, b, c counter-clockwise; points on an edge count as inside.
bool InTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    return Cross(b - a, p - a) >= 0.0f && Cross(c - b, p - b) >= 0.0f &&
           Cross(a - c, p - c) >= 0.0f;
}

}  // namespace

// Each cut removes one index, so n points give at most n-2 triangles. Fewer than three points give
// none and still return true. On false, the triangles already cut stay in `out`.
bool Triangulate(const std::vector<b2Vec2>& polygon, std::vector<std::array<b2Vec2, 3>>& out) {
    std::vector<std::size_t> idx(polygon.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    while (idx.size() > 3) {
        bool clipped = false;
        const std::size_t n = idx.size();
        for (std::size_t i = 0; i < n; ++i) {
            const b2Vec2 a = polygon[idx[(i + n - 1) % n]];
            const b2Vec2 b = polygon[idx[i]];
            const b2Vec2 c = polygon[idx[(i + 1) % n]];
            const float turn = Cross(b - a, c - b);
            if (turn < 0.0f) continue;  // reflex corner
            if (turn == 0.0f) {         // collinear: drop the middle point, no triangle
                idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
                clipped = true;
                // The erase made n and i out of date, so the scan starts again.
                break;
            }
            bool empty = true;
            for (std::size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                const b2Vec2 p = polygon[idx[j]];
                // A repeat of a corner's position would count as inside and block a valid ear.
                if (p == a || p == b || p == c) continue;
                if (InTriangle(p, a, b, c)) empty = false;
            }
            if (!empty) continue;
            out.push_back({a, b, c});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) return false;
    }
    if (idx.size() == 3) out.push_back({polygon[idx[0]], polygon[idx[1]], polygon[idx[2]]});
    return true;
}

std::vector<Piece> BuildPieces(const ColliderShape2D& shape, Vector2 offset,
                               const Placement& place) {
    std::vector<Piece> pieces;
    const b2Rot rot(place.angle);
    // Scale, then rotate, then move: with scale 2, a quarter turn and position (1,0), the point
    // (1,0) goes to (2,0), (0,2) and lastly (1,2).
    auto toBody = [&](float x, float y) {
        return b2Mul(rot, b2Vec2(x * place.sx, y * place.sy)) + place.position;
    };
    switch (shape.kind) {
        case ColliderShape2D::Kind::Box: {
            Piece p;
            p.kind = Piece::Kind::Box;
            // A mirrored object has a negative scale, but half extents must be positive.
            p.half.Set(std::fabs(shape.size.x * place.sx) * 0.5f,
                       std::fabs(shape.size.y * place.sy) * 0.5f);
            p.center = toBody(offset.x, offset.y);
            p.angle = place.angle;
            if (Finite(p.center) && Finite(p.half) && p.half.x > 0.0f && p.half.y > 0.0f &&
                4.0f * p.half.x * p.half.y > kMinArea) {
                pieces.push_back(p);
            }
            break;
        }
        case ColliderShape2D::Kind::Circle: {
            Piece p;
            p.kind = Piece::Kind::Circle;
            p.center = toBody(offset.x, offset.y);
            // A circle cannot become an ellipse, so the larger axis wins: radius 0.5 at scale
            // (2,-3) gives 1.5.
            p.radius = shape.radius * std::max(std::fabs(place.sx), std::fabs(place.sy));
            if (Finite(p.center) && std::isfinite(p.radius) && p.radius > 1e-5f)
                pieces.push_back(p);
            break;
        }
        case ColliderShape2D::Kind::Polygon: {
            if (shape.points == nullptr) break;
            std::vector<b2Vec2> pts;
            pts.reserve(shape.points->size());
            for (const Vector2& v : *shape.points) {
                const b2Vec2 q = toBody(v.x + offset.x, v.y + offset.y);
                // One non-finite point rejects the whole outline; `pieces` is still empty here.
                if (!Finite(q)) return pieces;
                // Measured from the last point kept, so a run of tiny steps still yields a point
                // once it has gone far enough.
                if (!pts.empty() && b2Distance(pts.back(), q) < kMinEdge) continue;
                pts.push_back(q);
            }
            while (pts.size() > 1 && b2Distance(pts.front(), pts.back()) < kMinEdge) pts.pop_back();
            if (pts.size() < 3) break;
            // Mirroring on one axis reverses the winding, as does an outline authored clockwise.
            if (SignedArea(pts) < 0.0f) std::reverse(pts.begin(), pts.end());
            if (SignedArea(pts) <= kMinArea) break;
            if (IsConvex(pts) && UsablePolygon(pts)) {
                Piece p;
                p.points = std::move(pts);
                pieces.push_back(std::move(p));
                break;
            }
            std::vector<std::array<b2Vec2, 3>> triangles;
            if (!Triangulate(pts, triangles)) {
                Debug::LogWarning(
                    "PolygonCollider2D: the outline crosses itself; using what could be split");
            }
            for (const auto& t : triangles) {
                Piece p;
                p.points.assign(t.begin(), t.end());
                // Cutting can leave slivers even from a good outline, so each triangle is checked
                // on its own.
                if (UsablePolygon(p.points)) pieces.push_back(std::move(p));
            }
            break;
        }
    }
    return pieces;
}

}  // namespace engine::physics_detail

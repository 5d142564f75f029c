#include "engine/physics/overlap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine::physics_detail {

namespace {

// b2TestOverlap's limit on the gap.
constexpr double kLimit = 10.0 * b2_epsilon;
// The gap here is worked out in double from the same float inputs, Box2D's in float (world
// points, its simplex's projections), with an error that grows with the size of the numbers
// involved. A gap nearer the limit than this share of that size is left to Box2D, so the two
// never disagree; in play that is a pair a hair's breadth from touching.
constexpr double kBand = 1e-4;

enum class Verdict { Apart, Overlap, Unsure };

Verdict Judge(double gap, double size) {
    const double band = kBand * (1.0 + size);
    if (gap < kLimit - band) return Verdict::Overlap;
    if (gap > kLimit + band) return Verdict::Apart;
    return Verdict::Unsure;  // also a NaN anywhere in the input
}

struct Point {
    double x, y;
};

Point ToWorld(const b2Transform& xf, b2Vec2 v) {
    const double c = xf.q.c, s = xf.q.s;
    return {c * v.x - s * v.y + xf.p.x, s * v.x + c * v.y + xf.p.y};
}

double Magnitude(b2Vec2 v) {
    return std::max(std::fabs(v.x), std::fabs(v.y));
}

Verdict CirclePolygon(const b2CircleShape& circle, const b2Transform& xc,
                      const b2PolygonShape& polygon, const b2Transform& xp) {
    // The circle's centre in the polygon's frame.
    const Point world = ToWorld(xc, circle.m_p);
    const double lx = world.x - xp.p.x, ly = world.y - xp.p.y;
    const double c = xp.q.c, s = xp.q.s;
    const double px = c * lx + s * ly, py = -s * lx + c * ly;
    const double radii = static_cast<double>(circle.m_radius) + polygon.m_radius;
    double extent = 0.0;
    for (int i = 0; i < polygon.m_count; ++i) {
        extent = std::max(extent, Magnitude(polygon.m_vertices[i]));
    }
    const double size = Magnitude(xc.p) + Magnitude(xp.p) + Magnitude(circle.m_p) + extent +
                        std::fabs(circle.m_radius) + std::fabs(polygon.m_radius);
    const double reach = radii + kLimit + kBand * (1.0 + size);
    // The centre's distance to the core is at least its height over any edge; where it is
    // above some edges, the nearest point lies on one of those (an edge's inside or a corner
    // of one of them).
    bool outside = false;
    double nearest2 = std::numeric_limits<double>::infinity();
    const int n = polygon.m_count;
    for (int i = 0; i < n; ++i) {
        const b2Vec2 u = polygon.m_vertices[i];
        const b2Vec2 normal = polygon.m_normals[i];
        const double wx = px - u.x, wy = py - u.y;
        const double height = normal.x * wx + normal.y * wy;
        if (height <= 0.0) continue;
        if (height > reach) return Verdict::Apart;
        outside = true;
        const b2Vec2 v = polygon.m_vertices[i + 1 < n ? i + 1 : 0];
        const double ex = static_cast<double>(v.x) - u.x, ey = static_cast<double>(v.y) - u.y;
        const double along = wx * ex + wy * ey;
        double d2 = height * height;
        if (along <= 0.0) {
            d2 = wx * wx + wy * wy;
        } else if (along >= ex * ex + ey * ey) {
            const double vx = px - v.x, vy = py - v.y;
            d2 = vx * vx + vy * vy;
        }
        nearest2 = std::min(nearest2, d2);
    }
    const double distance = outside ? std::sqrt(nearest2) : 0.0;
    return Judge(distance - radii, size);
}

// A polygon's core in world space.
struct WorldPolygon {
    std::array<Point, b2_maxPolygonVertices> points;
    std::array<Point, b2_maxPolygonVertices> normals;
    int count = 0;
    double extent = 0.0;

    WorldPolygon(const b2PolygonShape& polygon, const b2Transform& xf) {
        count = polygon.m_count;
        const double c = xf.q.c, s = xf.q.s;
        for (int i = 0; i < count; ++i) {
            const b2Vec2 v = polygon.m_vertices[i];
            const b2Vec2 n = polygon.m_normals[i];
            points[i] = ToWorld(xf, v);
            normals[i] = {c * n.x - s * n.y, s * n.x + c * n.y};
            extent = std::max(extent, Magnitude(v));
        }
    }
    const Point& next(int i) const { return points[i + 1 < count ? i + 1 : 0]; }
};

// How far `b` lies beyond the farthest of `a`'s edges (<= 0: no edge of `a` separates them).
double Separation(const WorldPolygon& a, const WorldPolygon& b) {
    double most = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < a.count; ++i) {
        const Point& n = a.normals[i];
        const Point& u = a.points[i];
        double least = std::numeric_limits<double>::infinity();
        for (int j = 0; j < b.count; ++j) {
            least = std::min(least, n.x * (b.points[j].x - u.x) + n.y * (b.points[j].y - u.y));
        }
        most = std::max(most, least);
    }
    return most;
}

// Squared distance from p to the segment from u to v.
double SegmentDistanceSquared(const Point& p, const Point& u, const Point& v) {
    const double ex = v.x - u.x, ey = v.y - u.y;
    const double wx = p.x - u.x, wy = p.y - u.y;
    const double along = wx * ex + wy * ey;
    const double length2 = ex * ex + ey * ey;
    const double t = along <= 0.0 ? 0.0 : along >= length2 ? 1.0 : along / length2;
    const double dx = wx - t * ex, dy = wy - t * ey;
    return dx * dx + dy * dy;
}

// Squared distance from the corners of `a` to the edges of `b`.
double CornerDistanceSquared(const WorldPolygon& a, const WorldPolygon& b) {
    double nearest2 = std::numeric_limits<double>::infinity();
    for (int i = 0; i < a.count; ++i) {
        for (int j = 0; j < b.count; ++j) {
            nearest2 =
                std::min(nearest2, SegmentDistanceSquared(a.points[i], b.points[j], b.next(j)));
        }
    }
    return nearest2;
}

Verdict PolygonPolygon(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b,
                       const b2Transform& xb) {
    const WorldPolygon pa(a, xa), pb(b, xb);
    const double radii = static_cast<double>(a.m_radius) + b.m_radius;
    const double size = Magnitude(xa.p) + Magnitude(xb.p) + pa.extent + pb.extent +
                        std::fabs(a.m_radius) + std::fabs(b.m_radius);
    // Two convex polygons are apart exactly when an edge of one separates them, by at most
    // their distance; apart, that distance runs from a corner of one to an edge of the other.
    const double separation = std::max(Separation(pa, pb), Separation(pb, pa));
    if (separation > radii + kLimit + kBand * (1.0 + size)) return Verdict::Apart;
    double distance = 0.0;
    if (separation > 0.0) {
        distance =
            std::sqrt(std::min(CornerDistanceSquared(pa, pb), CornerDistanceSquared(pb, pa)));
    }
    return Judge(distance - radii, size);
}

Verdict Measure(const b2Shape& a, const b2Transform& xa, const b2Shape& b, const b2Transform& xb) {
    const b2Shape::Type ta = a.m_type, tb = b.m_type;
    if (ta == b2Shape::e_circle && tb == b2Shape::e_polygon) {
        return CirclePolygon(static_cast<const b2CircleShape&>(a), xa,
                             static_cast<const b2PolygonShape&>(b), xb);
    }
    if (ta == b2Shape::e_polygon && tb == b2Shape::e_circle) {
        return CirclePolygon(static_cast<const b2CircleShape&>(b), xb,
                             static_cast<const b2PolygonShape&>(a), xa);
    }
    if (ta == b2Shape::e_polygon && tb == b2Shape::e_polygon) {
        return PolygonPolygon(static_cast<const b2PolygonShape&>(a), xa,
                              static_cast<const b2PolygonShape&>(b), xb);
    }
    return Verdict::Unsure;
}

}  // namespace

bool ShapesOverlap(const b2Shape& a, const b2Transform& xa, const b2Shape& b,
                   const b2Transform& xb) {
    if (a.m_type == b2Shape::e_circle && b.m_type == b2Shape::e_circle) {
        return CirclesOverlap(static_cast<const b2CircleShape&>(a), xa,
                              static_cast<const b2CircleShape&>(b), xb);
    }
    switch (Measure(a, xa, b, xb)) {
        case Verdict::Overlap:
            return true;
        case Verdict::Apart:
            return false;
        case Verdict::Unsure:
            break;
    }
    return b2TestOverlap(&a, 0, &b, 0, xa, xb);
}

}  // namespace engine::physics_detail

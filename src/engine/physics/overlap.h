#pragma once
// Private to the physics module: whether two shapes overlap, by Box2D's own rule, without
// running its distance routine where the answer is plain; and a shape's box without the
// virtual call.
#include <box2d/box2d.h>

namespace engine::physics_detail {

// b2TestOverlap's answer for two circles, step for step as its distance routine works it out
// for two points, so never unsure. The square root is taken only near the rim: a squared
// distance within the radii's square (in double, exact for floats) has a root within them, and
// one past (r + 1e-5 + 1e-6 r) squared a root whose distance beyond the radii stays above the
// routine's tolerance after rounding. Inline, for the queries that test a crowd of circles.
inline bool CirclesOverlap(const b2CircleShape& a, const b2Transform& xa, const b2CircleShape& b,
                           const b2Transform& xb) {
    const b2Vec2 c = b2Mul(xa, a.m_p) - b2Mul(xb, b.m_p);
    const float s = c.x * c.x + c.y * c.y;  // b2Distance's sum, before its root
    const float r = a.m_radius + b.m_radius;
    const double r2 = double{r} * r;
    if (double{s} <= r2) return true;
    const double far = double{r} + 1e-5 + 1e-6 * r;
    if (double{s} > far * far) return false;
    const float d = b2Sqrt(s);
    if (d > r && d > b2_epsilon) return d - r < 10.0f * b2_epsilon;
    return true;
}

// Whether the shapes (child 0 of each) overlap at these poses exactly as b2TestOverlap decides
// it: the distance between their cores, radii taken off, below 10 * b2_epsilon. Two circles
// follow its arithmetic exactly; circles and polygons are measured directly, and a gap that
// lies within rounding of that limit, like every other kind of shape, is left to
// b2TestOverlap.
bool ShapesOverlap(const b2Shape& a, const b2Transform& xa, const b2Shape& b,
                   const b2Transform& xb);

// The box of the shape (child 0) at this pose, the very one b2Shape::ComputeAABB gives, in
// the same arithmetic; circles and polygons, the shapes of every collider here, skip the
// virtual call, which the grid pays for every fixture at every step.
inline b2AABB BoxOf(const b2Shape& shape, const b2Transform& xf) {
    b2AABB box;
    if (shape.m_type == b2Shape::e_circle) {
        const auto& circle = static_cast<const b2CircleShape&>(shape);
        const b2Vec2 p = xf.p + b2Mul(xf.q, circle.m_p);
        const float r = circle.m_radius;
        box.lowerBound.Set(p.x - r, p.y - r);
        box.upperBound.Set(p.x + r, p.y + r);
    } else if (shape.m_type == b2Shape::e_polygon) {
        const auto& polygon = static_cast<const b2PolygonShape&>(shape);
        b2Vec2 lower = b2Mul(xf, polygon.m_vertices[0]);
        b2Vec2 upper = lower;
        for (int32 i = 1; i < polygon.m_count; ++i) {
            const b2Vec2 v = b2Mul(xf, polygon.m_vertices[i]);
            lower = b2Min(lower, v);
            upper = b2Max(upper, v);
        }
        const b2Vec2 r(polygon.m_radius, polygon.m_radius);
        box.lowerBound = lower - r;
        box.upperBound = upper + r;
    } else {
        shape.ComputeAABB(&box, xf, 0);
    }
    return box;
}

}  // namespace engine::physics_detail

#pragma once
// Private to the physics module: whether two shapes overlap, by Box2D's own rule, without
// running its distance routine where the answer is plain; and a shape's box without the
// virtual call.
#include <box2d/box2d.h>

namespace engine::physics_detail {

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

#pragma once
// Private to the physics module: whether two shapes overlap, by Box2D's own rule, without
// running its distance routine where the answer is plain.
#include <box2d/box2d.h>

namespace engine::physics_detail {

// Whether the shapes (child 0 of each) overlap at these poses exactly as b2TestOverlap decides
// it: the distance between their cores, radii taken off, below 10 * b2_epsilon. Two circles
// follow its arithmetic exactly; circles and polygons are measured directly, and a gap that
// lies within rounding of that limit, like every other kind of shape, is left to
// b2TestOverlap.
bool ShapesOverlap(const b2Shape& a, const b2Transform& xa, const b2Shape& b,
                   const b2Transform& xb);

}  // namespace engine::physics_detail

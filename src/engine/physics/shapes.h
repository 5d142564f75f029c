#pragma once
// Private to the physics module: turning a collider's shape description into convex pieces
// Box2D accepts, in the body's frame.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/physics/physics.h"

namespace engine::physics_detail {

struct Piece {
    enum class Kind : std::uint8_t { Box, Circle, Polygon };
    Kind kind = Kind::Polygon;
    b2Vec2 center{0.0f, 0.0f};   // box, circle
    b2Vec2 half{0.0f, 0.0f};     // box half extents
    float angle = 0.0f;          // box
    float radius = 0.0f;         // circle
    std::vector<b2Vec2> points;  // polygon, 3..b2_maxPolygonVertices, counter-clockwise
};

// Where the collider's object sits in its body's frame, and its world scale.
struct Placement {
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;  // radians
    float sx = 1.0f, sy = 1.0f;
};

// Pieces of `shape` moved by `offset` and `place`. Shapes too small or thin for Box2D to
// handle (size zero, fewer than three distinct points, no area) give no pieces.
std::vector<Piece> BuildPieces(const ColliderShape2D& shape, Vector2 offset,
                               const Placement& place);

// Splits a simple polygon (counter-clockwise) into triangles by ear clipping. Returns false
// when no ear can be found (the polygon crosses itself).
bool Triangulate(const std::vector<b2Vec2>& polygon, std::vector<std::array<b2Vec2, 3>>& out);

}  // namespace engine::physics_detail

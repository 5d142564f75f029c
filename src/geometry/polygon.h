#pragma once
// Plane geometry: Odlumex::Math::Line2D, an infinite line through two points, and
// Odlumex::Math::Polygon, a closed path of 2D points with a z level, a winding-number
// containment test, an offset outline and cuts by a line into pieces on either side.
//
// Single-precision floats throughout, y upwards. The side tests keep IEEE signed zeros and
// NaN on purpose: a horizontal line's slope is +0 or -0 by its direction, and that sign
// decides which side points on or off the line fall to.
#include <array>
#include <memory>
#include <vector>

#include "engine/base/base.h"

namespace Odlumex::Extensions {
namespace Vector2Extensions {
// A quarter turn counter-clockwise: (-p.y, p.x).
engine::Vector2 GetPerpendicular(engine::Vector2 p);
}  // namespace Vector2Extensions
}  // namespace Odlumex::Extensions

namespace Odlumex::Math {

class Line2D {
public:
    Line2D(engine::Vector2 p1, engine::Vector2 p2);

    engine::Vector2 PointWithX(float x) const;
    engine::Vector2 PointWithY(float y) const;
    float Distance(engine::Vector2 p) const;
    // +1 right of a vertical line (and on it away from its first point); for other lines the
    // sign of p.x minus the line's x at p's height, NaN counting as -1; 0 within 1e-5 of the
    // line's point at p's height and x.
    int Side(engine::Vector2 p) const;
    // The crossing point; (0, 0) for lines of equal slope.
    engine::Vector2 Intersect(const Line2D& line) const;

private:
    float slope;
    float intercept;
    bool vertical;
    engine::Vector2 point;
};

class Polygon {
public:
    using Path = std::shared_ptr<std::vector<engine::Vector2>>;

    Polygon();
    explicit Polygon(const std::vector<engine::Vector3>& points);
    // Shares `points`: changes made through it show in the path, but the rectangle waits for
    // UpdateRect().
    explicit Polygon(Path points);
    explicit Polygon(std::vector<engine::Vector2> points);

    float z() const { return _z; }
    const engine::Rect& rect() const { return _rect; }
    const Path& path() const { return _path; }

    void SetPath(const std::vector<engine::Vector3>& points);
    void SetPath(Path points);
    // Both build a new array.
    void AppendToPath(engine::Vector2 point);
    void AppendToPath(const std::vector<engine::Vector2>& points);
    // An empty path logs an error and gets an empty rectangle.
    void UpdateRect();

    bool Contains(engine::Vector2 point) const { return GetWindingNumber(point) != 0; }
    // Signed turns of the path around the point: 1 inside a counter-clockwise polygon.
    int GetWindingNumber(engine::Vector2 point) const;
    // The exterior-angle sum in turns: 1 for a clockwise convex polygon, n - 1 for a
    // counter-clockwise one.
    int GetWindingNumber() const;

    Polygon GetOffset(float offset) const;
    // Output point k belongs to vertex (k + 1) mod n; positive offsets move left of the
    // direction of travel. Fewer than two vertices: an error line and no points.
    std::vector<engine::Vector2> GetOffsetPath(float offset) const;

    // [0]: the pieces on side -1 of the line, [1]: those on +1 or 0.
    std::array<std::vector<Polygon>, 2> Split(const Line2D& line) const;
    // Cut at half height, then each piece at half width.
    std::vector<Polygon> TestSplit() const;
    // The cells of a grid of size.x by size.y from the rectangle's minimum corner, column by
    // column from the left, each bottom up; together they cover the polygon once. A size that
    // is not positive and finite logs an error and gives none.
    std::vector<Polygon> Subdivide(engine::Vector2 size) const;

private:
    float _z = 0.0f;
    engine::Rect _rect;
    Path _path;
};

}  // namespace Odlumex::Math

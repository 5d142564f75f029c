#pragma once
// Axis-aligned 2D rectangle by position (its minimum corner) and size. Width or height may be
// negative; the min/max accessors then follow x/y and x + width literally, and Contains()
// can be told to accept such inverted rectangles.
#include <iosfwd>
#include <string>

#include "engine/base/vector.h"

namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(Vector2 position, Vector2 size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect zero() { return {}; }
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    // Setting one edge keeps the opposite edge where it is.
    constexpr void SetXMin(float v) { width = xMax() - v, x = v; }
    constexpr void SetYMin(float v) { height = yMax() - v, y = v; }
    constexpr void SetXMax(float v) { width = v - x; }
    constexpr void SetYMax(float v) { height = v - y; }

    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Moves the rectangle so that its centre is at `c`; the size stays.
    constexpr void SetCenter(Vector2 c) { x = c.x - width * 0.5f, y = c.y - height * 0.5f; }

    // Whether the point lies inside; the edges count as inside. With `allowInverse`, a
    // rectangle of negative width or height is treated as its normalised form.
    bool Contains(Vector2 point, bool allowInverse = false) const;
    // Whether the interiors overlap (rectangles that only touch do not).
    bool Overlaps(const Rect& other, bool allowInverse = false) const;

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
    // "(x:0.00, y:0.00, width:1.00, height:1.00)".
    std::string ToString() const;
};

// Prints ToString(), so test failures show values.
std::ostream& operator<<(std::ostream& out, const Rect& v);

}  // namespace engine

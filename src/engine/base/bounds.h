#pragma once
// Axis-aligned 3D box by centre and extents (half the size). Extents are expected to be
// non-negative; Encapsulate() keeps them so.
#include <string>

#include "engine/base/vector.h"

namespace engine {

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    // `size` is the full size; the extents are half of it.
    constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr void SetSize(Vector3 s) { extents = s * 0.5f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr void SetMinMax(Vector3 min, Vector3 max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }

    // Whether the point is inside; the faces count as inside.
    bool Contains(Vector3 point) const;
    // Whether the boxes overlap or touch.
    bool Intersects(const Bounds& other) const;
    // Grows the box to include the point or the other box (inline: renderers' bounds call it
    // for every corner of every sprite, every frame).
    constexpr void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
    constexpr void Encapsulate(const Bounds& other) {
        SetMinMax(Vector3::Min(min(), other.min()), Vector3::Max(max(), other.max()));
    }
    // Grows the size by `amount` along every axis (the extents by half of it).
    void Expand(float amount);
    void Expand(Vector3 amount);
    // The point of the box nearest to `point` (the point itself when inside).
    Vector3 ClosestPoint(Vector3 point) const;
    float SqrDistance(Vector3 point) const;

    friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
        return a.center == b.center && a.extents == b.extents;
    }
    // "Center: (0.00, 0.00, 0.00), Extents: (0.50, 0.50, 0.50)".
    std::string ToString() const;
};

}  // namespace engine

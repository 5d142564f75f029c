/*
 * Implements hit tests, overlap tests and text output for rectangles, optionally reordering the
 * edges of inverted ones first.
 */
#include "engine/base/rect.h"

#include <cstdio>
#include <ostream>

namespace engine {
namespace {

// The same area with non-negative width and height.
Rect Normalised(const Rect& r) {
    return Rect::MinMaxRect(Mathf::Min(r.xMin(), r.xMax()), Mathf::Min(r.yMin(), r.yMax()),
                            Mathf::Max(r.xMin(), r.xMax()), Mathf::Max(r.yMin(), r.yMax()));
}

}  // namespace

bool Rect::Contains(Vector2 point, bool allowInverse) const {
    // Rect(2, 0, -2, 1) has xMin 2 and xMax 0, so without allowInverse no point can pass.
    const Rect r = allowInverse ? Normalised(*this) : *this;
    return point.x >= r.xMin() && point.x <= r.xMax() && point.y >= r.yMin() && point.y <= r.yMax();
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
    const Rect a = allowInverse ? Normalised(*this) : *this;
    const Rect b = allowInverse ? Normalised(other) : other;
    // On each axis both rectangles must start before the other ends; strict comparisons exclude
    // shared edges.
    return b.xMax() > a.xMin() && b.xMin() < a.xMax() && b.yMax() > a.yMin() && b.yMin() < a.yMax();
}

std::string Rect::ToString() const {
    char buf[160];
    // snprintf cuts longer text to fit the buffer.
    std::snprintf(buf, sizeof buf, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", double(x),
                  double(y), double(width), double(height));
    return buf;
}

std::ostream& operator<<(std::ostream& out, const Rect& v) {
    return out << v.ToString();
}

}  // namespace engine

#pragma once
// Private to the render module: the ribbon that line and trail renderers draw, a strip of
// quads through points in the world's xy plane, each point with its own width and colour.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/base.h"
#include "engine/render/renderer.h"

namespace engine {
enum class LineTextureMode : std::uint8_t;
}

namespace engine::detail {

struct StripPoint {
    Vector3 position;  // world space
    float width = 1.0f;
    Color color = Color::white();
};

// Texture coordinate u of every point for the texture mode: 0..1 over the length (Stretch),
// world units along the line (Tile), 0..1 by point index (DistributePerSegment) or the
// index itself (RepeatPerSegment). `lengthOut` receives the length of the line.
std::vector<float> StripU(std::span<const StripPoint> points, LineTextureMode mode,
                          float* lengthOut = nullptr);

// Where the points lie along the strip, 0 at the first and 1 at the last, by distance (by
// index when the strip has no length). Width and colour curves are read at these values.
std::vector<float> StripFractions(std::span<const StripPoint> points);

// Appends the ribbon: two vertices per point, offset across the direction of travel (mitred
// at corners, the mitre limited to twice the half width), v = 0 on the right side and 1 on
// the left. Points that repeat the previous one are skipped. `capVertices` > 0 rounds both
// ends with that many extra vertices. False when nothing was added (fewer than two distinct
// points).
bool BuildStrip(std::span<const StripPoint> points, std::span<const float> u, int capVertices,
                DrawGeometry& out);

// The box around the ribbon (points grown by their half widths).
Bounds StripBounds(std::span<const StripPoint> points);

}  // namespace engine::detail

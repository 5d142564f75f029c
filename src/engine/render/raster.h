#pragma once
// Private to the render module: the software rasteriser every backend draws with.
#include <cstdint>

#include "engine/base/base.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace engine::raster {

// Everything a draw needs from the material and the property block, resolved once per draw.
struct Effect {
    ShaderEffect kind = ShaderEffect::Default;
    Color tint = Color::white();
    bool additive = false;
    // Colour matrix on rgb (rows r, g, b; last column an offset); identity when unused.
    bool useMatrix = false;
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // Shine band.
    Color shineColor = Color::white();
    float shineLocation = 0.5f, shineWidth = 0.15f, shineGlow = 1.0f;
    // Beam.
    float xTiling = 1.0f, xPos = 0.0f, alpha = 1.0f;
    // A shader program written in C++ (Shader::Register) replaces the built-in steps.
    const FragmentProgram* program = nullptr;
    const Material* material = nullptr;
    const MaterialPropertyBlock* block = nullptr;
    // Write the colour as it is instead of blending (copies into render textures).
    bool replace = false;
    // Main texture transform (applied when the geometry has no texture of its own).
    const Texture* mainTexture = nullptr;
    Vector2 mainScale{1, 1}, mainOffset{0, 0};
};

Effect MakeEffect(const Material& material, const MaterialPropertyBlock* block);

// World to target pixels: pixel = row0/row1 . (x, y, z, 1).
struct View {
    float row0[4];
    float row1[4];
};

inline Vector2 Project(const View& view, const Vector3& p) {
    return {view.row0[0] * p.x + view.row0[1] * p.y + view.row0[2] * p.z + view.row0[3],
            view.row1[0] * p.x + view.row1[1] * p.y + view.row1[2] * p.z + view.row1[3]};
}

// A pixel rectangle, half-open: columns [x0, x1), rows [y0, y1).
struct Clip {
    int x0, y0, x1, y1;
};

// An interpolated value in fixed point (16 bits below texels, or below 1 for the shape's
// 0..1 coordinates): texture u and v, shape u and v.
enum Attribute { kTexU, kTexV, kLocalU, kLocalV, kAttributes };

// A quad whose corners lie on a pixel-aligned rectangle, drawn as row spans: corners in
// 1/256 pixel, each value at the bottom-left corner and its change across the width and the
// height (the values are affine over the rectangle, so the span path reads exactly what the
// triangle path reads at every pixel centre).
struct SpanQuad {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Color color;  // vertex colour times the tint, the same at every corner
    // A value whose steps do not fit (`fits` false) refuses the draw where it is needed.
    bool fits[kAttributes] = {};
    // Each value's change from one pixel centre to the next along a row and down a column,
    // as floor(change / area) and the rest over the area (x1 - x0) * (y1 - y0): the same in
    // every tile the quad is drawn in, so worked out once. A value's numbers lie together,
    // texture u and v first, so a draw without shape values reads the plan's first three
    // cache lines only.
    struct Value {
        std::int64_t base = 0, acrossX = 0, acrossY = 0;
        std::int64_t alongWhole = 0, alongRest = 0, downWhole = 0, downRest = 0;
    } value[kAttributes];
};

// One draw worked out once per frame: the pixels it can touch, so it is binned only into the
// tiles it covers, and whether it takes the span path.
struct Plan {
    Clip bounds{0, 0, 0, 0};  // empty: nothing to draw
    bool span = false;
    SpanQuad quad;
};

// The pixel kernels a draw may use: the widest this CPU runs (sixteen lanes with AVX-512,
// eight with AVX2), at most eight lanes, or only the four-lane and one-pixel forms every
// target has. All give the same pixels.
enum class Kernels { Widest, EightLanes, Portable };

// `spans` false sends every quad through the triangle path (the pixels are the same).
// `kernels` are those the set-up may use; every choice gives the same plan.
Plan MakePlan(int width, int height, Clip clip, const View& view, const DrawGeometry& geometry,
              const Effect& effect, bool spans = true, Kernels kernels = Kernels::Widest);

// Draws `geometry` into the pixels of `target` (width x height, rows bottom first) inside
// `clip`, with straight-alpha blending, or adding for additive effects. Separate tiles may be
// drawn on separate threads at once: a draw reads and writes only pixels inside `clip`, the
// ones it does not change written back as they were.
void Draw(Color32* target, int width, int height, Clip clip, const View& view,
          const DrawGeometry& geometry, const Effect& effect, const Plan& plan,
          Kernels kernels = Kernels::Widest);
void Draw(Color32* target, int width, int height, Clip clip, const View& view,
          const DrawGeometry& geometry, const Effect& effect);

}  // namespace engine::raster

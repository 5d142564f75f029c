#pragma once
// Private to the render module: the software rasteriser every backend draws with.
#include <cstdint>

#include "engine/base/math.h"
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

// A pixel rectangle, half-open: columns [x0, x1), rows [y0, y1).
struct Clip {
    int x0, y0, x1, y1;
};

// Draws `geometry` into the pixels of `target` (width x height, rows bottom first) inside
// `clip`, with straight-alpha blending, or adding for additive effects. Separate row bands
// may be drawn on separate threads at once.
void Draw(Color32* target, int width, int height, Clip clip, const View& view,
          const DrawGeometry& geometry, const Effect& effect);

}  // namespace engine::raster

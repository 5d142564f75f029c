#pragma once
// Private to the rasteriser: the kernels of separable span quads for CPUs with eight-lane
// (AVX2) or sixteen-lane (AVX-512) vectors, each compiled apart for them and picked at run
// time. They give the pixels the four-lane and one-pixel forms give. Pixels are RGBA bytes in
// one 32-bit word each.
#include <cstdint>

#include "engine/render/raster_lanes.h"

namespace engine::raster::wide {

// A quad whose u follows the column and v the row, with no shape values, as a grid: pixel
// (k, j) at pixels[j * stride + k] reads texture columns xa[k] and xb[k] weighted by tx[k]
// between them, on texture rows rowA[j] and rowB[j] weighted by ty[j] (rowA[j] null: row j
// is left as it is). The column arrays can be read sixteen past `count` (they repeat the
// last column).
struct SeparableQuad {
    std::uint32_t* pixels;
    int stride, rows, count;
    // Pixels [0, room) of each row (room >= count) may be read and written back as they were:
    // they are the tile's own, so no other thread draws them meanwhile.
    int room;
    const int* xa;
    const int* xb;
    const float* tx;
    const std::uint32_t* const* rowA;
    const std::uint32_t* const* rowB;
    const float* ty;
    int textureWidth;
    bool point;
    // One texel per pixel from texture column `firstColumn` on, so runs of texels are read
    // in one go.
    bool unscaled;
    int firstColumn;
    float color[4];  // vertex colour times the tint
    const Shading* fx;
};

// A run of a flat-coloured triangle row whose pixels each read their own texels of a clamped
// texture: pixel k at pixels[k] samples at s[k], t[k] (u and v in 1/256 texel) with the
// shape's values lu[k], lv[k] (null: zero). The arrays can be read sixteen past `count`.
struct TriangleRun {
    std::uint32_t* pixels;
    int count;
    // Pixels [0, room) (room >= count) may be read and written back as they were, as above.
    int room;
    const int* s;
    const int* t;
    const float* lu;
    const float* lv;
    const std::uint32_t* texels;
    int textureWidth, textureHeight;
    bool point;
    // Texels outside columns [opaque[0], opaque[2]) and rows [opaque[1], opaque[3]) are
    // clear and are not read.
    bool trimmed;
    int opaque[4];
    float color[4];  // vertex colour times the tint
    const Shading* fx;
};

// Eight lanes: true when this CPU runs the kernels.
bool Available8();
void DrawQuad8(const SeparableQuad& quad);
void DrawTriangleRun8(const TriangleRun& run);
// Sixteen lanes.
bool Available16();
void DrawQuad16(const SeparableQuad& quad);
void DrawTriangleRun16(const TriangleRun& run);

}  // namespace engine::raster::wide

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

// A value stepped pixel by pixel: floor(n / den) kept as the quotient q and the remainder r
// (0 <= r < den), changing by dq and dr (0 <= dr < den) from one pixel to the next.
struct Steps {
    std::int64_t q, r, dq, dr, den;
};

// The texel columns of a separable quad over a clamped texture, u stepping along `count`
// columns (count >= 1), as the one-pixel set-up places them: xa and xb the clamped columns
// each reads (the same for point reads), tx the weight of the second, up to the first column
// whose texels are all clear where the texture is trimmed to columns [opaqueFrom, opaqueTo).
// The arrays have room for count rounded up to eight; past the columns placed they hold
// values to be overwritten.
struct ColumnPlacing {
    Steps u;
    int count, textureWidth;
    bool point, trimmed;
    int opaqueFrom, opaqueTo;
    int* xa;
    int* xb;
    float* tx;
};

// The same for the rows of a clamped texture, v stepping down `count` rows: a and b the two
// texture rows each reads (null on both where the row's texels are all clear), ty the weight
// of the second (0 there). Room as for the columns.
struct RowPlacing {
    Steps v;
    int count;
    const std::uint32_t* texels;
    int textureWidth, textureHeight;
    bool point, trimmed;
    int opaqueFrom, opaqueTo;
    const std::uint32_t** a;
    const std::uint32_t** b;
    float* ty;
};

// Eight lanes: true when this CPU runs the kernels.
bool Available8();
void DrawQuad8(const SeparableQuad& quad);
void DrawTriangleRun8(const TriangleRun& run);
// The placings eight columns or rows at a time. PlaceColumns8 returns the number of columns
// placed and sets `firstRaw` to the first column's left texel column before clamping;
// either returns -1 or false, having placed nothing usable, when a value leaves the 32 bits
// the lanes work in, or a step is too large to take eight at a time.
int PlaceColumns8(const ColumnPlacing& placing, int& firstRaw);
bool PlaceRows8(const RowPlacing& placing);
// A triangle row's run of `count` pixels (1..64): each pixel's u and v in 1/256 texel into
// s and t (room for count rounded up to eight), and the values at the pixel after the run
// into uAfter and vAfter; false, having written nothing usable, when a value leaves 32 bits.
bool StepRun8(const Steps& u, const Steps& v, int count, int* s, int* t, Steps& uAfter, Steps& vAfter);
// RoundWithin (raster_round.h) four values at a time: `count` a multiple of four, `limit` at
// most 2^50. The same result and the same values in `out` when it succeeds.
bool RoundWithin8(const double* values, int count, double limit, std::int64_t* out);
// Sixteen lanes.
bool Available16();
void DrawQuad16(const SeparableQuad& quad);
void DrawTriangleRun16(const TriangleRun& run);

}  // namespace engine::raster::wide

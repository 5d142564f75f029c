#pragma once
// Private to the wide kernels: the rows of a separable quad, written once for a lane set `L`
// (eight lanes with AVX2, sixteen with AVX-512) and included only by the file compiled for
// it. Everything here has internal linkage, as raster_lanes.h explains.
//
// `L` holds the vector types F (floats), M (lane mask) and I (32-bit words), kLanes, and:
//   Load(p), LoadF(p): kLanes words or floats from p;
//   Channel<kShift>(I): one byte of each word as a float;
//   Pack(Rgba<F>): the lanes' colours as bytes, clamped and rounded as Color32 does;
//   Clear(c0, c1, c2, c3): no word of the four has any alpha;
//   Adjacent(xa, xb): every lane's xb is its xa plus one;
//   Pairs(row, at, left, right): row[at[k]] and row[at[k] + 1] for each lane k;
//   Gather(row, at): row[at[k]] for each lane k;
//   Lanes, First(count): the first `count` (1..kLanes) lanes;
//   Any(M), AllOpaque(a, lanes): any lane set, every lane of `lanes` with a >= 1;
//   LoadPixels/StorePixels(p, whole, lanes[, words]): the lanes' pixels (all kLanes when
//   `whole`), lanes past them read as zero and are not written;
//   Merge(before, after, M): after on the lanes set, before elsewhere;
//   kWholeGroupWrites: whether a group whose last lanes are not the draw's but the tile's is
//   cheaper read and written whole than through lane masks; if so, Within(Lanes): those lanes
//   as a mask;
//   Shift8(I), Low8(I): each word shifted right by 8 (keeping the sign), its low byte;
//   ToFloat(I): each word as a float; Clamp(I, hi): each word in [0, hi];
//   Plus(I, n), Times(I, n), Add(I, I): sums and products of words;
//   Outside(lo, hi, from, to): lanes with hi < from or lo >= to; Either(M, M): either set;
//   GatherWhere(row, at, M): Gather on the lanes not set, zero on the others;
//   kPairGathers: whether the lane set has PairsWhere(row, at, M, left, right): GatherWhere of
//   at and at + 1 in one read per lane (a skipped lane's places lie in the texture too);
//   kWindows: whether the lane set reads a group's texels as a window of whole words:
//   WindowBase(lowest, width): where a window holding column `lowest` starts inside a texture
//   row `width` words long (negative: none fits), InWindow(ia, ib): every lane's two places
//   lie in a window, Place(ia, ib): the window's reading of those places, Pick(from, window,
//   left, right): the words at the places, read from the window at `from`.
#include <cstddef>
#include <cstdint>

#include "engine/render/raster_lanes.h"
#include "engine/render/raster_wide.h"

namespace engine::raster {
namespace {

template <class L, int kShift>
inline typename L::F Weighed(typename L::I c0, typename L::I c1, typename L::I c2,
                             typename L::I c3, typename L::F k0, typename L::F k1,
                             typename L::F k2, typename L::F k3) {
    return L::template Channel<kShift>(c0) * k0 + L::template Channel<kShift>(c1) * k1 +
           L::template Channel<kShift>(c2) * k2 + L::template Channel<kShift>(c3) * k3;
}
template <class L>
inline Rgba<typename L::F> Sum(typename L::I c0, typename L::I c1, typename L::I c2,
                               typename L::I c3, typename L::F k0, typename L::F k1,
                               typename L::F k2, typename L::F k3) {
    return {Weighed<L, 0>(c0, c1, c2, c3, k0, k1, k2, k3), Weighed<L, 8>(c0, c1, c2, c3, k0, k1, k2, k3),
            Weighed<L, 16>(c0, c1, c2, c3, k0, k1, k2, k3), Weighed<L, 24>(c0, c1, c2, c3, k0, k1, k2, k3)};
}

// Whether a colour is white and opaque: multiplying by it changes no value, so the texel
// is the colour as it is.
inline bool White(const Rgba<float>& color) {
    return color.r == 1.0f && color.g == 1.0f && color.b == 1.0f && color.a == 1.0f;
}

// Whether a draw is plain: a white, opaque colour, no effect and straight alpha. Its texels
// go down as they are, and their channels, sums of products of bytes and weights, are never
// below +0 nor NaN: clamping them to [0, 1] is taking at most 1.
inline bool Plain(const Rgba<float>& color, const Shading& fx) {
    return White(color) && !fx.useMatrix && !fx.shine && !fx.beam && !fx.additive;
}
template <class T>
T AtMostOne(T v) {
    return Sel(Gt(v, T(1.0f)), T(1.0f), v);
}
// Blend's straight-alpha steps for a plain draw's texel: the same operations, but for the
// clamps from below, which change none of its values.
template <class T, class M>
[[gnu::always_inline]] inline Rgba<T> BlendPlain(const Rgba<T>& s, const Rgba<T>& d, M& draw) {
    const T sa = AtMostOne(s.a);
    draw = draw && NotLe(sa, T(0.0f));
    const T sr = AtMostOne(s.r), sg = AtMostOne(s.g), sb = AtMostOne(s.b);
    const T k = T(1.0f) - sa;
    return {sr * sa + d.r * k, sg * sa + d.g * k, sb * sa + d.b * k, sa + d.a * k};
}

// Shades the pixels of `lanes` at `out` (all kLanes when `whole`) from their texels and the
// shape's values, and writes the ones drawn; `white`: White(color); kPlain: Plain(color,
// fx), known when compiled. `spare`: the group's
// pixels past `lanes` are the tile's own, so where the lane set reads and writes whole groups
// more cheaply than masked ones (kWholeGroupWrites), they are read and written back as they
// were.
template <class L, bool kPlain>
[[gnu::always_inline]] inline void Shade(std::uint32_t* out, bool whole, bool spare,
                                         const typename L::Lanes& lanes,
                                         const Rgba<typename L::F>& texel, typename L::F lu,
                                         typename L::F lv, const Rgba<float>& color, bool white,
                                         const Shading& fx) {
    using F = typename L::F;
    typename L::M draw = NotLe(texel.a, F(0.0f));
    if (!L::Any(draw)) return;
    Rgba<F> s;
    if constexpr (kPlain) {
        s = texel;
    } else if (white) {
        s = texel;
        ApplyEffect(s, lu, lv, fx);
    } else {
        s = Shaded(color, texel, lu, lv, fx, draw);
    }
    const bool additive = !kPlain && fx.additive;
    const bool full = whole || (L::kWholeGroupWrites && spare);
    // Alpha clamps to 1 on every lane written: blending keeps nothing of the target (its
    // share is a product with zero), so it is not read. The colour is not clamped first:
    // Pack clamps the scaled value, which gives the bytes of the clamped one (NaN included).
    if (!additive && L::AllOpaque(s.a, lanes)) {
        const typename L::I words = L::Pack({s.r, s.g, s.b, F(1.0f)});
        if constexpr (L::kWholeGroupWrites) {
            if (!whole && full) {
                L::StorePixels(out, true, lanes, L::Merge(L::Load(out), words, L::Within(lanes)));
                return;
            }
        }
        L::StorePixels(out, whole, lanes, words);
        return;
    }
    const typename L::I before = L::LoadPixels(out, full, lanes);
    const F byte(kByte);
    const Rgba<F> dst{L::template Channel<0>(before) * byte, L::template Channel<8>(before) * byte,
                      L::template Channel<16>(before) * byte, L::template Channel<24>(before) * byte};
    Rgba<F> blended;
    if constexpr (kPlain) {
        blended = BlendPlain(s, dst, draw);
    } else {
        blended = Blend(s, dst, additive, draw);
    }
    if constexpr (L::kWholeGroupWrites) {
        if (!whole && full) draw = draw && L::Within(lanes);
    }
    L::StorePixels(out, full, lanes, L::Merge(before, L::Pack(blended), draw));
}

// The same for the first `count` (1..kLanes) pixels.
template <class L, bool kPlain>
[[gnu::always_inline]] inline void Shade(std::uint32_t* out, int count, bool spare,
                                         const Rgba<typename L::F>& texel, typename L::F lu,
                                         typename L::F lv, const Rgba<float>& color, bool white,
                                         const Shading& fx) {
    Shade<L, kPlain>(out, count == L::kLanes, spare, L::First(count), texel, lu, lv, color, white, fx);
}

// One group of kLanes columns of a separable quad (fewer at the right end) down rows
// [from, to): what depends on the columns alone (their weights, the lanes written and how
// their texels are read) is worked out once, and `fetch(rowA, rowB, c0, c1, c2, c3)` reads
// each row's texels, c0 and c1 from the first texture row and c2 and c3 from the second.
template <class L, bool kPlain, class Fetch>
[[gnu::always_inline]] inline void DrawColumn(const wide::SeparableQuad& r, int x, int from, int to,
                                              const Rgba<float>& color, Fetch fetch) {
    using F = typename L::F;
    using I = typename L::I;
    // Copies, as the pixels written could otherwise be taken to change them.
    const Shading fx = *r.fx;
    const std::uint32_t* const* rowsA = r.rowA;
    const std::uint32_t* const* rowsB = r.rowB;
    const float* weights = r.ty;
    const std::ptrdiff_t stride = r.stride;
    const int count = r.count - x < L::kLanes ? r.count - x : L::kLanes;
    const bool whole = count == L::kLanes, spare = x + L::kLanes <= r.room;
    const typename L::Lanes lanes = L::First(count);
    const F byte(kByte);
    const F tx0(L::LoadF(r.tx + x)), tx1 = F(1.0f) - tx0;
    const bool white = White(color);
    std::uint32_t* out = r.pixels + from * stride + x;
    for (int j = from; j < to; ++j, out += stride) {
        const std::uint32_t* rowA = rowsA[j];
        if (rowA == nullptr) continue;
        I c0, c1, c2, c3;
        fetch(rowA, rowsB[j], c0, c1, c2, c3);
        if (L::Clear(c0, c1, c2, c3)) continue;
        const float ty = weights[j];
        const F ty1(1 - ty), ty0(ty);
        Shade<L, kPlain>(out, whole, spare, lanes,
                 Sum<L>(c0, c1, c2, c3, tx1 * ty1 * byte, tx0 * ty1 * byte, tx1 * ty0 * byte,
                        tx0 * ty0 * byte),
                 F(0.0f), F(0.0f), color, white, fx);
    }
}

// The quad group by group of columns, each down a block of rows (so a tall draw does not
// walk far from the target lines the previous group left in the cache). Every way of
// reading a group's texels gives the same words; the cheapest that fits is picked once.
template <class L, bool kPlain>
void DrawRowsOf(const wide::SeparableQuad& r) {
    using I = typename L::I;
    constexpr int kLanes = L::kLanes, kRowBlock = 64;
    const Rgba<float> color{r.color[0], r.color[1], r.color[2], r.color[3]};
    const int step = r.point ? 0 : 1;
    for (int from = 0; from < r.rows; from += kRowBlock) {
        const int to = r.rows - from < kRowBlock ? r.rows : from + kRowBlock;
        for (int x = 0; x < r.count; x += kLanes) {
            // One texel per pixel, side by side: straight loads.
            const int column = r.firstColumn + x;
            if (r.unscaled && x + kLanes <= r.count && column >= 0 &&
                column + kLanes - 1 + step < r.textureWidth) {
                DrawColumn<L, kPlain>(r, x, from, to, color,
                              [&](const std::uint32_t* a, const std::uint32_t* b, I& c0, I& c1, I& c2, I& c3) {
                                  c0 = L::Load(a + column), c1 = L::Load(a + column + step);
                                  c2 = L::Load(b + column), c3 = L::Load(b + column + step);
                              });
                continue;
            }
            const I xa = L::Load(r.xa + x);
            const I xb = r.point ? xa : L::Load(r.xb + x);
            if constexpr (L::kWindows) {
                // The group's texels lie close together (the columns move one way along the
                // row): read them as whole words from one place and sort them into the lanes.
                const int first = r.xa[x], last = r.xa[x + kLanes - 1];
                const int base = L::WindowBase(first < last ? first : last, r.textureWidth);
                if (base >= 0 && L::InWindow(L::Plus(xa, -base), L::Plus(xb, -base))) {
                    const typename L::Window window = L::Place(L::Plus(xa, -base), L::Plus(xb, -base));
                    DrawColumn<L, kPlain>(r, x, from, to, color,
                                  [&](const std::uint32_t* a, const std::uint32_t* b, I& c0, I& c1, I& c2, I& c3) {
                                      L::Pick(a + base, window, c0, c1);
                                      if (a == b) {
                                          c2 = c0, c3 = c1;
                                      } else {
                                          L::Pick(b + base, window, c2, c3);
                                      }
                                  });
                    continue;
                }
            }
            if (r.point) {
                // One texel per sample: every tap reads it.
                DrawColumn<L, kPlain>(r, x, from, to, color,
                              [&](const std::uint32_t* a, const std::uint32_t*, I& c0, I& c1, I& c2, I& c3) {
                                  c0 = c1 = c2 = c3 = L::Gather(a, xa);
                              });
            } else if (L::Adjacent(xa, xb)) {
                DrawColumn<L, kPlain>(r, x, from, to, color,
                              [&](const std::uint32_t* a, const std::uint32_t* b, I& c0, I& c1, I& c2, I& c3) {
                                  L::Pairs(a, r.xa + x, c0, c1);
                                  if (a == b) {
                                      c2 = c0, c3 = c1;
                                  } else {
                                      L::Pairs(b, r.xa + x, c2, c3);
                                  }
                              });
            } else {
                DrawColumn<L, kPlain>(r, x, from, to, color,
                              [&](const std::uint32_t* a, const std::uint32_t* b, I& c0, I& c1, I& c2, I& c3) {
                                  c0 = L::Gather(a, xa), c1 = L::Gather(a, xb);
                                  c2 = L::Gather(b, xa), c3 = L::Gather(b, xb);
                              });
            }
        }
    }
}

// The quad's rows compiled apart for plain draws (most sprites).
template <class L>
void DrawRows(const wide::SeparableQuad& r) {
    if (Plain({r.color[0], r.color[1], r.color[2], r.color[3]}, *r.fx)) {
        DrawRowsOf<L, true>(r);
    } else {
        DrawRowsOf<L, false>(r);
    }
}

// A triangle row's run: each lane finds its own texels, as the one-pixel sampler does with a
// clamped texture, and skips them where the texture is trimmed away.
template <class L, bool kPlain>
void DrawTriangleRunOf(const wide::TriangleRun& r) {
    using F = typename L::F;
    using I = typename L::I;
    constexpr int kLanes = L::kLanes;
    const Shading& fx = *r.fx;
    const Rgba<float> color{r.color[0], r.color[1], r.color[2], r.color[3]};
    const bool white = White(color);
    const F one(1.0f), byte(kByte), sub(1.0f / 256.0f);
    const int lastColumn = r.textureWidth - 1, lastRow = r.textureHeight - 1;
    for (int x = 0; x < r.count; x += kLanes) {
        const I s = L::Load(r.s + x), t = L::Load(r.t + x);
        I xa, xb, ya, yb;
        F tx(0.0f), ty(0.0f);
        if (r.point) {
            xa = xb = L::Clamp(L::Shift8(s), lastColumn);
            ya = yb = L::Clamp(L::Shift8(t), lastRow);
        } else {
            // Half a texel back.
            const I su = L::Plus(s, -128), sv = L::Plus(t, -128);
            const I x0 = L::Shift8(su), y0 = L::Shift8(sv);
            tx = L::ToFloat(L::Low8(su)) * sub, ty = L::ToFloat(L::Low8(sv)) * sub;
            xa = L::Clamp(x0, lastColumn), xb = L::Clamp(L::Plus(x0, 1), lastColumn);
            ya = L::Clamp(y0, lastRow), yb = L::Clamp(L::Plus(y0, 1), lastRow);
        }
        typename L::M skip{};
        if (r.trimmed) {
            skip = L::Either(L::Outside(xa, xb, r.opaque[0], r.opaque[2]),
                             L::Outside(ya, yb, r.opaque[1], r.opaque[3]));
        }
        const I rowA = L::Times(ya, r.textureWidth), rowB = L::Times(yb, r.textureWidth);
        I c0, c1, c2, c3;
        if (r.point) {
            c0 = c1 = c2 = c3 = L::GatherWhere(r.texels, L::Add(rowA, xa), skip);
        } else {
            bool paired = false;
            if constexpr (L::kPairGathers) {
                // Away from the right edge each lane's two columns sit side by side: one read
                // of both per lane and row.
                if (L::Adjacent(xa, xb)) {
                    L::PairsWhere(r.texels, L::Add(rowA, xa), skip, c0, c1);
                    L::PairsWhere(r.texels, L::Add(rowB, xa), skip, c2, c3);
                    paired = true;
                }
            }
            if (!paired) {
                c0 = L::GatherWhere(r.texels, L::Add(rowA, xa), skip);
                c1 = L::GatherWhere(r.texels, L::Add(rowA, xb), skip);
                c2 = L::GatherWhere(r.texels, L::Add(rowB, xa), skip);
                c3 = L::GatherWhere(r.texels, L::Add(rowB, xb), skip);
            }
        }
        if (L::Clear(c0, c1, c2, c3)) continue;
        const F k0 = (one - tx) * (one - ty) * byte, k1 = tx * (one - ty) * byte,
                k2 = (one - tx) * ty * byte, k3 = tx * ty * byte;
        const F lu = r.lu ? F(L::LoadF(r.lu + x)) : F(0.0f);
        const F lv = r.lv ? F(L::LoadF(r.lv + x)) : F(0.0f);
        Shade<L, kPlain>(r.pixels + x, r.count - x < kLanes ? r.count - x : kLanes, x + kLanes <= r.room,
                 Sum<L>(c0, c1, c2, c3, k0, k1, k2, k3), lu, lv, color, white, fx);
    }
}

// The runs compiled apart for plain draws, as the quads' rows are.
template <class L>
void DrawTriangleRun(const wide::TriangleRun& r) {
    if (Plain({r.color[0], r.color[1], r.color[2], r.color[3]}, *r.fx)) {
        DrawTriangleRunOf<L, true>(r);
    } else {
        DrawTriangleRunOf<L, false>(r);
    }
}

}  // namespace
}  // namespace engine::raster

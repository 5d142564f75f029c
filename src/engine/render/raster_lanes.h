#pragma once
// Private to the rasteriser: the per-pixel colour steps, written once for a lane type so that
// every kernel (one pixel, four or eight side by side) takes the same operations in the same
// order and gives identical pixels. The eight-lane kernel's file is compiled for AVX2, so this
// header includes no engine header and defines no function with external linkage (nor a type
// with a constructor): no copy compiled there may stand in for one compiled elsewhere.
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::raster {

// What the colour steps read of an effect (see Effect), in plain numbers.
struct Shading {
    bool additive;
    // Colour matrix on rgb (rows r, g, b; last column an offset).
    bool useMatrix;
    float m[3][4];
    // Shine band: colour rgba, location, width and glow.
    bool shine;
    float shineColor[4];
    float shineLocation, shineWidth, shineGlow;
    // Beam: alpha times this.
    bool beam;
    float alpha;
};

namespace {

// Lanes: float for one pixel and, with SSE2, F4 for four pixels side by side (other lane
// types follow the same form). NaN goes through the clamps as in the scalar form.

inline bool NotLe(float a, float b) {
    return !(a <= b);
}
inline bool Gt(float a, float b) {
    return a > b;
}
inline bool Lt(float a, float b) {
    return a < b;
}
inline float Sel(bool m, float a, float b) {
    return m ? a : b;
}
inline float Abs(float a) {
    return std::fabs(a);
}

#if defined(__SSE2__)
struct F4 {
    __m128 v;
    F4() = default;
    F4(__m128 x) : v(x) {}
    F4(float f) : v(_mm_set1_ps(f)) {}
};
struct M4 {
    __m128 m;
};
inline F4 operator+(F4 a, F4 b) {
    return _mm_add_ps(a.v, b.v);
}
inline F4 operator-(F4 a, F4 b) {
    return _mm_sub_ps(a.v, b.v);
}
inline F4 operator*(F4 a, F4 b) {
    return _mm_mul_ps(a.v, b.v);
}
inline F4 operator/(F4 a, F4 b) {
    return _mm_div_ps(a.v, b.v);
}
inline M4 operator&&(M4 a, M4 b) {
    return {_mm_and_ps(a.m, b.m)};
}
inline M4 NotLe(F4 a, F4 b) {
    return {_mm_cmpnle_ps(a.v, b.v)};
}
inline M4 Gt(F4 a, F4 b) {
    return {_mm_cmpgt_ps(a.v, b.v)};
}
inline M4 Lt(F4 a, F4 b) {
    return {_mm_cmplt_ps(a.v, b.v)};
}
inline F4 Sel(M4 m, F4 a, F4 b) {
    return _mm_or_ps(_mm_and_ps(m.m, a.v), _mm_andnot_ps(m.m, b.v));
}
inline F4 Abs(F4 a) {
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), a.v);
}
#endif

template <class T>
struct Rgba {
    T r, g, b, a;
};

// Clamped to [0, 1]; NaN stays NaN. The lane types clamp with min and max, whose operand
// order gives the same answer for NaN and for -0.
template <class T>
T Saturate(T v) {
    return Sel(Lt(v, T(0.0f)), T(0.0f), Sel(Gt(v, T(1.0f)), T(1.0f), v));
}
#if defined(__SSE2__)
// maxps(0, v) is v unless 0 > v, so NaN and -0 pass; minps(1, x) is x unless 1 < x.
inline F4 Saturate(F4 v) {
    return _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), v.v));
}
// Color32's conversion on each lane: clamped, scaled to 0..255 and rounded half up. Clamping
// the scaled value gives the same bytes: below 1 it is under 255.5 and truncates as before,
// at or above 1 it is at least 255.5; at or below 0 it is at most 0.5; maxps(NaN, 0) is 0.
inline __m128i ToBytes(F4 f) {
    const __m128 scaled = _mm_add_ps(_mm_mul_ps(f.v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(scaled, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}
#endif

// The built-in effect on the colour already multiplied by the texel: the colour matrix, the
// shine band across the shape's (lu, lv), the beam's alpha.
template <class T>
[[gnu::always_inline]] inline void ApplyEffect(Rgba<T>& s, T lu, T lv, const Shading& fx) {
    if (fx.useMatrix) {
        const T r = s.r, g = s.g, b = s.b;
        s.r = T(fx.m[0][0]) * r + T(fx.m[0][1]) * g + T(fx.m[0][2]) * b + T(fx.m[0][3]);
        s.g = T(fx.m[1][0]) * r + T(fx.m[1][1]) * g + T(fx.m[1][2]) * b + T(fx.m[1][3]);
        s.b = T(fx.m[2][0]) * r + T(fx.m[2][1]) * g + T(fx.m[2][2]) * b + T(fx.m[2][3]);
    }
    if (fx.shine) {
        // A diagonal band: position along u, leaning with v.
        const T d = Abs((lu + T(0.5f) * lv) * T(1.0f / 1.5f) - T(fx.shineLocation));
        const T band = T(1.0f) - d / T(fx.shineWidth);
        const auto on = Gt(band, T(0.0f));
        const T k = band * T(fx.shineGlow) * T(fx.shineColor[3]);
        s.r = Sel(on, s.r + T(fx.shineColor[0]) * k, s.r);
        s.g = Sel(on, s.g + T(fx.shineColor[1]) * k, s.g);
        s.b = Sel(on, s.b + T(fx.shineColor[2]) * k, s.b);
    }
    if (fx.beam) s.a = s.a * T(fx.alpha);
}

// Straight-alpha or additive blending onto `d` (channels 0..1); `draw` loses the pixels whose
// clamped alpha leaves the target as it is.
template <class T, class M>
[[gnu::always_inline]] inline Rgba<T> Blend(const Rgba<T>& s, const Rgba<T>& d, bool additive, M& draw) {
    const T sa = Saturate(s.a);
    draw = draw && NotLe(sa, T(0.0f));
    const T sr = Saturate(s.r), sg = Saturate(s.g), sb = Saturate(s.b);
    if (additive) return {d.r + sr * sa, d.g + sg * sa, d.b + sb * sa, d.a + sa * (T(1.0f) - d.a)};
    const T k = T(1.0f) - sa;
    return {sr * sa + d.r * k, sg * sa + d.g * k, sb * sa + d.b * k, sa + d.a * k};
}

constexpr float kByte = 1.0f / 255.0f;

// The colour a span pixel puts down, from its texel, before blending: the same steps as the
// triangle loop's. `draw` loses the pixels of no alpha.
template <class T, class M>
[[gnu::always_inline]] inline Rgba<T> Shaded(const Rgba<float>& color, const Rgba<T>& texel, T lu,
                                             T lv, const Shading& fx, M& draw) {
    Rgba<T> s{T(color.r) * texel.r, T(color.g) * texel.g, T(color.b) * texel.b,
              T(color.a) * texel.a};
    draw = draw && NotLe(s.a, T(0.0f));
    ApplyEffect(s, lu, lv, fx);
    return s;
}

// A span pixel blended onto `dst`.
template <class T, class M>
[[gnu::always_inline]] inline Rgba<T> ShadeSpan(const Rgba<float>& color, const Rgba<T>& texel, T lu,
                                                T lv, const Rgba<T>& dst, const Shading& fx,
                                                M& draw) {
    return Blend(Shaded(color, texel, lu, lv, fx, draw), dst, fx.additive, draw);
}

}  // namespace
}  // namespace engine::raster

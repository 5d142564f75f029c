#include "engine/render/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::raster {

namespace {

template <class Map, class T>
T Prop(const Material& m, const MaterialPropertyBlock* b, const Map MaterialProperties::*field,
       std::string_view name, T fallback) {
    if (b) {
        const auto& map = b->properties().*field;
        if (auto it = map.find(name); it != map.end()) return it->second;
    }
    const auto& map = m.properties().*field;
    if (auto it = map.find(name); it != map.end()) return it->second;
    return fallback;
}

float F(const Material& m, const MaterialPropertyBlock* b, std::string_view name, float fallback) {
    return Prop(m, b, &MaterialProperties::floats, name, fallback);
}
Color C(const Material& m, const MaterialPropertyBlock* b, std::string_view name, Color fallback) {
    return Prop(m, b, &MaterialProperties::colors, name, fallback);
}

using Mat3 = float[3][3];

void Multiply(const Mat3& a, const Mat3& b, Mat3& out) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = r[i][j];
}

// Turns hue by `degrees` around the grey axis (red goes towards green for positive angles).
void HueRotation(float degrees, Mat3& out) {
    const float a = degrees * Mathf::Deg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    const float t = (1.0f - c) / 3.0f, k = std::sqrt(1.0f / 3.0f) * s;
    const Mat3 r = {{c + t, t - k, t + k}, {t + k, c + t, t - k}, {t - k, t + k, c + t}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = r[i][j];
}

// Blends towards the luminance grey: 1 keeps the colour, 0 is fully grey.
void Saturation(float s, Mat3& out) {
    const float lum[3] = {0.299f, 0.587f, 0.114f};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = (1.0f - s) * lum[j] + (i == j ? s : 0.0f);
}

void SetMatrix(Effect& e, const Mat3& m) {
    e.useMatrix = true;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) e.m[i][j] = m[i][j];
        e.m[i][3] = 0.0f;
    }
}

inline float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Screen positions in fixed point: 8 bits below the pixel.
constexpr int kSubBits = 8;
constexpr std::int64_t kHalf = std::int64_t(1) << (kSubBits - 1);
// Far enough for any sprite near the screen, small enough that edge products fit 64 bits.
constexpr float kMaxCoord = float(1 << 22);

struct Fixed {
    std::int64_t x, y;
};

template <class V>
bool Snap(const V& p, Fixed& out) {
    if (!(std::fabs(p.x) < kMaxCoord) || !(std::fabs(p.y) < kMaxCoord)) return false;
    out.x = std::llround(p.x * float(1 << kSubBits));
    out.y = std::llround(p.y * float(1 << kSubBits));
    return true;
}

inline std::int64_t CeilDiv(std::int64_t num, std::int64_t den) {  // both positive
    return (num + den - 1) / den;
}

inline int FloorToInt(float f) {
    const int i = static_cast<int>(f);
    return f < float(i) ? i - 1 : i;
}

// Texture reads for the inner loop: the same results as Texture::Sample, without the
// per-texel conversions and with in-range coordinates taking the short path.
struct Sampler {
    const Color32* data = nullptr;
    int w = 1, h = 1;
    float fw = 1, fh = 1;
    TextureWrapMode wrap = TextureWrapMode::Clamp;
    bool point = false;

    int Wrap(int i, int n) const {
        return static_cast<unsigned>(i) < static_cast<unsigned>(n) ? i
                                                                   : detail::WrapCoord(i, n, wrap);
    }
    void Fetch(float u, float v, float out[4]) const {
        constexpr float k = 1.0f / 255.0f;
        if (!(std::fabs(u) < 1e6f) || !(std::fabs(v) < 1e6f)) {
            out[0] = out[1] = out[2] = out[3] = 0.0f;
            return;
        }
        if (point) {
            const Color32 c = data[Wrap(FloorToInt(v * fh), h) * w + Wrap(FloorToInt(u * fw), w)];
            out[0] = c.r * k, out[1] = c.g * k, out[2] = c.b * k, out[3] = c.a * k;
            return;
        }
        const float sx = u * fw - 0.5f, sy = v * fh - 0.5f;
        const int x0 = FloorToInt(sx), y0 = FloorToInt(sy);
        const float tx = sx - float(x0), ty = sy - float(y0);
        const int xa = Wrap(x0, w), xb = Wrap(x0 + 1, w);
        const int ya = Wrap(y0, h) * w, yb = Wrap(y0 + 1, h) * w;
        const Color32 c00 = data[ya + xa], c10 = data[ya + xb], c01 = data[yb + xa],
                      c11 = data[yb + xb];
        const float w00 = (1 - tx) * (1 - ty) * k, w10 = tx * (1 - ty) * k, w01 = (1 - tx) * ty * k,
                    w11 = tx * ty * k;
#if defined(__SSE2__)
        // The four channels side by side: the same multiplications and additions in the same
        // order as the plain form below, so the pixels are identical, in a quarter the steps.
        const __m128i zero = _mm_setzero_si128();
        auto lanes = [zero](Color32 c) {
            std::uint32_t bits;
            std::memcpy(&bits, &c, sizeof bits);
            const __m128i b = _mm_cvtsi32_si128(static_cast<int>(bits));
            return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(b, zero), zero));
        };
        __m128 sum = _mm_mul_ps(lanes(c00), _mm_set1_ps(w00));
        sum = _mm_add_ps(sum, _mm_mul_ps(lanes(c10), _mm_set1_ps(w10)));
        sum = _mm_add_ps(sum, _mm_mul_ps(lanes(c01), _mm_set1_ps(w01)));
        sum = _mm_add_ps(sum, _mm_mul_ps(lanes(c11), _mm_set1_ps(w11)));
        _mm_storeu_ps(out, sum);
#else
        out[0] = c00.r * w00 + c10.r * w10 + c01.r * w01 + c11.r * w11;
        out[1] = c00.g * w00 + c10.g * w10 + c01.g * w01 + c11.g * w11;
        out[2] = c00.b * w00 + c10.b * w10 + c01.b * w01 + c11.b * w11;
        out[3] = c00.a * w00 + c10.a * w10 + c01.a * w01 + c11.a * w11;
#endif
    }
};

#if defined(__SSE2__)
// The blend of the pixel loop on the four channels side by side. Every lane takes the same
// operations in the same order as the plain form in DrawTriangles (kept for other targets),
// so the pixels are identical; NaN goes through the clamps and becomes 0 as there.
inline __m128 Select(__m128 mask, __m128 ifSet, __m128 otherwise) {
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, otherwise));
}
inline __m128 Clamp01x4(__m128 v) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    return Select(_mm_cmplt_ps(v, zero), zero, Select(_mm_cmpgt_ps(v, one), one, v));
}
inline __m128 BytesToFloats(Color32 c) {
    std::uint32_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    const __m128i zero = _mm_setzero_si128();
    const __m128i b = _mm_cvtsi32_si128(static_cast<int>(bits));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(b, zero), zero));
}
// Color32's conversion on each lane: clamped, scaled to 0..255 and rounded half up.
inline Color32 FloatsToBytes(__m128 f) {
    const __m128 scaled = _mm_add_ps(_mm_mul_ps(f, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    const __m128i rounded =
        _mm_cvttps_epi32(Select(_mm_cmplt_ps(f, _mm_set1_ps(1.0f)), scaled, _mm_set1_ps(255.0f)));
    const __m128i kept =
        _mm_and_si128(_mm_castps_si128(_mm_cmpgt_ps(f, _mm_setzero_ps())), rounded);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(kept, kept), kept);
    const auto bits = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
    return Color32(static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                   static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24));
}
inline Color32 BlendPixel(const Color& src, float sa, Color32 dst, bool additive) {
    const __m128 s = Clamp01x4(_mm_setr_ps(src.r, src.g, src.b, 1.0f));
    const __m128 d = _mm_mul_ps(BytesToFloats(dst), _mm_set1_ps(1.0f / 255.0f));
    const __m128 alpha = _mm_set1_ps(sa);
    if (additive) {
        // (dr + sr sa, dg + sg sa, db + sb sa, da + sa (1 - da))
        const float da = _mm_cvtss_f32(_mm_shuffle_ps(d, d, _MM_SHUFFLE(3, 3, 3, 3)));
        const __m128 s4 = _mm_setr_ps(_mm_cvtss_f32(s), _mm_cvtss_f32(_mm_shuffle_ps(s, s, 1)),
                                      _mm_cvtss_f32(_mm_shuffle_ps(s, s, 2)), sa);
        const __m128 by = _mm_setr_ps(sa, sa, sa, 1.0f - da);
        return FloatsToBytes(_mm_add_ps(d, _mm_mul_ps(s4, by)));
    }
    // (sr sa + dr k, sg sa + dg k, sb sa + db k, sa + da k), k = 1 - sa
    const __m128 k = _mm_set1_ps(1.0f - sa);
    return FloatsToBytes(_mm_add_ps(_mm_mul_ps(s, alpha), _mm_mul_ps(d, k)));
}
#endif

// Twice the signed area of (a, b, p); positive when p is left of a->b (y up).
inline std::int64_t Edge(const Fixed& a, const Fixed& b, std::int64_t px, std::int64_t py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

}  // namespace

Effect MakeEffect(const Material& material, const MaterialPropertyBlock* block) {
    const MaterialPropertyBlock* b = block && !block->isEmpty() ? block : nullptr;
    Effect e;
    e.kind = material.effect();
    e.material = &material;
    e.block = b;
    if (const Shader* shader = material.shader()) {
        e.program = shader->program();
        e.additive = shader->additive();
    }
    e.tint = C(material, b, "_Color", Color::white());
    e.mainTexture =
        Prop(material, b, &MaterialProperties::textures, "_MainTex", TexturePtr()).get();
    e.mainScale = Prop(material, nullptr, &MaterialProperties::scales, "_MainTex", Vector2(1, 1));
    e.mainOffset = Prop(material, nullptr, &MaterialProperties::offsets, "_MainTex", Vector2(0, 0));
    Mat3 m;
    switch (e.kind) {
        case ShaderEffect::Default:
            break;
        case ShaderEffect::Grey:
            Saturation(1.0f - Clamp01(F(material, b, "_Amount", 1.0f)), m);
            SetMatrix(e, m);
            break;
        case ShaderEffect::HueShift:
            HueRotation(F(material, b, "_HueShift", 0.0f), m);
            SetMatrix(e, m);
            break;
        case ShaderEffect::ColorShift: {
            Mat3 sat;
            HueRotation(F(material, b, "_HueShift", 0.0f), m);
            Saturation(F(material, b, "_Saturation", 1.0f), sat);
            Multiply(sat, m, m);
            const float value = F(material, b, "_Value", 1.0f);
            for (auto& row : m)
                for (float& x : row) x *= value;
            SetMatrix(e, m);
            break;
        }
        case ShaderEffect::Shine:
            e.shineColor = C(material, b, "_ShineColor", Color::white());
            e.shineLocation = F(material, b, "_ShineLocation", 0.5f);
            e.shineWidth = std::max(1e-4f, F(material, b, "_ShineWidth", 0.15f));
            e.shineGlow = F(material, b, "_ShineGlow", 1.0f);
            break;
        case ShaderEffect::Dim: {
            const float keep = 1.0f - Clamp01(F(material, b, "_Dim", 0.5f));
            const Mat3 d = {{keep, 0, 0}, {0, keep, 0}, {0, 0, keep}};
            SetMatrix(e, d);
            break;
        }
        case ShaderEffect::Additive:
            e.additive = true;
            break;
        case ShaderEffect::Program:
            break;
        case ShaderEffect::Beam:
            e.additive = true;
            e.xTiling = F(material, b, "_XTiling", 1.0f);
            e.xPos = F(material, b, "_XPos", 0.0f);
            e.alpha = F(material, b, "_Alpha", 1.0f);
            break;
    }
    return e;
}

namespace {

// The triangle loop, compiled once per kind of pixel work so the common sprite path carries
// no tests for programs or copies.
template <bool kProgram, bool kReplace>
void DrawTriangles(Color32* target, int width, int height, Clip clip, const View& view,
                   const DrawGeometry& g, const Effect& fx) {
    clip.x0 = std::max(0, clip.x0);
    clip.y0 = std::max(0, clip.y0);
    clip.x1 = std::min(width, clip.x1);
    clip.y1 = std::min(height, clip.y1);
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    const Texture* tex = g.texture;
    bool useMainTransform = false;
    if (tex == nullptr) {
        tex = fx.mainTexture;
        useMainTransform = tex != nullptr;
    }
    const TextureWrapMode wrap = fx.kind == ShaderEffect::Beam
                                     ? TextureWrapMode::Repeat
                                     : (tex ? tex->wrapMode() : TextureWrapMode::Clamp);
    Sampler sampler;
    if (tex) {
        sampler.data = tex->data();
        sampler.w = tex->width();
        sampler.h = tex->height();
        sampler.fw = float(sampler.w);
        sampler.fh = float(sampler.h);
        sampler.wrap = wrap;
        sampler.point = tex->filterMode() == FilterMode::Point;
    }

    struct P {
        float x, y;
        Vector2 uv;
        Color color;
        Vector2 local;
    };
    auto project = [&](const DrawVertex& v) {
        P p;
        p.x = view.row0[0] * v.position.x + view.row0[1] * v.position.y +
              view.row0[2] * v.position.z + view.row0[3];
        p.y = view.row1[0] * v.position.x + view.row1[1] * v.position.y +
              view.row1[2] * v.position.z + view.row1[3];
        p.uv = v.uv;
        if (useMainTransform)
            p.uv = {v.uv.x * fx.mainScale.x + fx.mainOffset.x,
                    v.uv.y * fx.mainScale.y + fx.mainOffset.y};
        if (fx.kind == ShaderEffect::Beam) p.uv.x = p.uv.x * fx.xTiling + fx.xPos;
        p.color = v.color * fx.tint;
        p.local = v.local;
        return p;
    };

    for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) {
        if (g.indices[t] >= g.vertices.size() || g.indices[t + 1] >= g.vertices.size() ||
            g.indices[t + 2] >= g.vertices.size()) {
            continue;
        }
        P a = project(g.vertices[g.indices[t]]);
        P b = project(g.vertices[g.indices[t + 1]]);
        P c = project(g.vertices[g.indices[t + 2]]);
        // Vertices snap to 1/256 pixel and edge functions are exact integers, so two
        // triangles sharing an edge agree on every pixel centre along it.
        Fixed fa, fb, fc;
        if (!Snap(a, fa) || !Snap(b, fb) || !Snap(c, fc)) continue;
        std::int64_t area = Edge(fa, fb, fc.x, fc.y);
        if (area == 0) continue;
        if (area < 0) {
            std::swap(b, c);
            std::swap(fb, fc);
            area = -area;
        }
        const std::int64_t minX = std::min({fa.x, fb.x, fc.x}), maxX = std::max({fa.x, fb.x, fc.x});
        const std::int64_t minY = std::min({fa.y, fb.y, fc.y}), maxY = std::max({fa.y, fb.y, fc.y});
        const int x0 = static_cast<int>(std::max<std::int64_t>(clip.x0, minX >> kSubBits));
        const int x1 = static_cast<int>(std::min<std::int64_t>(clip.x1 - 1, maxX >> kSubBits));
        const int y0 = static_cast<int>(std::max<std::int64_t>(clip.y0, minY >> kSubBits));
        const int y1 = static_cast<int>(std::min<std::int64_t>(clip.y1 - 1, maxY >> kSubBits));
        if (x0 > x1 || y0 > y1) continue;
        const float inv = 1.0f / float(area);
        // A pixel centre exactly on an edge belongs to the triangle only when the edge is a
        // top or left one, so neighbouring triangles never blend it twice or leave it out.
        auto topLeft = [](const Fixed& p, const Fixed& q) {
            return (p.y == q.y && q.x < p.x) || q.y < p.y;
        };
        const std::int64_t bias[3] = {topLeft(fb, fc) ? 0 : -1, topLeft(fc, fa) ? 0 : -1,
                                      topLeft(fa, fb) ? 0 : -1};
        // Edge function steps per pixel in x.
        const std::int64_t dw[3] = {(fb.y - fc.y) << kSubBits, (fc.y - fa.y) << kSubBits,
                                    (fa.y - fb.y) << kSubBits};
        const bool flat = a.color == b.color && b.color == c.color;
        const float dl[3] = {float(dw[0]) * inv, float(dw[1]) * inv, float(dw[2]) * inv};
        for (int y = y0; y <= y1; ++y) {
            const std::int64_t py = (std::int64_t(y) << kSubBits) + kHalf;
            const std::int64_t px0 = (std::int64_t(x0) << kSubBits) + kHalf;
            const std::int64_t w[3] = {Edge(fb, fc, px0, py), Edge(fc, fa, px0, py),
                                       Edge(fa, fb, px0, py)};
            // The run of pixels inside all three edges on this row.
            int from = x0, to = x1;
            for (int e = 0; e < 3 && from <= to; ++e) {
                const std::int64_t start = w[e] + bias[e];  // inside while start + k * dw >= 0
                if (dw[e] == 0) {
                    if (start < 0) from = to + 1;
                } else if (dw[e] > 0) {
                    if (start < 0) from = std::max<std::int64_t>(from, x0 + CeilDiv(-start, dw[e]));
                } else {
                    if (start < 0) {
                        from = to + 1;
                    } else {
                        to = static_cast<int>(std::min<std::int64_t>(to, x0 + start / -dw[e]));
                    }
                }
            }
            if (from > to) continue;
            const float k0 = float(from - x0);
            float l0 = float(w[0]) * inv + dl[0] * k0;
            float l1 = float(w[1]) * inv + dl[1] * k0;
            float l2 = float(w[2]) * inv + dl[2] * k0;
            Color32* row = target + static_cast<std::size_t>(y) * width;
            for (int x = from; x <= to; ++x, l0 += dl[0], l1 += dl[1], l2 += dl[2]) {
                Color src = flat ? a.color
                                 : Color(l0 * a.color.r + l1 * b.color.r + l2 * c.color.r,
                                         l0 * a.color.g + l1 * b.color.g + l2 * c.color.g,
                                         l0 * a.color.b + l1 * b.color.b + l2 * c.color.b,
                                         l0 * a.color.a + l1 * b.color.a + l2 * c.color.a);
                Color texel = Color::white();
                if (sampler.data) {
                    const float u = l0 * a.uv.x + l1 * b.uv.x + l2 * c.uv.x;
                    const float v = l0 * a.uv.y + l1 * b.uv.y + l2 * c.uv.y;
                    float t[4];
                    sampler.Fetch(u, v, t);
                    if (!kReplace && !kProgram && t[3] <= 0.0f) continue;
                    texel = Color(t[0], t[1], t[2], t[3]);
                }
                if constexpr (kProgram) {
                    FragmentInput in;
                    in.texel = texel;
                    in.color = src;
                    in.uv = {l0 * a.uv.x + l1 * b.uv.x + l2 * c.uv.x,
                             l0 * a.uv.y + l1 * b.uv.y + l2 * c.uv.y};
                    in.local = {l0 * a.local.x + l1 * b.local.x + l2 * c.local.x,
                                l0 * a.local.y + l1 * b.local.y + l2 * c.local.y};
                    in.material = fx.material;
                    in.block = fx.block;
                    src = (*fx.program)(in);
                } else {
                    src *= texel;
                }
                if (!kReplace && src.a <= 0.0f) continue;
                if (kProgram) {
                    // A program's colour goes straight to blending.
                } else if (fx.useMatrix) {
                    const float r = src.r, gg = src.g, bb = src.b;
                    src.r = fx.m[0][0] * r + fx.m[0][1] * gg + fx.m[0][2] * bb + fx.m[0][3];
                    src.g = fx.m[1][0] * r + fx.m[1][1] * gg + fx.m[1][2] * bb + fx.m[1][3];
                    src.b = fx.m[2][0] * r + fx.m[2][1] * gg + fx.m[2][2] * bb + fx.m[2][3];
                }
                if (!kProgram && fx.kind == ShaderEffect::Shine) {
                    const float lu = l0 * a.local.x + l1 * b.local.x + l2 * c.local.x;
                    const float lv = l0 * a.local.y + l1 * b.local.y + l2 * c.local.y;
                    // A diagonal band: position along u, leaning with v.
                    const float d = std::fabs((lu + 0.5f * lv) * (1.0f / 1.5f) - fx.shineLocation);
                    const float band = 1.0f - d / fx.shineWidth;
                    if (band > 0.0f) {
                        const float k = band * fx.shineGlow * fx.shineColor.a;
                        src.r += fx.shineColor.r * k;
                        src.g += fx.shineColor.g * k;
                        src.b += fx.shineColor.b * k;
                    }
                }
                if (fx.kind == ShaderEffect::Beam) src.a *= fx.alpha;
                const float sa = Clamp01(src.a);
                Color32& dst = row[x];
                if constexpr (kReplace) {
                    dst = Color32(src);
                    continue;
                }
                if (sa <= 0.0f) continue;
#if defined(__SSE2__)
                dst = BlendPixel(src, sa, dst, fx.additive);
                continue;
#endif
                const float sr = Clamp01(src.r), sg = Clamp01(src.g), sb = Clamp01(src.b);
                constexpr float k255 = 1.0f / 255.0f;
                const float dr = dst.r * k255, dg = dst.g * k255, db = dst.b * k255,
                            da = dst.a * k255;
                if (fx.additive) {
                    dst = Color32(
                        Color(dr + sr * sa, dg + sg * sa, db + sb * sa, da + sa * (1.0f - da)));
                } else {
                    const float k = 1.0f - sa;
                    dst = Color32(
                        Color(sr * sa + dr * k, sg * sa + dg * k, sb * sa + db * k, sa + da * k));
                }
            }
        }
    }
}

}  // namespace

void Draw(Color32* target, int width, int height, Clip clip, const View& view,
          const DrawGeometry& geometry, const Effect& effect) {
    if (effect.program != nullptr) {
        if (effect.replace) {
            DrawTriangles<true, true>(target, width, height, clip, view, geometry, effect);
        } else {
            DrawTriangles<true, false>(target, width, height, clip, view, geometry, effect);
        }
    } else if (effect.replace) {
        DrawTriangles<false, true>(target, width, height, clip, view, geometry, effect);
    } else {
        DrawTriangles<false, false>(target, width, height, clip, view, geometry, effect);
    }
}

}  // namespace engine::raster

#include "engine/render/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <bit>
#include <iterator>
#include <vector>

#include "engine/render/raster_lanes.h"
#include "engine/render/raster_round.h"
#include "engine/render/raster_wide.h"

namespace engine::raster {

namespace {

// The block's value first, then the material's; null when neither has it.
template <class Map>
const typename Map::mapped_type* Find(const Material& m, const MaterialPropertyBlock* b,
                                      const Map MaterialProperties::*field, std::string_view name) {
    if (b) {
        const auto& map = b->properties().*field;
        if (auto it = map.find(name); it != map.end()) return &it->second;
    }
    const auto& map = m.properties().*field;
    if (auto it = map.find(name); it != map.end()) return &it->second;
    return nullptr;
}

template <class Map, class T>
T Prop(const Material& m, const MaterialPropertyBlock* b, const Map MaterialProperties::*field,
       std::string_view name, T fallback) {
    const auto* found = Find(m, b, field, name);
    return found ? *found : fallback;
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
    out.x = RoundHalfAway(p.x * float(1 << kSubBits));
    out.y = RoundHalfAway(p.y * float(1 << kSubBits));
    return true;
}

inline std::int64_t CeilDiv(std::int64_t num, std::int64_t den) {  // both positive
    return (num + den - 1) / den;
}

// Interpolated values are exact: a value at a pixel centre is floor(n / d) of integers, with
// n and d from the snapped corners, so two ways of reaching the same pixel (the two triangles
// of a quad, or a span across it) read the same texel position to the last bit.
constexpr int kAttrBits = 16;
constexpr double kAttrScale = double(1 << kAttrBits);
// Values beyond this are refused, so sums of edge products times values fit 128 bits.
constexpr double kMaxAttr = double(std::int64_t(1) << 46);
using Wide = __int128;

// floor(n / d), d > 0.
inline std::int64_t FloorDiv(Wide n, std::int64_t d) {
    Wide q = n / d;
    if (n % d != 0 && n < 0) --q;
    return static_cast<std::int64_t>(q);
}

// One value along a row: floor(n / den) kept as quotient and remainder, one step per pixel.
struct Stepper {
    std::int64_t q = 0, r = 0, dq = 0, dr = 0, den = 1;

    // False when the value or its step per pixel is out of range (slivers with huge slopes).
    bool Start(Wide n, Wide step, std::int64_t d) {
        // Most draws fit 64 bits, where division is a single instruction.
        constexpr Wide kNarrow = Wide(std::int64_t(1) << 62);
        if (n <= kNarrow && n >= -kNarrow && step <= kNarrow && step >= -kNarrow && d <= kNarrow / 2)
            return StartNarrow(static_cast<std::int64_t>(n), static_cast<std::int64_t>(step), d);
        constexpr Wide kLimit = Wide(std::int64_t(1) << 60);
        const Wide q0 = n / d, s0 = step / d;
        if (q0 > kLimit || q0 < -kLimit || s0 > kLimit || s0 < -kLimit) return false;
        den = d;
        q = FloorDiv(n, d);
        r = static_cast<std::int64_t>(n - Wide(q) * d);
        dq = FloorDiv(step, d);
        dr = static_cast<std::int64_t>(step - Wide(dq) * d);
        return true;
    }
    // The same in 64 bits: |n|, |step| <= 2^62 and d <= 2^61, so q * d cannot overflow.
    bool StartNarrow(std::int64_t n, std::int64_t step, std::int64_t d) {
        constexpr std::int64_t kLimit = std::int64_t(1) << 60;
        const std::int64_t q0 = n / d, s0 = step / d;
        if (q0 > kLimit || q0 < -kLimit || s0 > kLimit || s0 < -kLimit) return false;
        den = d;
        q = q0 - (n % d != 0 && n < 0);
        r = n - q * d;
        dq = s0 - (step % d != 0 && step < 0);
        dr = step - dq * d;
        return true;
    }
    // Starts again at n with the step it holds (of the last successful Start, or a quad's
    // steps), which is not worked out again (rows of a triangle, tiles of a quad share it);
    // false when n is out of range.
    bool Restart(Wide n) {
        constexpr Wide kNarrow = Wide(std::int64_t(1) << 62);
        constexpr std::int64_t kLimit = std::int64_t(1) << 60;
        const std::int64_t d = den;
        if (n <= kNarrow && n >= -kNarrow && d <= (std::int64_t(1) << 61)) {
            const auto m = static_cast<std::int64_t>(n);
            const std::int64_t q0 = m / d;
            if (q0 > kLimit || q0 < -kLimit) return false;
            q = q0 - (m % d != 0 && m < 0);
            r = m - q * d;
            return true;
        }
        const Wide q0 = n / d;
        if (q0 > Wide(kLimit) || q0 < -Wide(kLimit)) return false;
        q = FloorDiv(n, d);
        r = static_cast<std::int64_t>(n - Wide(q) * d);
        return true;
    }
    // Without a branch: the carry is as likely as not on scaled sprites. The remainder is
    // picked rather than multiplied by the carry, so each step waits on three operations of
    // the last rather than on a product.
    void Next() {
        r += dr;
        const bool carry = r >= den;
        const std::int64_t less = r - den;
        q += dq + carry;
        r = carry ? less : r;
    }
};

inline Rgba<float> Unpack(Color32 c) {
    return {c.r * kByte, c.g * kByte, c.b * kByte, c.a * kByte};
}
inline Color32 Pack(const Rgba<float>& c) {
    return Color32(Color(c.r, c.g, c.b, c.a));
}

#if defined(__SSE2__)
inline F4 Channel(__m128i pixels, int shift) {
    return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(pixels, shift), _mm_set1_epi32(0xff)));
}
inline __m128i Pack4(const Rgba<F4>& c) {
    return _mm_or_si128(_mm_or_si128(ToBytes(c.r), _mm_slli_epi32(ToBytes(c.g), 8)),
                        _mm_or_si128(_mm_slli_epi32(ToBytes(c.b), 16), _mm_slli_epi32(ToBytes(c.a), 24)));
}
// No texel of the four has any alpha: the samples are transparent whatever their weights.
inline bool Clear(__m128i c0, __m128i c1, __m128i c2, __m128i c3) {
    const __m128i any = _mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(any, 24), _mm_setzero_si128())) == 0xffff;
}

// Shades `n` (1..4) pixels at `out` from their texels and shape values, and writes the ones
// drawn.
inline void ShadeLanes(Color32* out, int n, const Rgba<F4>& texel, F4 lu, F4 lv,
                       const Rgba<float>& color, const Shading& fx) {
    M4 draw = NotLe(texel.a, F4(0.0f));
    if (_mm_movemask_ps(draw.m) == 0) return;
    __m128i before;
    if (n == 4) {
        before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    } else {
        std::uint32_t old[4] = {};
        std::memcpy(old, out, static_cast<std::size_t>(n) * 4);
        before = _mm_setr_epi32(int(old[0]), int(old[1]), int(old[2]), int(old[3]));
    }
    const F4 byte(kByte);
    const Rgba<F4> dst{Channel(before, 0) * byte, Channel(before, 8) * byte,
                       Channel(before, 16) * byte, Channel(before, 24) * byte};
    const Rgba<F4> shaded = ShadeSpan(color, texel, lu, lv, dst, fx, draw);
    const __m128i keep = _mm_castps_si128(draw.m);
    const __m128i merged =
        _mm_or_si128(_mm_and_si128(keep, Pack4(shaded)), _mm_andnot_si128(keep, before));
    if (n == 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), merged);
    } else {
        std::uint32_t bytes[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), merged);
        std::memcpy(out, bytes, static_cast<std::size_t>(n) * 4);
    }
}
#endif

// Texture reads at fixed-point coordinates: the four texels under a sample and their weights
// (1/255 folded in), summed by the caller so lanes can sum side by side.
struct Sampler {
    const Color32* data = nullptr;
    int w = 1, h = 1;
    double fw = 1, fh = 1;
    TextureWrapMode wrap = TextureWrapMode::Clamp;
    bool point = false;

    int Wrap(int i, int n) const {
        return static_cast<unsigned>(i) < static_cast<unsigned>(n) ? i
                                                                   : detail::WrapCoord(i, n, wrap);
    }
    struct Taps {
        Color32 c[4];
        float w[4];
    };
    // The four texels under a sample (one texel four times for point reads) and how far the
    // sample lies towards the second column and row (0 for point reads, so the weights below
    // give the first texel all of it).
    void Corners(std::int64_t qu, std::int64_t qv, Color32 (&c)[4], float& tx, float& ty) const {
        if (point) {
            c[0] = c[1] = c[2] = c[3] =
                data[Wrap(int(qv >> kAttrBits), h) * w + Wrap(int(qu >> kAttrBits), w)];
            tx = ty = 0.0f;
            return;
        }
        // Half a texel back, at 1/256 texel.
        const std::int64_t su = (qu >> (kAttrBits - 8)) - 128, sv = (qv >> (kAttrBits - 8)) - 128;
        const int x0 = int(su >> 8), y0 = int(sv >> 8);
        tx = float(su & 255) * (1.0f / 256.0f), ty = float(sv & 255) * (1.0f / 256.0f);
        const int xa = Wrap(x0, w), xb = Wrap(x0 + 1, w);
        const int ya = Wrap(y0, h) * w, yb = Wrap(y0 + 1, h) * w;
        c[0] = data[ya + xa], c[1] = data[ya + xb], c[2] = data[yb + xa], c[3] = data[yb + xb];
    }
    void Read(std::int64_t qu, std::int64_t qv, Taps& out) const {
        float tx, ty;
        Corners(qu, qv, out.c, tx, ty);
        out.w[0] = (1 - tx) * (1 - ty) * kByte, out.w[1] = tx * (1 - ty) * kByte;
        out.w[2] = (1 - tx) * ty * kByte, out.w[3] = tx * ty * kByte;
    }
    Rgba<float> Fetch(std::int64_t qu, std::int64_t qv) const {
        Taps t;
        Read(qu, qv, t);
        const Color32* c = t.c;
        const float* k = t.w;
        return {c[0].r * k[0] + c[1].r * k[1] + c[2].r * k[2] + c[3].r * k[3],
                c[0].g * k[0] + c[1].g * k[1] + c[2].g * k[2] + c[3].g * k[3],
                c[0].b * k[0] + c[1].b * k[1] + c[2].b * k[2] + c[3].b * k[3],
                c[0].a * k[0] + c[1].a * k[1] + c[2].a * k[2] + c[3].a * k[3]};
    }
    // The texel columns (or rows) a sample at q can read, after clamping.
    void Footprint(std::int64_t q, int n, int& lo, int& hi) const {
        if (point) {
            lo = hi = std::clamp(int(q >> kAttrBits), 0, n - 1);
            return;
        }
        const int i = int(((q >> (kAttrBits - 8)) - 128) >> 8);
        lo = std::clamp(i, 0, n - 1);
        hi = std::clamp(i + 1, 0, n - 1);
    }
};

// What a draw reads: the texture with its wrap, and how vertex values become fixed point.
struct Source {
    Sampler sampler;
    bool useMainTransform = false;
    // Opaque texels of the texture the geometry can reach; reads outside are all transparent.
    bool trimmed = false;
    TexelBox opaque;

    Source(const DrawGeometry& g, const Effect& fx) {
        const Texture* tex = g.texture;
        if (tex == nullptr) {
            tex = fx.mainTexture;
            useMainTransform = tex != nullptr;
        }
        const TextureWrapMode wrap = fx.kind == ShaderEffect::Beam
                                         ? TextureWrapMode::Repeat
                                         : (tex ? tex->wrapMode() : TextureWrapMode::Clamp);
        if (tex) {
            sampler.data = tex->data();
            sampler.w = tex->width();
            sampler.h = tex->height();
            sampler.fw = double(sampler.w);
            sampler.fh = double(sampler.h);
            sampler.wrap = wrap;
            sampler.point = tex->filterMode() == FilterMode::Point;
        }
        trimmed = g.opaque && tex == g.texture && wrap == TextureWrapMode::Clamp &&
                  fx.program == nullptr && !fx.replace;
        if (trimmed) opaque = *g.opaque;
    }

    // The vertex's values in fixed point; false when one is out of range.
    bool Values(const DrawVertex& v, const Effect& fx, std::int64_t out[kAttributes]) const {
        double values[kAttributes];
        Unrounded(v, fx, values);
        return RoundWithin(values, kAttributes, kMaxAttr, out);
    }
    // The same before rounding, to be rounded within kMaxAttr.
    void Unrounded(const DrawVertex& v, const Effect& fx, double out[kAttributes]) const {
        Vector2 uv = v.uv;
        if (useMainTransform)
            uv = {v.uv.x * fx.mainScale.x + fx.mainOffset.x, v.uv.y * fx.mainScale.y + fx.mainOffset.y};
        if (fx.kind == ShaderEffect::Beam) uv.x = uv.x * fx.xTiling + fx.xPos;
        out[kTexU] = double(uv.x) * sampler.fw * kAttrScale;
        out[kTexV] = double(uv.y) * sampler.fh * kAttrScale;
        out[kLocalU] = double(v.local.x) * kAttrScale;
        out[kLocalV] = double(v.local.y) * kAttrScale;
    }

    bool Transparent(std::int64_t qu, std::int64_t qv) const {
        return ColumnsTransparent(qu) || RowsTransparent(qv);
    }
    bool ColumnsTransparent(std::int64_t qu) const {
        int lo, hi;
        sampler.Footprint(qu, sampler.w, lo, hi);
        return hi < opaque.x0 || lo >= opaque.x1;
    }
    bool RowsTransparent(std::int64_t qv) const {
        int lo, hi;
        sampler.Footprint(qv, sampler.h, lo, hi);
        return hi < opaque.y0 || lo >= opaque.y1;
    }
};

inline Clip Within(Clip c, int width, int height) {
    return {std::max(0, c.x0), std::max(0, c.y0), std::min(width, c.x1), std::min(height, c.y1)};
}

inline float ToFloat(std::int64_t q) {
    return float(q) * (1.0f / float(kAttrScale));
}

// Twice the signed area of (a, b, p); positive when p is left of a->b (y up).
inline std::int64_t Edge(const Fixed& a, const Fixed& b, std::int64_t px, std::int64_t py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Which values a draw interpolates.
struct Needs {
    bool tex, local;
};
Needs NeedsOf(const Source& src, const Effect& fx) {
    return {src.sampler.data != nullptr || fx.program != nullptr,
            fx.kind == ShaderEffect::Shine || fx.program != nullptr};
}

Shading ShadingOf(const Effect& fx) {
    Shading s;
    s.additive = fx.additive;
    s.useMatrix = fx.useMatrix;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) s.m[i][j] = fx.m[i][j];
    s.shine = fx.kind == ShaderEffect::Shine;
    s.shineColor[0] = fx.shineColor.r, s.shineColor[1] = fx.shineColor.g;
    s.shineColor[2] = fx.shineColor.b, s.shineColor[3] = fx.shineColor.a;
    s.shineLocation = fx.shineLocation, s.shineWidth = fx.shineWidth, s.shineGlow = fx.shineGlow;
    s.beam = fx.kind == ShaderEffect::Beam;
    s.alpha = fx.alpha;
    return s;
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
    // Looked up in place: a copy of the handle would count references on every draw.
    if (const TexturePtr* main = Find(material, b, &MaterialProperties::textures, "_MainTex"))
        e.mainTexture = main->get();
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

// The wide kernels a draw uses: the widest `kernels` allows that the CPU has; null for the
// portable forms. The placings of a separable quad's taps and the steps along a triangle
// row's runs are the eight-lane ones (null where the CPU lacks them) whatever the width of
// the kernels' rows.
struct WideKernels {
    void (*quad)(const wide::SeparableQuad&);
    void (*triangleRun)(const wide::TriangleRun&);
    int (*columns)(const wide::ColumnPlacing&, int&);
    bool (*rows)(const wide::RowPlacing&);
    bool (*stepRun)(const wide::Steps&, const wide::Steps&, int, int*, int*, wide::Steps&, wide::Steps&);
    bool (*round)(const double*, int, double, std::int64_t*);
};
const WideKernels* WideOf(Kernels kernels) {
    static const bool has16 = wide::Available16(), has8 = wide::Available8();
    static const WideKernels sixteen{wide::DrawQuad16, wide::DrawTriangleRun16,
                                     has8 ? wide::PlaceColumns8 : nullptr, has8 ? wide::PlaceRows8 : nullptr,
                                     has8 ? wide::StepRun8 : nullptr, has8 ? wide::RoundWithin8 : nullptr};
    static const WideKernels eight{wide::DrawQuad8, wide::DrawTriangleRun8, wide::PlaceColumns8,
                                   wide::PlaceRows8, wide::StepRun8, wide::RoundWithin8};
    switch (kernels) {
        case Kernels::Widest:
            return has16 ? &sixteen : (has8 ? &eight : nullptr);
        case Kernels::EightLanes:
            return has8 ? &eight : nullptr;
        case Kernels::Portable:
            break;
    }
    return nullptr;
}

#if defined(__SSE2__)
// Pixels from `x` on of a triangle's row in one colour through a wide kernel, in runs whose
// lanes take their texel positions from the steppers; returns where it stopped: at to + 1,
// or earlier where a position does not fit a lane's 32 bits (the values are left there).
// Pixels before `own` are the caller's: a run may read them and write them back.
int DrawTriangleRuns(const WideKernels& kernels, Color32* row, int x, int to, int own,
                     Stepper (&value)[kAttributes], const Source& source, bool local,
                     const Color& vertexColor, const Shading& shading) {
    constexpr int kRun = 64, kPad = 16, kSteppedRun = 32;
    alignas(64) int s[kRun + kPad], t[kRun + kPad];
    alignas(64) float lu[kRun + kPad], lv[kRun + kPad];
    const Sampler& sampler = source.sampler;
    wide::TriangleRun run;
    run.s = s, run.t = t;
    run.lu = local ? lu : nullptr, run.lv = local ? lv : nullptr;
    run.texels = reinterpret_cast<const std::uint32_t*>(sampler.data);
    run.textureWidth = sampler.w, run.textureHeight = sampler.h;
    run.point = sampler.point;
    run.trimmed = source.trimmed;
    run.opaque[0] = source.opaque.x0, run.opaque[1] = source.opaque.y0;
    run.opaque[2] = source.opaque.x1, run.opaque[3] = source.opaque.y1;
    run.color[0] = vertexColor.r, run.color[1] = vertexColor.g;
    run.color[2] = vertexColor.b, run.color[3] = vertexColor.a;
    run.fx = &shading;
    // Positions in 1/256 texel, kept well inside 32 bits so the lanes' steps cannot wrap.
    auto fits = [](std::int64_t q) { return static_cast<std::uint64_t>(q + (1 << 30)) < (1u << 31); };
    // Lanes past the run read its last pixel again; they are not written.
    auto draw = [&](int n) {
        const int lastS = s[n - 1], lastT = t[n - 1];
        for (int k = n; k < n + kPad; ++k) s[k] = lastS, t[k] = lastT, lu[k] = lv[k] = 0.0f;
        run.pixels = reinterpret_cast<std::uint32_t*>(row + x);
        run.count = n;
        run.room = own - x;
        kernels.triangleRun(run);
        x += n;
    };
    while (x <= to) {
        const int n = std::min(kRun, to - x + 1);
        // Without shape values, the positions of a long run are stepped eight pixels at a time
        // where they fit the lanes' 32 bits (starting the lanes costs about a dozen single steps).
        if (!local && n >= kSteppedRun && kernels.stepRun) {
            Stepper& u = value[kTexU];
            Stepper& v = value[kTexV];
            wide::Steps uAfter, vAfter;
            if (kernels.stepRun({u.q, u.r, u.dq, u.dr, u.den}, {v.q, v.r, v.dq, v.dr, v.den}, n, s, t, uAfter,
                                vAfter)) {
                u.q = uAfter.q, u.r = uAfter.r;
                v.q = vAfter.q, v.r = vAfter.r;
                draw(n);
                continue;
            }
        }
        Stepper start[kAttributes];
        std::copy(std::begin(value), std::end(value), start);
        // The positions move one way along the row, so the run fits when its ends do.
        const std::int64_t firstU = value[kTexU].q >> (kAttrBits - 8), firstV = value[kTexV].q >> (kAttrBits - 8);
        std::int64_t lastU = firstU, lastV = firstV;
        for (int k = 0; k < n; ++k) {
            const std::int64_t qu = value[kTexU].q >> (kAttrBits - 8), qv = value[kTexV].q >> (kAttrBits - 8);
            lastU = qu, lastV = qv;
            s[k] = int(qu), t[k] = int(qv);
            value[kTexU].Next();
            value[kTexV].Next();
            if (local) {
                lu[k] = ToFloat(value[kLocalU].q), lv[k] = ToFloat(value[kLocalV].q);
                value[kLocalU].Next();
                value[kLocalV].Next();
            }
        }
        if (!(fits(firstU) && fits(firstV) && fits(lastU) && fits(lastV))) {
            std::copy(std::begin(start), std::end(start), value);
            return x;
        }
        draw(n);
    }
    return x;
}
#endif

#if defined(__SSE2__)
// Pixels [from, to] of a triangle's row in one colour, four side by side: each reads its own
// four texels (the texture need not line up with the row), and the colour steps are the
// span kernels'. A lane whose texels are skipped reads nothing and is not drawn. Pixels
// before `own` are the caller's, as for the runs.
void DrawTriangleRow(Color32* row, int from, int to, int own, Stepper (&value)[kAttributes],
                     const Source& source, bool local, const Color& vertexColor,
                     const Shading& shading, const WideKernels* wide) {
    const Sampler& sampler = source.sampler;
    const Rgba<float> color{vertexColor.r, vertexColor.g, vertexColor.b, vertexColor.a};
    const F4 one(1.0f), byte(kByte);
    int x = from;
    if (wide && sampler.wrap == TextureWrapMode::Clamp)
        x = DrawTriangleRuns(*wide, row, x, to, own, value, source, local, vertexColor, shading);
    for (; x <= to; x += 4) {
        const int n = std::min(4, to - x + 1);
        alignas(16) std::uint32_t texels[4][4] = {};  // [tap][lane]
        // A skipped lane reads no texel: its weights (those of a point read) weigh zeros.
        alignas(16) float across[4] = {}, up[4] = {};
        alignas(16) float lu[4] = {}, lv[4] = {};
        for (int lane = 0; lane < n; ++lane) {
            const std::int64_t qu = value[kTexU].q, qv = value[kTexV].q;
            value[kTexU].Next();
            value[kTexV].Next();
            if (local) {
                lu[lane] = ToFloat(value[kLocalU].q), lv[lane] = ToFloat(value[kLocalV].q);
                value[kLocalU].Next();
                value[kLocalV].Next();
            }
            if (source.trimmed && source.Transparent(qu, qv)) continue;
            Color32 c[4];
            sampler.Corners(qu, qv, c, across[lane], up[lane]);
            for (int k = 0; k < 4; ++k) texels[k][lane] = std::bit_cast<std::uint32_t>(c[k]);
        }
        auto at = [&](int k) { return _mm_load_si128(reinterpret_cast<const __m128i*>(texels[k])); };
        const __m128i c0 = at(0), c1 = at(1), c2 = at(2), c3 = at(3);
        if (Clear(c0, c1, c2, c3)) continue;
        // The weights of Sampler::Read, four lanes at once.
        const F4 tx(_mm_load_ps(across)), ty(_mm_load_ps(up));
        const F4 k0 = (one - tx) * (one - ty) * byte, k1 = tx * (one - ty) * byte,
                 k2 = (one - tx) * ty * byte, k3 = tx * ty * byte;
        auto sum = [&](int shift) {
            return Channel(c0, shift) * k0 + Channel(c1, shift) * k1 + Channel(c2, shift) * k2 +
                   Channel(c3, shift) * k3;
        };
        ShadeLanes(row + x, n, Rgba<F4>{sum(0), sum(8), sum(16), sum(24)}, F4(_mm_load_ps(lu)),
                   F4(_mm_load_ps(lv)), color, shading);
    }
}
#endif

// The triangle loop, compiled once per kind of pixel work so the common sprite path carries
// no tests for programs or copies.
template <bool kProgram, bool kReplace>
void DrawTriangles(Color32* target, int width, int height, Clip clip, int own, const View& view,
                   const DrawGeometry& g, const Effect& fx, Kernels kernels) {
    clip = Within(clip, width, height);
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    const Source source(g, fx);
    const Sampler& sampler = source.sampler;
    const Needs needs = NeedsOf(source, fx);
    const Shading shading = ShadingOf(fx);
    struct P {
        Fixed at;
        Color color;
        std::int64_t value[kAttributes];
    };
    auto project = [&](const DrawVertex& v, P& p) {
        p.color = v.color * fx.tint;
        return Snap(Project(view, v.position), p.at) && source.Values(v, fx, p.value);
    };

    for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) {
        if (g.indices[t] >= g.vertices.size() || g.indices[t + 1] >= g.vertices.size() ||
            g.indices[t + 2] >= g.vertices.size()) {
            continue;
        }
        // Vertices snap to 1/256 pixel and edge functions are exact integers, so two
        // triangles sharing an edge agree on every pixel centre along it.
        P a, b, c;
        if (!project(g.vertices[g.indices[t]], a) || !project(g.vertices[g.indices[t + 1]], b) ||
            !project(g.vertices[g.indices[t + 2]], c)) {
            continue;
        }
        std::int64_t area = Edge(a.at, b.at, c.at.x, c.at.y);
        if (area == 0) continue;
        if (area < 0) {
            std::swap(b, c);
            area = -area;
        }
        const Fixed &fa = a.at, &fb = b.at, &fc = c.at;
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
        Wide stepOf[kAttributes];
        for (int i = 0; i < kAttributes; ++i)
            stepOf[i] = Wide(dw[0]) * a.value[i] + Wide(dw[1]) * b.value[i] + Wide(dw[2]) * c.value[i];
        // Each row starts the values it needs afresh, with the steps worked out here; the
        // others keep their zero start and no step, so one set serves every row. A step out
        // of range would refuse every row.
        Stepper value[kAttributes];
        bool steps = true;
        for (int i = 0; i < kAttributes; ++i) {
            if (i < kLocalU ? needs.tex : needs.local) steps = steps && value[i].Start(0, stepOf[i], area);
        }
        if (!steps) continue;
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
            const std::int64_t k = from - x0;
            const std::int64_t wf[3] = {w[0] + dw[0] * k, w[1] + dw[1] * k, w[2] + dw[2] * k};
            bool usable = true;
            for (int i = 0; i < kAttributes; ++i) {
                if (!(i < kLocalU ? needs.tex : needs.local)) continue;
                const Wide n = Wide(wf[0]) * a.value[i] + Wide(wf[1]) * b.value[i] +
                               Wide(wf[2]) * c.value[i];
                usable = usable && value[i].Restart(n);
            }
            if (!usable) continue;
            const float k0 = float(k);
            float l0 = float(w[0]) * inv + dl[0] * k0;
            float l1 = float(w[1]) * inv + dl[1] * k0;
            float l2 = float(w[2]) * inv + dl[2] * k0;
            Color32* row = target + static_cast<std::size_t>(y) * width;
#if defined(__SSE2__)
            if constexpr (!kProgram && !kReplace) {
                if (flat && sampler.data) {
                    DrawTriangleRow(row, from, to, own, value, source, needs.local, a.color, shading,
                                    WideOf(kernels));
                    continue;
                }
            }
#endif
            for (int x = from; x <= to; ++x, l0 += dl[0], l1 += dl[1], l2 += dl[2]) {
                const std::int64_t qu = value[kTexU].q, qv = value[kTexV].q;
                const float lu = ToFloat(value[kLocalU].q), lv = ToFloat(value[kLocalV].q);
                for (Stepper& s : value) s.Next();
                const Color color = flat ? a.color
                                         : Color(l0 * a.color.r + l1 * b.color.r + l2 * c.color.r,
                                                 l0 * a.color.g + l1 * b.color.g + l2 * c.color.g,
                                                 l0 * a.color.b + l1 * b.color.b + l2 * c.color.b,
                                                 l0 * a.color.a + l1 * b.color.a + l2 * c.color.a);
                Rgba<float> texel{1.0f, 1.0f, 1.0f, 1.0f};
                if (sampler.data) {
                    if (source.trimmed && source.Transparent(qu, qv)) continue;
                    texel = sampler.Fetch(qu, qv);
                    if (!kReplace && !kProgram && texel.a <= 0.0f) continue;
                }
                Rgba<float> src;
                if constexpr (kProgram) {
                    FragmentInput in;
                    in.texel = Color(texel.r, texel.g, texel.b, texel.a);
                    in.color = color;
                    in.uv = {float(double(qu) / (kAttrScale * sampler.fw)),
                             float(double(qv) / (kAttrScale * sampler.fh))};
                    in.local = {lu, lv};
                    in.material = fx.material;
                    in.block = fx.block;
                    const Color out = (*fx.program)(in);
                    src = {out.r, out.g, out.b, out.a};
                } else {
                    src = {color.r * texel.r, color.g * texel.g, color.b * texel.b,
                           color.a * texel.a};
                    if (!kReplace && src.a <= 0.0f) continue;
                    ApplyEffect(src, lu, lv, shading);
                }
                Color32& dst = row[x];
                if constexpr (kReplace) {
                    dst = Pack(src);
                    continue;
                }
                bool draw = true;
                const Rgba<float> out = Blend(src, Unpack(dst), fx.additive, draw);
                if (draw) dst = Pack(out);
            }
        }
    }
}

#if defined(__SSE2__)
// Lanes past a quad's last column read it again (their pixels are not written): the column
// arrays hold this many more.
constexpr int kColumnPad = 16;

// A separable quad's opaque columns, [from, to), and the texel column under `from` before
// wrapping.
struct ColumnRange {
    int from = 0, to = 0, firstRaw = 0;
};

// The columns of a clamped texture (every trimmed one is), from column `range.from` on: the
// columns read are the clamped ones the opaque test looks at, worked out once. Returns where
// it stopped.
template <bool kPoint>
int PlaceClampedColumns(const Source& source, const Stepper& u, ColumnRange& range, int* xa, int* xb,
                        float* tx) {
    // Locals throughout: the stores could otherwise be taken to change what they were read from.
    const int last = source.sampler.w - 1;
    const bool trimmed = source.trimmed;
    const int opaqueFrom = source.opaque.x0, opaqueTo = source.opaque.x1;
    const int count = range.to - range.from;
    // First each column's texel column before clamping, and its weight: the stepping is then
    // the loop's one chain.
    Stepper at = u;
    for (int k = 0; k < count; ++k, at.Next()) {
        if constexpr (kPoint) {
            xa[k] = int(at.q >> kAttrBits), tx[k] = 0.0f;
        } else {
            const std::int64_t su = (at.q >> (kAttrBits - 8)) - 128;
            xa[k] = int(su >> 8), tx[k] = float(su & 255) * (1.0f / 256.0f);
        }
    }
    if (count > 0) range.firstRaw = xa[0];
    // Then clamped, up to the first column whose texels are all clear: the opaque columns
    // are one run, and the first is opaque.
    int k = 0;
    for (; k < count; ++k) {
        const int raw = xa[k];
        const int lo = std::clamp(raw, 0, last), hi = kPoint ? lo : std::clamp(raw + 1, 0, last);
        if (trimmed && (hi < opaqueFrom || lo >= opaqueTo)) break;
        xa[k] = lo, xb[k] = hi;
    }
    return range.from + k;
}

// Where each of the columns [fromX, toX) of a separable quad reads, u starting at `u` on
// column fromX: u follows the column alone, so the texel columns, the weight between them and
// the opaque range are the same on every row and are worked out once, not once per pixel.
// They go into arrays from the first opaque column on (room for toX - fromX + kColumnPad),
// so lanes load them side by side. The opaque columns are one run, as u moves one way along
// a row: the columns of any part of [fromX, toX) are that part of these. Out of line, so its
// loop keeps its values in registers rather than beside the span draw's many.
[[gnu::noinline]] ColumnRange PlaceColumns(const Source& source, Stepper u, int fromX, int toX, int* xa,
                                           int* xb, float* tx, const WideKernels* wide) {
    ColumnRange range{fromX, toX, 0};
    const Sampler& sampler = source.sampler;
    if (source.trimmed) {
        while (range.from < range.to && source.ColumnsTransparent(u.q)) {
            u.Next();
            ++range.from;
        }
    }
    int end = range.from;
    if (sampler.wrap == TextureWrapMode::Clamp) {
        int placed = -1;
        if (wide && wide->columns && range.from < range.to) {
            const wide::ColumnPlacing placing{{u.q, u.r, u.dq, u.dr, u.den}, range.to - range.from, sampler.w,
                                              sampler.point, source.trimmed, source.opaque.x0, source.opaque.x1,
                                              xa, xb, tx};
            placed = wide->columns(placing, range.firstRaw);
        }
        if (placed >= 0) {
            end = range.from + placed;
        } else {
            end = sampler.point ? PlaceClampedColumns<true>(source, u, range, xa, xb, tx)
                                : PlaceClampedColumns<false>(source, u, range, xa, xb, tx);
        }
    } else {
        for (; end < range.to; ++end, u.Next()) {
            if (source.trimmed && source.ColumnsTransparent(u.q)) break;
            const int k = end - range.from;
            int raw;
            tx[k] = 0.0f;
            if (sampler.point) {
                raw = int(u.q >> kAttrBits);
                xa[k] = xb[k] = sampler.Wrap(raw, sampler.w);
            } else {
                const std::int64_t su = (u.q >> (kAttrBits - 8)) - 128;
                raw = int(su >> 8);
                xa[k] = sampler.Wrap(raw, sampler.w);
                xb[k] = sampler.Wrap(raw + 1, sampler.w);
                tx[k] = float(su & 255) * (1.0f / 256.0f);
            }
            if (k == 0) range.firstRaw = raw;
        }
    }
    range.to = end;
    // Lanes past the last column read it again; their pixels are not written.
    const int count = range.to - range.from;
    if (count > 0) {
        const int lastA = xa[count - 1], lastB = xb[count - 1];
        const float lastTx = tx[count - 1];
        for (int k = count; k < count + kColumnPad; ++k) xa[k] = lastA, xb[k] = lastB, tx[k] = lastTx;
    }
    return range;
}

// The rows of a clamped texture, as the columns': the rows read are the clamped ones the
// opaque test looks at, worked out once.
template <bool kPoint>
void PlaceClampedRows(const Source& source, Stepper v, std::size_t count, const std::uint32_t** a,
                      const std::uint32_t** b, float* ty) {
    // Locals throughout, as for the columns.
    const auto* data = reinterpret_cast<const std::uint32_t*>(source.sampler.data);
    const std::size_t width = static_cast<std::size_t>(source.sampler.w);
    const int last = source.sampler.h - 1;
    const bool trimmed = source.trimmed;
    const int opaqueFrom = source.opaque.y0, opaqueTo = source.opaque.y1;
    for (std::size_t k = 0; k < count; ++k, v.Next()) {
        int lo, hi;
        float weight = 0.0f;
        if constexpr (kPoint) {
            lo = hi = std::clamp(int(v.q >> kAttrBits), 0, last);
        } else {
            const std::int64_t sv = (v.q >> (kAttrBits - 8)) - 128;
            lo = std::clamp(int(sv >> 8), 0, last);
            hi = std::clamp(int(sv >> 8) + 1, 0, last);
            weight = float(sv & 255) * (1.0f / 256.0f);
        }
        const bool clear = trimmed && (hi < opaqueFrom || lo >= opaqueTo);
        a[k] = clear ? nullptr : data + static_cast<std::size_t>(lo) * width;
        b[k] = clear ? nullptr : data + static_cast<std::size_t>(hi) * width;
        ty[k] = clear ? 0.0f : weight;
    }
}

// The rows [fromY, toY) of a separable quad, v starting at `v` on row fromY: the two texture
// rows each reads and the weight between them; a row whose texels are all transparent reads
// none (null). Out of line, as the columns' is.
[[gnu::noinline]] void PlaceRows(const Source& source, Stepper v, int fromY, int toY,
                                 const std::uint32_t** a, const std::uint32_t** b, float* ty,
                                 const WideKernels* wide) {
    const Sampler& sampler = source.sampler;
    const std::size_t count = static_cast<std::size_t>(toY - fromY);
    if (sampler.wrap == TextureWrapMode::Clamp) {
        if (wide && wide->rows && count > 0) {
            const wide::RowPlacing placing{{v.q, v.r, v.dq, v.dr, v.den},
                                           toY - fromY,
                                           reinterpret_cast<const std::uint32_t*>(sampler.data),
                                           sampler.w,
                                           sampler.h,
                                           sampler.point,
                                           source.trimmed,
                                           source.opaque.y0,
                                           source.opaque.y1,
                                           a,
                                           b,
                                           ty};
            if (wide->rows(placing)) return;
        }
        if (sampler.point) {
            PlaceClampedRows<true>(source, v, count, a, b, ty);
        } else {
            PlaceClampedRows<false>(source, v, count, a, b, ty);
        }
        return;
    }
    auto row = [&](int y) {
        return reinterpret_cast<const std::uint32_t*>(sampler.data) + static_cast<std::size_t>(y) * sampler.w;
    };
    for (std::size_t k = 0; k < count; ++k, v.Next()) {
        ty[k] = 0.0f;
        if (source.trimmed && source.RowsTransparent(v.q)) {
            a[k] = b[k] = nullptr;
        } else if (sampler.point) {
            a[k] = b[k] = row(sampler.Wrap(int(v.q >> kAttrBits), sampler.h));
        } else {
            const std::int64_t sv = (v.q >> (kAttrBits - 8)) - 128;
            a[k] = row(sampler.Wrap(int(sv >> 8), sampler.h));
            b[k] = row(sampler.Wrap(int(sv >> 8) + 1, sampler.h));
            ty[k] = float(sv & 255) * (1.0f / 256.0f);
        }
    }
}

// The columns of one tile's part of a quad, kept beside the draw: room for a tile's columns
// without going to the heap.
class ColumnTaps {
public:
    ColumnTaps() = default;
    // Columns [fromX, toX) of the quad, u starting at `u` on column fromX, placed by the wide
    // kernels' placing where given.
    void Place(const Source& source, const Stepper& u, int fromX, int toX, const WideKernels* wide) {
        const std::size_t room = static_cast<std::size_t>(toX - fromX) + kColumnPad;
        if (room <= kInline) {
            xa_ = inlineXa_, xb_ = inlineXb_, tx_ = inlineTx_;
        } else {
            heapXa_.resize(room), heapXb_.resize(room), heapTx_.resize(room);
            xa_ = heapXa_.data(), xb_ = heapXb_.data(), tx_ = heapTx_.data();
        }
        range_ = PlaceColumns(source, u, fromX, toX, xa_, xb_, tx_, wide);
    }
    ColumnTaps(const ColumnTaps&) = delete;
    ColumnTaps& operator=(const ColumnTaps&) = delete;

    // The opaque columns, [from, to).
    int from() const { return range_.from; }
    int to() const { return range_.to; }
    // The left texel column of column from() before wrapping.
    int firstRaw() const { return range_.firstRaw; }
    // Per column from x on: the two texel columns read and the weight of the second; each
    // can be read kColumnPad past to().
    const int* xa(int x) const { return xa_ + (x - range_.from); }
    const int* xb(int x) const { return xb_ + (x - range_.from); }
    const float* tx(int x) const { return tx_ + (x - range_.from); }

private:
    // The arrays are left uninitialised, as zeroing them cost more than a small draw.
    static constexpr std::size_t kInline = 144;
    ColumnRange range_;
    int* xa_ = nullptr;
    int* xb_ = nullptr;
    float* tx_ = nullptr;
    int inlineXa_[kInline], inlineXb_[kInline];
    float inlineTx_[kInline];
    std::vector<int> heapXa_, heapXb_;
    std::vector<float> heapTx_;
};

// The rows of one tile's part of a quad, kept as the columns are.
class RowTaps {
public:
    RowTaps() = default;
    // Rows [fromY, toY), v starting at `v` on row fromY, placed as the columns are.
    void Place(const Source& source, const Stepper& v, int fromY, int toY, const WideKernels* wide) {
        const std::size_t count = static_cast<std::size_t>(toY - fromY);
        if (count <= kInline) {
            a_ = inlineA_, b_ = inlineB_, ty_ = inlineTy_;
        } else {
            // The wide placing writes whole groups of eight.
            const std::size_t room = count + 8;
            heapA_.resize(room), heapB_.resize(room), heapTy_.resize(room);
            a_ = heapA_.data(), b_ = heapB_.data(), ty_ = heapTy_.data();
        }
        PlaceRows(source, v, fromY, toY, a_, b_, ty_, wide);
    }
    RowTaps(const RowTaps&) = delete;
    RowTaps& operator=(const RowTaps&) = delete;

    const std::uint32_t* const* a() const { return a_; }
    const std::uint32_t* const* b() const { return b_; }
    const float* ty() const { return ty_; }

private:
    // A multiple of eight, as the wide placing writes whole groups.
    static constexpr std::size_t kInline = 136;
    const std::uint32_t** a_ = nullptr;
    const std::uint32_t** b_ = nullptr;
    float* ty_ = nullptr;
    const std::uint32_t* inlineA_[kInline];
    const std::uint32_t* inlineB_[kInline];
    float inlineTy_[kInline];
    std::vector<const std::uint32_t*> heapA_, heapB_;
    std::vector<float> heapTy_;
};
#endif

// The pixels of a span quad inside a clip: columns [fromX, toX) and rows [fromY, toY).
struct SpanPixels {
    int fromX, toX, fromY, toY;
    bool empty() const { return fromX >= toX || fromY >= toY; }
};
// Pixel centres inside: x0 <= cx < x1 (left edge in) and y0 < cy <= y1 (top edge in).
SpanPixels PixelsOf(const SpanQuad& q, Clip clip) {
    // Snapped corners lie within 2^30, so the floor of a division by the pixel is a shift.
    constexpr std::int64_t kPixel = std::int64_t(1) << kSubBits;
    auto firstColumn = [](std::int64_t edge) { return (edge - kHalf + kPixel - 1) >> kSubBits; };
    auto firstRow = [](std::int64_t edge) { return ((edge - kHalf) >> kSubBits) + 1; };
    return {static_cast<int>(std::max<std::int64_t>(clip.x0, firstColumn(q.x0))),
            static_cast<int>(std::min<std::int64_t>(clip.x1, firstColumn(q.x1))),
            static_cast<int>(std::max<std::int64_t>(clip.y0, firstRow(q.y0))),
            static_cast<int>(std::min<std::int64_t>(clip.y1, firstRow(q.y1)))};
}

// Value i of a span quad at pixel (x, y), stepping by `whole` and `rest` (over the quad's
// area) per pixel; false when its steps or the value are out of range.
bool ValueAt(const SpanQuad& q, int i, int x, int y, std::int64_t whole, std::int64_t rest, Stepper& out) {
    if (!q.fits[i]) return false;
    const std::int64_t w = q.x1 - q.x0, h = q.y1 - q.y0;
    const std::int64_t cx = (std::int64_t(x) << kSubBits) + kHalf;
    const std::int64_t cy = (std::int64_t(y) << kSubBits) + kHalf;
    out.dq = whole, out.dr = rest, out.den = w * h;
    return out.Restart(Wide(q.value[i].base) * (w * h) + Wide(q.value[i].acrossX) * (cx - q.x0) * h +
                       Wide(q.value[i].acrossY) * (cy - q.y0) * w);
}

// u along x alone and v along y alone: rows and columns are trimmed apart, and a row reads
// two texture rows throughout.
bool Separable(const SpanQuad& q) {
    return q.value[kTexU].acrossY == 0 && q.value[kTexV].acrossX == 0;
}

#if defined(__SSE2__)
// A separable quad's pixels `px` (a tile's part of it) through a wide kernel, with the taps of
// its columns and rows worked out for them. Pixels on its rows before `own` are the caller's.
void DrawSeparable(Color32* target, int width, const SpanPixels& px, int own, const Source& source,
                   const Effect& fx, const SpanQuad& q, const WideKernels& kernels) {
    Stepper u, v;
    if (!ValueAt(q, kTexU, px.fromX, px.fromY, q.value[kTexU].alongWhole, q.value[kTexU].alongRest, u) ||
        !ValueAt(q, kTexV, px.fromX, px.fromY, q.value[kTexV].downWhole, q.value[kTexV].downRest, v)) {
        return;
    }
    ColumnTaps columns;
    columns.Place(source, u, px.fromX, px.toX, &kernels);
    if (columns.from() >= columns.to()) return;
    RowTaps rows;
    rows.Place(source, v, px.fromY, px.toY, &kernels);
    const Shading shading = ShadingOf(fx);
    const Sampler& sampler = source.sampler;
    wide::SeparableQuad r;
    r.pixels = reinterpret_cast<std::uint32_t*>(target) + static_cast<std::size_t>(px.fromY) * width +
               columns.from();
    r.stride = width;
    r.rows = px.toY - px.fromY;
    r.count = columns.to() - columns.from();
    r.room = own - columns.from();
    r.xa = columns.xa(columns.from()), r.xb = columns.xb(columns.from());
    r.tx = columns.tx(columns.from());
    r.rowA = rows.a(), r.rowB = rows.b(), r.ty = rows.ty();
    r.textureWidth = sampler.w;
    r.point = sampler.point;
    r.unscaled = q.value[kTexU].alongWhole == (1 << kAttrBits) && q.value[kTexU].alongRest == 0;
    r.firstColumn = columns.firstRaw();
    r.color[0] = q.color.r, r.color[1] = q.color.g, r.color[2] = q.color.b, r.color[3] = q.color.a;
    r.fx = &shading;
    kernels.quad(r);
}
#endif

// A span quad's pixels `px` row by row, four or one at a time.
[[gnu::noinline]] void DrawSpanRows(Color32* target, int width, const SpanPixels& px, const Source& source,
                                    const Needs& needs, const Effect& fx, const SpanQuad& q) {
    const int fromX = px.fromX, toX = px.toX, fromY = px.fromY, toY = px.toY;
    const Sampler& sampler = source.sampler;
    const Shading shading = ShadingOf(fx);
    const Rgba<float> color{q.color.r, q.color.g, q.color.b, q.color.a};
    // Each value at the first column of the first row, stepped down the rows; along a row
    // it steps by the same amount on every row.
    Stepper down[kAttributes], along[kAttributes];
    for (int i = 0; i < kAttributes; ++i) {
        if (!(i < kLocalU ? needs.tex : needs.local)) continue;
        along[i].dq = q.value[i].alongWhole, along[i].dr = q.value[i].alongRest, along[i].den = (q.x1 - q.x0) * (q.y1 - q.y0);
        if (!ValueAt(q, i, fromX, fromY, q.value[i].downWhole, q.value[i].downRest, down[i])) return;
    }
    const bool separable = Separable(q);
#if defined(__SSE2__)
    ColumnTaps columns;
    const bool byColumn = separable && sampler.data;
    if (byColumn) {
        Stepper u = along[kTexU];
        u.q = down[kTexU].q, u.r = down[kTexU].r;
        columns.Place(source, u, fromX, toX, nullptr);
        if (columns.from() >= columns.to()) return;
    }
#endif
    for (int y = fromY; y < toY; ++y) {
        Stepper value[kAttributes];
        for (int i = 0; i < kAttributes; ++i) {
            value[i] = along[i];
            value[i].q = down[i].q, value[i].r = down[i].r;
            down[i].Next();
        }
        int from = fromX, to = toX;
#if defined(__SSE2__)
        if (byColumn && !needs.local) {
            if (source.trimmed && source.RowsTransparent(value[kTexV].q)) continue;
            from = columns.from(), to = columns.to();
        } else
#endif
        if (source.trimmed) {
            if (separable && source.RowsTransparent(value[kTexV].q)) continue;
            // Into the opaque columns, then to where they end (u moves one way along a row).
            while (from < to && source.ColumnsTransparent(value[kTexU].q)) {
                for (Stepper& s : value) s.Next();
                ++from;
            }
            Stepper probe = value[kTexU];
            int end = from;
            while (end < to && !source.ColumnsTransparent(probe.q)) {
                probe.Next();
                ++end;
            }
            to = end;
        }
        Color32* row = target + static_cast<std::size_t>(y) * width;
        int x = from;
#if defined(__SSE2__)
        if (byColumn) {
            // The two texture rows under this row and the weight between them.
            const std::int64_t qv = value[kTexV].q;
            int ya, yb;
            float ty = 0.0f;
            if (sampler.point) {
                ya = yb = sampler.Wrap(int(qv >> kAttrBits), sampler.h);
            } else {
                const std::int64_t sv = (qv >> (kAttrBits - 8)) - 128;
                ya = sampler.Wrap(int(sv >> 8), sampler.h);
                yb = sampler.Wrap(int(sv >> 8) + 1, sampler.h);
                ty = float(sv & 255) * (1.0f / 256.0f);
            }
            const Color32* rowA = sampler.data + static_cast<std::size_t>(ya) * sampler.w;
            const Color32* rowB = sampler.data + static_cast<std::size_t>(yb) * sampler.w;
            const bool unscaled = value[kTexU].dq == (1 << kAttrBits) && value[kTexU].dr == 0 &&
                                  !needs.local;
            const F4 ty1(1 - ty), ty0(ty), byte(kByte);
            // One texel per pixel, left to right: the weights hold along the row and the
            // texels lie side by side, read four at a time while no wrap is needed.
            int column = 0;
            F4 w0(0.0f), w1(0.0f), w2(0.0f), w3(0.0f);
            if (unscaled && from < to) {
                column = columns.firstRaw();
                const float tx = *columns.tx(from);
                w0 = F4((1 - tx) * (1 - ty) * kByte), w1 = F4(tx * (1 - ty) * kByte);
                w2 = F4((1 - tx) * ty * kByte), w3 = F4(tx * ty * kByte);
            }
            const int step = sampler.point ? 0 : 1;
            for (; unscaled && x + 4 <= to && column >= 0 && column + 3 + step < sampler.w;
                 x += 4, column += 4) {
                auto at = [](const Color32* p) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                };
                const __m128i c0 = at(rowA + column), c1 = at(rowA + column + step),
                              c2 = at(rowB + column), c3 = at(rowB + column + step);
                if (Clear(c0, c1, c2, c3)) continue;
                auto sum = [&](int shift) {
                    return Channel(c0, shift) * w0 + Channel(c1, shift) * w1 +
                           Channel(c2, shift) * w2 + Channel(c3, shift) * w3;
                };
                ShadeLanes(row + x, 4, Rgba<F4>{sum(0), sum(8), sum(16), sum(24)}, F4(0.0f), F4(0.0f),
                           color, shading);
            }
            for (; x < to; x += 4) {
                const int n = std::min(4, to - x);
                float lu[4] = {}, lv[4] = {};
                for (int lane = 0; needs.local && lane < n; ++lane) {
                    lu[lane] = ToFloat(value[kLocalU].q), lv[lane] = ToFloat(value[kLocalV].q);
                    value[kLocalU].Next();
                    value[kLocalV].Next();
                }
                // Lanes past the row's end repeat its last column; their pixels are not written.
                const int* xa = columns.xa(x);
                const int* xb = columns.xb(x);
                auto gather = [](const Color32* texels, const int* at) {
                    return _mm_setr_epi32(int(std::bit_cast<std::uint32_t>(texels[at[0]])),
                                          int(std::bit_cast<std::uint32_t>(texels[at[1]])),
                                          int(std::bit_cast<std::uint32_t>(texels[at[2]])),
                                          int(std::bit_cast<std::uint32_t>(texels[at[3]])));
                };
                const __m128i c0 = gather(rowA, xa), c1 = gather(rowA, xb),
                              c2 = gather(rowB, xa), c3 = gather(rowB, xb);
                if (Clear(c0, c1, c2, c3)) continue;
                const F4 tx0(_mm_loadu_ps(columns.tx(x))), tx1 = F4(1.0f) - tx0;
                const F4 k0 = tx1 * ty1 * byte, k1 = tx0 * ty1 * byte, k2 = tx1 * ty0 * byte,
                         k3 = tx0 * ty0 * byte;
                auto sum = [&](int shift) {
                    return Channel(c0, shift) * k0 + Channel(c1, shift) * k1 +
                           Channel(c2, shift) * k2 + Channel(c3, shift) * k3;
                };
                const Rgba<F4> texel{sum(0), sum(8), sum(16), sum(24)};
                const F4 lanesU = needs.local ? F4(_mm_setr_ps(lu[0], lu[1], lu[2], lu[3])) : F4(0.0f);
                const F4 lanesV = needs.local ? F4(_mm_setr_ps(lv[0], lv[1], lv[2], lv[3])) : F4(0.0f);
                ShadeLanes(row + x, n, texel, lanesU, lanesV, color, shading);
            }
            continue;
        }
#endif
        for (; x < to; ++x) {
            const std::int64_t qu = value[kTexU].q, qv = value[kTexV].q;
            const float lu = ToFloat(value[kLocalU].q), lv = ToFloat(value[kLocalV].q);
            for (Stepper& s : value) s.Next();
            Rgba<float> texel{1.0f, 1.0f, 1.0f, 1.0f};
            if (sampler.data) {
                if (source.trimmed && source.Transparent(qu, qv)) continue;
                texel = sampler.Fetch(qu, qv);
                if (texel.a <= 0.0f) continue;
            }
            bool draw = true;
            const Rgba<float> out = ShadeSpan(color, texel, lu, lv, Unpack(row[x]), shading, draw);
            if (draw) row[x] = Pack(out);
        }
    }
}

// An axis-aligned quad as row spans: per row the values start exactly where the triangle loop
// would have them, then step along the row; transparent texels at the sprite's edges are
// skipped without reading them.
void DrawSpans(Color32* target, int width, int height, Clip clip, int own, const DrawGeometry& g,
               const Effect& fx, const SpanQuad& q, Kernels kernels) {
    const SpanPixels px = PixelsOf(q, Within(clip, width, height));
    if (px.empty()) return;
    const Source source(g, fx);
    const Needs needs = NeedsOf(source, fx);
#if defined(__SSE2__)
    if (Separable(q) && source.sampler.data && !needs.local) {
        if (const WideKernels* wide = WideOf(kernels)) {
            DrawSeparable(target, width, px, own, source, fx, q, *wide);
            return;
        }
    }
#endif
    DrawSpanRows(target, width, px, source, needs, fx, q);
}

// The span form of a four-vertex quad, its vertices at `corners` in pixels, when its snapped
// corners make a rectangle (any quarter turn and flip) and its values are affine over it;
// false otherwise.
[[gnu::noinline]] bool MakeSpanQuad(const Vector2 (&corners)[4], const DrawGeometry& g, const Effect& fx,
                                    const WideKernels* wide, SpanQuad& out) {
    static constexpr std::uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    if (fx.program != nullptr || fx.replace || g.indices.size() != 6 ||
        !std::equal(g.indices.begin(), g.indices.end(), kQuad)) {
        return false;
    }
    const Source source(g, fx);
    // The corners' positions and values rounded together, as Snap and Source::Values round
    // them one by one (the positions scaled to fixed point exactly, so their bound scales too).
    double unrounded[4][kAttributes], positions[4][2];
    for (int i = 0; i < 4; ++i) {
        const DrawVertex& v = g.vertices[i];
        if (!v.color.Equals(g.vertices[0].color)) return false;  // also refuses a NaN colour
        positions[i][0] = corners[i].x * float(1 << kSubBits);
        positions[i][1] = corners[i].y * float(1 << kSubBits);
        source.Unrounded(v, fx, unrounded[i]);
    }
    const auto round = wide && wide->round ? wide->round : RoundWithin;
    Fixed at[4];
    std::int64_t values[4][kAttributes], fixed[4][2];
    if (!round(&positions[0][0], 8, double(kMaxCoord * float(1 << kSubBits)), &fixed[0][0]) ||
        !round(&unrounded[0][0], 4 * kAttributes, kMaxAttr, &values[0][0])) {
        return false;
    }
    for (int i = 0; i < 4; ++i) at[i] = {fixed[i][0], fixed[i][1]};
    out.x0 = std::min({at[0].x, at[1].x, at[2].x, at[3].x});
    out.x1 = std::max({at[0].x, at[1].x, at[2].x, at[3].x});
    out.y0 = std::min({at[0].y, at[1].y, at[2].y, at[3].y});
    out.y1 = std::max({at[0].y, at[1].y, at[2].y, at[3].y});
    if (out.x0 == out.x1 || out.y0 == out.y1) return false;
    // Corner of each vertex: bit 0 right, bit 1 top; all four different, 0 and 2 opposite.
    int corner[4], seen = 0;
    int vertexAt[4];
    for (int i = 0; i < 4; ++i) {
        const bool left = at[i].x == out.x0, right = at[i].x == out.x1;
        const bool bottom = at[i].y == out.y0, top = at[i].y == out.y1;
        if (!(left || right) || !(bottom || top)) return false;
        corner[i] = (right ? 1 : 0) | (top ? 2 : 0);
        seen |= 1 << corner[i];
        vertexAt[corner[i]] = i;
    }
    if (seen != 0xf || (corner[0] ^ corner[2]) != 3) return false;
    for (int i = 0; i < kAttributes; ++i) {
        const std::int64_t v00 = values[vertexAt[0]][i], v10 = values[vertexAt[1]][i],
                           v01 = values[vertexAt[2]][i], v11 = values[vertexAt[3]][i];
        if (v00 + v11 != v10 + v01) return false;
        out.value[i].base = v00;
        out.value[i].acrossX = v10 - v00;
        out.value[i].acrossY = v01 - v00;
    }
    const std::int64_t w = out.x1 - out.x0, h = out.y1 - out.y0;
    const Needs needs = NeedsOf(source, fx);
    for (int i = 0; i < kAttributes; ++i) {
        if (!(i < kLocalU ? needs.tex : needs.local)) continue;
        // A value that does not change one way (u down a column or v along a row, for most
        // quads) steps by nothing that way, with no division to find it.
        Stepper along, down;
        out.fits[i] = (out.value[i].acrossX == 0 || along.Start(0, Wide(out.value[i].acrossX) * (h << kSubBits), w * h)) &&
                      (out.value[i].acrossY == 0 || down.Start(0, Wide(out.value[i].acrossY) * (w << kSubBits), w * h));
        out.value[i].alongWhole = along.dq, out.value[i].alongRest = along.dr;
        out.value[i].downWhole = down.dq, out.value[i].downRest = down.dr;
    }
    out.color = g.vertices[0].color * fx.tint;
    return true;
}

}  // namespace

// What a span draw without shape values reads of its plan stays within three cache lines.
static_assert(offsetof(Plan, quad) + offsetof(SpanQuad, value) + 2 * sizeof(SpanQuad::Value) <= 192);

Plan MakePlan(int width, int height, Clip clip, const View& view, const DrawGeometry& geometry,
              const Effect& effect, bool spans, Kernels kernels) {
    Plan plan;
    clip = Within(clip, width, height);
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1 || geometry.vertices.empty()) return plan;
    // A quad's corners are projected once, for its span form and for its bounds.
    const std::size_t count = geometry.vertices.size();
    Vector2 corners[4];
    if (count == 4) {
        for (int i = 0; i < 4; ++i) corners[i] = Project(view, geometry.vertices[i].position);
        plan.span = spans && MakeSpanQuad(corners, geometry, effect, WideOf(kernels), plan.quad);
    }
    // Pixels whose centres the vertices' box can cover, one more each way for rounding.
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (std::size_t i = 0; i < count; ++i) {
        const auto [x, y] = count == 4 ? corners[i] : Project(view, geometry.vertices[i].position);
        lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
        lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
    }
    auto pixel = [](float v) { return static_cast<int>(std::clamp(v, -1e9f, 1e9f)); };
    plan.bounds = clip;
    if (lo[0] <= hi[0] && lo[1] <= hi[1]) {  // false with NaN: keep the whole clip
        plan.bounds = {std::max(clip.x0, pixel(std::floor(lo[0])) - 1),
                       std::max(clip.y0, pixel(std::floor(lo[1])) - 1),
                       std::min(clip.x1, pixel(std::ceil(hi[0])) + 1),
                       std::min(clip.y1, pixel(std::ceil(hi[1])) + 1)};
    }
    if (plan.bounds.x0 >= plan.bounds.x1 || plan.bounds.y0 >= plan.bounds.y1) plan.bounds = {0, 0, 0, 0};
    return plan;
}

void Draw(Color32* target, int width, int height, Clip clip, const View& view,
          const DrawGeometry& geometry, const Effect& effect, const Plan& plan, Kernels kernels) {
    if (plan.bounds.x0 >= plan.bounds.x1) return;
    const int own = std::min(width, clip.x1);
    clip = {std::max(clip.x0, plan.bounds.x0), std::max(clip.y0, plan.bounds.y0),
            std::min(clip.x1, plan.bounds.x1), std::min(clip.y1, plan.bounds.y1)};
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    if (plan.span) {
        DrawSpans(target, width, height, clip, own, geometry, effect, plan.quad, kernels);
    } else if (effect.program != nullptr) {
        if (effect.replace) {
            DrawTriangles<true, true>(target, width, height, clip, own, view, geometry, effect, kernels);
        } else {
            DrawTriangles<true, false>(target, width, height, clip, own, view, geometry, effect, kernels);
        }
    } else if (effect.replace) {
        DrawTriangles<false, true>(target, width, height, clip, own, view, geometry, effect, kernels);
    } else {
        DrawTriangles<false, false>(target, width, height, clip, own, view, geometry, effect, kernels);
    }
}

void Draw(Color32* target, int width, int height, Clip clip, const View& view,
          const DrawGeometry& geometry, const Effect& effect) {
    Draw(target, width, height, clip, view, geometry, effect,
         MakePlan(width, height, clip, view, geometry, effect));
}

}  // namespace engine::raster

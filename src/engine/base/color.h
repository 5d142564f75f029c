#pragma once
// Colours: Color holds float channels (normally in [0, 1], but arithmetic may leave that
// range), Color32 holds bytes. They convert into each other implicitly; to bytes each channel
// is clamped to [0, 1] and rounded to the nearest of 0..255.
//
// Color equality (==) is approximate, like vectors: the four channels taken as a vector
// differ by less than 1e-5. Color32 equality is exact.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "engine/base/mathf.h"
#include "engine/base/vector.h"

namespace engine {

struct Color32;

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}
    constexpr Color(const Color32& c);
    // As a vector (r, g, b, a) and back.
    explicit constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    explicit constexpr operator Vector4() const { return {r, g, b, a}; }

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    // The conventional slightly warm yellow (255, 235, 4).
    static constexpr Color yellow() { return {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}; }
    static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color grey() { return gray(); }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // Channel by index (0 = r ... 3 = a).
    constexpr float& operator[](std::size_t i) {
        return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
    }
    constexpr float operator[](std::size_t i) const {
        return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
    }

    // Perceived brightness (0.299 r + 0.587 g + 0.114 b).
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    static constexpr Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }
    static constexpr Color Lerp(Color x, Color y, float t) {
        return LerpUnclamped(x, y, Mathf::Clamp01(t));
    }

    // Hue, saturation and value, each in [0, 1]. The input channels are expected in [0, 1].
    static void RGBToHSV(Color rgb, float& h, float& s, float& v);
    // Hue wraps (1.0 is red again); alpha is 1. With `hdr` false the channels are clamped
    // to [0, 1], otherwise a value above 1 scales them past 1.
    static Color HSVToRGB(float h, float s, float v, bool hdr = true);

    constexpr bool Equals(const Color& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    // "RGBA(1.000, 0.000, 0.000, 1.000)".
    std::string ToString() const;

    friend constexpr Color operator+(Color x, Color y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend constexpr Color operator-(Color x, Color y) {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
    }
    // Channel-wise product (tinting).
    friend constexpr Color operator*(Color x, Color y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend constexpr Color operator*(Color x, float d) {
        return {x.r * d, x.g * d, x.b * d, x.a * d};
    }
    friend constexpr Color operator*(float d, Color x) { return x * d; }
    friend constexpr Color operator/(Color x, float d) {
        return {x.r / d, x.g / d, x.b / d, x.a / d};
    }
    friend constexpr Color& operator+=(Color& x, Color y) { return x = x + y; }
    friend constexpr Color& operator-=(Color& x, Color y) { return x = x - y; }
    friend constexpr Color& operator*=(Color& x, Color y) { return x = x * y; }
    friend constexpr Color& operator*=(Color& x, float d) { return x = x * d; }
    friend constexpr bool operator==(Color x, Color y) {
        return Vector4(x.r, x.g, x.b, x.a) == Vector4(y.r, y.g, y.b, y.a);
    }
    friend constexpr bool operator!=(Color x, Color y) { return !(x == y); }
};

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color32(const Color& c)
        : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

    static constexpr Color32 LerpUnclamped(Color32 x, Color32 y, float t) {
        return {Mix(x.r, y.r, t), Mix(x.g, y.g, t), Mix(x.b, y.b, t), Mix(x.a, y.a, t)};
    }
    static constexpr Color32 Lerp(Color32 x, Color32 y, float t) {
        return LerpUnclamped(x, y, Mathf::Clamp01(t));
    }

    // "RGBA(255, 0, 0, 255)".
    std::string ToString() const;

    friend constexpr bool operator==(Color32, Color32) = default;

    // Clamped to [0, 1], scaled to 0..255 and rounded half up; NaN gives 0.
    static constexpr std::uint8_t ToByte(float f) {
        return f > 0.0f ? (f < 1.0f ? static_cast<std::uint8_t>(f * 255.0f + 0.5f) : 255) : 0;
    }

private:
    // Interpolates one byte channel; results beyond 0..255 (t outside [0, 1]) saturate.
    static constexpr std::uint8_t Mix(std::uint8_t p, std::uint8_t q, float t) {
        const float v = float(p) + (float(q) - float(p)) * t;
        return static_cast<std::uint8_t>(Mathf::Clamp(v, 0.0f, 255.0f));
    }
};

constexpr Color::Color(const Color32& c)
    : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

// Prints ToString(), so test failures show values.
std::ostream& operator<<(std::ostream& out, const Color& v);
std::ostream& operator<<(std::ostream& out, const Color32& v);

}  // namespace engine

/*
 * Converts colours between RGB and HSV and turns both colour types into text. The two conversions
 * are inverse for ordinary colours, but HSV has no alpha, so a round trip gives alpha 1. The
 * stream operators print through ToString.
 */
#include "engine/base/color.h"

#include <cstdio>
#include <ostream>

namespace engine {

void Color::RGBToHSV(Color rgb, float& h, float& s, float& v) {
    const float max = rgb.maxColorComponent();
    const float min = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
    const float delta = max - min;
    v = max;
    // Grey has no hue; leaving here also keeps the divisions by delta away from zero.
    if (delta <= 0.0f) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    s = max > 0.0f ? delta / max : 0.0f;
    float sector;  // hue in sixths of the circle
    if (rgb.r >= max)
        sector = (rgb.g - rgb.b) / delta;
    else if (rgb.g >= max)
        sector = 2.0f + (rgb.b - rgb.r) / delta;
    else
        sector = 4.0f + (rgb.r - rgb.g) / delta;
    h = sector / 6.0f;
    // Red with more blue than green lands below zero: (1, 0, 0.5) gives sector -0.5, so h is
    // -0.083 and wraps to 0.917.
    if (h < 0.0f) h += 1.0f;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    if (s <= 0.0f) {
        const float c = hdr ? v : Mathf::Clamp01(v);
        return {c, c, c, 1.0f};
    }
    const float hue = (h - Mathf::Floor(h)) * 6.0f;  // [0, 6)
    // For a tiny negative h the subtraction above can round to 1, making hue 6. The clamp then
    // gives sector 5 with f = 1, where q equals p: red, as expected.
    const int sector = Mathf::Clamp(int(hue), 0, 5);
    const float f = hue - float(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    Color c;
    switch (sector) {
        case 0:
            c = {v, t, p};
            break;
        case 1:
            c = {q, v, p};
            break;
        case 2:
            c = {p, v, t};
            break;
        case 3:
            c = {p, q, v};
            break;
        case 4:
            c = {t, p, v};
            break;
        default:
            c = {v, p, q};
            break;
    }
    if (!hdr) c = {Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b), 1.0f};
    return c;
}

std::string Color::ToString() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", double(r), double(g), double(b),
                  double(a));
    return buf;
}

std::string Color32::ToString() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "RGBA(%d, %d, %d, %d)", r, g, b, a);
    return buf;
}

std::ostream& operator<<(std::ostream& out, const Color& v) {
    return out << v.ToString();
}
std::ostream& operator<<(std::ostream& out, const Color32& v) {
    return out << v.ToString();
}

}  // namespace engine

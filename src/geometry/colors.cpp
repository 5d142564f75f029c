/*
 * Draws random colours, converts between RGB and HSV, and reads and writes hexadecimal colour
 * text. The HSV pair works on six hue sectors, so a hue of 0..1 is scaled by 6 on the way in and
 * divided by 6 on the way out. The text pair goes through whole bytes, so a colour written and
 * read back is rounded to steps of 1/255. Apart from the shared random generator, the functions
 * keep no state.
 */
#include "geometry/colors.h"

#include <cmath>
#include <optional>

namespace Odlumex::Utils::ColorUtils {

using engine::Color;
using engine::Vector4;

namespace {
// Halves go to the even byte, on the float product itself.
int ToByte(float channel) {
    // Clamping first keeps the result in 0..255, which RGBtoHex relies on to index its digit
    // table. A channel of 0.5 gives 127.5 and becomes 128.
    return engine::Mathf::RoundToInt(engine::Mathf::Clamp01(channel) * 255.0f);
}

std::optional<int> HexByte(std::u16string_view pair) {
    std::string ascii;
    for (char16_t unit : pair) {
        // The cast below keeps just the low byte, so without this test U+0141 would turn into 0x41
        // and pass as the digit A.
        if (unit >= 0x80) return std::nullopt;
        ascii += static_cast<char>(unit);
    }
    const std::optional<std::int32_t> value = engine::ParseInt32(
        ascii, engine::NumberStyles::HexNumber, engine::CultureInfo::InvariantCulture());
    if (!value) return std::nullopt;
    return *value;
}
}  // namespace

Color Random() {
    // One statement per draw fixes the order, so the same generator state gives the same colour.
    const float r = engine::Random::value();
    const float g = engine::Random::value();
    const float b = engine::Random::value();
    const float a = engine::Random::value();
    return {r, g, b, a};
}

// Takes three values from the shared generator, not four, so later draws differ from those after
// Random().
Color Random(float alpha) {
    const float r = engine::Random::value();
    const float g = engine::Random::value();
    const float b = engine::Random::value();
    return {r, g, b, alpha};
}

Color Random(Color target, float weight) {
    // Weight 0 gives the random colour and 1 gives the target. Alpha is blended too, from a random
    // start.
    return Color::Lerp(Random(), target, engine::Mathf::Clamp01(weight));
}

// c is the spread between the largest and smallest channel, x the middle channel above the
// smallest, and m lifts all three. Hue 0.25, saturation 0.5, value 0.8 gives h6 = 1.5, c = 0.4, x
// = 0.2, m = 0.4, so the result is (0.6, 0.8, 0.4). The hue is not wrapped here and is expected in
// 0..1.
Color HSVtoRGB(Vector4 hsv) {
    const float h6 = hsv.x * 6.0f;
    const float c = hsv.z * hsv.y;
    const float x = c * (1.0f - std::fabs(std::fmod(h6, 2.0f) - 1.0f));
    const float m = hsv.z - c;
    float r, g, b;
    if (h6 < 1.0f || h6 == 6.0f) {
        r = c, g = x, b = 0;
    } else if (h6 < 2.0f) {
        r = x, g = c, b = 0;
    } else if (h6 < 3.0f) {
        r = 0, g = c, b = x;
    } else if (h6 < 4.0f) {
        r = 0, g = x, b = c;
    } else if (h6 < 5.0f) {
        r = x, g = 0, b = c;
    } else {
        r = c, g = 0, b = x;
    }
    return {r + m, g + m, b + m, hsv.w};
}

// With this default a grey reports hue 1, and black reports hue 1 and saturation 1.
Vector4 RGBtoHSV(Color c) { return RGBtoHSV(c, {1, 1, 1, 1}); }

// The largest channel picks the sector. (0.6, 0.8, 0.4) has delta 0.4 and green on top, so the
// sector is (0.4 - 0.6) / 0.4 + 2 = 1.5, the hue 0.25 and the saturation 0.5.
Vector4 RGBtoHSV(Color c, Vector4 defaultHSV) {
    const float max = std::max(c.r, std::max(c.g, c.b));
    const float min = std::min(c.r, std::min(c.g, c.b));
    const float delta = max - min;
    float sector;
    if (delta == 0.0f) {
        // A grey has no hue and would divide by zero below. The default is scaled by 6 because the
        // return divides by 6.
        sector = defaultHSV.x * 6.0f;
    } else if (max == c.r) {
        sector = (c.g - c.b) / delta;
    } else if (max == c.g) {
        sector = (c.b - c.r) / delta + 2.0f;
    } else {
        sector = (c.r - c.g) / delta + 4.0f;
    }
    // Red on top with more blue than green comes out negative: (1, 0, 0.5) gives -0.5, which
    // becomes 5.5.
    if (sector < 0.0f) sector += 6.0f;
    const float saturation = max == 0.0f ? defaultHSV.y : delta / max;
    return {sector / 6.0f, saturation, max, c.a};
}

Color HexToRGB(std::string_view hexValue) { return HexToRGB(hexValue, Color::white()); }

Color HexToRGB(std::string_view hexValue, Color defaultColor) {
    const std::u16string text = engine::Utf8::ToUtf16(hexValue);
    // A leading # is not stripped, so "#FF0000" counts 7 and is refused.
    if (text.size() != 6 && text.size() != 8) {
        engine::Debug::LogError("Expected a 6 (RRGGBB) or 8 (RRGGBBAA) char string, got " +
                                std::to_string(text.size()));
        return defaultColor;
    }
    // Alpha starts at 255, so six digits, which fill three entries, give an opaque colour.
    int bytes[4] = {0, 0, 0, 255};
    const std::u16string_view view(text);
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const std::optional<int> byte = HexByte(view.substr(i * 2, 2));
        if (!byte) return defaultColor;
        bytes[i] = *byte;
    }
    return {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
}

std::string RGBtoHex(Color color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (float channel : {color.r, color.g, color.b, color.a}) {
        const int byte = ToByte(channel);
        // The high half of the byte comes first: 128 splits into 8 and 0 and is written as "80".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

}  // namespace Odlumex::Utils::ColorUtils

namespace Odlumex::Extensions::ColorExtensions {

// Changes the caller's vector and returns that same vector for chaining; the single-colour
// overload returns a changed copy.
std::vector<engine::Color>& SetAlpha(std::vector<engine::Color>& colors, float alpha) {
    for (engine::Color& c : colors) c.a = alpha;
    return colors;
}

engine::Color SetAlpha(engine::Color color, float alpha) {
    color.a = alpha;
    return color;
}

}  // namespace Odlumex::Extensions::ColorExtensions

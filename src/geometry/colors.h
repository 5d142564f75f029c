#pragma once
// Colour generation and conversion: random colours from the shared Random, HSV (a Vector4 of
// hue 0..1 as a full turn, saturation, value, alpha), and hexadecimal text RRGGBB(AA).
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/base.h"

namespace Odlumex::Utils::ColorUtils {

// r, g, b and a drawn in that order.
engine::Color Random();
engine::Color Random(float alpha);
// From a random colour towards `target` by `weight` clamped to [0, 1].
engine::Color Random(engine::Color target, float weight);

engine::Color HSVtoRGB(engine::Vector4 hsv);
engine::Vector4 RGBtoHSV(engine::Color c);
// Hue (and saturation) of the default where the colour has none.
engine::Vector4 RGBtoHSV(engine::Color c, engine::Vector4 defaultHSV);

// Six or eight hexadecimal digits (length counted in UTF-16 units). A wrong length logs an
// error; a pair that is not a hexadecimal byte gives the default silently.
engine::Color HexToRGB(std::string_view hexValue);
engine::Color HexToRGB(std::string_view hexValue, engine::Color defaultColor);
// RRGGBBAA, upper case, of the byte form (clamped, times 255, halves to even).
std::string RGBtoHex(engine::Color color);

}  // namespace Odlumex::Utils::ColorUtils

namespace Odlumex::Extensions::ColorExtensions {
std::vector<engine::Color>& SetAlpha(std::vector<engine::Color>& colors, float alpha);
engine::Color SetAlpha(engine::Color color, float alpha);
}  // namespace Odlumex::Extensions::ColorExtensions

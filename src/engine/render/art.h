#pragma once
// Private to the render module: reading sprite descriptions and painting them with cairo.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace engine::art {

// A painted sprite canvas: straight-alpha RGBA, top row first (as painted).
struct Canvas {
    int width = 0;
    int height = 0;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    std::vector<Color32> pixels;
};

// Parses and paints one description. On failure returns none with `error` set to
// "<shownName>:<line>:<column>: <pointer>: ..." ("Art/Dot.json:4:20: /shapes/2/radius: ..."),
// and `declaredSize` to the canvas size when it could be read.
std::optional<Canvas> Paint(std::string_view jsonText, std::string_view shownName,
                            std::string* error, Vector2Int* declaredSize = nullptr);

// "#rgb", "#rrggbb", "#rrggbbaa"; none when malformed.
std::optional<Color> ParseHexColor(std::string_view text);

}  // namespace engine::art

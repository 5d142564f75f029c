#pragma once
// Colour gradients over normalised time [0, 1]: colour keys give red, green and blue, alpha
// keys give opacity, each interpolated on its own. A new gradient is opaque white throughout.
#include <span>
#include <vector>

#include "engine/base/color.h"

namespace engine {

struct GradientColorKey {
    Color color;
    float time = 0.0f;  // [0, 1]

    constexpr GradientColorKey() = default;
    constexpr GradientColorKey(Color color_, float time_) : color(color_), time(time_) {}
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;  // [0, 1]

    constexpr GradientAlphaKey() = default;
    constexpr GradientAlphaKey(float alpha_, float time_) : alpha(alpha_), time(time_) {}
};

enum class GradientMode {
    Blend,  // linear blend between neighbouring keys
    Fixed,  // each key's value holds from the previous key up to and including its own time
};

class Gradient {
public:
    Gradient();

    // The colour at `time` (clamped to [0, 1]); its alpha comes from the alpha keys.
    Color Evaluate(float time) const;

    // Replaces the keys; they are sorted by time and their times clamped to [0, 1]. An empty
    // list stands for a single white (or opaque) key.
    void SetKeys(std::span<const GradientColorKey> colorKeys,
                 std::span<const GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    GradientMode mode = GradientMode::Blend;

private:
    std::vector<GradientColorKey> colorKeys_;  // sorted by time, never empty
    std::vector<GradientAlphaKey> alphaKeys_;  // sorted by time, never empty
};

}  // namespace engine

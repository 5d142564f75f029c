#pragma once
// Reads a screenshot a headless run wrote; a file that does not decode fails the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/render.h"

namespace kelvarin::testing {

inline engine::Texture2DPtr ReadPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    engine::Texture2DPtr image = engine::Texture2D::Decode(bytes, &error);
    EXPECT_TRUE(image) << file << ": " << error;
    return image;
}

// Separate groups of pixels that `wanted` picks, from row `firstRow` up (bottom-left origin):
// cells of 4 x 4 pixels holding one joined through their 8 neighbours, each group holding at
// least `minPixels`.
inline int ColourClusters(const engine::Texture2D& shot, const std::function<bool(engine::Color)>& wanted,
                          int minPixels, int firstRow = 0) {
    constexpr int kCell = 4;
    const int cols = shot.width() / kCell;
    const int rows = shot.height() / kCell;
    const int firstCellRow = firstRow / kCell;
    std::vector<int> count(static_cast<std::size_t>(cols * rows), 0);
    for (int y = firstCellRow * kCell; y < rows * kCell; ++y) {
        for (int x = 0; x < cols * kCell; ++x) {
            if (wanted(shot.GetPixel(x, y))) ++count[static_cast<std::size_t>((y / kCell) * cols + x / kCell)];
        }
    }
    std::vector<bool> seen(count.size(), false);
    int clusters = 0;
    for (int start = 0; start < static_cast<int>(count.size()); ++start) {
        if (seen[start] || count[start] == 0) continue;
        int pixels = 0;
        std::vector<int> todo = {start};
        seen[start] = true;
        while (!todo.empty()) {
            const int cell = todo.back();
            todo.pop_back();
            pixels += count[cell];
            const int cx = cell % cols, cy = cell / cols;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < firstCellRow || nx >= cols || ny >= rows) continue;
                    const int n = ny * cols + nx;
                    if (!seen[n] && count[n] > 0) {
                        seen[n] = true;
                        todo.push_back(n);
                    }
                }
            }
        }
        if (pixels >= minPixels) ++clusters;
    }
    return clusters;
}

// Whether each channel of `c` is within `tolerance` of (r, g, b).
inline bool NearColour(engine::Color32 c, int r, int g, int b, int tolerance = 30) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

inline std::string ShowColour(engine::Color32 c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The pixels of the box [x0, x1) x [y0, y1) (bottom-left origin) near (r, g, b).
inline int CountNear(const engine::Texture2D& shot, int x0, int y0, int x1, int y1, int r, int g, int b,
                     int tolerance = 40) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += NearColour(shot.Texel(x, y), r, g, b, tolerance) ? 1 : 0;
    return n;
}

}  // namespace kelvarin::testing

#pragma once
// Reads a screenshot a headless run wrote; a file that does not decode fails the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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

}  // namespace kelvarin::testing

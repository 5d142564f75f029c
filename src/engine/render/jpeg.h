#pragma once
// Private to the render module: JPEG decoding that refuses damaged data.
//
// SDL_image decodes a truncated or corrupt JPEG "successfully", filling what is missing with
// grey, so a download cut short would show as a half-grey picture and never as a failure. This
// decoder runs libjpeg itself and treats its corrupt-data warnings as errors.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/base/base.h"

namespace engine::detail {

// Either side above this is refused before any pixel memory is taken.
inline constexpr int kMaxJpegSide = 8192;

// Decodes JPEG bytes into `pixels` (top row first, opaque). False with libjpeg's reason in
// `error` when the bytes are not a complete, undamaged JPEG; `pixels` is then empty.
bool DecodeJpeg(std::span<const std::uint8_t> bytes, int& width, int& height,
                std::vector<Color32>& pixels, std::string& error);

}  // namespace engine::detail

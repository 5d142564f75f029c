// Feeds arbitrary bytes to the run-time image decoder (downloaded pictures, cached files).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/base/log.h"
#include "engine/render/render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Console::SetEcho(false);
        return true;
    }();
    (void)quiet;
    engine::Texture2D texture(2, 2);
    std::string error;
    if (texture.LoadImage(std::span<const std::uint8_t>(data, size), &error)) {
        // A decoded picture is whole: every pixel can be read.
        volatile std::uint8_t sink = 0;
        for (const engine::Color32& p : texture.GetPixels32()) sink = sink ^ p.r;
        (void)sink;
    }
    engine::Console::ClearLines();
    return 0;
}

// Feeds arbitrary text to the matrix parser and the hexadecimal colour reader: bad text must
// end in the parser's format error or the colour default, never in anything worse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/log.h"
#include "geometry/colors.h"
#include "geometry/matrix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Console::SetEcho(false);
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        try {
            const Odlumex::Math::Matrix m = Odlumex::Math::Matrix::Parse(text);
            if (m.rows < 1 || m.cols < 1 || m.mat.size() != std::size_t(m.rows) * std::size_t(m.cols))
                std::abort();
            (void)m.ToString();
        } catch (const Odlumex::Math::MException& e) {
            if (std::string_view(e.what()) != "Wrong input format! ") std::abort();
        }
    } else {
        const engine::Color fallback(-1, -1, -1, -1);
        const engine::Color c = Odlumex::Utils::ColorUtils::HexToRGB(text, fallback);
        if (!c.Equals(fallback)) {
            for (float channel : {c.r, c.g, c.b, c.a})
                if (!(channel >= 0.0f && channel <= 1.0f)) std::abort();
        }
    }
    engine::Console::ClearLines();
    return 0;
}

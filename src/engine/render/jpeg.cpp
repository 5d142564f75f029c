#include "engine/render/jpeg.h"

// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>

namespace engine::detail {

namespace {

static_assert(sizeof(Color32) == 4, "libjpeg writes packed RGBA bytes");

// libjpeg reports errors through callbacks that must not return; they jump back to the
// decoder, which frees libjpeg's state. Only C data lives between the jump's two ends.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Fail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void Warn(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace output
    switch (info->err->msg_code) {
        case JWRN_JFIF_MAJOR:   // a newer header version
        case JWRN_ADOBE_XFORM:  // an unknown colour transform flag
        case JWRN_BOGUS_ICC:    // a damaged colour profile (the pixels are whole)
            return;
        default:  // the pixel data is cut short or damaged
            Fail(info);
    }
}

}  // namespace

bool DecodeJpeg(std::span<const std::uint8_t> bytes, int& width, int& height,
                std::vector<Color32>& pixels, std::string& error) {
    pixels.clear();
    width = height = 0;
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Fail;
    errors.manager.emit_message = Warn;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        pixels.clear();
        error = std::string("the JPEG does not decode: ") + errors.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width > kMaxJpegSide || info.image_height > kMaxJpegSide) {
        const std::string size =
            std::to_string(info.image_width) + " x " + std::to_string(info.image_height);
        jpeg_destroy_decompress(&info);
        error = "the JPEG is too large (" + size + " pixels)";
        return false;
    }
    // Four channels are CMYK, which libjpeg does not turn into RGB; the files that have them
    // store the channels inverted (as the common editors write them).
    const bool cmyk = info.num_components == 4;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width);
    const int h = static_cast<int>(info.output_height);
    pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(
            &pixels[static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(w)]);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (cmyk) {
        for (Color32& p : pixels) {
            const unsigned k = p.a;
            p = Color32(static_cast<std::uint8_t>(p.r * k / 255),
                        static_cast<std::uint8_t>(p.g * k / 255),
                        static_cast<std::uint8_t>(p.b * k / 255), 255);
        }
    }
    width = w;
    height = h;
    return true;
}

}  // namespace engine::detail

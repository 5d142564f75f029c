/*
 * Keeps RGBA pixel grids in memory, samples them with wrapping and filtering, and converts them to
 * and from PNG and JPEG bytes. Pixels live in one bottom-row-first array whose length matches
 * width times height, so image data is flipped on its way in and out. Resizing bumps the version
 * counter itself, while pixel writes leave it alone until Apply or MarkDrawn is called. Block
 * reads without a named source take the active render texture first, then the latest screen frame.
 * Textures asked for by resource path are painted from a description once and then shared through
 * a process-wide cache.
 */
#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/base/base.h"
#include "engine/render/art.h"
#include "engine/render/jpeg.h"
#include "engine/scene/scene.h"

namespace engine {

// Needs size to be at least 1, which Resize guarantees for textures. With size 4, Repeat turns -1
// into 3, because the C++ remainder keeps the sign and needs the correction. Mirror works on a
// period of 8: 4 becomes 3 and -1 becomes 7, then 0, so the edge texel appears twice in a row.
// Clamp also handles unknown mode values.
int detail::WrapCoord(int i, int size, TextureWrapMode wrap) {
    switch (wrap) {
        case TextureWrapMode::Repeat: {
            const int m = i % size;
            return m < 0 ? m + size : m;
        }
        case TextureWrapMode::Mirror: {
            const int period = size * 2;
            int m = i % period;
            if (m < 0) m += period;
            return m < size ? m : period - 1 - m;
        }
        case TextureWrapMode::Clamp:
        default:
            return i < 0 ? 0 : (i >= size ? size - 1 : i);
    }
}

namespace {

// SDL read/write stream that appends everything written to a byte vector.
struct VectorSink {
    // The stream only points at the vector, so `out` has to outlive it. The caller owns the
    // returned stream and ends it through its close callback; null means SDL could not allocate
    // one.
    static SDL_RWops* Open(std::vector<std::uint8_t>& out) {
        SDL_RWops* rw = SDL_AllocRW();
        if (rw == nullptr) return nullptr;
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = &out;
        rw->size = [](SDL_RWops* ctx) -> Sint64 { return static_cast<Sint64>(Bytes(ctx).size()); };
        // Writes only append, so the current position and the end are both the vector's size. The
        // offset is ignored, and an absolute seek fails with -1.
        rw->seek = [](SDL_RWops* ctx, Sint64, int whence) -> Sint64 {
            // Only "where am I" queries are needed by the encoder.
            return whence == RW_SEEK_CUR || whence == RW_SEEK_END
                       ? static_cast<Sint64>(Bytes(ctx).size())
                       : -1;
        };
        rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        // SDL expects the number of objects written, not bytes, hence `num` rather than `size *
        // num`.
        rw->write = [](SDL_RWops* ctx, const void* ptr, size_t size, size_t num) -> size_t {
            const auto* p = static_cast<const std::uint8_t*>(ptr);
            Bytes(ctx).insert(Bytes(ctx).end(), p, p + size * num);
            return num;
        };
        // Frees the stream handle only; the collected bytes stay with the vector's owner.
        rw->close = [](SDL_RWops* ctx) -> int {
            SDL_FreeRW(ctx);
            return 0;
        };
        return rw;
    }
    static std::vector<std::uint8_t>& Bytes(SDL_RWops* ctx) {
        return *static_cast<std::vector<std::uint8_t>*>(ctx->hidden.unknown.data1);
    }
};

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // bottom row first
};

// Recognises the format from the bytes and takes one of two paths: JPEG goes to the engine's own
// decoder, PNG to SDL_image. Both end with rows flipped to bottom first. `out` may be partly
// filled on failure, so callers should pass a scratch image.
bool DecodeBytes(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (bytes.empty()) return fail("no image bytes");
    // SDL reads straight from the caller's memory without copying it, so the bytes must stay alive
    // until the stream is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return fail(SDL_GetError());
    // Only the formats the game ships; anything else is a failure the caller sees.
    const bool png = IMG_isPNG(rw) != 0;
    // The SDL_image format probes put the stream position back, so the second probe and the later
    // load both start at the first byte.
    if (!png && !IMG_isJPG(rw)) {
        SDL_RWclose(rw);
        return fail("the bytes are neither PNG nor JPEG");
    }
    if (!png) {
        // The JPEG decoder works on `bytes` directly, so the stream was needed only for the probe.
        SDL_RWclose(rw);
        std::vector<Color32> topFirst;
        std::string why;
        if (!detail::DecodeJpeg(bytes, out.width, out.height, topFirst, why)) return fail(why);
        out.pixels.resize(topFirst.size());
        const auto w = static_cast<std::size_t>(out.width);
        // Row 0 of a 3-row image lands in row 2, row 1 stays and row 2 lands in row 0.
        for (int row = 0; row < out.height; ++row) {
            std::copy_n(&topFirst[static_cast<std::size_t>(row) * w], w,
                        &out.pixels[static_cast<std::size_t>(out.height - 1 - row) * w]);
        }
        return true;
    }
    // The 1 hands the stream to SDL_image, which closes it even when loading fails; closing it
    // again here would be a double free.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (loaded == nullptr) return fail(std::string("the image does not decode: ") + IMG_GetError());
    // Whatever layout the PNG had (palette, grey, no alpha), this gives four bytes per pixel. On a
    // little-endian machine ABGR8888 lies in memory as R, G, B, A, the order Color32 is copied in.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) return fail(SDL_GetError());
    out.width = rgba->w;
    out.height = rgba->h;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    SDL_LockSurface(rgba);
    for (int row = 0; row < out.height; ++row) {
        // SDL may pad rows, so the source advances by `pitch` while only width * 4 bytes are
        // copied; one big copy could shear the picture.
        const auto* src = static_cast<const std::uint8_t*>(rgba->pixels) + row * rgba->pitch;
        std::memcpy(&out.pixels[static_cast<std::size_t>(out.height - 1 - row) * out.width], src,
                    static_cast<std::size_t>(out.width) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    if (out.width <= 0 || out.height <= 0) return fail("the image is empty");
    return true;
}

}  // namespace

// The row copies in DecodeBytes and Encode, and the surface pitch Encode passes to SDL, all count
// 4 bytes per pixel.
static_assert(sizeof(Color32) == 4, "pixels are copied as packed RGBA bytes");

Texture::Texture(int width, int height) {
    Resize(width, height);
}

// Discards the old pixels even when the size is unchanged, and keeps the name, wrap and filter
// modes. The minimum of 1 means WrapCoord never divides by zero and there is always a texel to
// read.
void Texture::Resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    pixels_.assign(static_cast<std::size_t>(width_) * height_, Color32{});
    Touch();
}

Color32 Texture::Texel(int x, int y) const {
    const int cx = detail::WrapCoord(x, width_, wrapMode_);
    const int cy = detail::WrapCoord(y, height_, wrapMode_);
    return pixels_[static_cast<std::size_t>(cy) * width_ + cx];
}

Color Texture::Sample(float u, float v) const {
    return Sample(u, v, wrapMode_, filterMode_);
}

// Wrapping is applied per texel, after scaling to texel units, so a bilinear blend can reach
// across a border and still stay inside the array.
Color Texture::Sample(float u, float v, TextureWrapMode wrap, FilterMode filter) const {
    // Converting NaN or infinity to int is undefined, so such coordinates give a clear colour
    // instead.
    if (!std::isfinite(u) || !std::isfinite(v)) return Color::clear();
    auto at = [&](int x, int y) {
        return Color(
            pixels_[static_cast<std::size_t>(detail::WrapCoord(y, height_, wrap)) * width_ +
                    detail::WrapCoord(x, width_, wrap)]);
    };
    const float fx = u * float(width_);
    const float fy = v * float(height_);
    // Floor, not truncation, keeps negatives right: at width 4, u = -0.1 scales to -0.4 and picks
    // column -1, which Repeat turns into 3.
    if (filter == FilterMode::Point) {
        return at(static_cast<int>(std::floor(fx)), static_cast<int>(std::floor(fy)));
    }
    // Texel centres sit at half units, hence the shift. At width 4, u = 0.5 gives 2.0, then 1.5:
    // columns 1 and 2 are mixed half and half. At u = 0 the pair is -1 and 0, so Repeat blends the
    // last column with the first while Clamp uses column 0 twice.
    const float sx = fx - 0.5f;
    const float sy = fy - 0.5f;
    const float x0f = std::floor(sx);
    const float y0f = std::floor(sy);
    const float tx = sx - x0f;
    const float ty = sy - y0f;
    const int x0 = static_cast<int>(x0f);
    const int y0 = static_cast<int>(y0f);
    const Color c00 = at(x0, y0), c10 = at(x0 + 1, y0), c01 = at(x0, y0 + 1),
                c11 = at(x0 + 1, y0 + 1);
    return Color::LerpUnclamped(Color::LerpUnclamped(c00, c10, tx),
                                Color::LerpUnclamped(c01, c11, tx), ty);
}

// Works on a flipped copy, because image files start with the top row. `quality` matters only for
// JPEG. An empty result signals failure.
std::vector<std::uint8_t> Texture::Encode(bool jpeg, int quality) const {
    std::vector<Color32> topDown(pixels_.size());
    for (int row = 0; row < height_; ++row) {
        std::memcpy(&topDown[static_cast<std::size_t>(row) * width_],
                    &pixels_[static_cast<std::size_t>(height_ - 1 - row) * width_],
                    static_cast<std::size_t>(width_) * 4);
    }
    std::vector<std::uint8_t> out;
    // The surface borrows the memory of `topDown`, so that vector must outlive it, and freeing the
    // surface leaves the pixels alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(topDown.data(), width_, height_, 32,
                                                              width_ * 4, SDL_PIXELFORMAT_ABGR8888);
    SDL_RWops* sink = surface ? VectorSink::Open(out) : nullptr;
    bool ok = false;
    if (sink != nullptr) {
        // The 1 makes the save call close the sink, so it is not closed here.
        ok = jpeg ? IMG_SaveJPG_RW(surface, sink, 1, std::clamp(quality, 1, 100)) == 0
                  : IMG_SavePNG_RW(surface, sink, 1) == 0;
    }
    if (surface) SDL_FreeSurface(surface);
    if (!ok || out.empty()) {
        Debug::LogError(std::string(jpeg ? "JPEG" : "PNG") + " encoding failed: " + SDL_GetError());
        // Drops bytes written before the failure, so a caller never takes a truncated image for a
        // complete one.
        out.clear();
    }
    return out;
}

std::vector<std::uint8_t> Texture::EncodeToPNG() const {
    return Encode(false, 0);
}
std::vector<std::uint8_t> Texture::EncodeToJPG(int quality) const {
    return Encode(true, quality);
}

// ---- Texture2D

Texture2D::Texture2D(int width, int height) : Texture(width, height) {}

// Does not bump the version; call Apply after a batch of writes so that draws notice them.
void Texture2D::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    pixels_[static_cast<std::size_t>(y) * width() + x] = Color32(color);
}

std::vector<Color> Texture2D::GetPixels() const {
    return GetPixels(0, 0, width(), height());
}

// Reads go through Texel, so the block may hang over the edge: at width 4 under Repeat, x = 3 with
// a block width of 2 returns columns 3 and 0.
std::vector<Color> Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight) const {
    std::vector<Color> out;
    if (blockWidth <= 0 || blockHeight <= 0) return out;
    out.reserve(static_cast<std::size_t>(blockWidth) * blockHeight);
    for (int j = 0; j < blockHeight; ++j) {
        for (int i = 0; i < blockWidth; ++i) out.push_back(Texel(x + i, y + j));
    }
    return out;
}

bool Texture2D::SetPixels(const std::vector<Color>& colors) {
    return SetPixels(0, 0, width(), height(), colors);
}

// Both checks come before the first write, so a refused call changes nothing. In a texture 4 wide,
// a 2x2 block at (1, 1) puts colors[3] at index 2 * 4 + 1 + 1 = 10.
bool Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight,
                          const std::vector<Color>& colors) {
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > width() ||
        y + blockHeight > height()) {
        Debug::LogError("Texture2D.SetPixels: the block leaves the texture");
        return false;
    }
    if (colors.size() != static_cast<std::size_t>(blockWidth) * blockHeight) {
        Debug::LogError("Texture2D.SetPixels: the number of colours does not match the block");
        return false;
    }
    for (int j = 0; j < blockHeight; ++j) {
        for (int i = 0; i < blockWidth; ++i) {
            pixels_[static_cast<std::size_t>(y + j) * width() + x + i] =
                Color32(colors[static_cast<std::size_t>(j) * blockWidth + i]);
        }
    }
    return true;
}

// The count check preserves the rule that the array holds width times height entries, on which all
// the indexing relies.
bool Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    if (colors.size() != pixels_.size()) {
        Debug::LogError("Texture2D.SetPixels32: the number of colours does not match the texture");
        return false;
    }
    pixels_ = colors;
    return true;
}

void Texture2D::Reinitialize(int width, int height) {
    Resize(width, height);
}

// Decodes into a local image first, so a failure leaves this texture untouched. Resize has to run
// before the move, since it refills the pixel array; it also bumps the version, so no Apply is
// needed.
bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, std::string* error) {
    DecodedImage image;
    if (!DecodeBytes(bytes, image, error)) return false;
    Resize(image.width, image.height);
    pixels_ = std::move(image.pixels);
    return true;
}

std::shared_ptr<Texture2D> Texture2D::Decode(std::span<const std::uint8_t> bytes,
                                             std::string* error) {
    auto texture = std::make_shared<Texture2D>(1, 1);
    if (!texture->LoadImage(bytes, error)) return nullptr;
    return texture;
}

// Skipped pixels still count towards the position, so the rest stays aligned: with sourceX = -1
// and destX = 0, source column 0 lands in column 1. The wrap mode plays no part, and the version
// is not bumped.
void Texture2D::ReadPixels(const Texture& source, int sourceX, int sourceY, int blockWidth,
                           int blockHeight, int destX, int destY) {
    for (int j = 0; j < blockHeight; ++j) {
        const int sy = sourceY + j, dy = destY + j;
        if (sy < 0 || sy >= source.height() || dy < 0 || dy >= height()) continue;
        for (int i = 0; i < blockWidth; ++i) {
            const int sx = sourceX + i, dx = destX + i;
            if (sx < 0 || sx >= source.width() || dx < 0 || dx >= width()) continue;
            pixels_[static_cast<std::size_t>(dy) * width() + dx] =
                source.data()[static_cast<std::size_t>(sy) * source.width() + sx];
        }
    }
}

// ---- RenderTexture

RenderTexture::RenderTexture(int width, int height) : Texture(width, height) {
    // Replaces the Repeat default, so filtering at a border does not bleed in the opposite edge.
    SetWrapMode(TextureWrapMode::Clamp);
}

// Carries over size and pixels only; name, wrap and filter modes are the defaults of a new
// Texture2D.
std::shared_ptr<Texture2D> RenderTexture::ToTexture2D() const {
    auto copy = std::make_shared<Texture2D>(width(), height());
    copy->ReadPixels(*this, 0, 0, width(), height(), 0, 0);
    copy->Apply();
    return copy;
}

// Leaves the version as it is; MarkDrawn announces the change.
void RenderTexture::Fill(Color32 color) {
    std::fill(pixels_.begin(), pixels_.end(), color);
}

namespace {
// Holds a shared reference, so the active texture stays alive until SetActive replaces it or
// passes null.
std::shared_ptr<RenderTexture>& ActiveRenderTexture() {
    static std::shared_ptr<RenderTexture> active;
    return active;
}
}  // namespace

const std::shared_ptr<RenderTexture>& RenderTexture::active() {
    return ActiveRenderTexture();
}
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> texture) {
    ActiveRenderTexture() = std::move(texture);
}

namespace detail {
// Set by the render system to its latest screen frame (null when there is none).
const Texture* g_screenFrame = nullptr;
}  // namespace detail

void Texture2D::ReadPixels(Rect source, int destX, int destY) {
    const Texture* from = RenderTexture::active().get();
    if (from == nullptr) from = detail::g_screenFrame;
    if (from == nullptr) {
        Debug::LogWarning(
            "Texture2D.ReadPixels: no render texture is active and nothing is on screen");
        return;
    }
    // The casts drop fractions, so a rectangle starting at 2.7 reads from column 2.
    ReadPixels(*from, static_cast<int>(source.x), static_cast<int>(source.y),
               static_cast<int>(source.width), static_cast<int>(source.height), destX, destY);
}

// ---- Cubemap

Cubemap::Cubemap(int faceWidth, int faceHeight)
    : Texture(faceWidth, std::max(1, faceHeight) * 6), faceHeight_(std::max(1, faceHeight)) {
    // The face height is raised to 1 before multiplying by 6, since the base class would only
    // ensure one row in total, not one per face.
    SetWrapMode(TextureWrapMode::Clamp);
}

// Faces are stacked in enum order: with a face height of 4, row 1 of NegativeY (3) is row 13 of
// the whole image. Clamping y within the face keeps a read from slipping into its neighbour.
Color Cubemap::GetPixel(CubemapFace face, int x, int y) const {
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, faceHeight_ - 1);
    return pixels_[static_cast<std::size_t>(int(face) * faceHeight_ + y) * width() + x];
}

void Cubemap::SetPixel(CubemapFace face, int x, int y, Color color) {
    // The face test catches values cast from integers beyond the six faces, which would index past
    // the array.
    if (x < 0 || y < 0 || x >= width() || y >= faceHeight_ || int(face) > 5) return;
    pixels_[static_cast<std::size_t>(int(face) * faceHeight_ + y) * width() + x] = Color32(color);
}

std::vector<Color> Cubemap::GetPixels(CubemapFace face) const {
    std::vector<Color> out;
    out.reserve(static_cast<std::size_t>(width()) * faceHeight_);
    for (int y = 0; y < faceHeight_; ++y)
        for (int x = 0; x < width(); ++x) out.push_back(GetPixel(face, x, y));
    return out;
}

// Takes colours in the order GetPixels returns them, row by row from the bottom, so a face can be
// read, edited and written back. Apply is still needed afterwards.
bool Cubemap::SetPixels(const std::vector<Color>& colors, CubemapFace face) {
    if (colors.size() != static_cast<std::size_t>(width()) * faceHeight_ || int(face) > 5) {
        Debug::LogError("Cubemap.SetPixels: the number of colours does not match the face");
        return false;
    }
    for (int y = 0; y < faceHeight_; ++y)
        for (int x = 0; x < width(); ++x)
            SetPixel(face, x, y, colors[static_cast<std::size_t>(y) * width() + x]);
    return true;
}

// ---- textures by resource path

namespace {

Texture2DPtr PaintTexture(std::string_view resourcePath) {
    const std::filesystem::path file = Resources::FilePath(resourcePath, ".json");
    if (file.empty()) {
        Debug::LogError("Texture not found: " + Quoted(resourcePath));
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const std::optional<art::Canvas> canvas =
        art::Paint(text, std::string(resourcePath) + ".json", &error);
    if (!canvas) {
        Debug::LogError("Not a texture: " + Quoted(resourcePath) + " (" + error + ")");
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(canvas->width, canvas->height);
    // The canvas is painted top row first; textures keep the bottom row first.
    for (int y = 0; y < canvas->height; ++y) {
        std::copy_n(canvas->pixels.begin() + std::ptrdiff_t(canvas->height - 1 - y) * canvas->width,
                    canvas->width, texture->data() + std::ptrdiff_t(y) * canvas->width);
    }
    texture->SetName(std::string(resourcePath));
    texture->SetWrapMode(TextureWrapMode::Clamp);
    texture->Apply();
    return texture;
}

}  // namespace

// Failed loads are cached as null too, so a bad path is reported once and not tried again. Callers
// asking for the same path share one texture, and edits by one are visible to the others. The
// transparent comparator allows lookup by string_view without building a string.
Texture2DPtr Textures::Load(std::string_view resourcePath) {
    static std::map<std::string, Texture2DPtr, std::less<>> cache;
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    Texture2DPtr texture = PaintTexture(resourcePath);
    cache.emplace(std::string(resourcePath), texture);
    return texture;
}

}  // namespace engine

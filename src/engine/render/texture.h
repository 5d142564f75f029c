#pragma once
// Textures: RGBA8 pixel grids the renderer samples and game code reads and writes.
//
// Pixel (0, 0) is the bottom-left corner and rows run upwards, as in world space; PNG files
// are stored top row first, so encoding and decoding flip the rows. Textures are shared by
// std::shared_ptr (sprites, materials and renderers hold them); they are not scene objects.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/base.h"

namespace engine {

// How coordinates outside [0, 1) map back into the texture.
enum class TextureWrapMode : std::uint8_t { Repeat, Clamp, Mirror };
enum class FilterMode : std::uint8_t { Point, Bilinear };

// A rectangle of texels, half-open: columns [x0, x1), rows [y0, y1) (rows bottom first).
struct TexelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

namespace detail {
// The texel index of coordinate `i` on an axis of `size` texels under `wrap`.
int WrapCoord(int i, int size, TextureWrapMode wrap);
}  // namespace detail

class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = default;
    Texture& operator=(const Texture&) = default;

    int width() const { return width_; }
    int height() const { return height_; }
    Vector2 texelSize() const { return {1.0f / float(width_), 1.0f / float(height_)}; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    TextureWrapMode wrapMode() const { return wrapMode_; }
    void SetWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }
    FilterMode filterMode() const { return filterMode_; }
    void SetFilterMode(FilterMode mode) { filterMode_ = mode; }

    // Row-major pixels, bottom row first; width() * height() entries.
    const Color32* data() const { return pixels_.data(); }
    Color32* data() { return pixels_.data(); }
    // Bumped by every change (Apply, a draw into a render texture), so backends that keep
    // copies of the pixels know when to refresh them.
    std::uint64_t version() const { return version_; }

    // The texel at integer coordinates after the wrap mode (Clamp for Mirror is exact only
    // inside one mirrored period, which is all sampling needs).
    Color32 Texel(int x, int y) const;
    // Sampled at normalised coordinates with the texture's filter and wrap mode.
    Color Sample(float u, float v) const;
    Color Sample(float u, float v, TextureWrapMode wrap) const {
        return Sample(u, v, wrap, filterMode_);
    }
    Color Sample(float u, float v, TextureWrapMode wrap, FilterMode filter) const;

    // PNG bytes of the pixels (empty, with an error logged, when encoding fails).
    std::vector<std::uint8_t> EncodeToPNG() const;
    // JPEG bytes (quality 1..100, alpha dropped); empty, with an error logged, on failure.
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;

protected:
    Texture(int width, int height);
    std::vector<std::uint8_t> Encode(bool jpeg, int quality) const;
    void Resize(int width, int height);
    void Touch() { ++version_; }

    std::vector<Color32> pixels_;

private:
    int width_ = 0;
    int height_ = 0;
    std::string name_;
    TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
    FilterMode filterMode_ = FilterMode::Bilinear;
    std::uint64_t version_ = 1;
};

// A texture whose pixels game code owns. Changes are seen by draws after Apply().
class Texture2D : public Texture {
public:
    // Transparent black pixels. Sizes below 1 become 1.
    Texture2D(int width, int height);

    // Out-of-range coordinates follow the wrap mode on reads and are ignored on writes.
    Color GetPixel(int x, int y) const { return Texel(x, y); }
    // Always bilinear, whatever the filter mode.
    Color GetPixelBilinear(float u, float v) const {
        return Sample(u, v, wrapMode(), FilterMode::Bilinear);
    }
    void SetPixel(int x, int y, Color color);
    // The whole texture or a block, row by row from the bottom.
    std::vector<Color> GetPixels() const;
    std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
    std::vector<Color32> GetPixels32() const { return pixels_; }
    // False (nothing changed, error logged) when the count does not match the area or the
    // block leaves the texture.
    bool SetPixels(const std::vector<Color>& colors);
    bool SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors);
    bool SetPixels32(const std::vector<Color32>& colors);
    void Apply() { Touch(); }
    // New size, pixels cleared.
    void Reinitialize(int width, int height);

    // Replaces size and pixels with the decoded PNG or JPEG. On failure returns false, keeps
    // the texture as it was and, when given, says why in `error`.
    bool LoadImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    // A new texture from PNG or JPEG bytes, or null with the reason in `error`.
    static std::shared_ptr<Texture2D> Decode(std::span<const std::uint8_t> bytes,
                                             std::string* error = nullptr);
    // Copies a block of another texture (a render texture, the last screen frame) into this
    // one at (destX, destY). The parts outside either texture are skipped.
    void ReadPixels(const Texture& source, int sourceX, int sourceY, int blockWidth,
                    int blockHeight, int destX, int destY);
    // The same from the active render texture, or from the latest screen frame when none is
    // active (nothing is read, with a warning, when neither exists).
    void ReadPixels(Rect source, int destX, int destY);
};

// A texture a camera draws into. Game code reads it (ReadPixels, ToTexture2D) but does not
// write it; the renderer clears and fills it once per frame for every camera that targets it.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height);

    Color GetPixel(int x, int y) const { return Texel(x, y); }
    // A copy of the current pixels.
    std::shared_ptr<Texture2D> ToTexture2D() const;

    // For the renderer: the pixels it draws into.
    Color32* MutablePixels() { return pixels_.data(); }
    void MarkDrawn() { Touch(); }
    void Fill(Color32 color);

    // The render texture Texture2D::ReadPixels reads from (null: the screen).
    static const std::shared_ptr<RenderTexture>& active();
    static void SetActive(std::shared_ptr<RenderTexture> texture);
};

// Six square-or-not faces of equal size, numbered +X 0, -X 1, +Y 2, -Y 3, +Z 4, -Z 5, each
// with pixel (0, 0) at its bottom-left. Stored one face above the other.
enum class CubemapFace : std::uint8_t {
    PositiveX,
    NegativeX,
    PositiveY,
    NegativeY,
    PositiveZ,
    NegativeZ
};

class Cubemap : public Texture {
public:
    // Faces of `faceWidth` x `faceHeight` (sizes below 1 become 1), transparent black.
    Cubemap(int faceWidth, int faceHeight);
    explicit Cubemap(int size) : Cubemap(size, size) {}

    int faceWidth() const { return width(); }
    int faceHeight() const { return faceHeight_; }
    // Outside the face: clamped to its edge.
    Color GetPixel(CubemapFace face, int x, int y) const;
    void SetPixel(CubemapFace face, int x, int y, Color color);  // outside: ignored
    std::vector<Color> GetPixels(CubemapFace face) const;
    bool SetPixels(const std::vector<Color>& colors, CubemapFace face);  // false: wrong count
    void Apply() { Touch(); }

private:
    int faceHeight_;
};

using TexturePtr = std::shared_ptr<Texture>;
using Texture2DPtr = std::shared_ptr<Texture2D>;
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

// Textures by resource path: "<path>.json" holding a sprite-art description (the form is in
// sprite.h) anywhere under the content root, painted into a texture of its own (clamped,
// bilinear) the first time it is asked for and cached for the process. None, with one error
// line, when there is no such file or the file does not describe a picture (a template, a
// data asset, art that does not paint).
namespace Textures {
Texture2DPtr Load(std::string_view resourcePath);
}  // namespace Textures

}  // namespace engine

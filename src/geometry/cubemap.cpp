/*
 * Turns a cubemap into flat pictures and writes them as PNG. The cross and strip layouts copy
 * whole faces onto a sheet, while the cylindrical and spherical pictures compute a direction for
 * each pixel and look up the cube's colour there. That lookup picks a face, finds where the
 * direction meets the unit cube and converts the point to a pixel of the face. The fast variants
 * store the directions as colours in a mapping texture and let a shader do the lookup in one draw,
 * so RegisterDirectionalMappingShader has to run before them.
 */
#include "geometry/cubemap.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>

namespace Odlumex {

using engine::Color;
using engine::Cubemap;
using engine::CubemapFace;
using engine::Texture2D;
using engine::Vector3;
using Texture2DPtr = std::shared_ptr<Texture2D>;

namespace {

constexpr float kPi = 3.1415927f;

// Truncation towards zero of a pixel coordinate, kept on the face: a coordinate of exactly
// 1 (a tie between two faces) would otherwise name the pixel just past the edge.
int PixelIndex(float coordinate, int size) {
    const float scaled = coordinate * float(size);
    // Written as a negated test so that NaN also gives 0 and never reaches the integer cast. On a
    // face of 64 pixels, 0.99 gives 63, and so does 1.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= float(size)) return size - 1;
    return static_cast<int>(scaled);
}

// Moves each component from -1..1 to 0..1 so it fits a colour channel; the directional mapping
// shader undoes this with 2 * c - 1.
Color Encode(Vector3 d) { return {0.5f + 0.5f * d.x, 0.5f + 0.5f * d.y, 0.5f + 0.5f * d.z, 1.0f}; }

// x runs once around the horizon and y from straight down at 0 to straight up. A quarter across,
// theta is 0 and the horizon is (-1, 0, 0); halfway across it is (0, 0, 1). At y/h = 0.5 the
// direction lies on the horizon, and at 0.75 the Slerp weight is 0.5, which tilts it 45 degrees
// upwards.
Vector3 CylindricalDirection(int x, int y, int w, int h) {
    const float theta = (float(x) / float(w) - 0.25f) * 2.0f * kPi;
    const float c = float(y) / float(h);
    const Vector3 horizon(-std::cos(theta), 0.0f, std::sin(theta));
    return c > 0.5f ? Vector3::Slerp(horizon, Vector3(0, 1, 0), 2.0f * (c - 0.5f))
                    : Vector3::Slerp(horizon, Vector3(0, -1, 0), 1.0f - 2.0f * c);
}

// The mirror-ball direction of a pixel, or none outside the disc. Rounding can leave the
// radicand slightly below 0 at the disc's edge; it counts as 0 there.
bool SphericalDirection(int x, int y, int w, int h, Vector3& dir) {
    const float f = float(x) / float(w), c = float(y) / float(h);
    // dir stays untouched here, so callers must test the result and supply their own background.
    if (engine::Vector2::Distance({f, c}, {0.5f, 0.5f}) > 0.5f) return false;
    const float X = 2.0f * f - 1.0f, Y = 2.0f * c - 1.0f;
    const float r2 = X * X + Y * Y;
    const float s = std::sqrt(std::max(0.0f, 1.0f - r2));
    // The result has unit length. The centre gives (0, 0, 1), X = 0.6 with Y = 0 gives s = 0.8 and
    // (0.96, 0, 0.28), and the rim gives (0, 0, -1) all the way round.
    dir = {2.0f * s * X, 2.0f * s * Y, 1.0f - 2.0f * r2};
    return true;
}

// Calls pixel once for each position, row by row from y = 0, and stores the colours in that same
// order for SetPixels.
Texture2DPtr Fill(int w, int h, const std::function<Color(int, int)>& pixel) {
    auto tex = std::make_shared<Texture2D>(w, h);
    std::vector<Color> colors(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) colors[static_cast<std::size_t>(x + y * w)] = pixel(x, y);
    tex->SetPixels(colors);
    tex->Apply();
    return tex;
}

// A face's place on the sheet, counted in blocks of one face and before the half turn that Layout
// applies at the end. reversed turns the face itself by 180 degrees beforehand, so the two turns
// cancel and its pixels keep their own order.
struct BlockPlace {
    CubemapFace face;
    int bx, by;
    bool reversed;
};

// Copies the faces to their blocks and returns the sheet turned by 180 degrees. Block (bx, by)
// therefore ends up at (columns - 1 - bx, rows - 1 - by): on a 4x3 sheet, (0, 1) becomes (3, 1).
// Blocks that are not listed are never written.
Texture2DPtr Layout(const Cubemap& cube, int columns, int rows,
                    std::initializer_list<BlockPlace> blocks) {
    const int W = cube.faceWidth(), H = cube.faceHeight();
    Texture2D sheet(columns * W, rows * H);
    for (const BlockPlace& b : blocks) {
        std::vector<Color> pixels = cube.GetPixels(b.face);
        // Reversing a row-by-row pixel array sends (x, y) to (W - 1 - x, H - 1 - y), which is a
        // half turn.
        if (b.reversed) Extensions::ArrayExtensions::Reverse(pixels);
        sheet.SetPixels(b.bx * W, b.by * H, W, H, pixels);
    }
    sheet.Apply();
    return Extensions::Texture2DExtensions::Rotate180(sheet);
}

// A non-owning handle, for handing a texture the caller owns to a material for one draw.
engine::TexturePtr Borrow(const engine::Texture& texture) {
    // Sharing ownership with an empty handle means nothing is counted or deleted, so the texture
    // has to outlive the material. The const_cast is needed because the handle type is not const.
    return engine::TexturePtr(engine::TexturePtr(), const_cast<engine::Texture*>(&texture));
}

}  // namespace

namespace Utils::CubemapUtils {

// Picks the axis with the largest absolute component. The comparisons are strict, so ties move on
// from X to Y to Z: (1, 1, 0) gives PositiveY and (1, 1, 1) gives PositiveZ. The zero vector ends
// at NegativeZ.
CubemapFace GetFace(Vector3 dir) {
    const float ax = std::fabs(dir.x), ay = std::fabs(dir.y), az = std::fabs(dir.z);
    if (ax > ay && ax > az) return dir.x > 0 ? CubemapFace::PositiveX : CubemapFace::NegativeX;
    if (ay > az) return dir.y > 0 ? CubemapFace::PositiveY : CubemapFace::NegativeY;
    return dir.z > 0 ? CubemapFace::PositiveZ : CubemapFace::NegativeZ;
}

// The normals point into the cube, and a point p lies on the plane when Dot(normal, p) + distance
// is 0. For PositiveX that is -x + 1 = 0, so x = 1.
Plane GetPlane(CubemapFace face) {
    switch (face) {
        case CubemapFace::PositiveX: return {{-1, 0, 0}, 1};
        case CubemapFace::NegativeX: return {{1, 0, 0}, 1};
        case CubemapFace::PositiveY: return {{0, -1, 0}, 1};
        case CubemapFace::NegativeY: return {{0, 1, 0}, 1};
        case CubemapFace::PositiveZ: return {{0, 0, -1}, 1};
        case CubemapFace::NegativeZ: return {{0, 0, 1}, 1};
    }
    return {{0, 0, 1}, 1};
}

// Stretches the direction until it meets the face's plane. (2, 1, 0) on PositiveX has a dot
// product of about -0.894, so enter is about 1.118 and the point is (1, 0.5, 0). The face must be
// one the direction points towards: a parallel direction divides by zero, and an opposite one
// gives a negative enter.
Vector3 GetIntersectionPoint(CubemapFace face, Vector3 dir) {
    const Plane plane = GetPlane(face);
    const Vector3 d = dir.normalized();
    const float enter = -plane.distance / Vector3::Dot(d, plane.normal);
    return d * enter;
}

Vector3 GetIntersectionPoint(Vector3 dir) { return GetIntersectionPoint(GetFace(dir), dir); }

// Exact float comparison works because equal ratios round to the same float: 400x300 and 1024x768
// both match 4/3. One pixel too many, as in 401x300, matches nothing, so it logs the error and is
// treated as Cylindrical.
CubeMappingType GetCubeMappingType(int width, int height) {
    const float r = float(width) / float(height);
    if (r == 1.0f) return CubeMappingType::Spherical;
    if (r == 2.0f) return CubeMappingType::Cylindrical;
    if (r == 4.0f / 3.0f) return CubeMappingType::Faces4x3;
    if (r == 0.75f) return CubeMappingType::Faces3x4;
    if (r == 6.0f) return CubeMappingType::Faces6x1;
    if (r == 1.0f / 6.0f) return CubeMappingType::Faces1x6;
    engine::Debug::LogError(
        engine::Format("Ratio {0} does not match any standard cubemap import type", r));
    return CubeMappingType::Cylindrical;
}

CubeMappingType GetCubeMappingType(const engine::Texture& texture) {
    return GetCubeMappingType(texture.width(), texture.height());
}

}  // namespace Utils::CubemapUtils

namespace Utils::TextureGenerator {

Texture2DPtr SphericalMapping(int width, int height) {
    return Fill(width, height, [&](int x, int y) {
        Vector3 d;
        // Outside the disc the colour decodes to (0, 0, -1), the same direction as the rim, so the
        // corners continue the edge.
        return SphericalDirection(x, y, width, height, d) ? Encode(d) : Color(0.5f, 0.5f, 0, 1);
    });
}

Texture2DPtr CylindricalMapping(int width, int height) {
    return Fill(width, height,
                [&](int x, int y) { return Encode(CylindricalDirection(x, y, width, height)); });
}

Texture2DPtr PerlinNoise(int width, int height) {
    return Fill(width, height, [&](int x, int y) {
        // Both coordinates stay within 0..1, so a larger texture samples the same patch of noise
        // more finely instead of showing more of it.
        const float g = engine::Mathf::PerlinNoise(float(x) / float(width), float(y) / float(height));
        return Color(g, g, g, 1.0f);
    });
}

}  // namespace Utils::TextureGenerator

namespace Extensions::CubemapExtensions {

// Makes the lookup available under kDirectionalMappingShader, the name
// SaveToPNGWithDirectionalMapping searches for. A missing texture, or a _Cube that is not a
// Cubemap, draws clear pixels.
void RegisterDirectionalMappingShader() {
    engine::Shader::Register(kDirectionalMappingShader, [](const engine::FragmentInput& in) {
        const engine::Texture* map = in.GetTexture("_DirMap");
        const auto* cube = dynamic_cast<const Cubemap*>(in.GetTexture("_Cube"));
        if (map == nullptr || cube == nullptr) return Color::clear();
        // Point filtering matters because the colours are directions: blending two neighbours
        // could yield a direction that belongs to neither. Clamp keeps the opposite edge from
        // being read.
        const Color c = map->Sample(in.uv.x, in.uv.y, engine::TextureWrapMode::Clamp,
                                    engine::FilterMode::Point);
        // The decoded vector need not have unit length, since the lookup normalizes it.
        return GetColorInDirection(*cube, {2 * c.r - 1, 2 * c.g - 1, 2 * c.b - 1});
    });
}

Texture2DPtr FaceToTexture2D(const Cubemap& cube, CubemapFace face) {
    auto tex = std::make_shared<Texture2D>(cube.faceWidth(), cube.faceHeight());
    tex->SetPixels(cube.GetPixels(face));
    return tex;
}

// Returns the colour of a single pixel, without blending neighbours or faces. For (2, 1, 0) the
// face is PositiveX and p is (1, 0.5, 0), so u = 0.5 and v = 0.25, which on a 64 pixel face is
// pixel (32, 16).
Color GetColorInDirection(const Cubemap& cube, Vector3 dir) {
    const CubemapFace face = Utils::CubemapUtils::GetFace(dir);
    const Vector3 p = Utils::CubemapUtils::GetIntersectionPoint(face, dir);
    float u = 0, v = 0;
    // The coordinate that is fixed at 1 or -1 on the face is left out, and the other two become u
    // and v. The signs follow each face's own pixel order; on the four side faces v falls as y
    // rises, so row 0 holds the largest y.
    switch (face) {
        case CubemapFace::PositiveX: u = 0.5f - 0.5f * p.z, v = 0.5f - 0.5f * p.y; break;
        case CubemapFace::NegativeX: u = 0.5f + 0.5f * p.z, v = 0.5f - 0.5f * p.y; break;
        case CubemapFace::PositiveY: u = 0.5f + 0.5f * p.x, v = 0.5f + 0.5f * p.z; break;
        case CubemapFace::NegativeY: u = 0.5f + 0.5f * p.x, v = 0.5f - 0.5f * p.z; break;
        case CubemapFace::PositiveZ: u = 0.5f + 0.5f * p.x, v = 0.5f - 0.5f * p.y; break;
        case CubemapFace::NegativeZ: u = 0.5f - 0.5f * p.x, v = 0.5f - 0.5f * p.y; break;
    }
    return cube.GetPixel(face, PixelIndex(u, cube.faceWidth()), PixelIndex(v, cube.faceHeight()));
}

// After the half turn the middle row reads PositiveX, PositiveZ, NegativeX, NegativeZ from x = 0,
// with PositiveY and NegativeY in the column of PositiveZ.
Texture2DPtr Get4x3Texture2D(const Cubemap& cube) {
    return Layout(cube, 4, 3,
                  {{CubemapFace::NegativeZ, 0, 1, false}, {CubemapFace::NegativeX, 1, 1, false},
                   {CubemapFace::PositiveZ, 2, 1, false}, {CubemapFace::PositiveX, 3, 1, false},
                   {CubemapFace::PositiveY, 2, 0, false}, {CubemapFace::NegativeY, 2, 2, false}});
}

// NegativeZ joins NegativeY along their shared edge at y = -1, z = -1. It is reversed so that the
// pixels on both sides of that edge line up after the final turn.
Texture2DPtr Get3x4Texture2D(const Cubemap& cube) {
    return Layout(cube, 3, 4,
                  {{CubemapFace::NegativeX, 0, 1, false}, {CubemapFace::PositiveZ, 1, 1, false},
                   {CubemapFace::PositiveX, 2, 1, false}, {CubemapFace::PositiveY, 1, 0, false},
                   {CubemapFace::NegativeY, 1, 2, false}, {CubemapFace::NegativeZ, 1, 3, true}});
}

// After the half turn the order from x = 0 is PositiveX, NegativeX, PositiveY, NegativeY,
// NegativeZ, PositiveZ. The two Y faces are reversed and so keep their own pixel order.
Texture2DPtr Get6x1Texture2D(const Cubemap& cube) {
    return Layout(cube, 6, 1,
                  {{CubemapFace::PositiveZ, 0, 0, false}, {CubemapFace::NegativeZ, 1, 0, false},
                   {CubemapFace::NegativeY, 2, 0, true}, {CubemapFace::PositiveY, 3, 0, true},
                   {CubemapFace::NegativeX, 4, 0, false}, {CubemapFace::PositiveX, 5, 0, false}});
}

// Uses the order of the 6x1 strip, counted from the highest row down to row 0.
Texture2DPtr Get1x6Texture2D(const Cubemap& cube) {
    return Layout(cube, 1, 6,
                  {{CubemapFace::PositiveX, 0, 0, false}, {CubemapFace::NegativeX, 0, 1, false},
                   {CubemapFace::PositiveY, 0, 2, true}, {CubemapFace::NegativeY, 0, 3, true},
                   {CubemapFace::NegativeZ, 0, 4, false}, {CubemapFace::PositiveZ, 0, 5, false}});
}

// Four faces fit around the horizon and two from straight down to straight up, hence the size.
// With square faces the ratio is 2, which GetCubeMappingType recognises as Cylindrical.
Texture2DPtr GetCylindricalTexture2D(const Cubemap& cube) {
    const int w = 4 * cube.faceWidth(), h = 2 * cube.faceHeight();
    return Fill(w, h, [&](int x, int y) {
        return GetColorInDirection(cube, CylindricalDirection(x, y, w, h));
    });
}

Texture2DPtr GetSphericalTexture2D(const Cubemap& cube) {
    const int w = 2 * cube.faceWidth(), h = 2 * cube.faceHeight();
    // The rim of the disc also looks along -Z, so the corners get the colour the disc ends with.
    const Color background = GetColorInDirection(cube, {0, 0, -1});
    return Fill(w, h, [&](int x, int y) {
        Vector3 d;
        return SphericalDirection(x, y, w, h, d) ? GetColorInDirection(cube, d) : background;
    });
}

// This and the next five functions return nothing; a file that cannot be written shows up as the
// error logged by Texture2DExtensions::SaveToPNG.
void SaveTo4x3PNG(const Cubemap& cube, const std::string& path) {
    Texture2DExtensions::SaveToPNG(*Get4x3Texture2D(cube), path);
}
void SaveTo3x4PNG(const Cubemap& cube, const std::string& path) {
    Texture2DExtensions::SaveToPNG(*Get3x4Texture2D(cube), path);
}
void SaveTo6x1PNG(const Cubemap& cube, const std::string& path) {
    Texture2DExtensions::SaveToPNG(*Get6x1Texture2D(cube), path);
}
void SaveTo1x6PNG(const Cubemap& cube, const std::string& path) {
    Texture2DExtensions::SaveToPNG(*Get1x6Texture2D(cube), path);
}
void SaveToCylindricalPNG(const Cubemap& cube, const std::string& path) {
    Texture2DExtensions::SaveToPNG(*GetCylindricalTexture2D(cube), path);
}
void SaveToSphericalPNG(const Cubemap& cube, const std::string& path) {
    Texture2DExtensions::SaveToPNG(*GetSphericalTexture2D(cube), path);
}

void SaveToPNG(const Cubemap& cube, const std::string& path, Utils::CubeMappingType mapping) {
    using Utils::CubeMappingType;
    switch (mapping) {
        case CubeMappingType::Spherical: SaveToSphericalPNG(cube, path); break;
        case CubeMappingType::Cylindrical: SaveToCylindricalPNG(cube, path); break;
        case CubeMappingType::Faces4x3: SaveTo4x3PNG(cube, path); break;
        case CubeMappingType::Faces3x4: SaveTo3x4PNG(cube, path); break;
        case CubeMappingType::Faces6x1: SaveTo6x1PNG(cube, path); break;
        case CubeMappingType::Faces1x6: SaveTo1x6PNG(cube, path); break;
        // A value outside the six layouts writes no file.
        default: break;
    }
}

// Gives a picture of the same size as SaveToCylindricalPNG. The directions pass through a
// texture's colour channels on the way, so a pixel near a boundary can come out as its neighbour.
void FastSaveToCylindricalPNG(const Cubemap& cube, const std::string& path) {
    // The mapping is a temporary that lives until this call returns, which is long enough for the
    // borrowed handle made from it.
    SaveToPNGWithDirectionalMapping(
        cube, path,
        *Utils::TextureGenerator::CylindricalMapping(4 * cube.faceWidth(), 2 * cube.faceHeight()));
}

void FastSaveToSphericalPNG(const Cubemap& cube, const std::string& path) {
    SaveToPNGWithDirectionalMapping(
        cube, path,
        *Utils::TextureGenerator::SphericalMapping(2 * cube.faceWidth(), 2 * cube.faceHeight()));
}

// The mapping decides the picture's size and which direction each pixel shows, so a custom map
// gives a custom projection. Its colours must be encoded as Encode does.
void SaveToPNGWithDirectionalMapping(const Cubemap& cube, const std::string& path,
                                     const Texture2D& mapping) {
    const engine::Shader* shader = engine::Shader::Find(kDirectionalMappingShader);
    if (shader == nullptr) {
        engine::Debug::LogError(std::string("Cubemap: the shader \"") + kDirectionalMappingShader +
                                "\" is not registered; nothing written to " + path);
        return;
    }
    engine::Material material(shader);
    material.SetTexture("_DirMap", Borrow(mapping));
    material.SetTexture("_Cube", Borrow(cube));
    auto target = std::make_shared<engine::RenderTexture>(mapping.width(), mapping.height());
    // The shader reads just _DirMap and _Cube, so the picture passed as the source has no
    // influence on the result.
    engine::Graphics::Blit(target.get(), *target, &material);
    RenderTextureExtensions::SaveToPNG(target, path);
}

}  // namespace Extensions::CubemapExtensions

namespace Extensions::Texture2DExtensions {

namespace {
// Sends each source pixel to the place target names for it. The writes go straight into the pixel
// buffer without a bounds check, so target must stay inside outW by outH, and it must be
// one-to-one or some output pixels are never set.
Texture2DPtr Remap(const Texture2D& tex, int outW, int outH,
                   const std::function<std::pair<int, int>(int, int)>& target) {
    auto out = std::make_shared<Texture2D>(outW, outH);
    const engine::Color32* src = tex.data();
    engine::Color32* dst = out->data();
    const int W = tex.width(), H = tex.height();
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const auto [tx, ty] = target(x, y);
            dst[tx + ty * outW] = src[x + y * W];
        }
    }
    out->Apply();
    return out;
}
}  // namespace

Texture2DPtr RotateClockwise90(const Texture2D& tex) {
    const int W = tex.width(), H = tex.height();
    return Remap(tex, H, W, [&](int x, int y) { return std::pair{H - 1 - y, W - 1 - x}; });
}

Texture2DPtr RotateCounterclockwise90(const Texture2D& tex) {
    return Remap(tex, tex.height(), tex.width(), [](int x, int y) { return std::pair{y, x}; });
}

// In a 3x2 picture (0, 0) goes to (2, 1). Layout depends on this being the same turn as reversing
// a pixel array.
Texture2DPtr Rotate180(const Texture2D& tex) {
    const int W = tex.width(), H = tex.height();
    return Remap(tex, W, H, [&](int x, int y) { return std::pair{W - 1 - x, H - 1 - y}; });
}

bool SaveToPNG(const Texture2D& tex, const std::string& path) {
    const std::vector<std::uint8_t> bytes = tex.EncodeToPNG();
    // An empty encoding returns before the file is opened, so an existing file at path is left as
    // it was.
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the test has to follow it: it then catches a failed
    // open, write or flush alike.
    out.close();
    if (!out) {
        engine::Debug::LogError("Texture: could not write " + path);
        return false;
    }
    return true;
}

}  // namespace Extensions::Texture2DExtensions

namespace Extensions::RenderTextureExtensions {

// ReadPixels reads from the active render texture, so rt is made active first. Afterwards no
// render texture is active, whatever was set before the call. rt must not be null.
Texture2DPtr ToTexture2D(const std::shared_ptr<engine::RenderTexture>& rt) {
    auto tex = std::make_shared<Texture2D>(rt->width(), rt->height());
    engine::RenderTexture::SetActive(rt);
    tex->ReadPixels(engine::Rect(0, 0, float(rt->width()), float(rt->height())), 0, 0);
    tex->Apply();
    engine::RenderTexture::SetActive(nullptr);
    return tex;
}

bool SaveToPNG(const std::shared_ptr<engine::RenderTexture>& rt, const std::string& path) {
    return Texture2DExtensions::SaveToPNG(*ToTexture2D(rt), path);
}

}  // namespace Extensions::RenderTextureExtensions

}  // namespace Odlumex

#pragma once
// Environment texture tools: sampling a cubemap by direction, unfolding it into one 2D
// texture (four face layouts, a cylindrical panorama, a mirror-ball image) on the processor or
// through the directional-mapping shader, direction-map and noise textures, turning and
// saving textures, and the array helpers the layouts use.
//
// Textures are RGBA8 without mipmaps, pixel (0, 0) at the bottom left; a texture is released
// when its last shared_ptr goes. Saving writes PNG files, replacing what was there; a file that
// cannot be written logs an error.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/render/render.h"

namespace Odlumex::Utils {

enum class CubeMappingType { Spherical, Cylindrical, Faces4x3, Faces3x4, Faces6x1, Faces1x6 };

// A plane n . p + distance = 0, its unit normal pointing back towards the origin.
struct Plane {
    engine::Vector3 normal;
    float distance = 0.0f;
};

namespace CubemapUtils {
// The dominant axis of dir; ties go to the later axis (y before x, z before both).
engine::CubemapFace GetFace(engine::Vector3 dir);
// The face's plane at distance 1 from the origin.
Plane GetPlane(engine::CubemapFace face);
engine::Vector3 GetIntersectionPoint(engine::CubemapFace face, engine::Vector3 dir);
engine::Vector3 GetIntersectionPoint(engine::Vector3 dir);
// By the float ratio width / height; a ratio of no layout logs an error and gives Cylindrical.
CubeMappingType GetCubeMappingType(int width, int height);
CubeMappingType GetCubeMappingType(const engine::Texture& texture);
}  // namespace CubemapUtils

namespace TextureGenerator {
// Direction maps: each pixel holds (0.5 + 0.5 d, 1) of its direction d.
std::shared_ptr<engine::Texture2D> SphericalMapping(int width, int height);
std::shared_ptr<engine::Texture2D> CylindricalMapping(int width, int height);
std::shared_ptr<engine::Texture2D> PerlinNoise(int width, int height);
}  // namespace TextureGenerator

}  // namespace Odlumex::Utils

namespace Odlumex::Extensions {

namespace CubemapExtensions {
// The name the directional-mapping shader is registered under.
inline constexpr const char* kDirectionalMappingShader = "Odlumex/DirectionalMapping";
// Registers that shader: a program that outputs, for each pixel, the colour of "_Cube" in the
// direction encoded in "_DirMap" (both point-sampled).
void RegisterDirectionalMappingShader();

std::shared_ptr<engine::Texture2D> FaceToTexture2D(const engine::Cubemap& cube,
                                                   engine::CubemapFace face);
engine::Color GetColorInDirection(const engine::Cubemap& cube, engine::Vector3 dir);
std::shared_ptr<engine::Texture2D> Get4x3Texture2D(const engine::Cubemap& cube);
std::shared_ptr<engine::Texture2D> Get3x4Texture2D(const engine::Cubemap& cube);
std::shared_ptr<engine::Texture2D> Get6x1Texture2D(const engine::Cubemap& cube);
std::shared_ptr<engine::Texture2D> Get1x6Texture2D(const engine::Cubemap& cube);
// 4W x 2H: left to right -Z, -X, +Z, +X; the bottom row looks straight down.
std::shared_ptr<engine::Texture2D> GetCylindricalTexture2D(const engine::Cubemap& cube);
// 2W x 2H: the view of a mirror ball from -Z; outside the disc the colour straight behind.
std::shared_ptr<engine::Texture2D> GetSphericalTexture2D(const engine::Cubemap& cube);

void SaveTo4x3PNG(const engine::Cubemap& cube, const std::string& path);
void SaveTo3x4PNG(const engine::Cubemap& cube, const std::string& path);
void SaveTo6x1PNG(const engine::Cubemap& cube, const std::string& path);
void SaveTo1x6PNG(const engine::Cubemap& cube, const std::string& path);
void SaveToCylindricalPNG(const engine::Cubemap& cube, const std::string& path);
void SaveToSphericalPNG(const engine::Cubemap& cube, const std::string& path);
// Any other mapping value writes nothing.
void SaveToPNG(const engine::Cubemap& cube, const std::string& path,
               Utils::CubeMappingType mapping);
void FastSaveToCylindricalPNG(const engine::Cubemap& cube, const std::string& path);
void FastSaveToSphericalPNG(const engine::Cubemap& cube, const std::string& path);
// Draws a render texture of the mapping's size onto itself through the directional-mapping
// shader and saves it. Without the shader, or for an empty mapping, an error and no file.
void SaveToPNGWithDirectionalMapping(const engine::Cubemap& cube, const std::string& path,
                                     const engine::Texture2D& mapping);
}  // namespace CubemapExtensions

namespace Texture2DExtensions {
// H x W: pixel (H - 1 - y, W - 1 - x) takes (x, y), a mirror about the anti-diagonal.
std::shared_ptr<engine::Texture2D> RotateClockwise90(const engine::Texture2D& tex);
// H x W: pixel (y, x) takes (x, y), the transpose.
std::shared_ptr<engine::Texture2D> RotateCounterclockwise90(const engine::Texture2D& tex);
std::shared_ptr<engine::Texture2D> Rotate180(const engine::Texture2D& tex);
bool SaveToPNG(const engine::Texture2D& tex, const std::string& path);
}  // namespace Texture2DExtensions

namespace RenderTextureExtensions {
std::shared_ptr<engine::Texture2D> ToTexture2D(const std::shared_ptr<engine::RenderTexture>& rt);
bool SaveToPNG(const std::shared_ptr<engine::RenderTexture>& rt, const std::string& path);
}  // namespace RenderTextureExtensions

namespace ArrayExtensions {
template <class T>
std::vector<T>& Reverse(std::vector<T>& array) {
    std::reverse(array.begin(), array.end());
    return array;
}
template <class T>
std::vector<T> Subarray(const std::vector<T>& array, int start, int length) {
    return std::vector<T>(array.begin() + start, array.begin() + start + length);
}
// The caller keeps start + range.size() within the array.
template <class T>
std::vector<T>& SetRange(std::vector<T>& array, int start, const std::vector<T>& range) {
    std::copy(range.begin(), range.end(), array.begin() + start);
    return array;
}
}  // namespace ArrayExtensions

}  // namespace Odlumex::Extensions

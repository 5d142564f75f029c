#pragma once
// Textures by resource path, one instance per file for the process, shared by every field
// that names it (so a camera drawing into "Shop/ShipPreview" and the raw image showing
// "Shop/ShipPreview" hold the same render texture).
//
// A path names, tried in this order:
//   "<path>.json"   a render texture: { "kind": "renderTexture", "width": W, "height": H,
//                   "filterMode": "Point" | "Bilinear", "wrapMode": "Repeat" | "Clamp" |
//                   "Mirror" } (the last two optional: Bilinear and Clamp)
//   "<path>.png"    an image, decoded into a Texture2D
//   "<path>.jpg"
// A path with none of these files, or a file that does not read, is none with one log line.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/object/object.h"
#include "engine/render/texture.h"

namespace engine {

namespace Textures {
// The cached texture of `resourcePath`, or null (logged).
TexturePtr Load(std::string_view resourcePath);
// Forgets the cache; holders keep their textures.
void UnloadAll();
}  // namespace Textures

namespace detail {
void LogWrongTextureKind(std::string_view resourcePath, std::string_view wanted);
template <class T>
constexpr std::string_view TextureKindName() {
    if constexpr (std::is_same_v<T, RenderTexture>) return "a render texture";
    else if constexpr (std::is_same_v<T, Texture2D>) return "an image";
    else return "a texture";
}
}  // namespace detail

// A texture field in content ("shipPreviewTexture": "Shop/ShipPreview"). T is Texture (any
// kind), Texture2D or RenderTexture; a file of another kind leaves the field none (logged).
template <class T = Texture>
class TextureRef final : public ResourceSlot {
public:
    TextureRef() = default;
    std::string GetPath() const override { return path_; }
    void SetPath(std::string_view path) override {
        path_ = std::string(path);
        texture_ = nullptr;
        if (path_.empty()) return;
        const TexturePtr loaded = Textures::Load(path_);
        texture_ = std::dynamic_pointer_cast<T>(loaded);
        if (loaded && !texture_) detail::LogWrongTextureKind(path_, detail::TextureKindName<T>());
    }
    const std::shared_ptr<T>& get() const { return texture_; }
    T* operator->() const { return texture_.get(); }
    explicit operator bool() const { return texture_ != nullptr; }
    // Set from code: no path.
    void Set(std::shared_ptr<T> texture) {
        texture_ = std::move(texture);
        path_.clear();
    }

private:
    std::string path_;
    std::shared_ptr<T> texture_;
};

}  // namespace engine

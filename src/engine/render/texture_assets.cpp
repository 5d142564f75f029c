#include "engine/render/texture_assets.h"

#include <filesystem>
#include <initializer_list>
#include <map>
#include <utility>

#include "engine/base/base.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {

using content::Json;

// Keyed by file, so a test that points the content root elsewhere gets its own textures.
std::map<std::filesystem::path, TexturePtr>& Cache() {
    static std::map<std::filesystem::path, TexturePtr> cache;
    return cache;
}

int Side(const content::DescriptionObject& d, std::string_view key) {
    const Json& v = d.Require(key);
    if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 8192)
        content::Fail(d.At(key), "must be a whole number of pixels from 1 to 8192");
    return v.get<int>();
}

template <class E>
E Choice(const content::DescriptionObject& d, std::string_view key,
         std::initializer_list<std::pair<std::string_view, E>> names, E fallback) {
    const Json* v = d.Get(key);
    if (v == nullptr) return fallback;
    std::string allowed;
    for (const auto& [name, value] : names) {
        if (v->is_string() && v->get<std::string>() == name) return value;
        allowed += (allowed.empty() ? "" : ", ") + Quoted(name);
    }
    content::Fail(d.At(key), "must be one of " + allowed);
}

TexturePtr ReadRenderTexture(const std::filesystem::path& file, std::string_view resourcePath) {
    const std::string shown = content::ShownName(resourcePath, ".json");
    const std::optional<std::string> text = content::ReadFile(file, shown);
    if (!text) return nullptr;
    RenderTexturePtr texture;
    std::string error;
    const bool read = content::ReadDescription(
        *text, shown,
        [&](const Json& root) {
            const content::DescriptionObject d(root, "",
                                               {"kind", "width", "height", "filterMode", "wrapMode"});
            if (d.Text("kind", "") != "renderTexture")
                content::Fail(d.At("kind"), "must be \"renderTexture\"");
            texture = std::make_shared<RenderTexture>(Side(d, "width"), Side(d, "height"));
            texture->SetFilterMode(Choice(d, "filterMode",
                                          {{"Point", FilterMode::Point},
                                           {"Bilinear", FilterMode::Bilinear}},
                                          FilterMode::Bilinear));
            texture->SetWrapMode(Choice(d, "wrapMode",
                                        {{"Repeat", TextureWrapMode::Repeat},
                                         {"Clamp", TextureWrapMode::Clamp},
                                         {"Mirror", TextureWrapMode::Mirror}},
                                        TextureWrapMode::Clamp));
        },
        &error);
    if (!read) {
        Debug::LogError("Texture " + error);
        return nullptr;
    }
    texture->SetName(std::string(resourcePath));
    return texture;
}

TexturePtr ReadImage(const std::filesystem::path& file, std::string_view resourcePath,
                     std::string_view extension) {
    const std::string shown = content::ShownName(resourcePath, extension);
    const std::optional<std::string> bytes = content::ReadFile(file, shown);
    if (!bytes) return nullptr;
    std::string error;
    Texture2DPtr texture = Texture2D::Decode(
        {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, &error);
    if (!texture) {
        Debug::LogError("Texture " + shown + ": " + error);
        return nullptr;
    }
    texture->SetName(std::string(resourcePath));
    return texture;
}

}  // namespace

namespace Textures {

TexturePtr Load(std::string_view resourcePath) {
    for (std::string_view extension : {".json", ".png", ".jpg"}) {
        const std::optional<std::filesystem::path> file = content::FindFile(resourcePath, extension);
        if (!file) continue;
        if (auto it = Cache().find(*file); it != Cache().end()) return it->second;
        TexturePtr texture = extension == ".json" ? ReadRenderTexture(*file, resourcePath)
                                                  : ReadImage(*file, resourcePath, extension);
        if (texture) Cache().emplace(*file, texture);
        return texture;
    }
    if (content::IsSafeResourcePath(resourcePath))
        Debug::LogError("Texture not found: " + Quoted(resourcePath));
    return nullptr;
}

void UnloadAll() {
    Cache().clear();
}

}  // namespace Textures

void detail::LogWrongTextureKind(std::string_view resourcePath, std::string_view wanted) {
    Debug::LogError("Texture " + Quoted(resourcePath) + " is not " + std::string(wanted));
}

}  // namespace engine

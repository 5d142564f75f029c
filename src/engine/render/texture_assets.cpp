/*
 * Resolves a resource path to a shared texture by trying its extensions in order and stopping at
 * the first file that exists. JSON text becomes either a render texture or painted sprite art, and
 * image bytes are decoded. Load keeps each outcome, null included, in a process-wide map keyed by
 * the file found, so later loads of that file return the same instance without reading it again. A
 * second process-wide set remembers the paths that had no file at all, and UnloadAll empties both.
 */
#include "engine/render/texture_assets.h"

#include <filesystem>
#include <initializer_list>
#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "engine/base/base.h"
#include "engine/render/art.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {

using content::Json;

// Keyed by file, so a test that points the content root elsewhere gets its own textures.
std::map<std::filesystem::path, TexturePtr>& Cache() {
    static std::map<std::filesystem::path, TexturePtr> cache;
    return cache;
}

// Paths already reported as missing: one line per path.
std::set<std::string, std::less<>>& Missing() {
    static std::set<std::string, std::less<>> missing;
    return missing;
}

// The range is checked as long long before narrowing to int, so 4294967297 is refused instead of
// wrapping to 1. A value written as 64.0 is stored as a float and is refused too.
int Side(const content::DescriptionObject& d, std::string_view key) {
    const Json& v = d.Require(key);
    if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 8192)
        content::Fail(d.At(key), "must be a whole number of pixels from 1 to 8192");
    return v.get<int>();
}

// Matching is exact and case-sensitive, and only an absent key gives the fallback: a present value
// of the wrong type is an error. `allowed` grows while the names are searched, so it is complete
// by the time Fail needs it.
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

// ReadJsonTexture has already checked "kind"; it is listed among the keys because the object still
// carries it.
RenderTexturePtr ReadRenderTexture(const Json& root) {
    const content::DescriptionObject d(root, "", {"kind", "width", "height", "filterMode", "wrapMode"});
    auto texture = std::make_shared<RenderTexture>(Side(d, "width"), Side(d, "height"));
    texture->SetFilterMode(Choice(d, "filterMode",
                                  {{"Point", FilterMode::Point}, {"Bilinear", FilterMode::Bilinear}},
                                  FilterMode::Bilinear));
    texture->SetWrapMode(Choice(d, "wrapMode",
                                {{"Repeat", TextureWrapMode::Repeat},
                                 {"Clamp", TextureWrapMode::Clamp},
                                 {"Mirror", TextureWrapMode::Mirror}},
                                TextureWrapMode::Clamp));
    return texture;
}

// Sprite art (the form is in sprite.h) painted into a texture of its own, clamped.
Texture2DPtr PaintArt(const std::string& text, const std::string& shown, std::string* error) {
    const std::optional<art::Canvas> canvas = art::Paint(text, shown, error);
    if (!canvas) return nullptr;
    auto texture = std::make_shared<Texture2D>(canvas->width, canvas->height);
    // The canvas is painted top row first; textures keep the bottom row first.
    for (int y = 0; y < canvas->height; ++y) {
        // For a canvas 3 rows high, texture row 0 takes canvas row 2 and row 2 takes canvas row 0.
        // The row index is widened before the multiplication, so the offset is not computed in
        // int.
        std::copy_n(canvas->pixels.begin() + std::ptrdiff_t(canvas->height - 1 - y) * canvas->width,
                    canvas->width, texture->data() + std::ptrdiff_t(y) * canvas->width);
    }
    texture->SetWrapMode(TextureWrapMode::Clamp);
    texture->Apply();
    return texture;
}

// A description with a "kind" is a render texture (no other kind is a texture); one without
// is sprite art.
TexturePtr ReadJsonTexture(const std::filesystem::path& file, std::string_view resourcePath) {
    const std::string shown = content::ShownName(resourcePath, ".json");
    const std::optional<std::string> text = content::ReadFile(file, shown);
    // ReadFile has logged the failure, so no second line is written here.
    if (!text) return nullptr;
    // With exceptions off, text that is not JSON gives a discarded value, for which is_object() is
    // false. It therefore goes to PaintArt, whose error is the one logged.
    const Json probe = Json::parse(*text, nullptr, false);
    TexturePtr texture;
    std::string error;
    if (probe.is_object() && probe.contains("kind")) {
        content::ReadDescription(
            *text, shown,
            [&](const Json& root) {
                // Indexing a const Json requires the key to exist, which the probe of the same
                // text has established.
                if (!root["kind"].is_string() || root["kind"].get<std::string>() != "renderTexture")
                    content::Fail("/kind", "must be \"renderTexture\" (or absent, for sprite art)");
                // Assigned only once the whole description has been read, so a failure leaves
                // `texture` null for the check below.
                texture = ReadRenderTexture(root);
            },
            &error);
    } else {
        texture = PaintArt(*text, shown, &error);
    }
    if (!texture) {
        Debug::LogError("Texture " + error);
        return nullptr;
    }
    texture->SetName(std::string(resourcePath));
    return texture;
}

// The extension serves only the name shown in messages; Decode gets the bytes alone, so it is they
// that decide how the image is read.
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
    // The first file found settles the result even if it does not read: with both X.json and X.png
    // present, a broken X.json gives null and X.png is not tried.
    for (std::string_view extension : {".json", ".png", ".jpg"}) {
        const std::optional<std::filesystem::path> file = content::FindFile(resourcePath, extension);
        if (!file) continue;
        // The key is the path FindFile returned, so the disk is consulted even for a cached
        // texture. A hit may be a null left by an earlier failure.
        if (auto it = Cache().find(*file); it != Cache().end()) return it->second;
        TexturePtr texture = extension == ".json" ? ReadJsonTexture(*file, resourcePath)
                                                  : ReadImage(*file, resourcePath, extension);
        // A file that does not read stays none: its error is logged once.
        Cache().emplace(*file, texture);
        return texture;
    }
    // FindFile has already logged an unsafe path, so only safe ones are reported here. The emplace
    // succeeds just the first time, which keeps repeats silent.
    if (content::IsSafeResourcePath(resourcePath) && Missing().emplace(resourcePath).second)
        Debug::LogError("Texture not found: " + Quoted(resourcePath));
    return nullptr;
}

// Files that failed are read again and missing paths reported again after this. A texture still
// held elsewhere is no longer the instance that the next Load of its file returns.
void UnloadAll() {
    Cache().clear();
    Missing().clear();
}

}  // namespace Textures

// TextureRef calls this only when a texture did load but has another type; a null result was
// already logged on its way here.
void detail::LogWrongTextureKind(std::string_view resourcePath, std::string_view wanted) {
    Debug::LogError("Texture " + Quoted(resourcePath) + " is not " + std::string(wanted));
}

}  // namespace engine

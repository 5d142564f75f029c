/*
 * Keeps the table of shaders, the named values of materials and property blocks, and the loading
 * of materials from JSON descriptions. A shader name is resolved to a pointer when a material is
 * given it, first among the built-in shaders and then among the registered ones. While drawing, a
 * fragment program reads its values through FragmentInput, which asks the property block before
 * the material. Loaded materials are shared through a cache by path, and the shader tables and
 * that cache are function statics that live until the program ends.
 */
#include "engine/render/material.h"

#include <array>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/base/log.h"
#include "engine/render/art.h"
#include "engine/render/sprite.h"
#include "engine/scene/description.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {

// Made at the first call and never moved, so pointers to the entries stay valid. Shader::Default()
// takes entry 0, so the plain shader must stay first.
const std::array<Shader, 8>& BuiltIns() {
    static const std::array<Shader, 8> shaders = {
        Shader("Sprites/Default", ShaderEffect::Default),
        Shader("Sprites/Grey", ShaderEffect::Grey),
        Shader("Sprites/HueShift", ShaderEffect::HueShift),
        Shader("Sprites/ColorShift", ShaderEffect::ColorShift),
        Shader("Sprites/Shine", ShaderEffect::Shine),
        Shader("Sprites/Dim", ShaderEffect::Dim),
        Shader("Sprites/Additive", ShaderEffect::Additive),
        Shader("Sprites/Beam", ShaderEffect::Beam),
    };
    return shaders;
}

// The result is a copy, so it stays good after the map changes. Searching by string_view needs a
// map whose comparison accepts it without making a string.
template <class Map>
auto Lookup(const Map& map, std::string_view key, typename Map::mapped_type fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

}  // namespace

class ShaderRegistry {
public:
    static std::deque<Shader>& Registered() {
        // Adding at the end of a deque does not move the shaders already in it, and materials hold
        // pointers to them. A vector would leave those pointers dangling when it grew.
        static std::deque<Shader> shaders;  // stable addresses
        return shaders;
    }
    static void SetProgram(Shader& s, FragmentProgram program, bool additive) {
        s.program_ = std::move(program);
        s.additive_ = additive;
    }
};

// Registering a name again changes the existing shader in place, so materials that already point
// to it get the new program and blend mode. A built-in name or an empty program logs an error and
// returns null, with nothing changed.
const Shader* Shader::Register(std::string_view name, FragmentProgram program, bool additive) {
    for (const Shader& s : BuiltIns()) {
        if (s.name() == name) {
            Debug::LogError("Shader \"" + std::string(name) +
                            "\" is built in and cannot be replaced");
            return nullptr;
        }
    }
    if (!program) {
        Debug::LogError("Shader \"" + std::string(name) + "\" registered without a program");
        return nullptr;
    }
    for (Shader& s : ShaderRegistry::Registered()) {
        if (s.name() == name) {
            ShaderRegistry::SetProgram(s, std::move(program), additive);
            return &s;
        }
    }
    return &ShaderRegistry::Registered().emplace_back(std::string(name), ShaderEffect::Program,
                                                      std::move(program), additive);
}

// Null means the name is unknown. Only the warning is remembered, once per name, not the failed
// search, so a shader registered later is found by the next call.
const Shader* Shader::Find(std::string_view name) {
    for (const Shader& s : BuiltIns()) {
        if (s.name() == name) return &s;
    }
    for (const Shader& s : ShaderRegistry::Registered()) {
        if (s.name() == name) return &s;
    }
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(std::string(name)).second) {
        Debug::LogWarning("Shader \"" + std::string(name) + "\" is not built in; drawing plainly");
    }
    return nullptr;
}

const Shader* Shader::Default() {
    return &BuiltIns()[0];
}

Material::Material(std::string_view shaderName) {
    SetShader(shaderName);
}

// A null shader becomes the default one here, in name as well, whereas an unknown name given to
// the other constructor keeps that name with a null pointer.
Material::Material(const Shader* shader)
    : shaderName_(shader ? shader->name() : Shader::Default()->name()),
      shader_(shader ? shader : Shader::Default()) {}

// The pointer is looked up once, now. If the name is unknown, shader_ is null, and registering the
// shader later does not fill it in until SetShader is called again.
void Material::SetShader(std::string_view shaderName) {
    shaderName_ = std::string(shaderName);
    shader_ = Shader::Find(shaderName);
}

// Offsets and scales do not count: a name that has only a texture offset gives false.
bool Material::HasProperty(std::string_view name) const {
    return props_.floats.contains(name) || props_.colors.contains(name) ||
           props_.vectors.contains(name) || props_.textures.contains(name);
}

float Material::GetFloat(std::string_view name) const {
    return Lookup(props_.floats, name, 0.0f);
}
void Material::SetFloat(std::string_view name, float value) {
    props_.floats[std::string(name)] = value;
}

// A missing colour reads as clear, the same as one set to clear; HasProperty tells the two apart.
Color Material::GetColor(std::string_view name) const {
    return Lookup(props_.colors, name, Color::clear());
}
void Material::SetColor(std::string_view name, Color value) {
    props_.colors[std::string(name)] = value;
}

Vector4 Material::GetVector(std::string_view name) const {
    return Lookup(props_.vectors, name, Vector4());
}
void Material::SetVector(std::string_view name, Vector4 value) {
    props_.vectors[std::string(name)] = value;
}

TexturePtr Material::GetTexture(std::string_view name) const {
    return Lookup(props_.textures, name, TexturePtr());
}
void Material::SetTexture(std::string_view name, TexturePtr texture) {
    props_.textures[std::string(name)] = std::move(texture);
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
    return Lookup(props_.offsets, name, Vector2());
}
void Material::SetTextureOffset(std::string_view name, Vector2 offset) {
    props_.offsets[std::string(name)] = offset;
}
// A missing scale is 1 on both axes, the neutral tiling; zero would squeeze the texture to a
// single point.
Vector2 Material::GetTextureScale(std::string_view name) const {
    return Lookup(props_.scales, name, Vector2(1.0f, 1.0f));
}
void Material::SetTextureScale(std::string_view name, Vector2 scale) {
    props_.scales[std::string(name)] = scale;
}

// White leaves the picture's colours as they are when no tint was set, where GetColor("_Color")
// would give clear.
Color Material::color() const {
    return Lookup(props_.colors, "_Color", Color::white());
}

// The block comes first, then the material, then the fallback, and either pointer may be null.
// Being present is what counts, not the value: 0 in the block wins over 5 in the material.
float FragmentInput::GetFloat(std::string_view name, float fallback) const {
    if (block) {
        if (auto it = block->properties().floats.find(name); it != block->properties().floats.end())
            return it->second;
    }
    if (material) {
        if (auto it = material->properties().floats.find(name);
            it != material->properties().floats.end())
            return it->second;
    }
    return fallback;
}

Color FragmentInput::GetColor(std::string_view name, Color fallback) const {
    if (block) {
        if (auto it = block->properties().colors.find(name); it != block->properties().colors.end())
            return it->second;
    }
    if (material) {
        if (auto it = material->properties().colors.find(name);
            it != material->properties().colors.end())
            return it->second;
    }
    return fallback;
}

// A block entry that holds a null texture ends the search, so the material's texture is not used.
// The pointer returned does not own the texture and is good only while something else keeps it
// alive.
const Texture* FragmentInput::GetTexture(std::string_view name) const {
    if (block) {
        if (auto it = block->properties().textures.find(name);
            it != block->properties().textures.end())
            return it->second.get();
    }
    if (material) {
        if (auto it = material->properties().textures.find(name);
            it != material->properties().textures.end())
            return it->second.get();
    }
    return nullptr;
}

// These getters read the block alone, without falling back to a material, so a missing value looks
// the same as a zero, a clear colour or a null texture.
float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    return Lookup(props_.floats, name, 0.0f);
}
Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    return Lookup(props_.colors, name, Color::clear());
}
TexturePtr MaterialPropertyBlock::GetTexture(std::string_view name) const {
    return Lookup(props_.textures, name, TexturePtr());
}

namespace Materials {

// Every call returns the same object, so a property set on it shows wherever it is used. Make a
// separate Material to change one thing alone.
MaterialPtr Default() {
    static const MaterialPtr material = [] {
        auto m = std::make_shared<Material>(Shader::Default());
        m->SetName("Sprites-Default");
        return m;
    }();
    return material;
}

namespace {

using content::Child;
using content::Fail;
using content::Json;

// Takes a hex string or three or four numbers; with three, alpha stays 1, so [1, 0.5, 0] becomes
// (1, 0.5, 0, 1). Numbers are not clamped. A string that does not parse drops through to the error
// at the end, and the function relies on Fail not returning.
Color ColorOf(const Json& v, const std::string& at) {
    if (v.is_string()) {
        if (auto c = art::ParseHexColor(v.get<std::string>())) return *c;
    } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        Color c(0, 0, 0, 1);
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) Fail(Child(at, i), "expected a number");
            c[i] = v[i].get<float>();
        }
        return c;
    }
    Fail(at, "expected a colour");
}

// The size is tested before the elements, so v[0] and v[1] are read only when both exist.
Vector2 PairOf(const Json& v, const std::string& at) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        Fail(at, "expected [x, y]");
    return {v[0].get<float>(), v[1].get<float>()};
}

// A sprite's pixels in a texture of their own, so tiling and offsets repeat that sprite.
TexturePtr TextureOfSprite(const SpritePtr& sprite) {
    // Any fraction in the rectangle is cut off, so a width of 15.5 copies 15 pixels. Each call
    // makes a new texture, so two materials naming one sprite do not share wrap mode or pixels.
    const Rect r = sprite->rect();
    auto texture = std::make_shared<Texture2D>(int(r.width), int(r.height));
    texture->ReadPixels(*sprite->texture(), int(r.x), int(r.y), int(r.width), int(r.height), 0, 0);
    texture->SetName(sprite->name());
    texture->SetWrapMode(TextureWrapMode::Repeat);
    texture->Apply();
    return texture;
}

// Starts from the default shader, so every part of the description is optional. An error gives up
// the whole material instead of returning one half filled.
MaterialPtr Parse(const Json& doc, const std::string& name) {
    if (!doc.is_object()) Fail("", "expected an object");
    auto material = std::make_shared<Material>(Shader::Default());
    material->SetName(name);
    if (auto s = doc.find("shader"); s != doc.end()) {
        if (!s->is_string()) Fail("/shader", "expected a string");
        material->SetShader(s->get<std::string>());
    }
    // Runs `each` over the entries of one optional object. A missing key is skipped, but a value
    // of another type is an error. `at` names the place in the document for the error message.
    auto section = [&](const char* key, auto&& each) {
        auto it = doc.find(key);
        if (it == doc.end()) return;
        const std::string at = Child("", key);
        if (!it->is_object()) Fail(at, "expected an object");
        for (auto& [k, v] : it->items()) each(k, v, Child(at, k));
    };
    section("floats", [&](const std::string& k, const Json& v, const std::string& at) {
        if (!v.is_number()) Fail(at, "expected a number");
        material->SetFloat(k, v.get<float>());
    });
    section("colors", [&](const std::string& k, const Json& v, const std::string& at) {
        material->SetColor(k, ColorOf(v, at));
    });
    section("textures", [&](const std::string& k, const Json& v, const std::string& at) {
        if (!v.is_string()) Fail(at, "expected a sprite path");
        // The sprite is looked up while parsing, so a wrong path fails here, with its place in the
        // description, and not later as a missing picture.
        SpritePtr sprite = Sprites::Find(v.get<std::string>());
        if (!sprite) Fail(at, "no sprite " + Quoted(v.get<std::string>()));
        material->SetTexture(k, TextureOfSprite(sprite));
    });
    section("offsets", [&](const std::string& k, const Json& v, const std::string& at) {
        material->SetTextureOffset(k, PairOf(v, at));
    });
    section("scales", [&](const std::string& k, const Json& v, const std::string& at) {
        material->SetTextureScale(k, PairOf(v, at));
    });
    return material;
}

}  // namespace

// Callers that load the same path share one material, so a change made by one shows for the
// others. Failures are not cached: the next call tries the file again and logs again, which lets a
// corrected file load without a restart.
MaterialPtr Load(std::string_view resourcePath) {
    static std::map<std::string, MaterialPtr, std::less<>> cache;
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    const std::string shown = std::string(resourcePath) + ".json";
    const std::filesystem::path file = Resources::FilePath(resourcePath, ".json");
    if (file.empty()) {
        Debug::LogError("Material not found: \"" + std::string(resourcePath) + "\"");
        return nullptr;
    }
    // Binary mode hands the parser the file's bytes without any newline translation.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    MaterialPtr material;
    std::string error;
    // `material` is assigned only once Parse has returned, so it is still null if Parse fails.
    if (!content::ReadDescription(
            text.str(), shown,
            [&](const Json& doc) { material = Parse(doc, std::string(resourcePath)); }, &error)) {
        Debug::LogError("Material " + error);
    }
    if (material) cache.emplace(std::string(resourcePath), material);
    return material;
}

}  // namespace Materials

// Loads at once. The path is kept even when loading fails, so a path with a null material is
// possible; an empty path clears the material without logging.
void MaterialRef::SetPath(std::string_view path) {
    path_ = std::string(path);
    material_ = path_.empty() ? nullptr : Materials::Load(path_);
}

}  // namespace engine

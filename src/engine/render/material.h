#pragma once
// Materials and the built-in shaders.
//
// A material names a shader and holds named properties: floats, colours, textures and each
// texture's offset and tiling. Materials are shared by std::shared_ptr: a renderer's shared
// material is the asset itself, and Renderer::material() makes the renderer its own copy the
// first time it is asked for. A MaterialPropertyBlock overrides properties for one renderer
// without copying the material.
//
// Shaders are effects the renderer implements itself, found by name:
//   "Sprites/Default"     texture x vertex colour x "_Color" (tint and alpha)
//   "Sprites/Grey"        grey by luminance; "_Amount" 0..1 (default 1) blends to it
//   "Sprites/HueShift"    hue turned by "_HueShift" degrees (120 turns red into green)
//   "Sprites/ColorShift"  "_HueShift" degrees, "_Saturation" and "_Value" multipliers (1)
//   "Sprites/Shine"       a bright diagonal band: "_ShineColor" (white), "_ShineLocation"
//                         0..1 across the sprite (0.5), "_ShineWidth" (0.15), "_ShineGlow" (1)
//   "Sprites/Dim"         colour darkened by "_Dim" 0..1 (default 0.5)
//   "Sprites/Additive"    added onto what is behind (glow), tinted by "_Color"
//   "Sprites/Beam"        for line renderers: the main texture repeated "_XTiling" times
//                         along the line (1), scrolled by "_XPos" (0), faded by "_Alpha" (1),
//                         added onto what is behind
// Every shader applies "_Color" and the main texture's offset and tiling ("_MainTex").
// A name that is not one of these still makes a material, which draws like
// "Sprites/Default"; one warning per unknown name is logged.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/texture.h"

namespace engine {

class Material;
class MaterialPropertyBlock;

// What a shader program written in C++ sees for one pixel.
struct FragmentInput {
    Color texel = Color::white();  // the main texture at uv (white when there is none)
    Color color;                   // vertex colour times "_Color"
    Vector2 uv;                    // texture coordinates after offset and tiling
    Vector2 local;                 // 0..1 over the drawn shape
    const Material* material = nullptr;
    const MaterialPropertyBlock* block = nullptr;  // the renderer's, or null

    // The renderer's property block first, then the material.
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    Color GetColor(std::string_view name, Color fallback = Color::clear()) const;
    const Texture* GetTexture(std::string_view name) const;
};

// Returns the straight-alpha colour of the pixel. Called from several drawing threads at
// once: it must only read shared state.
using FragmentProgram = std::function<Color(const FragmentInput&)>;

enum class ShaderEffect : std::uint8_t {
    Default,
    Grey,
    HueShift,
    ColorShift,
    Shine,
    Dim,
    Additive,
    Beam,
    Program,  // registered with Shader::Register
};

class Shader {
public:
    // The built-in or registered shader of that name, or null (one warning per unknown name).
    static const Shader* Find(std::string_view name);
    static const Shader* Default();
    // Adds a shader whose pixels `program` computes (blended normally, or added onto what is
    // behind). A built-in name is refused (null, error logged); registering a name again
    // replaces its program. The shader lives for the rest of the process.
    static const Shader* Register(std::string_view name, FragmentProgram program,
                                  bool additive = false);

    const std::string& name() const { return name_; }
    ShaderEffect effect() const { return effect_; }
    bool additive() const { return additive_; }
    const FragmentProgram* program() const { return program_ ? &program_ : nullptr; }

    Shader(std::string name, ShaderEffect effect, FragmentProgram program = {},
           bool additive = false)
        : name_(std::move(name)),
          effect_(effect),
          program_(std::move(program)),
          additive_(additive || effect == ShaderEffect::Additive || effect == ShaderEffect::Beam) {}

private:
    friend class ShaderRegistry;
    std::string name_;
    ShaderEffect effect_;
    FragmentProgram program_;
    bool additive_;
};

// Property values shared by materials and property blocks.
struct MaterialProperties {
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, Vector4, std::less<>> vectors;
    std::map<std::string, TexturePtr, std::less<>> textures;
    std::map<std::string, Vector2, std::less<>> offsets;  // per texture property
    std::map<std::string, Vector2, std::less<>> scales;   // per texture property

    bool empty() const {
        return floats.empty() && colors.empty() && vectors.empty() && textures.empty() &&
               offsets.empty() && scales.empty();
    }
};

class Material {
public:
    // An unknown shader name is kept (shaderName()) and draws plainly.
    explicit Material(std::string_view shaderName = "Sprites/Default");
    explicit Material(const Shader* shader);
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Null when the shader name is unknown.
    const Shader* shader() const { return shader_; }
    const std::string& shaderName() const { return shaderName_; }
    void SetShader(std::string_view shaderName);
    // The effect the renderer applies (Default for an unknown shader).
    ShaderEffect effect() const { return shader_ ? shader_->effect() : ShaderEffect::Default; }

    bool HasProperty(std::string_view name) const;
    // Unset properties read as 0, clear, none, zero offset and unit tiling.
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
    void SetInt(std::string_view name, int value) { SetFloat(name, float(value)); }
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color value);
    Vector4 GetVector(std::string_view name) const;
    void SetVector(std::string_view name, Vector4 value);
    TexturePtr GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, TexturePtr texture);
    Vector2 GetTextureOffset(std::string_view name) const;
    void SetTextureOffset(std::string_view name, Vector2 offset);
    Vector2 GetTextureScale(std::string_view name) const;
    void SetTextureScale(std::string_view name, Vector2 scale);

    // "_Color" (white when unset) and "_MainTex" with its offset and tiling.
    Color color() const;
    void SetColor(Color value) { SetColor("_Color", value); }
    TexturePtr mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(TexturePtr texture) { SetTexture("_MainTex", std::move(texture)); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vector2 offset) { SetTextureOffset("_MainTex", offset); }
    Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(Vector2 scale) { SetTextureScale("_MainTex", scale); }

    const MaterialProperties& properties() const { return props_; }

private:
    std::string name_;
    std::string shaderName_;
    const Shader* shader_ = nullptr;
    MaterialProperties props_;
};

using MaterialPtr = std::shared_ptr<Material>;

// Per-renderer overrides of material properties (set with Renderer::SetPropertyBlock).
class MaterialPropertyBlock {
public:
    void SetFloat(std::string_view name, float value) { props_.floats[std::string(name)] = value; }
    void SetColor(std::string_view name, Color value) { props_.colors[std::string(name)] = value; }
    void SetVector(std::string_view name, Vector4 value) {
        props_.vectors[std::string(name)] = value;
    }
    void SetTexture(std::string_view name, TexturePtr texture) {
        props_.textures[std::string(name)] = std::move(texture);
    }
    float GetFloat(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    TexturePtr GetTexture(std::string_view name) const;
    bool isEmpty() const { return props_.empty(); }
    void Clear() { props_ = {}; }
    const MaterialProperties& properties() const { return props_; }

private:
    MaterialProperties props_;
};

namespace Materials {
// The material renderers use when they have none ("Sprites/Default"). Shared; do not change.
MaterialPtr Default();
// A material described in content: "<path>.json" with
//     {"shader": "Sprites/HueShift", "floats": {"_HueShift": 90},
//      "colors": {"_Color": [1, 1, 1, 0.5]}, "textures": {"_MainTex": "Art/Beams/Red"},
//      "offsets": {"_MainTex": [0, 0.5]}, "scales": {"_MainTex": [2, 1]}}
// Colours are "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1; textures name sprites, whose
// pixels are copied into a texture of their own so tiling repeats that sprite alone.
// Cached per path; null with an error naming the file and place when it does not load.
MaterialPtr Load(std::string_view resourcePath);
}  // namespace Materials

// A material field in content ("material": "Materials/Glow"). Copies share the material.
class MaterialRef final : public ResourceSlot {
public:
    MaterialRef() = default;
    std::string GetPath() const override { return path_; }
    void SetPath(std::string_view path) override;
    const MaterialPtr& get() const { return material_; }
    void Set(MaterialPtr material) {
        material_ = std::move(material);
        path_.clear();
    }

private:
    std::string path_;
    MaterialPtr material_;
};

}  // namespace engine

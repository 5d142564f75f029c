/*
 * Plays a repeating sweep over a graphic by swapping in a material of the effect's own and moving
 * one shader value on it each frame. SweepEffect keeps the clock and does the swap, while its
 * subclasses build the material in MakeMaterial and turn progress into a shader position in Place.
 * The material exists from OnEnable to OnDisable, and Update does nothing outside that span.
 */
#include "engine/ui/effects.h"

#include <algorithm>
#include <cmath>

#include "engine/time/time.h"
#include "engine/ui/graphics.h"

namespace engine {

// ---- SweepEffect

void SweepEffect::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("duration", duration);
    v("interval", interval);
}

Graphic* SweepEffect::graphic() const { return GetComponent<Graphic>(); }

// With duration 1 and interval 2 the period is 3: an elapsed 3.5 gives 0.5, and an elapsed 2 is
// capped to 1. A duration of zero or less returns before the division, and a negative interval
// counts as zero.
float SweepEffect::progress() const {
    if (duration <= 0.0f) return 1.0f;
    const float period = duration + std::max(0.0f, interval);
    return std::min(1.0f, std::fmod(elapsed_, period) / duration);
}

void SweepEffect::OnEnable() {
    Graphic* g = graphic();
    if (g == nullptr) return;
    elapsed_ = 0.0f;
    saved_ = g->material();
    material_ = MakeMaterial();
    // Placed before the graphic gets the material, so it is not handed over without a start
    // position.
    Place(*material_, 0.0f);
    g->SetMaterial(material_);
}

void SweepEffect::OnDisable() {
    Graphic* g = graphic();
    if (g != nullptr && material_ != nullptr && g->material() == material_) g->SetMaterial(saved_);
    material_.reset();
    saved_.reset();
}

void SweepEffect::Update() {
    if (material_ == nullptr) return;
    elapsed_ += Time::deltaTime();
    Place(*material_, progress());
}

// ---- ShineEffect

void ShineEffect::VisitFields(FieldVisitor& v) {
    SweepEffect::VisitFields(v);
    v("color", color);
    v("width", width);
    v("glow", glow);
}

MaterialPtr ShineEffect::MakeMaterial() const {
    auto m = std::make_shared<Material>("Sprites/Shine");
    m->SetName("ShineEffect");
    m->SetColor("_ShineColor", color);
    m->SetFloat("_ShineWidth", width);
    m->SetFloat("_ShineGlow", glow);
    return m;
}

void ShineEffect::Place(Material& material, float t) const {
    // From fully left of the graphic to fully right of it.
    material.SetFloat("_ShineLocation", -width + t * (1.0f + 2.0f * width));
}

// ---- ShinyReflectEffect

namespace {

// Adds the reflection to colour only. Alpha stays that of the graphic, which keeps its shape.
Color ShinyReflect(const FragmentInput& in) {
    Color base = in.texel * in.color;
    const Texture* texture = in.GetTexture("_ReflectTex");
    if (texture == nullptr || base.a <= 0.0f) return base;
    const float u = in.local.x - in.GetFloat("_ReflectOffset") + in.GetFloat("_ReflectSkew") * (in.local.y - 0.5f);
    // Clamp sampling would repeat the texture's edge column here, so points beyond it leave early.
    if (u < 0.0f || u > 1.0f) return base;
    const Color r = texture->Sample(u, in.local.y, TextureWrapMode::Clamp);
    const float k = r.a * in.GetFloat("_ReflectPower", 1.0f);
    base.r = std::min(1.0f, base.r + r.r * k);
    base.g = std::min(1.0f, base.g + r.g * k);
    base.b = std::min(1.0f, base.b + r.b * k);
    return base;
}

const Shader* ShinyReflectShader() {
    static const Shader* shader = Shader::Register(ShinyReflectEffect::kShader, ShinyReflect);
    return shader;
}

}  // namespace

void ShinyReflectEffect::VisitFields(FieldVisitor& v) {
    SweepEffect::VisitFields(v);
    v("power", power);
    v("skew", skew);
}

// An Image decides the answer even when it has no sprite: the result is then null and a RawImage
// is not consulted.
TexturePtr ShinyReflectEffect::MainTexture() const {
    if (const auto* image = GetComponent<Image>()) return image->sprite() ? image->sprite()->texture() : nullptr;
    if (const auto* raw = GetComponent<RawImage>()) return raw->texture();
    return nullptr;
}

MaterialPtr ShinyReflectEffect::MakeMaterial() const {
    auto m = std::make_shared<Material>(ShinyReflectShader());
    m->SetName("ShinyReflectEffect");
    m->SetTexture("_ReflectTex", MainTexture());
    m->SetFloat("_ReflectPower", power);
    m->SetFloat("_ReflectSkew", skew);
    return m;
}

void ShinyReflectEffect::Place(Material& material, float t) const {
    // The texture's left edge from one width left of the graphic to its right edge, leaning
    // by the skew, so a sweep starts and ends with nothing of it showing.
    const float reach = 1.0f + std::abs(skew) * 0.5f;
    // With skew 0.3 the reach is 1.15. At the start the bottom left corner reads u = 0 + 1.15 -
    // 0.15 = 1, the texture's very edge.
    material.SetFloat("_ReflectOffset", -reach + t * 2.0f * reach);
}

}  // namespace engine

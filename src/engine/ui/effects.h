#pragma once
// Effects laid over the graphic on the same object while they are switched on: a bright band
// sweeping across it, and a reflection, a texture sliding across it inside its shape.
//
// Each sweep runs left to right over `duration` seconds of scaled time, then waits `interval`
// seconds before the next. Switching an effect on gives the graphic a material of the
// effect's own and starts the sweep from the left; switching it off gives the graphic back
// the material it had (unless something else replaced the effect's material meanwhile). The
// effect's material replaces the graphic's, so one graphic shows one effect at a time.
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/render.h"

namespace engine {

class Graphic;

class SweepEffect : public Behaviour {
    ENGINE_BEHAVIOUR(SweepEffect, Behaviour)

public:
    float duration = 1.0f;  // s per sweep
    float interval = 2.0f;  // s between sweeps

    // Where the sweep stands: 0 at its start, 1 at its end, 1 through the interval.
    float progress() const;
    // The effect's material while the effect is on, else none.
    const MaterialPtr& effectMaterial() const { return material_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) override;

protected:
    SweepEffect() = default;
    SweepEffect(const SweepEffect&) = default;
    virtual MaterialPtr MakeMaterial() const = 0;
    // Moves the effect on its material to `progress`.
    virtual void Place(Material& material, float progress) const = 0;
    Graphic* graphic() const;

private:
    MaterialPtr saved_;
    MaterialPtr material_;
    float elapsed_ = 0.0f;
};

// A diagonal band of light ("Sprites/Shine") crossing the graphic.
class ShineEffect : public SweepEffect {
    ENGINE_BEHAVIOUR(ShineEffect, SweepEffect)

public:
    ShineEffect() = default;
    ShineEffect(const ShineEffect&) = default;

    Color color = Color::white();
    float width = 0.25f;  // of the graphic's width
    float glow = 1.0f;

    void VisitFields(FieldVisitor& v) override;

protected:
    MaterialPtr MakeMaterial() const override;
    void Place(Material& material, float progress) const override;
};

// A texture slid across the graphic from left to right, added onto it where the graphic is
// opaque. The texture is MainTexture(): by default the graphic's own (an image's sprite
// texture, a raw image's texture); subclasses look elsewhere. With none the graphic draws
// as it is.
class ShinyReflectEffect : public SweepEffect {
    ENGINE_BEHAVIOUR(ShinyReflectEffect, SweepEffect)

public:
    ShinyReflectEffect() = default;
    ShinyReflectEffect(const ShinyReflectEffect&) = default;

    // The shader the effect draws with.
    static constexpr const char* kShader = "UI/ShinyReflect";

    float power = 1.0f;  // multiplies the added texture
    float skew = 0.3f;   // lean of the texture, in widths per height

    virtual TexturePtr MainTexture() const;
    void VisitFields(FieldVisitor& v) override;

protected:
    MaterialPtr MakeMaterial() const override;
    void Place(Material& material, float progress) const override;
};

}  // namespace engine

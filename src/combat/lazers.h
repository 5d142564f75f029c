#pragma once
// Beams: pooled objects hung on the ship that work by themselves every frame. A beam casts a
// ray straight ahead up to the top of the screen, grows towards it by offsetRange + speed a
// frame, stops at the first thing on its layers, draws itself with its line and deals damage
// in ticks through its trigger box.
//
// A tick opens in the frame update (when the game time is strictly past the last tick plus
// tickRate x Context::firerate) and serves the enter and stay contacts of the physics steps
// that follow, until the next frame update closes it; a beam that does not pierce closes it
// at its first hit, so it damages one object a tick.
#include <memory>

#include "battle/character.h"
#include "engine/audio/audio.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

class BaseLazerBehaviour : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BaseLazerBehaviour, engine::Behaviour)
public:
    float offsetRange = 1.0f;  // how far the drawn beam reaches past its end point
    float PixelPerUnit = 100.0f;
    int layermask = 0;         // what the ray and the damage consider
    float speed = 0.5f;        // units added to the reach a frame, on top of offsetRange
    float damage = 0.0f;       // of one tick
    bool isPiercing = false;
    float tickRate = 0.5f;     // seconds between ticks before the fire-rate factor
    engine::Ref<engine::Transform> head;  // the glow at the end, shown while blocked
    engine::AssetRef<engine::ParticleSystem> hitParticle;
    engine::Ref<engine::LineRenderer> line;
    float _cacheRange = 0.0f;  // the length this frame
    engine::Vector2 offsetVector;
    engine::Vector2 _max;      // the top right of the view, taken at the first start
    engine::Ref<engine::BoxCollider2D> _collider;
    float _currentTip = 0.0f;  // the reach allowed next frame; a pooled beam keeps it
    float _timeSinceLastShoot = 0.0f;
    bool isTickDamage = false;
    engine::Vector2 _size;
    engine::Vector2 _offset;

    virtual void UpdateObjectTexture(float range) = 0;
    void Start() override;
    void Update() override;
    // The reach this frame: the distance to the top of the screen along the beam, at most
    // _currentTip.
    virtual float Range() const;
    // The distance to the top of the screen along the beam; 0 for a beam turned 90 degrees or
    // more from straight up, or above the top.
    virtual float MaxRange() const;
    // The box covers the beam from its origin, `range` long.
    virtual void UpdateObjectBoxCollider(float range);
    virtual void InteractHitObject(const engine::RaycastHit2D& hit) {}
    virtual void HitCheck(engine::Transform* other);
    void DealDamage(engine::Transform* target);

    void OnTriggerEnter2D(engine::Collider2D* other) override { HitCheck(other->transform()); }
    void OnTriggerStay2D(engine::Collider2D* other) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    // The line material's main texture height in pixels (1 without one).
    float TextureHeight() const;
    void SpawnHitParticle(engine::Vector3 at) const;
};

// A flashing beam that always spans the screen: at each tick it flashes, damages only what its
// ray hits and sounds; its box never deals damage.
class FlickLightning : public BaseLazerBehaviour, public IResize {
    ENGINE_BEHAVIOUR(FlickLightning, BaseLazerBehaviour)
public:
    static constexpr float kFlashAlpha = 1.2f;
    static constexpr float kFadePerFrame = 0.08f;
    static constexpr int kFrames = 5;  // of the beam texture, picked by "_XPos"

    engine::AnimationCurve curve;      // opacity over the flash's fading
    engine::AudioClipRef shotsound;
    float alphaValue = 1.0f;
    float xPosValue = 1.0f;
    engine::MaterialPropertyBlock _block;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void UpdateObjectTexture(float range) override;
    void UpdateObjectBoxCollider(float range) override;
    void InteractHitObject(const engine::RaycastHit2D& hit) override;
    void HitCheck(engine::Transform* other) override {}
    void Resize(float size) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// A steady beam whose texture repeats along its length.
class Lightning : public BaseLazerBehaviour, public IResize {
    ENGINE_BEHAVIOUR(Lightning, BaseLazerBehaviour)
public:
    engine::MaterialPropertyBlock _block;

    void Start() override;
    void UpdateObjectTexture(float range) override;
    void Resize(float size) override;
};

// Puts its object's line renderer on a sorting layer and order; without a line renderer it
// removes itself.
class LineRenderMaster : public engine::Behaviour {
    ENGINE_BEHAVIOUR(LineRenderMaster, engine::Behaviour)
public:
    engine::Ref<engine::LineRenderer> _line;
    std::string layerName;
    int layerIndex = 0;

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("layerName", layerName);
        v("layerIndex", layerIndex);
    }
};

// The program behind "Pindle/Shaders/FlickBeam": the main texture holds kFrames frames side by
// side; "_XPos" picks one (whole numbers 0..4), "_XTiling" repeats it along the line and
// "_Alpha" fades it, added onto what is behind. Registered by the combat library.
inline constexpr const char* kFlickBeamShader = "Pindle/Shaders/FlickBeam";
const engine::Shader* RegisterFlickBeamShader();

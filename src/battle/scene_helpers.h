#pragma once
// Small components placed on scene objects and effect templates: sorting layers and orders,
// sprites ordered by height, a sound when an object is shown, and an effect that returns to
// its pool with its sound held back as long as its particles are.
#include <string>

#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/time/time.h"

// On an effect template, each time the effect is taken from the pool: its renderer's layer
// and order are set (once per object), its sound waits for the particle system's start
// delay, and with `AutoDel` it goes back to the pool after `delTime`. Both timers run on
// scaled time.
class parLayer : public engine::Behaviour {
    ENGINE_BEHAVIOUR(parLayer, engine::Behaviour)
public:
    bool changeLayer = true;
    std::string newLayerName;
    int newSortingName = 0;  // the sorting order
    bool AutoDel = false;
    float delTime = 0.0f;
    engine::Ref<engine::Renderer> render;
    engine::Ref<engine::AudioSource> au;
    engine::Ref<engine::ParticleSystem> par;
    float count_del;    // return timer, idle between uses
    float count_Sound;  // sound timer, idle between uses

    parLayer();
    void OnEnable() override;
    void Update() override;
    // Returns the effect to its pool (called by name from the effect's own animation).
    void DestroyMySelf();

    static void DeclareMethods(engine::MethodRegistrar<parLayer>& m);
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("changeLayer", changeLayer);
        v("newLayerName", newLayerName);
        v("newSortingName", newSortingName);
        v("AutoDel", AutoDel);
        v("delTime", delTime);
    }
};

// Sets its renderer's sorting layer and order when created.
class LayerOrder : public engine::Behaviour {
    ENGINE_BEHAVIOUR(LayerOrder, engine::Behaviour)
public:
    std::string layerName = "GUI";
    int layerOrder = 0;
    engine::Ref<engine::Renderer> render;

    void Awake() override;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("layerName", layerName);
        v("layerOrder", layerOrder);
        v("render", render);
    }
};

// Lower sprites draw in front: sorting order = `orderOffset` + (-y x `orderMultiplier`,
// truncated toward zero), set before the first frame and, while it is not static, at the end
// of every frame.
class VerticalSpriteOrdering : public engine::Behaviour {
    ENGINE_BEHAVIOUR(VerticalSpriteOrdering, engine::Behaviour)
public:
    float orderMultiplier = 100.0f;
    int orderOffset = 0;
    bool isStatic = true;
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;

    void OnEnable() override;
    void Start() override;
    // The order for a world height.
    int OrderAt(float y) const { return orderOffset + static_cast<int>(-y * orderMultiplier); }

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("orderMultiplier", orderMultiplier);
        v("orderOffset", orderOffset);
        v("isStatic", isStatic);
    }

private:
    void Apply();
    engine::Routine FollowHeight();
};

// Plays its clip once on the audio manager's effect source each time it is switched on.
class PlayOnAwake : public engine::Behaviour {
    ENGINE_BEHAVIOUR(PlayOnAwake, engine::Behaviour)
public:
    engine::AudioClipRef audioClip;

    void OnEnable() override;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("audioClip", audioClip);
    }
};

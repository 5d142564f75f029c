#pragma once
// Drives a particle effect by real time while the game is paused (time scale at most 0.001),
// so a burst over a panel that stops time still plays; at other times the system runs by
// itself.
//
// `lastTime` follows real time every frame, not only while paused: otherwise the first
// paused frame would simulate the whole unpaused stretch before it in one jump.
#include "engine/object/object.h"
#include "engine/render/render.h"

class ParticaleAnimator : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ParticaleAnimator, engine::Behaviour)
public:
    float lastTime = 0.0f;  // real seconds since start-up at the last step
    engine::Ref<engine::ParticleSystem> particle;

    void Awake() override;
    void Start() override;
    void Update() override;
    // Back to the effect's first frame.
    void Restart();

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("particle", particle);
    }
};

#pragma once
// Keeps a particle effect moving while the game is paused (time scale at or below 0.001), as
// the result panel's coin burst must: each paused frame fast-forwards the system by the real
// time since the frame before. At other times the system runs by itself.
//
// The real time is taken every frame, paused or not, so the first paused frame advances by
// one frame's time rather than by the whole stretch the game ran unpaused.
#include "engine/object/object.h"
#include "engine/render/render.h"

class ParticaleAnimator : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ParticaleAnimator, engine::Behaviour)
public:
    float lastTime = 0.0f;  // real seconds since start-up at the last frame
    engine::Ref<engine::ParticleSystem> particle;

    void Awake() override { particle = GetComponent<engine::ParticleSystem>(); }
    void Start() override;
    void Update() override;
    // Back to the effect's first frame.
    void Restart();
};

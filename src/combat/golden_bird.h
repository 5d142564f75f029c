#pragma once
// The golden bonus bird a wave event shows. Until it flies it only ends the event that
// called it, so the wave script goes on.
#include "engine/object/object.h"

class WaveEvent;

class BrackleGoldController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BrackleGoldController, engine::Behaviour)
public:
    static inline engine::Ref<BrackleGoldController> Instance;

    void Awake() override { Instance = this; }
    // Limits: coins, seconds and wander speed (units per second).
    void PlayAttack(WaveEvent* callEvent, int maxCoin, int maxTime, float speedMove);
};

#pragma once
// The rock and gift showers a wave event hands over to. Until the showers fall they only
// end the event that called them, so the wave script goes on.
#include "engine/object/object.h"

class WaveEvent;

// A rock shower's settings; they come with the shower.
struct RockAttackData {
    void VisitFields(engine::FieldVisitor&) {}
};

// A gift shower's settings; they come with the shower.
struct GiftAttackData {
    void VisitFields(engine::FieldVisitor&) {}
};

class RockAttackController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(RockAttackController, engine::Behaviour)
public:
    static inline engine::Ref<RockAttackController> Instance;

    void Awake() override { Instance = this; }
    // `data` is the event's own settings, or none for the shower's.
    void Init(const RockAttackData* data, WaveEvent* callEvent);
    void PlayAttack();

private:
    engine::Ref<WaveEvent> _callEvent;
};

class GiftAttackController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(GiftAttackController, engine::Behaviour)
public:
    static inline engine::Ref<GiftAttackController> Instance;

    void Awake() override { Instance = this; }
    // `data` is the event's own settings, or none for the shower's.
    void Init(const GiftAttackData* data, WaveEvent* callEvent);
    void PlayAttack();

private:
    engine::Ref<WaveEvent> _callEvent;
};

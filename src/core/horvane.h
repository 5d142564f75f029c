#pragma once
// The game clock used for daily rewards and timed offers: the device's local time (from the
// engine's wall clock, which tests pin) less a fixed offset.
#include <cstdint>

#include "engine/base/base.h"
#include "engine/object/object.h"

class Horvane : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Horvane, engine::Behaviour)
public:
    // The kept clock, made on a new object "HorvaneSingleton" (kept across scene loads) when
    // there is none or it was destroyed. It never searches the scene.
    static Horvane* Instance();

    // Local now less timeOffset seconds (the offset goes through a float, as stored).
    engine::DateTime Now() const;
    bool IsUsingSystemTime() const { return false; }

    void Awake() override;

    std::int64_t timeOffset = 0;  // seconds; a setting of the object
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("timeOffset", timeOffset);
    }

    static inline engine::Ref<Horvane> instance;
};

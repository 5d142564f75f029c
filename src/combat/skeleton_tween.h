#pragma once
// The hit flash of a boss body drawn by the skeletal runtime: while playing, the whole
// skeleton blinks from white to `myColor` and back (0.2 s each way); paused it is white.
#include <memory>

#include "engine/anim/anim.h"
#include "engine/object/object.h"
#include "engine/tween/tween.h"

class SkeletonTween : public engine::Behaviour {
    ENGINE_BEHAVIOUR(SkeletonTween, engine::Behaviour)
public:
    engine::Color myColor = engine::Color(1.0f, 0.0f, 0.0f, 1.0f);
    engine::Ref<engine::SkeletonAnimation> skeAnimtor;
    std::shared_ptr<engine::Skeleton> ske;
    engine::tween::Tween t;

    void Play();
    // Stops the blink with the body white, whatever the phase it was in.
    void Pause();
    void Restart();

    void Start() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

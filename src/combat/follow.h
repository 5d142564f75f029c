#pragma once
// Follow strategies of the supporters: called every physics step with the supporter's
// transform and the one it follows.
#include "engine/base/base.h"
#include "engine/object/object.h"

class IFollow : public engine::Strategy {
public:
    virtual void Follow(engine::Transform* follower, engine::Transform* target) = 0;
};

// Pinned at the target plus an offset.
class FixedFollow : public IFollow {
    ENGINE_STRATEGY(FixedFollow, IFollow)
public:
    engine::Vector3 offset;

    void Follow(engine::Transform* follower, engine::Transform* target) override;
    void VisitFields(engine::FieldVisitor& v) override { v("offset", offset); }
};

// Closes the fraction step x lerpSpeed (at most all) of the gap to the target plus an offset
// each physics step.
class FixedLerpFollow : public IFollow {
    ENGINE_STRATEGY(FixedLerpFollow, IFollow)
public:
    engine::Vector3 offset;
    float lerpSpeed = 10.0f;

    void Follow(engine::Transform* follower, engine::Transform* target) override;
    void VisitFields(engine::FieldVisitor& v) override {
        v("offset", offset);
        v("lerpSpeed", lerpSpeed);
    }
};

// A leash: a follower farther than range is pulled back to range along the same direction;
// a nearer one stays where it is.
class RingFollow : public IFollow {
    ENGINE_STRATEGY(RingFollow, IFollow)
public:
    float range = 1.0f;

    void Follow(engine::Transform* follower, engine::Transform* target) override;
    void VisitFields(engine::FieldVisitor& v) override { v("range", range); }
};

#pragma once
// A zone mover whose steps and move do nothing; templates may still carry it.
#include "engine/base/base.h"
#include "engine/object/object.h"

class MoveOnZone : public engine::Behaviour {
    ENGINE_BEHAVIOUR(MoveOnZone, engine::Behaviour)
public:
    static void Move(engine::Transform*, engine::Bounds) {}
};

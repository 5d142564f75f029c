#pragma once
// A supporter drone beside the player ship. The shop's carousel hands its preview copies the
// holder they follow.
#include "engine/object/object.h"

class ISupporter {
public:
    virtual ~ISupporter() = default;
    // The transform the drone follows from now on.
    virtual void Init(engine::Transform* followTarget) = 0;
};

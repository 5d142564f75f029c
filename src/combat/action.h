#pragma once
// The death action of a player projectile: what it does when it dies, with the dying
// projectile's object as `caller`. A weapon holds one as its `actionType` (it may be absent);
// one action object is shared by every projectile of the weapon.
#include "engine/object/object.h"

class IAction : public engine::Strategy {
public:
    virtual void DoAction(engine::GameObject* caller) = 0;
};

#pragma once
// What a player projectile does when it dies: one strategy object per weapon, shared by
// every projectile it fires; it may be absent.
#include "engine/object/object.h"

class IAction : public engine::Strategy {
public:
    // `caller` is the dying projectile's object.
    virtual void DoAction(engine::GameObject* caller) = 0;
};

#pragma once
// A captive ship freed from an enemy drag ship: it spins away, is pulled back to the player
// root and fights beside the player for a while, then leaves.
#include "battle/player.h"
#include "engine/object/object.h"

class SecondShipController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(SecondShipController, engine::Behaviour)
public:
    engine::Ref<MainCharacterController> _ship;
    bool _onMove = false;
    engine::Vector3 _newPos;
    float timeFlyOut = 0.0f;

    // Carries `ship` (parented under this controller) until it is hit.
    void SetShip(MainCharacterController* ship);
    void OnHit(float timeFlyOut);
    void Update() override;

private:
    engine::Routine FlyOut();
    engine::Routine Fight();
    engine::Routine LeaveWith(engine::Ref<MainCharacterController> ship);
};

// The empty ship behaviour of older ship templates.
class MainShipController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(MainShipController, engine::Behaviour)
};

#pragma once
// The level map's trial-ship offer. The battle's content database reads the id of the ship
// on trial when it builds the flyable ships and sets it back to -1.
#include <cstdint>

#include "services/frontend.h"

class TryShipPanel {
public:
    // The ID of the ship the player will try in the next battle, -1 for none.
    static inline int32_t& ID_ShipInTry = FrontendShared::shipInTry;
};

#pragma once
// The level map's trial-ship offer. The battle's content database reads the id of the ship
// on trial when it builds the flyable ships and sets it back to -1.
#include <cstdint>

#include "data/services.h"

class TryShipPanel {
public:
    // The ID of the ship the player will try in the next battle, -1 for none. The same
    // variable the data layer reads (DataServices::shipInTry).
    static inline int32_t& ID_ShipInTry = DataServices::shipInTry;
};

#pragma once
// The level map's trial-ship offer. The battle's content database reads the id of the ship
// on trial when it builds the flyable ships and sets it back to -1.
//
// This build offers no ship: InitData finds no candidate, and Show then commits the boosters
// and loads the battle at once, as the offer does when no ship qualifies.
#include <cstdint>

#include "core/base_scene.h"
#include "services/frontend.h"

class TryShipPanel : public BaseSubPanel {
    ENGINE_BEHAVIOUR(TryShipPanel, BaseSubPanel)
public:
    // The ID of the ship the player will try in the next battle, -1 for none.
    static inline int32_t& ID_ShipInTry = FrontendShared::shipInTry;

    bool OnPressEscape() override { return true; }
    // Picks the ships that may be offered.
    void InitData() {}
    // With candidates switches the panel on; without, commits the boosters and loads "Level".
    void Show();
};

#pragma once
// The HUD's debug panel: while it is shown the battle stands still (time scale 0, the scale
// found restored when it closes). Its buttons win the current level by emptying the wave
// script, or wipe every stored value. It lives with combat because winning reaches the wave
// script and the enemy container.
#include "engine/object/object.h"

class HackController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(HackController, engine::Behaviour)
public:
    float cache = 1.0f;  // the time scale found when the panel was shown

    void OnEnable() override;
    void OnDisable() override;

    // Every enemy away and the wave script's remaining waves dropped: the script then ends
    // the level as it does after its last wave.
    void WinLevel();
    // Deletes every key of the preference store.
    void ClearData();
    void ChangeBackMusic() {}

    static void DeclareMethods(engine::MethodRegistrar<HackController>& m) {
        m("WinLevel", &HackController::WinLevel);
        m("ClearData", &HackController::ClearData);
        m("ChangeBackMusic", &HackController::ChangeBackMusic);
    }
};

/*
 * Backs a debug panel that freezes game time while enabled and offers shortcuts for clearing the
 * battle or the stored preferences.
 */
#include "combat/hack_controller.h"

#include <vector>

#include "battle/combat_seam.h"
#include "combat/wave_spawn_manager.h"
#include "engine/prefs/prefs.h"
#include "engine/time/time.h"

void HackController::OnEnable() {
    cache = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.0f);
}

void HackController::OnDisable() { engine::Time::SetTimeScale(cache); }

void HackController::WinLevel() {
    if (IEnemiesContainer* enemies = CombatServices::enemies.get()) enemies->DespawnAll();
    WaveSpawnManager* script = engine::FindObjectOfType<WaveSpawnManager>();
    if (script == nullptr) return;
    // The children are gathered first, so destroying them cannot disturb the list being walked.
    // The script object itself stays.
    std::vector<engine::GameObject*> children;
    for (engine::Transform* child : script->transform()->children()) children.push_back(child->gameObject());
    for (engine::GameObject* child : children) engine::Destroy(child);
}

void HackController::ClearData() { engine::Prefs::DeleteAll(); }

#include "combat/golden_bird.h"

#include "combat/wave_event.h"

void BrackleGoldController::PlayAttack(WaveEvent* callEvent, int, int, float) {
    engine::Debug::LogWarning("BrackleGoldController: no bird flies yet, the event ends");
    if (callEvent) callEvent->ManualKill();
}

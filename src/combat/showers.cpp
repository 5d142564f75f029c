#include "combat/showers.h"

#include "combat/wave_event.h"

namespace {

void EndWithoutShower(std::string_view shower, WaveEvent* callEvent) {
    engine::Debug::LogWarning(std::string(shower) + ": no shower falls yet, the event ends");
    if (callEvent) callEvent->ManualKill();
}

}  // namespace

void RockAttackController::Init(const RockAttackData*, WaveEvent* callEvent) { _callEvent = callEvent; }

void RockAttackController::PlayAttack() { EndWithoutShower("RockAttackController", _callEvent.get()); }

void GiftAttackController::Init(const GiftAttackData*, WaveEvent* callEvent) { _callEvent = callEvent; }

void GiftAttackController::PlayAttack() { EndWithoutShower("GiftAttackController", _callEvent.get()); }

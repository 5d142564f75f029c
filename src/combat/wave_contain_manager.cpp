#include "combat/wave_contain_manager.h"

#include "core/game_utils.h"
#include "core/messages.h"

void WaveContainManager::Start() { num_ChildCount = transform()->childCount(); }

void WaveContainManager::OnChildClear(EnemyMoveController*) {
    if (++num_childCountTemp < num_ChildCount) return;
    auto* msg = GameEvent::OnAWaveClear::Instance();
    msg->pos = transform()->position();
    GameUtils::RaiseMessage(msg);
}

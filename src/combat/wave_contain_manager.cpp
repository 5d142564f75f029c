/*
 * Tracks a wave through its child objects in two separate ways: Update watches for the moment no
 * child is left, while OnChildClear counts the groups reported as killed. Only the second raises
 * the clear message, so a wave can end without it.
 */
#include "combat/wave_contain_manager.h"

#include "combat/boss_controller.h"
#include "combat/enemy_move_controller.h"
#include "core/game_utils.h"
#include "core/messages.h"

// Taken once, because the live child count falls as groups go.
void WaveContainManager::Start() { num_ChildCount = transform()->childCount(); }

void WaveContainManager::Update() {
    if (transform()->childCount() > 0) return;
    if (BossController* boss = _bossParent.get()) {
        // The boss is told before this object is destroyed, and the reference is dropped so that
        // it hears only once.
        boss->EndCurrentShot(BossShotEdit::BossShotType::nullvalue);
        _bossParent = nullptr;
    }
    engine::Destroy(gameObject());
}

void WaveContainManager::SetBossParent(BossController* boss) {
    _bossParent = boss;
    engine::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        _eMove = t->GetChild(i)->gameObject()->GetComponent<EnemyMoveController>();
        if (_eMove) _eMove->SetManualStartPos(boss->DropPos());
    }
}

void WaveContainManager::OnChildClear(EnemyMoveController*) {
    // With 3 groups the message goes out on the third report; if one group leaves unreported, the
    // count stays at 2 and nothing is raised.
    if (++num_childCountTemp < num_ChildCount) return;
    GameEvent::OnAWaveClear* message = GameEvent::OnAWaveClear::Instance();
    message->pos = transform()->position();
    GameUtils::RaiseMessage(message);
}

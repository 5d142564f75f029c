#include "combat/kelvarin_boss.h"

#include "combat/wave_event.h"
#include "engine/base/base.h"

void KelvarinBossController::Init(WaveEvent* callEvent, bool overrideInfor, float BossHP) {
    _myCallEvent = callEvent;
    if (overrideInfor) {
        engine::Debug::Log("Boss init");
        HP = BossHP;
    }
    currentHP = HP;
}

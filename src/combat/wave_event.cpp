/*
 * Runs one scripted event, chosen by waveEvent when the object starts. Start either finishes the
 * event itself or passes `this` to a boss, shower or bird and returns with the object still alive.
 * The event lasts as long as its object, so each path must end in a destroy or in such a handover.
 * ManualKill is the delayed way out; several paths destroy the object directly and skip
 * timeToNextAction.
 */
#include "combat/wave_event.h"

#include "battle/gameplay_controller.h"
#include "combat/golden_bird.h"
#include "combat/kelvarin_boss.h"
#include "combat/wave_script_watch.h"
#include "core/yielders.h"

void WaveEvent::Start() {
    if (!boss) {
        GameplayController* battle = GameplayController::Instance.get();
        // The cast gives null when the loaded boss is of another class, and the scene search below
        // then takes over. This lookup runs for every event type, not just for boss events.
        boss = battle ? dynamic_cast<KelvarinBossController*>(battle->Boss.get()) : nullptr;
        if (!boss) boss = engine::FindObjectOfType<KelvarinBossController>();
    }
    switch (waveEvent) {
        case WaveEventType::CALLBOSSSTART:
            // Recorded before the boss is checked, so the script counts as having reached a boss
            // even when none is found.
            WaveScriptWatch::Reach(WaveScriptWatch::End::boss);
            if (!boss) {
                engine::Destroy(gameObject());
                return;
            }
            // Init comes before the object is switched on, so the boss has its event and HP
            // settings by the time it is shown, delayed or not.
            boss->Init(this, overrideBossInfor, BossHP);
            if (delayShow <= 0.0f) {
                boss->gameObject()->SetActive(true);
            } else {
                StartRoutine(DoShowBoss());
            }
            return;
        case WaveEventType::CALLENEMYDRAGSHIP:
            engine::Destroy(gameObject());
            return;
        case WaveEventType::CALLOBJECT:
            if (object2Call) {
                object2Call->SetActive(true);
            } else {
                engine::Debug::LogError("Nothing 2 spawn");
            }
            // Reached with or without an object to switch on, so an empty object2Call cannot hold
            // up the level.
            ManualKill();
            return;
        case WaveEventType::CALLROCKATTACK:
        case WaveEventType::CALLGIFTATTACK:
            CallShowers();
            return;
        case WaveEventType::CALLGOLDBRACKLE:
            CallGoldenBird();
            return;
    }
}

void WaveEvent::ManualKill() { engine::Destroy(gameObject(), timeToNextAction); }

engine::Routine WaveEvent::DoShowBoss() {
    co_await Yielders::Get(delayShow);
    // Tested again because the boss may have been destroyed during the wait.
    if (boss) boss->gameObject()->SetActive(true);
}

// Without the shower in the scene nothing would ever end the event, and the level would wait
// for it for good: the event ends at once instead.
void WaveEvent::CallShowers() {
    if (waveEvent == WaveEventType::CALLROCKATTACK) {
        if (RockAttackController* rocks = RockAttackController::Instance.get()) {
            // Null means no override. Otherwise the pointer leads into this event's own member and
            // is valid only while the event exists.
            rocks->Init(overrideRockAttackData ? &rockAttackData : nullptr, this);
            rocks->PlayAttack();
            return;
        }
    } else if (GiftAttackController* gifts = GiftAttackController::Instance.get()) {
        gifts->Init(overrideGiftAttackData ? &giftAttackData : nullptr, this);
        gifts->PlayAttack();
        return;
    }
    engine::Debug::LogError(gameObject()->name() + ": no shower in the scene, the event ends");
    ManualKill();
}

void WaveEvent::CallGoldenBird() {
    // With PercentCanShowBonus at 30, a roll of 29 goes on to the bird and a roll of 30 ends the
    // event. At 0 no roll passes.
    if (engine::Random::Range(0, 100) >= PercentCanShowBonus) {
        engine::Destroy(gameObject());
        return;
    }
    BrackleGoldController* bird = BrackleGoldController::Instance.get();
    if (!bird) {
        engine::Debug::LogError(gameObject()->name() + ": no golden bird in the scene, the event ends");
        ManualKill();
        return;
    }
    // Switched on first, so the attack starts on an active object.
    bird->gameObject()->SetActive(true);
    bird->PlayAttack(this, ShowBonus_maxCoin, ShowBonus_maxTime, ShowBonus_SpeedMove);
}

void WaveEvent::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("timeToNextAction", timeToNextAction);
    v("bossType", bossType);
    v("boss", boss);
    v("overrideBossInfor", overrideBossInfor);
    v("BossHP", BossHP);
    v("delayShow", delayShow);
    v("object2Call", object2Call);
    v("shipDragIndex", shipDragIndex);
    v("enemyDragIndex", enemyDragIndex);
    v("overPoints", overPoints);
    v("overTime", overTime);
    v("startPos", startPos);
    v("endPos", endPos);
    v("timeMove", timeMove);
    v("overrideRockAttackData", overrideRockAttackData);
    v("rockAttackData", rockAttackData);
    v("overrideGiftAttackData", overrideGiftAttackData);
    v("giftAttackData", giftAttackData);
    v("PercentCanShowBonus", PercentCanShowBonus);
    v("ShowBonus_maxCoin", ShowBonus_maxCoin);
    v("ShowBonus_maxTime", ShowBonus_maxTime);
    v("ShowBonus_SpeedMove", ShowBonus_SpeedMove);
    v("waveEvent", waveEvent);
}

/*
 * Runs a boss attack as a routine that keeps firing a group of pattern shots until it is stopped.
 * Awake saves the template's timing and the main shot's own values, and SetConfig either replaces
 * the working record or rebuilds it from that saved copy. StartShot passes through a delay routine
 * into ShotLoop, which reads the working record, so a record's speed and count have to be set
 * before the loop begins. _Shooting is the shared guard that keeps two loops from running side by
 * side.
 */
#include "combat/boss_shot_controller.h"

#include "combat/kelvarin_boss.h"
#include "combat/zep_base_shot.h"
#include "combat/zep_util.h"
#include "core/yielders.h"
#include "engine/base/base.h"

void BossShotConfig::VisitFields(engine::FieldVisitor& v) {
    v("timeBetweenShot", timeBetweenShot);
    // This key has an underscore that the field lacks; data stored under it is matched by the key,
    // not by the member name.
    v("_StartOnAwakeDelay", StartOnAwakeDelay);
    v("overrideSpeed", overrideSpeed);
    v("shotSpeed", shotSpeed);
    v("overrideBulletNum", overrideBulletNum);
    v("bulletNum", bulletNum);
    v("overrideBulletDelay", overrideBulletDelay);
    v("bulletDelay", bulletDelay);
}

void BossAttackConfig::VisitFields(engine::FieldVisitor& v) {
    v("_config", _config);
    v("_bossShot", _bossShot);
}

void BossShotController::Awake() {
    if (!_baseShot) _baseShot = GetComponent<ZepBaseShot>();
    _shotConfigCache = BossShotConfig{};
    _shotConfigCache.timeBetweenShot = _shotConfig.timeBetweenShot;
    _shotConfigCache.StartOnAwakeDelay = _shotConfig.StartOnAwakeDelay;
    // Reads the shot after the lookup above has filled _baseShot. Without a main shot the cached
    // speed, count and delay stay 0.
    if (ZepBaseShot* shot = _baseShot.get()) {
        _shotConfigCache.shotSpeed = shot->BulletSpeed;
        _shotConfigCache.bulletNum = shot->BulletNum;
        _shotConfigCache.bulletDelay = shot->BulletDelay;
    }
}

void BossShotController::setSprite(const engine::SpritePtr& sprite) {
    auto give = [&sprite](ZepBaseShot* shot) {
        if (shot == nullptr) return;
        shot->ChangeBulletSprite = true;
        shot->BulletSprite.Set(sprite);
    };
    for (const engine::Ref<ZepBaseShot>& shot : _baseShotMore) give(shot.get());
    give(_baseShot.get());
}

void BossShotController::SetConfig(const BossShotConfig* config) {
    // The record is copied whole, so later changes to the caller's record do not reach this
    // controller.
    if (config) {
        _shotConfig = *config;
        return;
    }
    _shotConfig.timeBetweenShot = _shotConfigCache.timeBetweenShot;
    _shotConfig.StartOnAwakeDelay = _shotConfigCache.StartOnAwakeDelay;
    _shotConfig.shotSpeed = _shotConfigCache.shotSpeed;
    _shotConfig.bulletNum = _shotConfigCache.bulletNum;
    _shotConfig.bulletDelay = _shotConfigCache.bulletDelay;
    _shotConfig.overrideSpeed = true;
    _shotConfig.overrideBulletNum = true;
    _shotConfig.overrideBulletDelay = true;
}

void BossShotController::setParentBoss(KelvarinBossController* boss) { bossController = boss; }

void BossShotController::StartShot() { StartRoutine(StartRoutineAfterDelay()); }

engine::Routine BossShotController::StartRoutineAfterDelay() {
    co_await ZepUtil::WaitForSeconds(1.0f);
    if (_shotConfig.StartOnAwakeDelay > 0.0f) co_await ZepUtil::WaitForSeconds(_shotConfig.StartOnAwakeDelay);
    // The loop is a routine of its own on this controller, so StopAllRoutines ends the attack in
    // either stage, delay or loop.
    StartShotRoutine();
}

void BossShotController::StartShotRoutine() { StartRoutine(ShotLoop()); }

engine::Routine BossShotController::ShotLoop() {
    bool anyExtra = false;
    for (const engine::Ref<ZepBaseShot>& shot : _baseShotMore) anyExtra = anyExtra || shot;
    // Extra shots alone are enough to run. A second start ends here while a loop is running, since
    // the loop never leaves by itself.
    if ((!_baseShot && !anyExtra) || _Shooting) co_return;
    _Shooting = true;
    if (ZepBaseShot* main = _baseShot.get()) {
        // Written once per loop start and to the main shot only; the extra shots keep their own
        // speed and count.
        if (_shotConfig.overrideSpeed) main->BulletSpeed = _shotConfig.shotSpeed;
        if (_shotConfig.overrideBulletNum) {
            main->BulletNum = _shotConfig.bulletNum;
            engine::Debug::Log(main->name() + " have bullet num= " + std::to_string(_shotConfig.bulletNum));
        }
    }
    while (true) {
        // Without a boss to pause, the stopBossTimeA wait is skipped too: with the default times
        // the volleys then come every 0.5 + 0 = 0.5 s, not every 1.5 s.
        if (bossController && stopBossBeforeShot) {
            bossController->DoPauseTween();
            co_await Yielders::Get(stopBossTimeA);
        }
        // The references are resolved again on each pass, because a shot can be destroyed during
        // the waits.
        if (ZepBaseShot* main = _baseShot.get()) main->Shot();
        for (const engine::Ref<ZepBaseShot>& shot : _baseShotMore) {
            if (ZepBaseShot* extra = shot.get()) extra->Shot();
        }
        co_await Yielders::Get(stopBossTimeB);
        if (bossController && stopBossBeforeShot) bossController->DoResumeTween();
        co_await Yielders::Get(_shotConfig.timeBetweenShot);
    }
}

void BossShotController::StopShotRoutine() {
    StopAllRoutines();
    // A stopped routine cannot clear the flag itself; left set, it would make the next ShotLoop
    // return at once.
    _Shooting = false;
}

void BossShotController::OnDisable() {
    _Shooting = false;
    StopAllRoutines();
}

void BossShotController::OnDestroy() {
    // These routines belong to the shot components, so stopping the controller's own routines does
    // not reach them.
    if (ZepBaseShot* main = _baseShot.get()) main->StopAllRoutines();
    for (const engine::Ref<ZepBaseShot>& shot : _baseShotMore) {
        if (ZepBaseShot* extra = shot.get()) extra->StopAllRoutines();
    }
}

void BossShotController::VisitFields(engine::FieldVisitor& v) {
    engine::Behaviour::VisitFields(v);
    v("_baseShot", _baseShot);
    v("_baseShotMore", _baseShotMore);
    v("_shotConfig", _shotConfig);
    v("bossController", bossController);
    v("stopBossBeforeShot", stopBossBeforeShot);
    v("stopBossTimeA", stopBossTimeA);
    v("stopBossTimeB", stopBossTimeB);
}

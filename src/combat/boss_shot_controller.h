#pragma once
// The shot set-ups of the loaded boss's actions: a controller drives its pattern shots in a
// fixed rhythm (pause the boss, wait, fire, wait, resume the boss, wait the interval, again),
// and a timing record says how long each wait is and what it writes into the main shot.
//
// Start: 1 s, then `_StartOnAwakeDelay`, on the pattern engine's clock; the loop's own waits
// are cached waits on the engine's scaled time. With the defaults the first volley comes
// 1 + 1 + 1 = 3 s after the start, then one every 0.5 + `timeBetweenShot` + 1 s.
#include <vector>

#include "engine/object/object.h"
#include "engine/render/render.h"

class KelvarinBossController;
class ZepBaseShot;

struct BossShotConfig {
    float timeBetweenShot = 0.0f;    // seconds, after the boss resumes
    float StartOnAwakeDelay = 1.0f;  // seconds, before the first volley
    bool overrideSpeed = false;
    float shotSpeed = 0.0f;
    bool overrideBulletNum = false;
    int bulletNum = 0;
    // Kept with the record; the shot loop does not write them.
    bool overrideBulletDelay = false;
    float bulletDelay = 0.0f;

    void VisitFields(engine::FieldVisitor& v);
};

class BossShotController;

struct BossAttackConfig {
    BossShotConfig _config;
    engine::Ref<BossShotController> _bossShot;

    void VisitFields(engine::FieldVisitor& v);
};

class BossShotController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BossShotController, engine::Behaviour)
public:
    // The main shot: the shot component on this object when the template names none.
    engine::Ref<ZepBaseShot> _baseShot;
    std::vector<engine::Ref<ZepBaseShot>> _baseShotMore;  // fired with the main one
    BossShotConfig _shotConfig;
    // The template's timing and the main shot's own speed, count and delay, taken when created.
    BossShotConfig _shotConfigCache;
    engine::Ref<KelvarinBossController> bossController;
    bool stopBossBeforeShot = true;
    float stopBossTimeA = 1.0f;  // seconds between pausing the boss and the volley
    float stopBossTimeB = 0.5f;  // seconds between the volley and resuming the boss
    bool _Shooting = false;

    // A record replaces the timing; none restores the cached one with all three overrides on,
    // so the main shot gets its own values back at the next volley.
    void SetConfig(const BossShotConfig* config);
    void setSprite(const engine::SpritePtr& sprite);
    void StartShot();
    void StartShotRoutine();
    void StopShotRoutine();
    void setParentBoss(KelvarinBossController* boss);

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine StartRoutineAfterDelay();
    engine::Routine ShotLoop();
};

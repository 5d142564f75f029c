#pragma once
// The loaded boss: preloaded switched off under the boss container, given its hit points by
// its wave event's Init, then switched on; from there it runs itself. It announces itself,
// parks above the screen and works through its action list (animation, move, attack objects,
// shot set-ups, hurtable or not, banner), the next action coming after a time or below a
// health percentage. Meanwhile it drops pickups on timers, flashes its weak points on hits,
// cracks and reports its health; dead, it stops its attacks, shakes, clears the bullets and
// 5 s later reports its death and ends its wave event.
//
// Its creation, first-frame and per-frame steps replace the enemy's (no `_hpMulti`, no fly
// back, no look turn), so `currentHP` comes only from Init, and the enemy's punch counter is
// never re-armed: only the first three accepted hits punch.
//
// Once dead (`currentHP` minus infinity) no action starts: the health test would pass every
// threshold and the delayed calls still come, which would switch attacks back on.
#include <optional>
#include <string>
#include <vector>

#include "combat/base_enemy.h"
#include "combat/boss_shot_controller.h"
#include "combat/enemy_action.h"
#include "combat/wave_event.h"
#include "core/kivo.h"
#include "engine/anim/anim.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"

class BossCrackManager;
class SkeletonTween;

class KelvarinBossController : public BaseEnemy {
    ENGINE_BEHAVIOUR(KelvarinBossController, BaseEnemy)
public:
    WaveEvent::BossType BossType = WaveEvent::BossType::MINIBOSS;  // the quest counted at death
    engine::AssetRef<engine::GameObject> explosionPrefab;           // nothing reads it
    std::string BossName;                                           // nothing reads it
    bool shakeCamOnSpawn = false;
    bool canBossSpawnItem = true;
    // Seconds between drops of upgrade (1), change-ship (2) and max-power (3) items; {0, 0} is off.
    RandomValue SpawnItemValue;
    RandomValue SpawnChangeShipValue;
    RandomValue SpawnItemMaxValue;
    // Worn by the pattern shots of the actions and by BulletML bullets tagged "EnemyBullet".
    engine::SpriteRef BulletSprite;
    engine::Ref<engine::tween::TweenAnimation> HeartObject;
    std::vector<engine::Ref<engine::tween::TweenAnimation>> HeartObjects;
    engine::Ref<SkeletonTween> HeartSkeletonObject;
    engine::Ref<engine::Animator> BossAnim;  // integer parameter "state"
    engine::Ref<BossCrackManager> bossCrack;
    std::vector<EnemyAction> actionList;  // consumed from the front
    std::vector<engine::Ref<engine::GameObject>> staticObjects;  // detached when the boss starts
    float HpPercenttoNext = 0.0f;  // percent
    int totalAction = 0;
    EnemyAction::NextType currentNextType = EnemyAction::NextType::ByHP;
    std::vector<engine::Ref<engine::GameObject>> currentAttackObject;
    std::vector<BossAttackConfig> currentAttackControllerObject;
    bool canTakeDam = false;
    float count_TimeHideDam = Kivo::StopValue;  // seconds
    bool canSpawnItem = false;                  // nothing reads it
    float spawnUp_temp = 0.0f, spawnUp_target = 0.0f;
    float spawnChange_temp = 0.0f, spawnChange_Target = 0.0f;
    float spawnMax_temp = 0.0f, spawnMax_Target = 0.0f;
    engine::Ref<engine::Collider2D> myBox;  // its bounds centre is the drop point
    engine::Vector3 _view_pos;
    engine::RoutineHandle DoDelayAnimTemp;
    std::optional<EnemyAction> _currentAction;
    float _chaseTemp_count = 0.0f;      // seconds to the next dash
    float _chaseTempHide_count = 0.0f;  // seconds to the end of the dash look

    // Called by the wave event while the boss is still switched off: the event to end at its
    // death and the hit points (the event's own with `overrideInfor`; doubled, the whole part
    // added, in hard mode).
    void Init(WaveEvent* callEvent, bool overrideInfor, float BossHP);
    // Hits are always applied as indirect damage.
    void TakeDamage(float dame, bool directDam) override;
    void OnDeath() override;
    // Around a volley of a shot controller: the boss stops and trembles, then moves on.
    void DoPauseTween();
    void DoResumeTween();
    WaveEvent* callEvent() const { return _myCallEvent.get(); }
    bool IsDead() const { return currentHP == Kivo::StopValue; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<KelvarinBossController>& m);

protected:
    virtual void DoAction(const EnemyAction& action);

private:
    void CallAction();
    void KillBoss();
    engine::SpritePtr setBulletSprite(engine::GameObject* bulletObject) const;
    engine::Routine DoDelayAnim(float delay, float speed);
    void EndFlash();
    void StartMove(const EnemyAction& action);
    void ShowBanner(const EnemyAction& action);
    void RunPickupTimer(int type, const RandomValue& range, float& target, float& elapsed, float dt);
    void ChaseStep();

    engine::Ref<WaveEvent> _myCallEvent;
};

class KelvarinBossController2 : public KelvarinBossController {
    ENGINE_BEHAVIOUR(KelvarinBossController2, KelvarinBossController)
protected:
    void DoAction(const EnemyAction& action) override { KelvarinBossController::DoAction(action); }
};

#pragma once
// The timeline boss: a boss that flies in along the scene's start path, waits out the boss
// warning, loops along the attack path while working through a looping timeline of entries,
// retreats toward the end path with a shake and explosions when its hit points are gone, and
// runs off along the end path. An entry fires one of its pattern controllers for a set time,
// drops wave containers and stays unhurtable until the next entry, fires its lasers, starts
// its custom attack, or does nothing. Timed entries end by themselves; the others end when
// their carrier reports through EndCurrentShot (or the lead laser ends).
//
// Nothing in the game calls Init or the phase requests; they take simple arguments so that
// scene or animation events can drive them.
#include <memory>
#include <string>
#include <vector>

#include "combat/boss_crack_manager.h"
#include "combat/boss_custom_attacks.h"
#include "combat/boss_lighting.h"
#include "combat/enemies.h"
#include "combat/zep_shot_ctrl.h"

class WaveEvent;
class WaveContainManager;

// One timeline entry.
struct BossShotEdit {
    enum class BossShotType : int { DropBullet = 0, DropEnemies = 1, DropLazeShot = 2, DropCustomAttack = 3, nullvalue = 4 };

    BossShotType BossShotType_ = BossShotType::DropBullet;
    int ShotCtrlIndex = 0;  // DropBullet: the pattern controller
    float _shotTime = 5.0f;  // s; 0 or less: until EndCurrentShot
    bool _overrideShotDetail = false;  // apply the bullet values below, not the controller's own
    int BulletNum = 8;
    float BulletSpeed = 2.0f;
    int WayNum = 4;  // kept with the record; not applied
    float ShotDelay = 3.0f;  // s after each shot of the controller's list
    float BulletReleaseTime = 6.0f;  // s of bullet life
    LazeShotData laze;
    CustomBossAttackInterface::CustomBossAttackData customAttackData;
    std::vector<engine::AssetRef<engine::GameObject>> miniWays;  // DropEnemies: wave containers

    void VisitFields(engine::FieldVisitor& v);
};

template <>
struct engine::EnumText<BossShotEdit::BossShotType> {
    using T = BossShotEdit::BossShotType;
    static constexpr engine::EnumEntry<T> entries[] = {{T::DropBullet, "DropBullet"},
                                                       {T::DropEnemies, "DropEnemies"},
                                                       {T::DropLazeShot, "DropLazeShot"},
                                                       {T::DropCustomAttack, "DropCustomAttack"},
                                                       {T::nullvalue, "nullvalue"}};
};

class BossController : public BaseEnemy {
    ENGINE_BEHAVIOUR(BossController, BaseEnemy)
public:
    engine::Ref<engine::BoxCollider2D> myCol;  // on only while the boss attacks
    bool StartMoveWithFlip = false;  // fly in upside down, turn upright for the attack
    std::string startPath = "start";
    std::string attackPath = "attack";
    std::string endPath = "end";
    bool isCallStart = false, isCallAttack = false, isCallEnd = false, isCallRun = false;
    bool isCallStartDone = false, isCallAttackDone = false, isCallEndDone = false, isCallRunDone = false;
    bool isDoneStart = false, isDoneAttack = false, isDoneEnd = false, isDoneRun = false;
    engine::Ref<WaveEvent> myCallWaveEvent;
    // "state": 0 flying, 1 firing patterns, 2 dropping enemies, 3 laser or custom attack.
    engine::Ref<engine::Animator> BossAnim;
    std::vector<engine::Ref<engine::Transform>> BossShotPosition;  // nothing reads it
    std::vector<engine::Ref<ZepShotCtrl>> BossShotCtrlPhase;
    // Per controller, its own bullet values when the boss was created.
    std::vector<BossShotEdit> defaultBossShotEdit;
    engine::Ref<engine::SpriteRenderer> BossBody;
    bool _inBossTakeDamEffect = false;
    engine::Ref<engine::tween::TweenAnimation> BossLazeTween;
    std::vector<engine::Ref<BossLighting>> BossLazes;  // the first one leads
    engine::Ref<CustomBossAttackInterface> CustomAttack;
    engine::Vector3 tempScale;
    std::vector<engine::Ref<engine::Transform>> DeadTransforms;
    engine::Ref<BossCrackManager> CrackManager;
    bool _isLastBoss = false;
    bool _canCheckAndCallNextWave = false;
    float _timelineCount = 0.0f;
    int _timelineIndex = 0;
    engine::Ref<engine::GameObject> _waveTemp;
    engine::Ref<WaveContainManager> _waveContain;
    engine::Ref<BossLighting> _bossLightTemp;

    // Shows and resets the boss and sets its timeline (none when empty) and hit points
    // (100 when 0 or less).
    void Init(WaveEvent* waveEvent, std::vector<BossShotEdit> bossShotEdits, float BossHP);
    void CallStartPath();
    void CallAttackPath();
    void CallEndPath();
    void CallRunPath();
    // A carrier reports the end of its entry: nullvalue always moves on, another kind only
    // when it is the current entry's (or there is none).
    virtual void EndCurrentShot(BossShotEdit::BossShotType callType);
    // Where dropped groups enter: the editor's point, else the boss itself.
    engine::Transform* DropPos();
    void ShotTimeLineChangeShot();
    void ShotPhase(int index);
    void DropEnemies();
    void DropLaze();
    void DropCustomAttack();
    void PlayDeathEffect();
    float GetCurrentPercentHP() const;
    void SetShotEdit(std::vector<BossShotEdit> bossShotEdits);

    // The current entry, none without one.
    const BossShotEdit* CurrentShot() const { return _currentShot.get(); }
    bool HasTimeline() const { return _currentShotList != nullptr; }

    void TakeDamage(float dame, bool directDam) override;

    void Awake() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void MoveStartPath();
    void MoveAttackPath();
    void SecondAttackStep();
    void DoneMoveAttack();
    void MoveEndPath();
    void MoveRunPath();
    void FinishRun();
    void Shot(bool isShot);
    void ApplyBulletValues(ZepShotCtrl* controller, BossShotEdit& entry);
    void SetState(int state);
    void SetTimeline(std::vector<BossShotEdit> bossShotEdits);
    // The points of the scene path `pathName`; empty, with an error line, when it is missing.
    std::vector<engine::Vector3> PathPoints(const std::string& pathName) const;
    bool HasLazes() const;
    // The entry moves on from inside its own start (a missing carrier, the shield).
    bool MovesOnAtOnce(const BossShotEdit& entry, std::size_t timelineSize) const;
    void StartHitTint();
    void EndWaveEvent();
    engine::Routine ExplosionSalvo();
    engine::Routine DeathEffect();

    engine::Ref<engine::Transform> dropPos_;
    std::shared_ptr<std::vector<BossShotEdit>> _currentShotList;
    // Shares the list it points into, so it outlives a timeline that was dropped.
    std::shared_ptr<BossShotEdit> _currentShot;
    int changeDepth_ = 0;  // nesting of ShotTimeLineChangeShot
};

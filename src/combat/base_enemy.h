#pragma once
// The enemy bird: a pooled character that a group skins from an enemy record, flies along a
// path into a formation slot or across the screen, lets shoot at the player's ship and that
// reports its death. It is also the base of both boss families (their two moves).
//
// Spawn order (the group's): LoadData, the first-frame step by hand, ResetEnemy, MultiHP,
// placement, MoveByPath. The engine's own first-frame step of a new copy comes later in the
// frame; it keeps the hit points MultiHP set for this life, so the hard-mode bonus holds in a
// copy's first life too.
//
// An enemy that is not active in the hierarchy (dead, parked in its pool) takes no damage
// and starts no punch, so a blast reaching it through several DamageLinks kills it once.
#include <functional>
#include <memory>
#include <vector>

#include "battle/character.h"
#include "battle/combat_seam.h"
#include "combat/paths.h"
#include "core/kivo.h"
#include "data/content_database.h"
#include "engine/anim/anim.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"

class EnemyMoveController;

// The phase of an enemy's flight and of a group (EnemyMoveController::EnemyMovePhase).
enum class EnemyMovePhase : int { StartPhase = 0, HousePhase = 1, EndPhase = 2 };

template <>
struct engine::EnumText<EnemyMovePhase> {
    static constexpr engine::EnumEntry<EnemyMovePhase> entries[] = {
        {EnemyMovePhase::StartPhase, "StartPhase"},
        {EnemyMovePhase::HousePhase, "HousePhase"},
        {EnemyMovePhase::EndPhase, "EndPhase"}};
};

class BaseEnemy : public BaseCharacter, public IKillable, public IDropMarks {
    ENGINE_BEHAVIOUR(BaseEnemy, BaseCharacter)
public:
    static constexpr int PATH_RESOLUTION = 10;

    float _hpMulti = 1.0f;
    engine::Ref<EnemyMoveController> myMoveParent;
    EnemyMovePhase currentMovePhase = EnemyMovePhase::StartPhase;
    float speedMove = 10.0f;  // units per second
    bool lookOnMove = false;
    // Share of the remaining turn closed each frame (not times the frame time), clamped to 1.
    float rotationSpeed = 100.0f;
    bool haveHouse = false;
    int inHouseIndex = 0;
    engine::Vector3 housePosition;
    PathData currentPathData;
    engine::Quaternion targetRotation = engine::Quaternion::identity();
    engine::Vector3 targetDebug;
    bool debugPath = false;
    engine::Ref<engine::GameObject> readyShootEffect;
    int _currentZone = -1;
    engine::Ref<engine::Transform> ViewObject;
    engine::Ref<engine::SpriteRenderer> ZoneSpriteRender;
    std::vector<engine::SpriteRef> ZoneSprites;  // zone 1 first
    engine::tween::Sequence _mySequence;
    engine::Vector3 _viewPos;
    engine::Ref<engine::SkeletonAnimation> data_ske;
    std::shared_ptr<EnemyDatabase> data_myData;
    engine::RoutineHandle IEMove;
    std::vector<engine::Vector3> paths;
    // The very point list of the current flight's record (see paths.h).
    std::shared_ptr<std::vector<engine::Vector3>> currentPathVector;
    int pathLength = 0;
    PathInfor currentPath;
    std::function<void()> currentCompleteAction;
    int MoveIndex = -1;
    float count_moveByPath = Kivo::StopValue;
    PathRef path;
    int tempInt = 0;
    bool isMoveFoward = true;
    engine::Vector3 dir;
    float angle = 0.0f;  // degrees
    int _damTakeCount = 0;
    engine::Ref<engine::GameObject> temp_effect;
    float _shootCoutTemp = Kivo::StopValue;  // seconds
    float _inDamCoutTemp = Kivo::StopValue;  // seconds
    engine::Vector3 _vectorCheck;

    engine::Rigidbody2D* body();
    bool isDropChangeShipItem() const override { return _isdropchangeshipitem; }
    void SetIsDropChangeShipItem(bool value) override { _isdropchangeshipitem = value; }
    // Asks the group (false without one); writing sets the group's drop flag.
    bool isDropMaxPowerItem() override;
    void SetIsDropMaxPowerItem(bool value) override;
    engine::tween::Sequence MySequence() const { return _mySequence; }
    void SetMySequence(engine::tween::Sequence sequence) { _mySequence = sequence; }

    void Awake() override;
    // The first-frame step; groups also call it at every spawn.
    void Start() override;
    void Update() override;
    void OnDisable() override;

    void LoadData(const std::shared_ptr<EnemyDatabase>& data);
    void MultiHP(bool isOverrideHP, float multi);
    float getCHP() const { return currentHP; }
    void ResetEnemy();
    void ChangeViewByZone();
    void SetTargetRotation(engine::Quaternion target) { targetRotation = target; }

    void MoveByPath(PathRef pathData, float delay, EnemyMoveController* moveParent,
                    EnemyMovePhase movePhase, bool useInvoke, bool killCurrentPath);
    void DoTurnOtherWay();
    void ChasePlayer(float delay, float timeMove, engine::tween::Ease ease);
    void ShootWithEffect();

    void Shoot(engine::Transform* target) override;
    void TakeDamage(float dame, bool directDam) override;
    void OnDeath() override;
    void PlaySound(engine::AudioClipPtr au) override;
    void OnKill() override;

    virtual void DoMoveByArrayPath(std::vector<engine::Vector3> movePath, float speed, float delay,
                                   int loop, std::function<void()> onCompleteAction);
    virtual void DoMoveToPoint(engine::Vector3 point, float speed, float delay, int loop,
                               std::function<void()> onCompleteAction);

    // The tween reports: waypoint k reached, one loop done, the path's end.
    void CallbackOnWaypointChangeSimple(int k);
    void CallbackOnStepDone();
    void OnCompletePath();

    // The main camera sees the enemy's position strictly inside its viewport, in front.
    bool IsOnScreen();

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    // The enemy-dead message with this enemy's id, score and position.
    void RaiseDeadMessage();

private:
    void LookAt(engine::Vector3 target);
    void DoMoveByPathSimple(PathRef pathData, float delay);
    engine::Routine DelayedMove(PathRef pathData, float delay);
    engine::Routine ChaseRoutine(float delay, float timeMove, engine::tween::Ease ease);
    void FlyBackView();
    void SpawnEffect(engine::GameObject* prefab, engine::Ref<engine::GameObject>* kept);
    engine::Transform* PlayerRoot() const;
    // A speed-based path tween of the enemy with the waypoint and loop-step reports, in the
    // record's path type, mode and ease.
    engine::tween::Tween PathTween(const std::vector<engine::Vector3>& points, float speed,
                                   const PathData& settings, bool closed);

    // The angles of the rotation last converted. The turn toward targetRotation compares
    // angles every frame while both rotations mostly stand still; the memo is keyed on the
    // rotation's exact bits, since the angles tell the signs of its zeros apart.
    struct AnglesMemo {
        engine::Quaternion rotation;
        engine::Vector3 angles;
        bool known = false;
        engine::Vector3 Of(engine::Quaternion q);
    };

    engine::Ref<engine::Rigidbody2D> _body;
    AnglesMemo _heldAngles, _targetAngles;
    bool _isdropchangeshipitem = false;
    // MultiHP set the hit points of this life; the engine's first-frame step keeps them.
    bool _hpSetForLife = false;
    bool _shotListWarned = false;
};

class NormalEnemy : public BaseEnemy {
    ENGINE_BEHAVIOUR(NormalEnemy, BaseEnemy)
public:
    engine::Ref<engine::Animator> enemyAnim;

    void VisitFields(engine::FieldVisitor& v) override {
        BaseEnemy::VisitFields(v);
        v("enemyAnim", enemyAnim);
    }
};

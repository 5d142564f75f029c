/*
 * Runs a pooled enemy from spawn to death. Flights are tweens on its transform; path callbacks
 * choose where to look by setting `targetRotation`, and Update turns toward it. Update also runs
 * two countdowns, one that brings a punched view home and one that fires the shot announced by the
 * warning effect. A path that ends and a death both go through ResetEnemy and then report to the
 * move group, with a flag telling them apart. OnDeath restores the view and sends the message
 * before OnKill returns the object, because the same object may serve another life.
 */
#include "combat/base_enemy.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "battle/containers.h"
#include "battle/gameplay_controller.h"
#include "battle/player.h"
#include "combat/enemies_contain.h"
#include "combat/enemy_move_controller.h"
#include "combat/zep_base_shot.h"
#include "core/game_utils.h"
#include "core/kivo.h"
#include "core/messages.h"
#include "core/simple_pool.h"
#include "core/yielders.h"
#include "engine/base/base.h"

namespace tween = engine::tween;

namespace {

// Used for the punch, for the wait before the view is sent home and for the way home, so one hit
// takes about 0.4 s to settle.
constexpr float kPunchSeconds = 0.2f;
constexpr float kShotDelaySeconds = 1.0f;

}  // namespace

engine::Rigidbody2D* BaseEnemy::body() {
    if (!_body) _body = GetComponent<engine::Rigidbody2D>();
    return _body.get();
}

// The flag belongs to the group, not to the enemy: without a group, reading gives false and
// setting does nothing.
bool BaseEnemy::isDropMaxPowerItem() {
    EnemyMoveController* group = myMoveParent.get();
    return group != nullptr && group->CheckDropMaxItem();
}

void BaseEnemy::SetIsDropMaxPowerItem(bool value) {
    if (EnemyMoveController* group = myMoveParent.get()) group->dropMaxPowerItem = value;
}

void BaseEnemy::Awake() {
    // Read before any punch moves the view, because hits and death bring it back to this point.
    if (ViewObject) _viewPos = ViewObject->localPosition();
}

void BaseEnemy::Start() {
    // Saved ahead of the base Start so that a change made there does not count: the value from
    // MultiHP is put back, or else health is worked out from HP and the multiplier.
    const float spawnHP = currentHP;
    BaseCharacter::Start();
    isMoveFoward = true;
    currentHP = _hpSetForLife ? spawnHP : HP * _hpMulti;
    ChangeViewByZone();
    if (readyShootEffect) readyShootEffect->SetActive(false);
    // A pooled copy may come back with a shot pending from its last life; with the effect
    // hidden, that shot would come without its warning and outside the group's budget.
    _shootCoutTemp = Kivo::StopValue;
}

// Health set by MultiHP holds for one life; without this, a reused copy would skip working out its
// health in Start.
void BaseEnemy::OnDisable() { _hpSetForLife = false; }

void BaseEnemy::Update() {
    BaseCharacter::Update();
    if (Kivo::ManualCoutdown(_inDamCoutTemp, 0.0f) == 1) FlyBackView();
    if (Kivo::ManualCoutdown(_shootCoutTemp, 0.0f) == 1) Shoot(PlayerRoot());
    if (lookOnMove) {
        engine::Transform* t = transform();
        const engine::Quaternion now = t->rotation();
        // Once both rotations give the same angles nothing is written, so a settled enemy leaves
        // its transform untouched. The share in Lerp is per frame: 0.1 covers a tenth of the
        // remaining turn each time, whatever the frame's length.
        if (!(_heldAngles.Of(now) == _targetAngles.Of(targetRotation))) {
            t->SetRotation(engine::Quaternion::Lerp(now, targetRotation, engine::Mathf::Clamp01(rotationSpeed)));
        }
    }
}

// Keeps the last rotation with its angles and converts again only when a component changes, since
// Update asks on every frame for rotations that seldom differ.
engine::Vector3 BaseEnemy::AnglesMemo::Of(engine::Quaternion q) {
    const auto same = [](float a, float b) {
        // Comparing bits reuses the angles only for exactly the same input: 0.0 and -0.0 count as
        // different, while a NaN matches itself and does not force a new conversion each frame.
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    };
    if (!known || !same(q.x, rotation.x) || !same(q.y, rotation.y) || !same(q.z, rotation.z) ||
        !same(q.w, rotation.w)) {
        rotation = q;
        angles = q.eulerAngles();
        known = true;
    }
    return angles;
}

void BaseEnemy::LoadData(const std::shared_ptr<EnemyDatabase>& data) {
    // The same record is not applied twice, so values edited inside a record already loaded do not
    // reach this enemy through a second call.
    if (!data || data == data_myData) return;
    data_myData = data;
    HP = data->HP;
    ID = data->ID;
    if (engine::SkeletonAnimation* ske = data_ske.get()) {
        const engine::SkeletonDataAssetPtr& wanted = data->_skeData.held();
        if (ske->skeletonDataAsset() != wanted) {
            if (const engine::SkeletonDataAssetPtr& old = ske->skeletonDataAsset()) old->Clear();
            ske->SetSkeletonDataAsset(wanted);
            ske->Initialize(true);
        }
    }
    lookOnMove = data->LookOnMove;
    auto* shots = dynamic_cast<ZepShotCtrl*>(_zepShotCrl.get());
    // Only the first shot in the list takes the bullet speed; the others keep their own.
    if (shots && !shots->ShotList.empty() && shots->ShotList.front().ShotObj) {
        shots->ShotList.front().ShotObj->BulletSpeed = data->bulletSpeed;
    } else if (!_shotListWarned) {
        // One warning per object, as a pooled enemy may load data many times.
        _shotListWarned = true;
        engine::Debug::LogWarning(name() + ": no shot in the shot controller's list to take the bullet speed " +
                                  engine::ToString(data->bulletSpeed));
    }
}

// HP has to be loaded first, because a later LoadData changes HP but not `currentHP`. With HP 67
// and a multiplier of 1.5, health is 100.5; a nonzero `hardValue` adds the whole part, 100, which
// makes 200.5. Without the override flag the multiplier is 1.
void BaseEnemy::MultiHP(bool isOverrideHP, float multi) {
    _hpMulti = isOverrideHP ? multi : 1.0f;
    currentHP = HP * _hpMulti;
    const GameplayController* battle = GameplayController::Instance.get();
    if (battle && battle->hardValue != 0) currentHP += std::trunc(currentHP);
    _hpSetForLife = true;
}

void BaseEnemy::ResetEnemy() {
    // The waiting routine is stopped along with the tweens; otherwise a delayed flight could still
    // start after the reset.
    if (IEMove) {
        StopRoutine(IEMove);
        IEMove = {};
    }
    if (_mySequence) _mySequence.Kill();
    isMoveFoward = true;
    tween::Kill(transform());
}

void BaseEnemy::ChangeViewByZone() {
    engine::SpriteRenderer* renderer = ZoneSpriteRender.get();
    if (renderer == nullptr || _currentZone == GameUtils::currentZone) return;
    // Zones count from 1, and a value of 0 or below is corrected in the shared variable itself, so
    // other readers see 1 as well.
    if (GameUtils::currentZone <= 0) GameUtils::currentZone = 1;
    const int zone = GameUtils::currentZone;
    const int count = static_cast<int>(ZoneSprites.size());
    // Without sprites there is none to show: the renderer keeps its own.
    if (count == 0) return;
    // A zone beyond the list takes the last sprite: with 3 sprites, zone 5 shows index 2 and zone
    // 2 shows index 1.
    _currentZone = count < zone ? count : zone;
    renderer->SetSprite(ZoneSprites[_currentZone - 1].get());
}

// Only sets the goal; the turn itself happens in Update and needs `lookOnMove`. Zero degrees means
// facing up, so a target to the left gives 180 - 90 = 90.
void BaseEnemy::LookAt(engine::Vector3 target) {
    dir = target - transform()->position();
    angle = std::atan2(dir.y, dir.x) * 57.29578f - 90.0f;
    targetRotation = engine::Quaternion::Euler(0.0f, 0.0f, angle);
}

// ---- flights

void BaseEnemy::MoveByPath(PathRef pathData, float delay, EnemyMoveController* moveParent,
                           EnemyMovePhase movePhase, bool useInvoke, bool killCurrentPath) {
    // Set before the flight starts, because both the path setup and its callbacks read the phase
    // to decide about the slot.
    currentMovePhase = movePhase;
    // A null group keeps the one the enemy already has.
    if (moveParent) myMoveParent = moveParent;
    engine::Ref<BaseEnemy> self(this);
    currentCompleteAction = [self] {
        if (BaseEnemy* e = self.get()) e->OnCompletePath();
    };
    if (killCurrentPath) tween::Kill(transform());
    // Aims at the first point right away, so the enemy can turn toward it while the delay still
    // runs.
    if (lookOnMove && pathData && !pathData->pathArray->empty()) {
        targetDebug = pathData->pathArray->front();
        LookAt(targetDebug);
    }
    // The delay is spent in the tween or in a routine. In the routine case the current flight goes
    // on during the wait unless `killCurrentPath` ended it, and an inactive enemy gets no flight
    // at all.
    if (!useInvoke) {
        DoMoveByPathSimple(pathData, delay);
    } else if (gameObject()->activeInHierarchy()) {
        IEMove = StartRoutine(DelayedMove(pathData, delay));
    }
}

engine::Routine BaseEnemy::DelayedMove(PathRef pathData, float delay) {
    co_await Yielders::Get(delay);
    // The delay has already passed here, so zero keeps it from being counted twice.
    DoMoveByPathSimple(pathData, 0.0f);
}

// Common base of the path flights. As the tween is speed based, `speed` means units per second and
// not a duration; callers add the completion action, loops and delay. The callbacks hold a checked
// reference because they may run after the enemy is gone.
tween::Tween BaseEnemy::PathTween(const std::vector<engine::Vector3>& points, float speed,
                                  const PathData& settings, bool closed) {
    engine::Ref<BaseEnemy> self(this);
    return tween::MovePath(transform(), points, speed,
                           {.type = settings.pathType, .mode = settings.pathMode,
                            .resolution = PATH_RESOLUTION, .closed = closed})
        .SetSpeedBased()
        .SetEase(settings.easeType)
        .OnWaypointChange([self](int k) {
            if (BaseEnemy* e = self.get()) e->CallbackOnWaypointChangeSimple(k);
        })
        .OnStepComplete([self] {
            if (BaseEnemy* e = self.get()) e->CallbackOnStepDone();
        });
}

void BaseEnemy::DoMoveByPathSimple(PathRef pathData, float delay) {
    PathData* record = pathData.get();
    if (record == nullptr) return;
    MoveIndex = 0;
    std::vector<engine::Vector3>& points = *record->pathArray;
    const bool toSlot = currentMovePhase == EnemyMovePhase::StartPhase && haveHouse;
    // The slot is added to the record's own list just for building the tween and taken off again
    // below, so the next use of the record does not find it. `pathLength` still counts it: 4 path
    // points give 5.
    if (toSlot) points.push_back(housePosition);
    path = pathData;
    currentPathVector = record->pathArray.shared();
    pathLength = static_cast<int>(points.size());
    // Ends the flight under way, so that two tweens do not drive the same transform.
    tween::Kill(transform());
    PathTween(points, speedMove, *record, record->isClosePath)
        .OnComplete(currentCompleteAction)
        .SetDelay(delay)
        .SetLoops(record->loopValue, record->loopType);
    if (toSlot) points.pop_back();
    tween::Play(transform());
}

void BaseEnemy::CallbackOnWaypointChangeSimple(int k) {
    // Waypoint `pathLength` is the slot at the end, for instance 5 on a path of 4 points. The
    // enemy then takes the rotation its data gives for the slot instead of looking at a further
    // point.
    if (currentMovePhase == EnemyMovePhase::StartPhase && haveHouse && k == pathLength) {
        if (data_myData) targetRotation = engine::Quaternion::Euler(data_myData->rotationOnHouse);
        return;
    }
    tempInt = k;
    if (currentPathVector && k >= 1 && k < static_cast<int>(currentPathVector->size())) {
        const std::vector<engine::Vector3>& points = *currentPathVector;
        // Waypoint k is `points[k - 1]`, since 0 stands for the start. At k = 3 the enemy looks at
        // `points[3]` on the way out and at `points[1]` on the way back; below 2 it looks at the
        // first point.
        targetDebug = isMoveFoward ? points[k] : points[k < 2 ? 0 : k - 2];
    }
    LookAt(targetDebug);
}

void BaseEnemy::CallbackOnStepDone() {
    // An enemy that has flown into its slot keeps the slot rotation set by the waypoint callback.
    if (haveHouse && currentMovePhase == EnemyMovePhase::StartPhase) return;
    if (lookOnMove && currentPathVector && !currentPathVector->empty()) {
        const std::vector<engine::Vector3>& points = *currentPathVector;
        // A one-point path has no second-to-last point: the look target stays.
        if (!isMoveFoward) {
            targetDebug = points.front();
        } else if (points.size() >= 2) {
            // The end of an outward leg is the last point, so the way back leads to the one before
            // it: with 4 points, index 2.
            targetDebug = points[points.size() - 2];
        }
        LookAt(targetDebug);
    }
    if (PathData* record = path.get()) {
        if (record->loopType == tween::LoopType::Yoyo) {
            // Flipped after the look target was chosen above, which needs the direction of the leg
            // just finished. Other loop types start over, so they look at the first point instead.
            isMoveFoward = !isMoveFoward;
        } else if (currentPathVector && !currentPathVector->empty()) {
            LookAt(currentPathVector->front());
        }
    }
}

void BaseEnemy::OnCompletePath() {
    // Reset comes before the report: if the group answers with a new flight, a later reset would
    // kill it.
    ResetEnemy();
    if (EnemyMoveController* group = myMoveParent.get()) group->OnOneEnemyDoneMove(this, false);
}

void BaseEnemy::DoTurnOtherWay() {
    PathData* record = path.get();
    // A path needs two points to be turned; with fewer, the current flight simply goes on.
    if (record == nullptr || record->pathArray->size() < 2) return;
    if (currentPathVector) {
        record->pathArray.Replace(std::make_shared<std::vector<engine::Vector3>>(
            PathUtil::ListPointFlipX(*currentPathVector, 0.0f)));
    }
    if (record->pathArray->empty()) return;
    tween::Kill(transform());
    // The new flight runs once, open and without delay, and ends in the same completion action as
    // the path it replaces.
    PathTween(*record->pathArray, speedMove, *record, false).OnComplete(currentCompleteAction).SetLoops(1);
    tween::Play(transform());
}

void BaseEnemy::DoMoveByArrayPath(std::vector<engine::Vector3> movePath, float speed, float delay,
                                  int loop, std::function<void()> onCompleteAction) {
    tween::Kill(transform());
    PathData settings;
    settings.pathType = tween::PathType::CatmullRom;
    settings.pathMode = tween::PathMode::TopDown2D;
    // A negative speed stands for the enemy's own `speedMove`; zero is passed on as it is.
    PathTween(movePath, speed < 0.0f ? speedMove : speed, settings, false)
        .OnComplete(std::move(onCompleteAction))
        .SetLoops(loop, tween::LoopType::Yoyo)
        .SetDelay(delay);
    tween::Play(transform());
}

void BaseEnemy::DoMoveToPoint(engine::Vector3 point, float speed, float delay, int loop,
                              std::function<void()> onCompleteAction) {
    tween::Kill(transform());
    // A plain move without the path callbacks, so the look target stays as it was. The speed
    // follows the same rule as in DoMoveByArrayPath.
    tween::Move(transform(), point, speed < 0.0f ? speedMove : speed)
        .SetEase(tween::Ease::Linear)
        .SetLoops(loop, tween::LoopType::Yoyo)
        .SetSpeedBased()
        .SetDelay(delay)
        .OnComplete(std::move(onCompleteAction));
    tween::Play(transform());
}

void BaseEnemy::ChasePlayer(float delay, float timeMove, tween::Ease ease) {
    if (gameObject()->activeSelf()) StartRoutine(ChaseRoutine(delay, timeMove, ease));
}

engine::Routine BaseEnemy::ChaseRoutine(float delay, float timeMove, tween::Ease ease) {
    // Switching the enemy off stops this routine with its other routines.
    while (gameObject()->activeSelf()) {
        // The extra 0.1 s on each wait lets a move finish before the next step. With a delay of 1
        // and a move time of 0.5, one round takes 1.1 + 0.6 + 0.6 = 2.3 s.
        co_await Yielders::Get(delay + 0.1f);
        // Paused and not killed, so the flight can go on after the chase from where it stopped.
        tween::Pause(transform());
        if (_mySequence) _mySequence.Pause();
        // Kept in local space, so the enemy returns to its place in the group even if the parent
        // has moved meanwhile. Without a player root the waits still run and the enemy stays near
        // this place.
        const engine::Vector3 rest = transform()->localPosition();
        if (engine::Transform* player = PlayerRoot()) {
            tween::Move(transform(), player->position(), timeMove).SetEase(ease);
        }
        co_await Yielders::Get(timeMove + 0.1f);
        tween::MoveLocal(transform(), rest, timeMove).SetEase(ease);
        co_await Yielders::Get(timeMove + 0.1f);
        tween::Play(transform());
        if (_mySequence) _mySequence.Play();
    }
}

// ---- hits and shots

void BaseEnemy::TakeDamage(float dame, bool directDam) {
    if (!gameObject()->activeInHierarchy()) return;
    // At most three punches, counts 0 to 2, before the count is cleared. This limits only the
    // shake; damage is passed on below in any case.
    if (canTakeDamage && currentHP > 1.0f && ViewObject && _damTakeCount <= 2) {
        engine::Transform* t = transform();
        // Turns 0.1 units of world height into local space, so the view jumps up on screen however
        // the enemy is turned: at unit scale, one rotated by 180 degrees gets a local y of -0.1.
        const engine::Vector3 punch = t->InverseTransformPoint(t->position() + engine::Vector3(0.0f, 0.1f, 0.0f));
        tween::PunchPosition(ViewObject.get(), punch, kPunchSeconds, {.vibrato = 1, .elasticity = 1.0f});
        _inDamCoutTemp = kPunchSeconds;
        ++_damTakeCount;
    }
    BaseCharacter::TakeDamage(dame, directDam);
}

void BaseEnemy::FlyBackView() {
    engine::Transform* view = ViewObject.get();
    if (view == nullptr || view->localPosition() == _viewPos) return;
    // Ends a punch still running, which would otherwise pull the view against the move home.
    tween::Kill(view);
    engine::Ref<BaseEnemy> self(this);
    tween::MoveLocal(view, _viewPos, kPunchSeconds).OnComplete([self] {
        if (BaseEnemy* e = self.get()) e->_damTakeCount = 0;
    });
}

bool BaseEnemy::IsOnScreen() {
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return false;
    _vectorCheck = camera->WorldToViewportPoint(transform()->position());
    const engine::Vector3 v = _vectorCheck;
    // Viewport coordinates run from 0 to 1 across the screen, edges excluded here, and z must lie
    // in front of the camera. A point at (0.5, 1.2) is above the screen and fails. Without a main
    // camera no enemy counts as visible, so none shoots.
    return v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f && v.z > 0.0f;
}

// Off screen the request is dropped. Without a warning effect the shot comes at once; otherwise
// the effect shows first and Update fires one second later.
void BaseEnemy::ShootWithEffect() {
    if (!IsOnScreen()) return;
    if (!readyShootEffect) {
        Shoot(PlayerRoot());
        return;
    }
    // A visible effect means a shot is already pending, so further requests are dropped and do not
    // restart the delay.
    if (readyShootEffect->activeInHierarchy()) return;
    readyShootEffect->SetActive(true);
    _shootCoutTemp = kShotDelaySeconds;
}

void BaseEnemy::Shoot(engine::Transform* target) {
    // Hidden before the screen check: an enemy that left the screen during the warning would
    // otherwise keep the effect on, and ShootWithEffect would refuse all later requests.
    if (readyShootEffect) readyShootEffect->SetActive(false);
    if (!IsOnScreen()) return;
    BaseCharacter::Shoot(target);
}

engine::Transform* BaseEnemy::PlayerRoot() const {
    PlayerContainer* player = PlayerContainer::Instance.get();
    return player ? player->transform() : nullptr;
}

void BaseEnemy::PlaySound(engine::AudioClipPtr au) { EnemiesContain::PlaySound(std::move(au)); }

// ---- death

void BaseEnemy::OnDeath() {
    // The object may be reused, so its view must not stay displaced; the tween is killed first
    // because it would move the view again.
    if (engine::Transform* view = ViewObject.get()) {
        _damTakeCount = 0;
        _inDamCoutTemp = Kivo::StopValue;
        tween::Kill(view);
        view->SetLocalPosition(_viewPos);
    }
    ResetEnemy();
    // Raised before OnKill, while the enemy is still at the place of its death, as the message
    // carries both its position and a pointer to it.
    RaiseDeadMessage();
    OnKill();
}

void BaseEnemy::RaiseDeadMessage() {
    auto* msg = GameEvent::OnAEnemyDead::Instance();
    msg->ID = ID;
    msg->score = score;
    msg->pos = transform()->position();
    msg->enemy = this;
    GameUtils::RaiseMessage(msg);
}

// `kept` may be null; when nothing is spawned, it keeps its old value. Without an effect container
// the effect stays unparented by this method.
void BaseEnemy::SpawnEffect(engine::GameObject* prefab, engine::Ref<engine::GameObject>* kept) {
    engine::GameObject* effect = SimplePool::Spawn(prefab, transform()->position(), engine::Quaternion::identity());
    if (effect == nullptr) return;
    if (EffectContainer* effects = EffectContainer::Instance.get()) effect->transform()->SetParent(effects->transform());
    if (kept) *kept = effect;
}

void BaseEnemy::OnKill() {
    // The flag true reports a death, where OnCompletePath passes false for a finished flight.
    if (EnemyMoveController* group = myMoveParent.get()) group->OnOneEnemyDoneMove(this, true);
    EffectContainer* effects = EffectContainer::Instance.get();
    if (effects && effects->EnemyDestroyEffectPrefab) SpawnEffect(effects->EnemyDestroyEffectPrefab.get(), nullptr);
    // The draws 0 to 9 pass, so about one death in ten shows the extra effect.
    if (DeadEffect && engine::Random::Range(0, 100) <= 9) SpawnEffect(DeadEffect.get(), &temp_effect);
    if (MusicDatabase* clips = MusicDatabase::Instance()) PlaySound(clips->Au_NormalEnemy());
    EnemiesContain* enemies = EnemiesContain::Instance.get();
    if (enemies && enemies->EnemyDisactive()) transform()->SetParent(enemies->EnemyDisactive());
    // ResetEnemy has already killed the sequence; dropping the handle keeps the next life from
    // pausing or playing it.
    _mySequence = {};
    _isdropchangeshipitem = false;
    CancelInvoke();
    // Waiting routines, such as a chase, must not carry on into the next life.
    StopAllRoutines();
    GameUtils::RaiseQuestProgress(0, 1);
    // Comes last, because the steps above still work on this object and its transform.
    SimplePool::Despawn(gameObject());
}

void BaseEnemy::VisitFields(engine::FieldVisitor& v) {
    BaseCharacter::VisitFields(v);
    v("speedMove", speedMove);
    v("lookOnMove", lookOnMove);
    v("rotationSpeed", rotationSpeed);
    v("haveHouse", haveHouse);
    v("debugPath", debugPath);
    v("readyShootEffect", readyShootEffect);
    v("ViewObject", ViewObject);
    v("ZoneSpriteRender", ZoneSpriteRender);
    v("ZoneSprites", ZoneSprites);
    v("data_ske", data_ske);
}

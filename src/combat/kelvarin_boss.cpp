/*
 * Plays a boss fight as a queue of actions. Init has to set the hit points before Start, because
 * Start ends by taking the first action. CallAction hands the front entry to DoAction, which
 * replaces the former movement, attack objects and shots; the next call comes from Update at a
 * health threshold or from a named Invoke after a delay. Update also runs down the countdowns that
 * TakeDamage and StartMove set, for the hit flash and the chase. OnDeath marks the boss dead
 * through `currentHP`, which the other steps test, and leaves the final despawn to KillBoss.
 */
#include "combat/kelvarin_boss.h"

#include <cmath>
#include <string>

#include "battle/containers.h"
#include "battle/gameplay_controller.h"
#include "battle/input_manager.h"
#include "battle/player.h"
#include "combat/battle_watch.h"
#include "combat/boss_container.h"
#include "combat/boss_crack_manager.h"
#include "combat/bullet_container.h"
#include "combat/bulletml_manager.h"
#include "combat/skeleton_tween.h"
#include "combat/warning_panel.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "core/yielders.h"
#include "data/content_database.h"
#include "engine/base/base.h"

namespace tween = engine::tween;

namespace {

// Serves twice: as the length of a hit flash and as the run-in before DoDelayAnim freezes the
// animation, so a change here moves both.
constexpr float kFlashSeconds = 0.2f;
constexpr float kDeathSeconds = 5.0f;
constexpr float kDashLookSeconds = 1.0f;
constexpr float kChaseForce = 50.0f;
const engine::Vector3 kParkPosition{0.0f, 100.0f, 0.0f};

}  // namespace

// Invoke is given these two methods as strings, so a name here must match the one used in DoAction
// or OnDeath.
void KelvarinBossController::DeclareMethods(engine::MethodRegistrar<KelvarinBossController>& m) {
    m("CallAction", &KelvarinBossController::CallAction);
    m("KillBoss", &KelvarinBossController::KillBoss);
}

// ---- start

void KelvarinBossController::Init(WaveEvent* callEvent, bool overrideInfor, float BossHP) {
    // Kept for KillBoss, which ends this event once the death shake is over.
    _myCallEvent = callEvent;
    if (overrideInfor) {
        engine::Debug::Log("Boss init");
        HP = BossHP;
        currentHP = BossHP;
    } else {
        currentHP = HP;
    }
    const GameplayController* battle = GameplayController::Instance.get();
    if (battle && battle->hardValue != 0) {
        // Changes HP itself, so TakeDamage and the thresholds in Update measure against the raised
        // maximum: 1500.5 becomes 3000.5. Without an override a second Init would start from the
        // raised value, so call it once per boss. `currentHP` was set above from the old HP and
        // has to be set again.
        HP += std::trunc(HP);
        currentHP = HP;
    }
    if (BossCrackManager* cracks = bossCrack.get()) cracks->Init();
}

// Remembers where the view rests before any volley shakes it; DoResumeTween puts it back there.
void KelvarinBossController::Awake() {
    if (ViewObject) _view_pos = ViewObject->localPosition();
}

void KelvarinBossController::OnEnable() { engine::Debug::Log(name() + " boss enabled"); }

void KelvarinBossController::Start() {
    ++BattleWatch::bossesSeen;
    if (BossCrackManager* cracks = bossCrack.get()) cracks->Init();
    if (BossContainer* container = BossContainer::Instance.get()) {
        if (WarningPanel* warning = container->WarningObject.get()) warning->PlayWarning();
    }
    if (MusicManager* music = MusicManager::Instance()) {
        if (MusicDatabase* clips = MusicDatabase::Instance())
            music->PlayOneShot(clips->Au_BossApear(), MusicManager::SourceAudio::Effect);
    }
    myBox = GetComponent<engine::Collider2D>();
    // A fraction, not a percentage: 1 is a full bar.
    GameEvent::BossHPChange::Instance()->BossHP = 1.0f;
    GameUtils::RaiseMessage(GameEvent::BossHPChange::Instance());
    // Held by the manager only while this boss lives; a later boss replaces it.
    if (BulletMLManager* bullets = BulletMLManager::Find()) {
        bullets->RegisterBulletSpriteSupplier(this, [this](engine::GameObject* bullet) { return setBulletSprite(bullet); });
    }
    // Detached before the boss is parked, and with their world placement kept; as children they
    // would be carried up to y = 100 with it.
    for (const engine::Ref<engine::GameObject>& kept : staticObjects) {
        if (engine::GameObject* object = kept.get()) object->transform()->SetParent(nullptr, true);
    }
    transform()->SetPosition(kParkPosition);
    // A target of zero makes RunPickupTimer draw a fresh waiting time on its first frame.
    if (canBossSpawnItem) {
        spawnUp_temp = spawnUp_target = 0.0f;
        spawnChange_temp = spawnChange_Target = 0.0f;
        spawnMax_temp = spawnMax_Target = 0.0f;
    }
    engine::Debug::Log("boss actions " + std::to_string(actionList.size()));
    // Counted before CallAction starts removing entries, because the progress log subtracts what
    // is left from this total.
    totalAction = static_cast<int>(actionList.size());
    // Attack objects of all actions start switched off; DoAction then lights just those of the
    // action in force. This has to come before CallAction below, or the first action's objects
    // would go dark again.
    for (const EnemyAction& action : actionList) {
        for (const engine::Ref<engine::GameObject>& attack : action.AttackObject) {
            if (attack) attack->SetActive(false);
        }
    }
    if (shakeCamOnSpawn) {
        if (InputManager* input = InputManager::Instance.get()) input->ShakeCamOnDam(5.0f, 1.0f, false);
    }
    CallAction();
}

// ---- actions

void KelvarinBossController::CallAction() {
    // With the list used up the last action simply stays in force; Update may keep calling here at
    // no cost.
    if (actionList.empty() || IsDead()) return;
    // A copy, because the entry is erased below while DoAction works from a reference.
    const EnemyAction action = actionList.front();
    engine::Debug::Log("<color=green>Boss Action</color>");
    engine::Debug::Log("CALL ACTION _" + action.Desc);
    DoAction(action);
    // The entry is still in the list at this point, so the log counts from 0: with three actions
    // it shows 0, 1 and 2.
    engine::Debug::Log("BOSS CALL ACTION : " + std::to_string(totalAction - static_cast<int>(actionList.size())) +
                       ",TYPE= " + (action.actionNextType == EnemyAction::NextType::ByHP ? "ByHP" : "ByTime"));
    actionList.erase(actionList.begin());
}

// Switches the boss from one action to the next. Each part of the old action is stopped before its
// replacement starts, since the two may share the same transform, objects or shot controllers.
void KelvarinBossController::DoAction(const EnemyAction& action) {
    engine::Debug::Log("Do action " + action.Desc);
    // Stored by value: ChaseStep and DoResumeTween read it on later frames, when the caller's copy
    // is gone.
    _currentAction = action;
    if (engine::Animator* anim = BossAnim.get()) {
        // A freeze still waiting from the last action would otherwise stop this animation midway
        // and then give it the old speed.
        if (DoDelayAnimTemp) StopRoutine(DoDelayAnimTemp);
        DoDelayAnimTemp = {};
        anim->SetInteger("state", action.AnimIndex);
        anim->SetSpeed(action.AnimSpeed);
        if (action.AnimDelay > 0.0f) DoDelayAnimTemp = StartRoutine(DoDelayAnim(action.AnimDelay, action.AnimSpeed));
    }
    // The old path must go first, or two tweens would pull at the same transform. An action that
    // starts no path leaves the boss where it is.
    tween::Kill(transform());
    StartMove(action);
    currentNextType = action.actionNextType;

    // Off before on: an object used by both actions goes dark and is lit again, ending active. In
    // the other order it would end switched off.
    for (const engine::Ref<engine::GameObject>& attack : currentAttackObject) {
        if (attack) attack->SetActive(false);
    }
    currentAttackObject = action.AttackObject;
    for (const engine::Ref<engine::GameObject>& attack : currentAttackObject) {
        if (attack) attack->SetActive(true);
    }

    for (const BossAttackConfig& old : currentAttackControllerObject) {
        if (BossShotController* shot = old._bossShot.get()) shot->StopShotRoutine();
    }
    // The member copy matters: SetConfig below gets the address of an entry's `_config`, which
    // stays valid until the next action replaces this list. An address inside `action` would die
    // when CallAction returns.
    currentAttackControllerObject = action.AttackControllerObjects;
    for (const BossAttackConfig& entry : currentAttackControllerObject) {
        BossShotController* shot = entry._bossShot.get();
        // One empty entry is logged and skipped; the remaining shots still start.
        if (shot == nullptr) {
            engine::Debug::LogError("Init shot with null");
            continue;
        }
        if (BulletSprite.get()) shot->setSprite(BulletSprite.get());
        shot->SetConfig(&entry._config);
        // Set ahead of StartShot, so the shot already knows its boss when the volleys begin.
        shot->bossController = this;
        shot->StartShot();
    }

    // Update compares this with the health percentage, and does so just for ByHP actions; for
    // timed ones the value lies idle.
    HpPercenttoNext = action.HpPercentToNext;
    canTakeDam = action.canTakeDam;
    ShowBanner(action);
    if (currentNextType == EnemyAction::NextType::ByTime) Invoke("CallAction", action.TimeToNext);
}

// Starts the path of an action, or arms the chase. A path name that is not found returns early,
// and the boss then stands still for the whole action.
void KelvarinBossController::StartMove(const EnemyAction& action) {
    std::vector<engine::Vector3> points;
    switch (action._moveType) {
        case EnemyAction::MoveType::ByPathName:
            if (const tween::TweenPath* path = tween::FindPath(action.MovePathName)) points = path->WorldPoints();
            else return;
            break;
        case EnemyAction::MoveType::ByDrawn:
            points = action.movePath;
            break;
        case EnemyAction::MoveType::ByChasePlayer:
            // The first dash also waits out a pause. No tween is started here; ChaseStep moves the
            // body by physics instead.
            _chaseTemp_count = action.chase_timePause.GetValue();
            if (action.chase_bounce) action.chase_bounce->SetActive(true);
            return;
    }
    // Seconds, not a speed: the action's own path type and mode are not applied.
    tween::MovePath(transform(), std::move(points), action.duration,
                    {.type = tween::PathType::Linear, .mode = tween::PathMode::Full3D,
                     .resolution = PATH_RESOLUTION, .closed = action.isClosedPath})
        .SetLoops(action.loopValue, action.loopType)
        .SetDelay(action.delay)
        .SetEase(action.easeType);
}

// Fills the shared message and raises it. Nothing leaves the present banner untouched, whereas
// HideUI, or ShowUI with an empty text, takes it down.
void KelvarinBossController::ShowBanner(const EnemyAction& action) {
    auto* msg = GameEvent::GameTextMessage::Instance();
    switch (action.showGameText) {
        case EnemyAction::ShowUIType::Nothing:
            return;
        case EnemyAction::ShowUIType::HideUI:
            msg->Show = false;
            break;
        case EnemyAction::ShowUIType::ShowUI:
            if (action.Text2Show.empty()) {
                msg->Show = false;
                break;
            }
            engine::Debug::LogError("show text " + action.Text2Show);
            msg->Show = true;
            msg->mess = action.Text2Show;
            msg->hideTime = action.hideTime;
            break;
    }
    GameUtils::RaiseMessage(msg);
}

// Lets the new animation run in for 0.2 s, holds it for `delay`, then sets it going at `speed`.
// With a delay of 1.5 it is frozen from 0.2 s to 1.7 s. The animator is tested again after each
// wait because it may be gone by then.
engine::Routine KelvarinBossController::DoDelayAnim(float delay, float speed) {
    co_await Yielders::Get(kFlashSeconds);
    if (BossAnim) BossAnim->SetSpeed(0.0f);
    co_await Yielders::Get(delay);
    if (BossAnim) BossAnim->SetSpeed(speed);
}

// ---- every frame

void KelvarinBossController::Update() {
    // Each accepted hit sets the countdown back to 0.2 s, so under steady fire the flash goes on,
    // and it is put to rest after the last hit.
    if (Kivo::ManualCoutdown(count_TimeHideDam, 0.0f) == 1) EndFlash();
    // 600 of 2000 hit points are 30 percent, which starts the next action at a threshold of 30 or
    // more. One action is taken per frame: a heavy hit that passes several thresholds steps
    // through those actions on successive frames, none of them skipped.
    if (currentNextType == EnemyAction::NextType::ByHP && HpPercenttoNext >= currentHP / HP * 100.0f) CallAction();
    if (canBossSpawnItem) {
        const float dt = engine::Time::deltaTime();
        RunPickupTimer(1, SpawnItemValue, spawnUp_target, spawnUp_temp, dt);
        RunPickupTimer(2, SpawnChangeShipValue, spawnChange_Target, spawnChange_temp, dt);
        RunPickupTimer(3, SpawnItemMaxValue, spawnMax_Target, spawnMax_temp, dt);
    }
    if (_currentAction && _currentAction->_moveType == EnemyAction::MoveType::ByChasePlayer) ChaseStep();
}

// Restart followed by Pause returns a flash to its first frame. Pause alone would leave the weak
// point stuck in a half-flashed look.
void KelvarinBossController::EndFlash() {
    auto rest = [](tween::TweenAnimation* flash) {
        if (flash == nullptr) return;
        flash->Restart();
        flash->Pause();
    };
    rest(HeartObject.get());
    for (const engine::Ref<tween::TweenAnimation>& flash : HeartObjects) rest(flash.get());
    if (SkeletonTween* skeleton = HeartSkeletonObject.get()) {
        skeleton->t.Restart();
        skeleton->Pause();
    }
}

// Advances one of the three pickup timers, whose state lives in the pair of members passed by
// reference. For a range of 8 to 12 it may draw 9.5, drop the item once 9.5 s have gathered, and
// then draw again; the overrun of the last frame is not carried over.
void KelvarinBossController::RunPickupTimer(int type, const RandomValue& range, float& target, float& elapsed,
                                            float dt) {
    if (range.min == 0.0f && range.max == 0.0f) return;
    if (target <= 0.0f) target = range.GetValue();
    elapsed += dt;
    if (elapsed < target) return;
    auto* msg = GameEvent::SpawnItem::Instance();
    msg->type = type;
    // The collider's centre can lie away from the transform's origin, which is the fallback for a
    // boss without a collider.
    const engine::Vector3 centre = myBox ? myBox->bounds().center : transform()->position();
    msg->pos = engine::Vector3(centre.x, centre.y, 0.0f);
    GameUtils::RaiseMessage(msg);
    elapsed = 0.0f;
    target = range.GetValue();
}

// Needs a current action; Update tests for one before calling. Two countdowns drive it, one to the
// next dash and one to the end of the dash look.
void KelvarinBossController::ChaseStep() {
    const EnemyAction& action = *_currentAction;
    // Placed ahead of the health test, so a boss killed in mid-dash still loses its dash look.
    if (Kivo::ManualCoutdown(_chaseTempHide_count, 0.0f) == 1) {
        for (const engine::Ref<engine::GameObject>& o : action.chase_actives) {
            if (o) o->SetActive(false);
        }
        for (const engine::Ref<engine::GameObject>& o : action.chase_disActives) {
            if (o) o->SetActive(true);
        }
    }
    engine::Rigidbody2D* rb = body();
    // Also true for a dead boss, whose health is minus infinity: the body is held still while the
    // death shake plays.
    if (currentHP <= 0.0f) {
        if (rb) {
            rb->SetVelocity(engine::Vector2(0.0f, 0.0f));
            rb->SetAngularVelocity(0.0f);
        }
        return;
    }
    if (Kivo::ManualCoutdown(_chaseTemp_count, 0.0f) != 1) return;
    PlayerContainer* player = PlayerContainer::Instance.get();
    if (player && player->isPlayerLive()) {
        for (const engine::Ref<engine::GameObject>& o : action.chase_actives) {
            if (o) o->SetActive(true);
        }
        for (const engine::Ref<engine::GameObject>& o : action.chase_disActives) {
            if (o) o->SetActive(false);
        }
        _chaseTempHide_count = kDashLookSeconds;
        if (rb) {
            // Old motion is cleared first, so dashes do not add up and each begins from rest.
            rb->SetVelocity(engine::Vector2(0.0f, 0.0f));
            rb->SetAngularVelocity(0.0f);
            // Normalising makes the push independent of distance. With the player at (3, -4) from
            // the boss and a drawn speed of 2, the direction is (0.6, -0.8) and the force (60,
            // -80).
            const engine::Vector3 to = (player->transform()->position() - transform()->position()).normalized();
            const float speed = action.chase_speed.GetValue() * kChaseForce;
            rb->AddForce(engine::Vector2(to.x * speed, to.y * speed));
        }
    }
    // Re-armed even when no live player was found, so the boss looks again after another pause.
    _chaseTemp_count = action.chase_timePause.GetValue();
}

// ---- hits and death

void KelvarinBossController::TakeDamage(float dame, bool /*directDam*/) {
    // While the action forbids damage a hit leaves no trace: no flash, no loss of health, no
    // message.
    if (!canTakeDam) return;
    if (HeartObject) HeartObject->Play();
    for (const engine::Ref<tween::TweenAnimation>& flash : HeartObjects) {
        if (flash) flash->Play();
    }
    if (HeartObject || !HeartObjects.empty()) count_TimeHideDam = kFlashSeconds;
    if (SkeletonTween* skeleton = HeartSkeletonObject.get()) {
        skeleton->Play();
        count_TimeHideDam = kFlashSeconds;
    }
    BaseEnemy::TakeDamage(dame, false);
    // The cracks take a percentage while the message takes a fraction: 450 of 600 is 75 here and
    // 0.75 below. Both come after the base call so that they see the reduced health.
    if (BossCrackManager* cracks = bossCrack.get()) cracks->UpdateStatus(currentHP * 100.0f / HP);
    GameEvent::BossHPChange::Instance()->BossHP = currentHP / HP;
    GameUtils::RaiseMessage(GameEvent::BossHPChange::Instance());
}

// Begins the death and leaves its end to KillBoss. The game clock is stopped on any call; what
// follows the IsDead test runs once, so a second call cannot schedule another KillBoss.
void KelvarinBossController::OnDeath() {
    GameEvent::TimeGamePlay::Instance()->canCountTime = false;
    GameUtils::RaiseMessage(GameEvent::TimeGamePlay::Instance());
    if (IsDead()) return;
    Invoke("KillBoss", kDeathSeconds);
    // Without its collider the dying boss no longer takes part in contacts during the 5 s shake.
    if (engine::Collider2D* box = myBox.get()) box->SetEnabled(false);
    for (const engine::Ref<engine::GameObject>& attack : currentAttackObject) {
        if (attack) attack->SetActive(false);
    }
    for (const BossAttackConfig& entry : currentAttackControllerObject) {
        if (BossShotController* shot = entry._bossShot.get()) {
            shot->StopShotRoutine();
            engine::Destroy(shot->gameObject());
        }
    }
    // The path is removed before the shake, since both move this transform. The shake loops
    // without end and lasts until the boss is despawned.
    tween::Kill(transform());
    tween::ShakePosition(transform(), 1.0f, engine::Vector3(0.3f, 0.3f, 0.3f),
                         {.vibrato = 10, .randomness = 90.0f, .snapping = false, .fadeOut = true})
        .SetLoops(-1, tween::LoopType::Yoyo)
        .SetEase(tween::Ease::Linear);
    engine::GameObject* effect = nullptr;
    EffectContainer* effects = EffectContainer::Instance.get();
    if (effects && effects->Boss_Die_effect) {
        // The explosion is placed at the first weak point there is: the heart, then the skeleton
        // heart, then the boss itself.
        engine::Transform* at = HeartObject ? HeartObject->transform()
                                : HeartSkeletonObject ? HeartSkeletonObject->transform()
                                                      : transform();
        effect = SimplePool::Spawn(effects->Boss_Die_effect.get(), at->position(), transform()->rotation());
    }
    if (BulletContainer* bullets = BulletContainer::Instance.get()) bullets->DespawnAll();
    if (effect) effect->transform()->SetParent(transform(), true);
    // This is what makes IsDead true. A timed CallAction still under way then returns at once, and
    // ChaseStep stops the body.
    currentHP = Kivo::StopValue;
}

// Reached through the Invoke in OnDeath. The reports and the event's end come before Despawn,
// while the boss is still in use.
void KelvarinBossController::KillBoss() {
    ++BattleWatch::bossesKilled;
    RaiseDeadMessage();
    GameUtils::RaiseQuestProgress(BossType == WaveEvent::BossType::BIGBOSS ? 1 : 2, 1);
    if (WaveEvent* event = _myCallEvent.get()) event->ManualKill();
    SimplePool::Despawn(gameObject());
}

// ---- volleys

void KelvarinBossController::DoPauseTween() {
    if (BossAnim) BossAnim->SetSpeed(0.0f);
    // The path halts on the boss's transform while the tremble plays on the view, so shaking does
    // not disturb the position from which the path goes on.
    tween::Pause(transform());
    if (engine::Transform* view = ViewObject.get()) {
        tween::ShakePosition(view, 0.5f, 0.2f, {.vibrato = 10, .randomness = 90.0f, .snapping = false, .fadeOut = true});
    }
}

// Undoes DoPauseTween. An action speed of zero or less falls back to 1, so the animation cannot
// stay frozen after a volley.
void KelvarinBossController::DoResumeTween() {
    if (BossAnim) {
        BossAnim->SetSpeed(_currentAction && _currentAction->AnimSpeed > 0.0f ? _currentAction->AnimSpeed : 1.0f);
    }
    if (engine::Transform* view = ViewObject.get()) {
        // A shake cut short leaves the view off centre, hence the return to the place noted in
        // Awake.
        tween::Kill(view);
        view->SetLocalPosition(_view_pos);
    }
    tween::Play(transform());
}

// Answers for bullets tagged "EnemyBullet"; a null result means this boss has no sprite to offer.
engine::SpritePtr KelvarinBossController::setBulletSprite(engine::GameObject* bulletObject) const {
    if (bulletObject && bulletObject->CompareTag("EnemyBullet")) return BulletSprite.get();
    return nullptr;
}

// Lists the configured fields after those of the base. Running state such as timers and the
// current action is left out, because Start and DoAction fill it.
void KelvarinBossController::VisitFields(engine::FieldVisitor& v) {
    BaseEnemy::VisitFields(v);
    v("BossType", BossType);
    v("explosionPrefab", explosionPrefab);
    v("BossName", BossName);
    v("shakeCamOnSpawn", shakeCamOnSpawn);
    v("canBossSpawnItem", canBossSpawnItem);
    v("SpawnItemValue", SpawnItemValue);
    v("SpawnChangeShipValue", SpawnChangeShipValue);
    v("SpawnItemMaxValue", SpawnItemMaxValue);
    v("BulletSprite", BulletSprite);
    v("HeartObject", HeartObject);
    v("HeartObjects", HeartObjects);
    v("HeartSkeletonObject", HeartSkeletonObject);
    v("BossAnim", BossAnim);
    v("bossCrack", bossCrack);
    v("actionList", actionList);
    v("staticObjects", staticObjects);
    v("canTakeDam", canTakeDam);
    v("myBox", myBox);
}

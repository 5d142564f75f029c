/*
 * Runs a boss through four flights in order, start, attack, end and run, and fires its attack
 * timeline during the second. The Call methods only latch requests, which Update serves once the
 * flight before has reported done; the attack flight gives no such report and ends when TakeDamage
 * empties the hit points. Init resets this state for a new fight and takes the timeline, which
 * ShotTimeLineChangeShot steps through in a circle. Bullet entries end by a clock in Update, while
 * the other kinds wait for a call such as EndCurrentShot.
 */
#include "combat/boss_controller.h"

#include <algorithm>
#include <string>

#include "battle/containers.h"
#include "battle/input_manager.h"
#include "combat/boss_container.h"
#include "combat/wave_contain_manager.h"
#include "combat/wave_event.h"
#include "combat/zep_base_shot.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "core/yielders.h"
#include "data/content_database.h"

namespace tween = engine::tween;
using EntryKind = BossShotEdit::BossShotType;

namespace {

// A colour tween of a sprite renderer, with the renderer as its target.
tween::Tween TintTo(engine::SpriteRenderer* renderer, engine::Color to, float duration) {
    // Both callbacks test a Ref, because the tween can still be running when the renderer is gone.
    // Linking the renderer as target is what lets tween::Kill on BossBody find this tween.
    engine::Ref<engine::SpriteRenderer> target = renderer;
    return tween::LinkTo(tween::To([target] { return target ? target->color() : engine::Color::white(); },
                                   [target](engine::Color c) {
                                       if (target) target->SetColor(c);
                                   },
                                   to, duration),
                         renderer);
}

void PlayEffectClip(engine::AudioClipRef MusicDatabase::* clip) {
    MusicManager* music = MusicManager::Instance();
    MusicDatabase* clips = MusicDatabase::Instance();
    if (music && clips) music->PlayOneShot((clips->*clip).ptr(), MusicManager::SourceAudio::Effect);
}

void ShakeCamera() {
    if (InputManager* input = InputManager::Instance.get()) input->ShakeCamOnDam(5.0f, 1.0f, false);
}

}  // namespace

// Some keys differ from the member they bind, such as _BossShotType for BossShotType_, so renaming
// a member must leave its key alone.
void BossShotEdit::VisitFields(engine::FieldVisitor& v) {
    v("_BossShotType", BossShotType_);
    v("ShotCtrlIndex", ShotCtrlIndex);
    v("_shotTime", _shotTime);
    v("_overrideShotDetail", _overrideShotDetail);
    v("_BulletNum", BulletNum);
    v("_BulletSpeed", BulletSpeed);
    v("_WayNum", WayNum);
    v("_ShotDelay", ShotDelay);
    v("_BulletReleaseTime", BulletReleaseTime);
    v("laze", laze);
    v("customAttackData", customAttackData);
    v("miniWays", miniWays);
}

// ---- creation and set-up

void BossController::Awake() {
    myCol = GetComponent<engine::BoxCollider2D>();
    // Stays off until SecondAttackStep, so the boss cannot be hit through its collider while it
    // flies in.
    if (myCol) myCol->SetEnabled(false);
    // Takes each pattern's own bullet values before a timeline overwrites them in the shots.
    // ShotTimeLineChangeShot restores from these copies for entries that do not override.
    defaultBossShotEdit.clear();
    for (std::size_t i = 0; i < BossShotCtrlPhase.size(); ++i) {
        BossShotEdit entry;
        const ZepShotCtrl* controller = BossShotCtrlPhase[i].get();
        const ZepBaseShot* shot = controller && !controller->ShotList.empty() ? controller->ShotList.front().ShotObj.get() : nullptr;
        if (shot) {
            entry.BulletNum = shot->BulletNum;
            entry.BulletSpeed = shot->BulletSpeed;
            entry.BulletReleaseTime = shot->AutoReleaseTime;
            entry.ShotDelay = controller->ShotList.front().AfterDelay;
        } else {
            engine::Debug::LogWarning(name() + ": pattern controller " + std::to_string(i) +
                                      " has no first shot; its own bullet values are the record's defaults");
        }
        // Pushed even when the controller has no first shot, so that index i here and in
        // BossShotCtrlPhase mean the same pattern.
        defaultBossShotEdit.push_back(std::move(entry));
    }
    gameObject()->SetTag(ValueManager::TagManager::TAG_UNTAGGED);
    tempScale = transform()->localScale();
}

// Only a CALLBOSSSTART event resets the fight and takes the timeline and hit points. With another
// event, or null, the fight goes on and just the event that EndWaveEvent will destroy is
// exchanged.
void BossController::Init(WaveEvent* waveEvent, std::vector<BossShotEdit> bossShotEdits, float BossHP) {
    if (!gameObject()->activeSelf()) {
        gameObject()->SetActive(true);
        // FinishRun leaves the boss switched off wherever its last flight ended, so a reused one
        // is put back at the head of its start path.
        const std::vector<engine::Vector3> points = PathPoints(startPath);
        if (!points.empty()) transform()->SetPosition(points.front());
    }
    if (waveEvent && waveEvent->waveEvent == WaveEvent::WaveEventType::CALLBOSSSTART) {
        if (CrackManager) CrackManager->Init();
        // Cleared here and not left to the tint's completion, which a killed tween may not reach.
        // Left set, it would stop later hits from flashing.
        _inBossTakeDamEffect = false;
        canTakeDamage = true;
        if (BossBody) {
            tween::Kill(BossBody.get());
            BossBody->SetColor(engine::Color::white());
        }
        isCallStart = isCallAttack = isCallEnd = isCallRun = false;
        isCallStartDone = isCallAttackDone = isCallEndDone = isCallRunDone = false;
        isDoneStart = isDoneAttack = isDoneEnd = isDoneRun = false;
        _canCheckAndCallNextWave = false;
        // Hit points of zero or less become 100, which also keeps the divisor of the percentage
        // above zero.
        HP = currentHP = BossHP <= 0.0f ? 100.0f : BossHP;
        // Forgotten before the new timeline comes in, so Update does not time an entry of the
        // previous fight.
        _currentShot = nullptr;
        ShotPhase(-1);
        for (const engine::Ref<BossLighting>& laze : BossLazes) {
            if (laze) laze->gameObject()->SetActive(false);
        }
        SetTimeline(std::move(bossShotEdits));
        if (!_currentShotList) {
            // Without a timeline Shot fires controller 0, whose shots may still carry values from
            // an earlier timeline; this puts its own back.
            if (!defaultBossShotEdit.empty() && !BossShotCtrlPhase.empty()) {
                ApplyBulletValues(BossShotCtrlPhase.front().get(), defaultBossShotEdit.front());
            } else {
                engine::Debug::LogWarning(name() + " has no pattern controller to fire without a timeline");
            }
        }
    }
    myCallWaveEvent = waveEvent;
    _isLastBoss = false;
}

// Can replace the timeline in mid-fight. The running entry is not interrupted: the new list begins
// with its entry 0 at the next change.
void BossController::SetShotEdit(std::vector<BossShotEdit> bossShotEdits) {
    if (!bossShotEdits.empty()) engine::Debug::Log("sety shot list");
    SetTimeline(std::move(bossShotEdits));
    if (_currentShotList) engine::Debug::Log("current shot list count = " + std::to_string(_currentShotList->size()));
}

void BossController::SetTimeline(std::vector<BossShotEdit> bossShotEdits) {
    // Cleared first, so an empty or refused list leaves the boss without a timeline, and Shot then
    // falls back to controller 0.
    _currentShotList = nullptr;
    if (bossShotEdits.empty()) return;
    const std::size_t size = bossShotEdits.size();
    // Such a timeline would advance from entry to entry inside one call, without end.
    if (std::all_of(bossShotEdits.begin(), bossShotEdits.end(),
                    [&](const BossShotEdit& entry) { return MovesOnAtOnce(entry, size); })) {
        engine::Debug::LogError(name() + ": a timeline whose every entry moves on at once is refused; the boss fires without one");
        return;
    }
    _currentShotList = std::make_shared<std::vector<BossShotEdit>>(std::move(bossShotEdits));
    // One before the first entry, since each change steps forward before it reads.
    _timelineIndex = -1;
}

bool BossController::HasLazes() const {
    return std::any_of(BossLazes.begin(), BossLazes.end(), [](const engine::Ref<BossLighting>& l) { return l.get() != nullptr; });
}

// Must agree with the early exits of DropLaze and DropCustomAttack. A lone laser entry on a boss
// without lasers gives false, because DropLaze then stays on it; with two entries it gives true. A
// CustomAttackBoss5 counts as moving on whatever the timeline's size.
bool BossController::MovesOnAtOnce(const BossShotEdit& entry, std::size_t timelineSize) const {
    switch (entry.BossShotType_) {
        case EntryKind::DropLazeShot:
            return !HasLazes() && timelineSize > 1;
        case EntryKind::DropCustomAttack:
            if (dynamic_cast<const CustomAttackBoss5*>(CustomAttack.get())) return true;
            return !CustomAttack && timelineSize > 1;
        default:
            return false;
    }
}

// An unknown path gives an empty list. The flights then call their completion step directly, so a
// missing path skips a move but does not block the phases after it.
std::vector<engine::Vector3> BossController::PathPoints(const std::string& pathName) const {
    if (const tween::TweenPath* path = tween::FindPath(pathName)) return path->WorldPoints();
    engine::Debug::LogError(name() + ": no scene path " + engine::Quoted(pathName) + "; the move is skipped");
    return {};
}

engine::Transform* BossController::DropPos() {
    // Falls back to the boss's own transform when no drop position was set, and keeps that choice.
    if (!dropPos_) dropPos_ = transform();
    return dropPos_.get();
}

// For example, 30 of 120 hit points give 25.
float BossController::GetCurrentPercentHP() const { return currentHP / HP * 100.0f; }

// ---- phases

void BossController::CallStartPath() {
    engine::Debug::Log(gameObject()->name() + " Call start path");
    isCallStart = true;
}

void BossController::CallAttackPath() {
    engine::Debug::Log(gameObject()->name() + " Call attack path");
    isCallAttack = true;
}

void BossController::CallEndPath() {
    engine::Debug::Log(gameObject()->name() + " Call end path");
    isCallEnd = true;
}

void BossController::CallRunPath() {
    engine::Debug::Log(gameObject()->name() + " Call run path");
    isCallRun = true;
}

void BossController::Update() {
    // Only bullet entries with a positive time run on this clock; one with zero or less holds
    // until something else moves the timeline on.
    if (_currentShot && _currentShot->BossShotType_ == EntryKind::DropBullet && _currentShot->_shotTime > 0.0f) {
        _timelineCount += engine::Time::deltaTime();
        // The comparison is strict and the overshoot is dropped: with a time of 2 and frames of
        // 0.5 seconds, the change comes at 2.5 and the next entry starts from 0.
        if (_timelineCount > _currentShot->_shotTime) ShotTimeLineChangeShot();
    }
    if (isCallStart && !isCallStartDone) {
        MoveStartPath();
        isCallStartDone = true;
    }
    // A request made early waits here for the start flight's report. As the checks run in phase
    // order, a start path that is missing lets the attack begin in the same frame.
    if (isCallAttack && !isCallAttackDone && isDoneStart) {
        MoveAttackPath();
        isCallAttackDone = true;
    }
    if (isCallEnd && !isCallEndDone && isDoneAttack) {
        MoveEndPath();
        isCallEndDone = true;
    }
    if (isCallRun && !isCallRunDone && isDoneEnd) {
        MoveRunPath();
        isCallRunDone = true;
    }
    // Set once the boss is beaten. The wave event ends only when the waves it dropped have left
    // BossWaves; with no such parent there is nothing to wait for.
    if (_canCheckAndCallNextWave) {
        BossContainer* container = BossContainer::Instance.get();
        engine::Transform* waves = container ? container->BossWaves.get() : nullptr;
        if (!waves || waves->childCount() == 0) {
            EndWaveEvent();
            _canCheckAndCallNextWave = false;
        }
    }
}

void BossController::EndWaveEvent() {
    // The event's object goes after its own timeToNextAction, not at once. Without an event this
    // does nothing.
    if (WaveEvent* event = myCallWaveEvent.get()) engine::Destroy(event->gameObject(), event->timeToNextAction);
}

void BossController::SetState(int state) {
    if (BossAnim) BossAnim->SetInteger("state", state);
}

void BossController::MoveStartPath() {
    engine::Debug::Log("move start path");
    if (StartMoveWithFlip) {
        // Flips by sign and not by toggling, so repeating the flight cannot turn the boss the
        // wrong way; MoveAttackPath makes the sign positive again.
        if (tempScale.y > 0.0f) tempScale.y = -tempScale.y;
        transform()->SetLocalScale(tempScale);
    }
    if (myCol) myCol->SetEnabled(false);
    SetState(0);
    ShakeCamera();
    // The callback holds a Ref because the flight may outlast the boss.
    engine::Ref<BossController> self = this;
    const std::vector<engine::Vector3> points = PathPoints(startPath);
    const auto done = [self] {
        if (self) self->isDoneStart = true;
    };
    if (points.empty()) return done();
    DoMoveByArrayPath(points, 2.0f, 0.0f, 0, done);
}

void BossController::MoveAttackPath() {
    if (StartMoveWithFlip) {
        if (tempScale.y < 0.0f) tempScale.y = -tempScale.y;
        transform()->SetLocalScale(tempScale);
    }
    if (myCol) myCol->SetEnabled(false);
    // The boss carries this tag from here until MoveEndPath takes it away.
    gameObject()->SetTag(ValueManager::TagManager::TAG_ENEMYBOSS);
    BossContainer* container = BossContainer::Instance.get();
    WarningPanel* warning = container ? container->WarningObject.get() : nullptr;
    // The approach waits for as long as the warning reports it will play, or starts at once
    // without a warning panel.
    const float delay = warning ? warning->PlayWarning() : 0.0f;
    engine::Ref<BossController> self = this;
    const auto next = [self] {
        if (self) self->SecondAttackStep();
    };
    const std::vector<engine::Vector3> points = PathPoints(attackPath);
    if (points.empty()) return next();
    // Flies only to the first point of the attack path; the collider, the shots and the path
    // itself wait for SecondAttackStep.
    DoMoveToPoint(points.front(), 3.0f, delay, 1, next);
}

void BossController::SecondAttackStep() {
    if (myCol) myCol->SetEnabled(true);
    SetState(1);
    Shot(true);
    const std::vector<engine::Vector3> points = PathPoints(attackPath);
    // No completion step is passed: the attack phase is ended by the hit points, not by the path.
    if (!points.empty()) DoMoveByArrayPath(points, 1.0f, 0.0f, -1, nullptr);
}

void BossController::DoneMoveAttack() {
    // Set before anything else, since TakeDamage tests it to ignore further hits; otherwise a
    // second bullet could start the defeat again.
    isDoneAttack = true;
    MoveEndPath();
    StartRoutine(ExplosionSalvo());
    _canCheckAndCallNextWave = true;
}

void BossController::MoveEndPath() {
    // Dropped before the patterns are silenced. From here EndCurrentShot and the clock in Update
    // find no timeline and cannot start another attack.
    _currentShotList = nullptr;
    ShotPhase(-1);
    if (myCol) myCol->SetEnabled(false);
    SetState(0);
    gameObject()->SetTag(ValueManager::TagManager::TAG_UNTAGGED);
    engine::Ref<BossController> self = this;
    const auto done = [self] {
        if (self) self->isDoneEnd = true;
    };
    const std::vector<engine::Vector3> points = PathPoints(endPath);
    if (points.empty()) done();
    else DoMoveToPoint(points.front(), 3.0f, 3.0f, 1, done);
    tween::ShakePosition(transform(), 3.0f, 0.5f, tween::ShakeOptions{10, 90.0f, false, true});
}

void BossController::MoveRunPath() {
    if (myCol) myCol->SetEnabled(false);
    PlayEffectClip(&MusicDatabase::Boss_run);
    // The message object is a shared instance, so every field is filled before it is raised. The
    // score is 0 here.
    auto* message = GameEvent::OnAEnemyDead::Instance();
    message->ID = ID;
    message->score = 0;
    message->pos = transform()->position();
    message->enemy = this;
    GameUtils::RaiseMessage(message);
    engine::Ref<BossController> self = this;
    const auto done = [self] {
        if (self) self->FinishRun();
    };
    // Follows the whole end path, whose first point was the target of MoveEndPath.
    const std::vector<engine::Vector3> points = PathPoints(endPath);
    if (points.empty()) return done();
    DoMoveByArrayPath(points, 5.0f, 0.0f, 0, done);
}

void BossController::FinishRun() {
    // Clears the phase flags and switches the object off without destroying it, so that Init can
    // start the same boss again.
    isCallStart = isCallAttack = isCallEnd = isCallRun = false;
    isCallStartDone = isCallAttackDone = isCallEndDone = isCallRunDone = false;
    isDoneStart = isDoneAttack = isDoneEnd = isDoneRun = false;
    _canCheckAndCallNextWave = false;
    if (gameObject()->activeSelf()) gameObject()->SetActive(false);
    if (myCol) myCol->SetEnabled(false);
    gameObject()->SetTag(ValueManager::TagManager::TAG_UNTAGGED);
}

engine::Routine BossController::ExplosionSalvo() {
    // Five clips, at about 0.1, 0.2, 0.3, 0.4 and 0.5 seconds after the defeat.
    for (int i = 0; i < 5; ++i) {
        co_await Yielders::Get(0.1f);
        PlayEffectClip(&MusicDatabase::Boss_explosion);
    }
}

// ---- the timeline

void BossController::Shot(bool isShot) {
    // Either a boss barred from shooting or a false argument silences all patterns; the timeline
    // position is kept.
    if (!canShoot || !isShot) {
        ShotPhase(-1);
    } else if (_currentShotList) {
        ShotTimeLineChangeShot();
    } else {
        engine::Debug::Log("No edit data,shot default bullet");
        ShotPhase(0);
    }
}

void BossController::ShotTimeLineChangeShot() {
    if (!_currentShotList) return;
    std::vector<BossShotEdit>& list = *_currentShotList;
    // Carriers that vanish after Init can still make every entry move on at once; one round
    // through the whole timeline inside one call is the most that can be meant.
    if (changeDepth_ > static_cast<int>(list.size())) {
        engine::Debug::LogError(name() + ": the timeline moved on through all its entries at once; it holds at entry " +
                                std::to_string(_timelineIndex));
        return;
    }
    // Counts changes nested inside one another, as when DropLaze skips its entry. With three
    // entries the calls at depths 0 to 3 proceed and a fifth is refused. The refusal returns
    // before this line, so the count stays balanced.
    ++changeDepth_;
    _timelineIndex = _timelineIndex + 1 >= static_cast<int>(list.size()) ? 0 : _timelineIndex + 1;
    // The entry pointer shares ownership of the whole list, so it stays valid after SetTimeline or
    // MoveEndPath lets the list go. The local copy does the same for the references used in this
    // call if a nested change replaces _currentShot.
    const std::shared_ptr<std::vector<BossShotEdit>> owner = _currentShotList;
    _currentShot = std::shared_ptr<BossShotEdit>(owner, &list[static_cast<std::size_t>(_timelineIndex)]);
    BossShotEdit& entry = *_currentShot;
    engine::Debug::Log("CHANGE BOSS SHOT,START WITH CURRENT SHOT TYPE = " + std::string(engine::ToString(entry.BossShotType_)) +
                       ", time " + std::to_string(engine::Time::time()));
    const int index = entry.ShotCtrlIndex;
    const bool named = index >= 0 && index < static_cast<int>(BossShotCtrlPhase.size());
    if (entry.BossShotType_ == EntryKind::DropBullet && named) {
        // An entry that does not override gets the pattern's values from Awake, which also undoes
        // what an earlier overriding entry wrote into the same shots.
        BossShotEdit& values = entry._overrideShotDetail || index >= static_cast<int>(defaultBossShotEdit.size())
                                   ? entry
                                   : defaultBossShotEdit[static_cast<std::size_t>(index)];
        ApplyBulletValues(BossShotCtrlPhase[static_cast<std::size_t>(index)].get(), values);
    }
    // Has to come before the switch, because DropEnemies turns damage off for its own entry.
    canTakeDamage = true;
    _timelineCount = 0.0f;
    switch (entry.BossShotType_) {
        case EntryKind::DropBullet:
            SetState(1);
            ShotPhase(index);
            break;
        case EntryKind::DropEnemies:
            SetState(2);
            ShotPhase(-1);
            DropEnemies();
            break;
        case EntryKind::DropLazeShot:
            engine::Debug::Log("Drop laze" + std::to_string(engine::Time::time()));
            ShotPhase(-1);
            DropLaze();
            break;
        case EntryKind::DropCustomAttack:
            ShotPhase(-1);
            DropCustomAttack();
            break;
        case EntryKind::nullvalue:
            // The running pattern and the animation are left as they were, and Update does not
            // time this kind.
            break;
    }
    --changeDepth_;
}

void BossController::EndCurrentShot(EntryKind callType) {
    // A report from an attack that is no longer the current kind is ignored, so a late laser
    // cannot cut short a bullet entry. The value nullvalue skips this test and moves on
    // regardless.
    if (callType != EntryKind::nullvalue && _currentShot && _currentShot->BossShotType_ != callType) return;
    ShotTimeLineChangeShot();
}

void BossController::ApplyBulletValues(ZepShotCtrl* controller, BossShotEdit& entry) {
    if (!controller) return;
    // All shots of the controller get the same values, although Awake read them from the first one
    // only.
    for (ZepShotCtrl::ShotInfo& info : controller->ShotList) {
        info.AfterDelay = entry.ShotDelay;
        ZepBaseShot* shot = info.ShotObj.get();
        if (!shot) continue;
        shot->BulletNum = entry.BulletNum;
        shot->BulletSpeed = entry.BulletSpeed;
        if (entry.BulletReleaseTime <= 0.0f) {
            engine::Debug::LogError("CaNT set bullet time <=0,autp set =6");
            // Written back into the record, so the controller's remaining shots and later rounds
            // of the timeline find 6 and do not log again.
            entry.BulletReleaseTime = 6.0f;
        }
        shot->AutoReleaseTime = entry.BulletReleaseTime;
    }
}

void BossController::ShotPhase(int index) {
    // At most one controller runs. An index outside the list, -1 included, matches none and so
    // switches them all off; it changes nothing else but the log.
    const bool outside = index < 0 || index >= static_cast<int>(BossShotCtrlPhase.size());
    if (index == -1) {
        engine::Debug::Log("TURN OFF ALL BULLET");
    } else {
        engine::Debug::Log("<Color=green>Drop bullets</Color>");
    }
    if (outside) engine::Debug::Log("<color=yellow>WARNING: shotPhase index = " + std::to_string(index) + "</color>");
    for (std::size_t i = 0; i < BossShotCtrlPhase.size(); ++i) {
        ZepShotCtrl* controller = BossShotCtrlPhase[i].get();
        if (!controller) continue;
        if (static_cast<int>(i) == index) {
            controller->gameObject()->SetActive(true);
            controller->StartShotRoutine();
        } else {
            controller->StopShotRoutine();
            controller->gameObject()->SetActive(false);
        }
    }
}

void BossController::DropEnemies() {
    engine::Debug::Log("Drop enemines");
    ShotPhase(-1);
    BossContainer* container = BossContainer::Instance.get();
    engine::Transform* parent = container ? container->BossWaves.get() : nullptr;
    if (_currentShot) {
        for (const engine::AssetRef<engine::GameObject>& wave : _currentShot->miniWays) {
            engine::GameObject* prefab = wave.get();
            if (!prefab) continue;
            // The copy appears at the position stored in its prefab, not at the boss.
            _waveTemp = engine::Instantiate(prefab, prefab->transform()->position(), engine::Quaternion::identity());
            _waveContain = _waveTemp->GetComponent<WaveContainManager>();
            if (_waveContain) _waveContain->SetBossParent(this);
            // Update counts the children of this parent to learn whether dropped waves remain
            // after the defeat.
            if (parent) _waveTemp->transform()->SetParent(parent);
        }
    }
    // The boss takes no damage while this entry lasts; the next change of entry turns damage on
    // again.
    canTakeDamage = false;
}

void BossController::DropLaze() {
    engine::Debug::Log("<color=green>Drop Laze</color>");
    if (!HasLazes()) {
        engine::Debug::LogError("WARNING: YOU SHOT LAZE BY A BOSS HAVE NO LAZE");
        // Moves on only if there is another entry to go to. A single one would come straight back
        // here.
        if (_currentShotList && _currentShotList->size() > 1) ShotTimeLineChangeShot();
        return;
    }
    SetState(3);
    // Copied: a laser's end may start the next entry from inside Shot().
    const BossShotEdit entry = _currentShot ? *_currentShot : BossShotEdit{};
    for (std::size_t i = 0; i < BossLazes.size(); ++i) {
        _bossLightTemp = BossLazes[i];
        BossLighting* laze = _bossLightTemp.get();
        if (!laze) continue;
        // Only the first slot is linked to the boss; the others get null, so the lasers do not
        // each act on its timeline.
        laze->SetBossParent(i == 0 ? this : nullptr);
        if (!laze->gameObject()->activeSelf()) laze->gameObject()->SetActive(true);
        laze->SetData(entry.laze);
        laze->Shot();
        laze->DebugObject();
    }
    // The shared rotation follows the entry's time only when the entry overrides the laser data.
    if (entry.laze.OverrideData && BossLazeTween) BossLazeTween->SetDuration(entry.laze.AllLazeRotationTime);
}

void BossController::DropCustomAttack() {
    engine::Debug::Log("<color=green>Drop Custom attack</color>");
    CustomBossAttackInterface* attack = CustomAttack.get();
    if (!attack) {
        engine::Debug::LogError("WARNING: YOU SHOT CUSTOM SHOT ON BOSS HAVE NO CUSTOM ATTACK");
        if (_currentShotList && _currentShotList->size() > 1) ShotTimeLineChangeShot();
        return;
    }
    SetState(3);
    // Copied for the same reason as in DropLaze: Shot may change the current entry while this one
    // is still in use.
    const BossShotEdit entry = _currentShot ? *_currentShot : BossShotEdit{};
    attack->SetBossParent(this);
    attack->SetData(entry.customAttackData);
    attack->Shot();
    // Switched on after Shot here, whereas the lasers are switched on before they are set up.
    attack->gameObject()->SetActive(true);
}

// ---- hits and death

void BossController::TakeDamage(float dame, bool) {
    // Besides inactive and beaten bosses, this turns away hits during a DropEnemies entry.
    if (!gameObject()->activeInHierarchy() || isDoneAttack || !canTakeDamage) return;
    // One tint at a time: hits during a running flash still cost hit points but do not restart it.
    if (!_inBossTakeDamEffect) StartHitTint();
    currentHP -= dame;
    if (currentHP > 0.0f) return;
    engine::Debug::Log("TURN OFF LAZE");
    // Attacks that live outside the pattern controllers are stopped here, since ShotPhase does not
    // reach them.
    for (const engine::Ref<BossLighting>& laze : BossLazes) {
        if (!laze) continue;
        laze->Kill();
        laze->gameObject()->SetActive(false);
    }
    engine::Debug::Log("TURN OFF CUSTOM");
    if (CustomAttack) CustomAttack->gameObject()->SetActive(false);
    DoneMoveAttack();
}

void BossController::StartHitTint() {
    if (!BossBody) return;
    _inBossTakeDamEffect = true;
    engine::Ref<BossController> self = this;
    TintTo(BossBody.get(), engine::Color(1.0f, 0.0f, 0.0f, 1.0f), 0.2f)
        .SetLoops(3, tween::LoopType::Yoyo)
        .OnComplete([self] {
            BossController* boss = self.get();
            if (!boss) return;
            boss->_inBossTakeDamEffect = false;
            if (engine::SpriteRenderer* body = boss->BossBody.get()) {
                tween::Kill(body);
                body->SetColor(engine::Color::white());
            }
            // The cracks follow the hit points at the end of the flash, so several hits within it
            // are shown in one step.
            if (boss->CrackManager) boss->CrackManager->UpdateStatus(boss->currentHP / boss->HP * 100.0f);
        });
}

void BossController::PlayDeathEffect() { StartRoutine(DeathEffect()); }

engine::Routine BossController::DeathEffect() {
    // Ends the flight and the shake first, as they would pull against the move to the centre that
    // follows.
    tween::Kill(transform());
    tween::Move(transform(), {0.0f, 1.0f, 0.0f}, 1.0f);
    co_await Yielders::Get(1.0f);
    // Stopped before the parts are tweened, so the animation does not keep posing them.
    if (BossAnim) BossAnim->SetEnabled(false);
    for (const engine::Ref<engine::Transform>& part : DeadTransforms) {
        engine::Transform* piece = part.get();
        if (!piece) continue;
        tween::Kill(piece);
        piece->SetParent(transform());
        const auto angle = static_cast<float>(engine::Random::Range(-90, 90));
        tween::Rotate(piece, {0.0f, 0.0f, angle}, engine::Random::Range(5.0f, 10.0f));
        const float fall = engine::Random::Range(7.0f, 10.0f);
        // Relative to the part's own height: one at 4 falls to -11.
        tween::MoveY(piece, -15.0f, fall).SetRelative();
        engine::Destroy(piece->gameObject(), fall);
    }
    EffectContainer* effects = EffectContainer::Instance.get();
    if (effects && effects->Boss_Die_effect) {
        SimplePool::Spawn(effects->Boss_Die_effect.get(), transform()->position(), engine::Quaternion::identity());
    }
    ShakeCamera();
    co_await Yielders::Get(3.0f);
    // The event is released about four seconds after the effect began, one for the move and three
    // for the falling parts. Destroying the boss comes last, because this routine runs on it.
    EndWaveEvent();
    engine::Destroy(gameObject());
}

void BossController::VisitFields(engine::FieldVisitor& v) {
    // The base fields come first; the boss adds its own after them.
    BaseEnemy::VisitFields(v);
    v("StartMoveWithFlip", StartMoveWithFlip);
    v("startPath", startPath);
    v("attackPath", attackPath);
    v("endPath", endPath);
    v("BossAnim", BossAnim);
    v("_BossShotPosition", BossShotPosition);
    v("_BossShotCtrlPhase", BossShotCtrlPhase);
    v("BossBody", BossBody);
    v("BossLazeTween", BossLazeTween);
    v("BossLazes", BossLazes);
    v("CustomAttack", CustomAttack);
    v("_DropPos", dropPos_);
    v("DeadTransforms", DeadTransforms);
    v("CrackManager", CrackManager);
}

/*
 * Runs the special attacks that a boss timeline entry can start. SetData loads the values and Shot
 * begins the attack; the base Update then counts the life time down and calls EndAttack, which
 * switches the object off and tells the boss that the entry is over. SetData has to come before
 * Shot, because Shot copies TimeLife into the countdown. The shield variant leaves this path: it
 * reports from Shot itself and stays up until damage brings it down.
 */
#include "combat/boss_custom_attacks.h"

#include "combat/boss_controller.h"

void CustomBossAttackInterface::CustomBossAttackData::VisitFields(engine::FieldVisitor& v) {
    v("overrideData", overrideData);
    v("HP", HP);
    v("TimeLife", TimeLife);
    v("TimeMove_ParentObject", TimeMove_ParentObject);
    v("TimeMove_ChildObject", TimeMove_ChildObject);
}

BossController* CustomBossAttackInterface::BossParent() const { return bossParent_.get(); }
void CustomBossAttackInterface::SetBossParent(BossController* boss) { bossParent_ = boss; }

void CustomBossAttackInterface::Shot() { _count = TimeLife; }

void CustomBossAttackInterface::Update() {
    if (Kivo::ManualCoutdown(_count, 0.0f) == 1) {
        // Parks the countdown, so that the end is handled once per Shot.
        _count = Kivo::StopValue;
        EndAttack();
    }
}

void CustomBossAttackInterface::EndAttack() {
    // Goes off before the report, because the report may start the next entry, and that entry may
    // switch this same object on again.
    gameObject()->SetActive(false);
    if (BossController* boss = BossParent()) boss->EndCurrentShot(BossShotEdit::BossShotType::DropCustomAttack);
}

void CustomBossAttackInterface::SetData(const CustomBossAttackData& data) {
    if (data.overrideData) {
        HP = data.HP;
        TimeLife = data.TimeLife;
        TimeMove_ChildObject = data.TimeMove_ChildObject;
        TimeMove_ParentObject = data.TimeMove_ParentObject;
    } else {
        HP = 20.0f;
        TimeLife = 10.0f;
        TimeMove_ParentObject = 5.0f;
        TimeMove_ChildObject = 2.0f;
    }
}

void CustomBossAttackInterface::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("HP", HP);
    v("TimeLife", TimeLife);
    v("TimeMove_ParentObject", TimeMove_ParentObject);
    v("TimeMove_ChildObject", TimeMove_ChildObject);
}

void CustomAttackBoss4::Shot() {
    _count = TimeLife;
    // Update needs an active object to count the life time down.
    gameObject()->SetActive(true);
    if (engine::tween::TweenAnimation* parent = DOTParent.get()) {
        // The duration is set first so that the restarted run already uses it.
        parent->SetDuration(TimeMove_ParentObject);
        parent->Restart();
    }
    for (const engine::Ref<engine::tween::TweenAnimation>& child : DOTChilds) {
        if (!child) continue;
        child->gameObject()->SetActive(true);
        child->SetDuration(TimeMove_ChildObject);
        child->Restart();
    }
}

// The tweens are paused before the base reports to the boss; pausing afterwards could stop a run
// that the next entry had just started.
void CustomAttackBoss4::EndAttack() {
    if (DOTParent) DOTParent->Pause();
    for (const engine::Ref<engine::tween::TweenAnimation>& child : DOTChilds) {
        if (child) child->Pause();
    }
    CustomBossAttackInterface::EndAttack();
}

void CustomAttackBoss4::VisitFields(engine::FieldVisitor& v) {
    CustomBossAttackInterface::VisitFields(v);
    v("DOTParent", DOTParent);
    v("DOTChilds", DOTChilds);
}

// A fraction, not a percentage: 5 of 20 points gives 0.25.
float CustomAttackBoss5::currentPercentHP() const {
    if (currentHP <= 0.0f || HP <= 0.0f) return 0.0f;
    return currentHP / HP;
}

// Has to be called before the object is switched on, or the new values are ignored.
void CustomAttackBoss5::SetData(const CustomBossAttackData& data) {
    if (gameObject()->activeSelf()) return;
    CustomBossAttackInterface::SetData(data);
    currentHP = HP;
    if (sheldRenderer) sheldRenderer->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

// Calls back into the boss while the boss may still be starting this entry, so the timeline can
// change before Shot returns.
void CustomAttackBoss5::Shot() {
    if (BossController* boss = BossParent()) boss->EndCurrentShot(BossShotEdit::BossShotType::DropCustomAttack);
}

void CustomAttackBoss5::TakeDamage(float dame, bool) {
    if (!gameObject()->activeSelf()) return;
    currentHP -= dame;
    // The alpha follows the remaining share down to 0.2 and then holds its last value, so a weak
    // shield stays visible. With HP 20, 10 points left gives 0.5, while 3 left (0.15) changes
    // nothing.
    if (currentHP > 0.0f && HP > 0.0f && currentHP / HP > 0.2f) {
        if (sheldRenderer) sheldRenderer->SetColor(engine::Color(1.0f, 1.0f, 1.0f, currentHP / HP));
    }
    // No report to the boss here: Shot has already released the entry.
    if (currentHP <= 0.0f) gameObject()->SetActive(false);
}

void CustomAttackBoss5::VisitFields(engine::FieldVisitor& v) {
    CustomBossAttackInterface::VisitFields(v);
    v("sheldRenderer", sheldRenderer);
}

#pragma once
// The timeline boss's custom attacks: scene objects of the boss template that a timeline
// entry switches on with a few values. CustomAttackBoss4 plays a parent tween and its
// children's tweens for a life time, then reports back; CustomAttackBoss5 is a shield with
// hit points that fades as it is hit and lets the timeline move on at once.
#include <vector>

#include "battle/character.h"
#include "core/kivo.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"

class BossController;

class CustomBossAttackInterface : public engine::Behaviour {
    ENGINE_BEHAVIOUR(CustomBossAttackInterface, engine::Behaviour)
public:
    // The values a timeline entry hands to its custom attack.
    struct CustomBossAttackData {
        bool overrideData = false;
        float HP = 20.0f;
        float TimeLife = 10.0f;               // s
        float TimeMove_ParentObject = 2.0f;  // s
        float TimeMove_ChildObject = 5.0f;   // s

        void VisitFields(engine::FieldVisitor& v);
    };

    float HP = 20.0f;
    float TimeLife = 10.0f;               // s
    float TimeMove_ParentObject = 2.0f;  // s
    float TimeMove_ChildObject = 5.0f;   // s
    float _count = Kivo::StopValue;       // life countdown

    BossController* BossParent() const;
    void SetBossParent(BossController* boss);

    virtual void Shot();
    // Switches the attack off and reports the end of its entry to the boss.
    virtual void EndAttack();
    void Update() override;
    // The record's values, or without `overrideData` the fixed 20, 10 s, parent 5 s, child 2 s.
    virtual void SetData(const CustomBossAttackData& data);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Ref<BossController> bossParent_;
};

class CustomAttackBoss4 : public CustomBossAttackInterface {
    ENGINE_BEHAVIOUR(CustomAttackBoss4, CustomBossAttackInterface)
public:
    engine::Ref<engine::tween::TweenAnimation> DOTParent;
    std::vector<engine::Ref<engine::tween::TweenAnimation>> DOTChilds;

    void Shot() override;
    void EndAttack() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// The shield: no life time; it is up until its hit points or the boss's are gone.
class CustomAttackBoss5 : public CustomBossAttackInterface, public IHeath {
    ENGINE_BEHAVIOUR(CustomAttackBoss5, CustomBossAttackInterface)
public:
    engine::Ref<engine::SpriteRenderer> sheldRenderer;
    float currentHP = 0.0f;

    // currentHP / HP, 0 when either is 0 or less.
    float currentPercentHP() const;

    void Shot() override;
    void Update() override {}
    // Only while the shield is down: a shield that is up keeps its state.
    void SetData(const CustomBossAttackData& data) override;
    void TakeDamage(float dame, bool directDam) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

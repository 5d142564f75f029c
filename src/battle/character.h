#pragma once
// The base of everything in a battle that has hit points (the player's ships, enemies,
// showers, bosses): damage stages, a sprite-frame animation, its own shot, and death with an
// effect, a sound and the return of its object to the pool.
#include <string>
#include <vector>

#include "battle/combat_seam.h"
#include "battle/damage.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

// One damage stage: its view is shown until the hit points fall to `hpchange` or below.
struct ViewData {
    float hpchange = -1.0f;
    engine::Ref<engine::GameObject> view;

    void VisitFields(engine::FieldVisitor& v) {
        v("hpchange", hpchange);
        v("view", view);
    }
};

class BaseCharacter : public engine::Behaviour, public IHeath {
    ENGINE_BEHAVIOUR(BaseCharacter, engine::Behaviour)
public:
    enum class ShotType : int { ManualShot = 0, ZEPShot = 1 };

    engine::AudioClipRef Sound_OnDead;
    engine::AudioClipRef Sound_shoot;
    engine::AssetRef<engine::GameObject> DeadEffect;
    bool canShoot = false;
    // False: indirect damage is ignored.
    bool canTakeDamage = true;
    int score = 10;
    float HP = 10.0f;
    int ID = 1;
    bool useSimpleAnimation = false;
    std::vector<engine::SpriteRef> spriteAnimations;
    float animationTimeStep = 0.0f;
    float aniCountTemp = 0.0f;
    int aniIndex = 0;
    std::vector<ViewData> viewData;
    std::vector<ViewData> viewDataTemp;
    ViewData currentViewData;
    ShotType myShotType = ShotType::ZEPShot;
    int totalBullet = -1;
    int _totalBulletCount = 0;
    engine::Ref<IBulletShot> bulletPrefab;
    engine::Ref<IShotController> _zepShotCrl;
    float currentHP = 0.0f;
    engine::Ref<engine::SpriteRenderer> myRenderer;

    // The shoot point; the character's own transform (stored) when none was set.
    engine::Transform* shootPoint();
    void SetShootPoint(engine::Transform* point) { _shootPoint = point; }

    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override { OnTriggerEnterAction(other); }

    virtual void OnTriggerEnterAction(engine::Collider2D* other) {}
    void Shoot();
    virtual void Shoot(engine::Transform* target);
    virtual void DoShoot();
    virtual void DoShoot(engine::Transform* target);
    // A character that is not active in the hierarchy (dead, parked in its pool) takes no
    // damage, so a blast reaching one body through several colliders kills it once.
    void TakeDamage(float dame, bool directDam) override;
    virtual void OnDeath();
    virtual void PlaySound(engine::AudioClipPtr au);
    void PlaySimpleAnimation();

    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::Transform> _shootPoint;
};

template <>
struct engine::EnumText<BaseCharacter::ShotType> {
    static constexpr engine::EnumEntry<BaseCharacter::ShotType> entries[] = {
        {BaseCharacter::ShotType::ManualShot, "ManualShot"},
        {BaseCharacter::ShotType::ZEPShot, "ZEPShot"}};
};

// A score milestone the HUD announces when the score passes it.
struct ScoreMeritObject {
    int score = 0;
    std::string merit;

    void VisitFields(engine::FieldVisitor& v) {
        v("score", score);
        v("merit", merit);
    }
};

class ScoreMerit : public engine::DataAsset {
    ENGINE_DATA_ASSET(ScoreMerit, engine::DataAsset)
    std::vector<ScoreMeritObject> scoreMerits;  // rising

    void VisitFields(engine::FieldVisitor& v) override { v("scoreMerits", scoreMerits); }
};

#pragma once
// The projectile weapons: cannons that spawn pooled projectiles through a fire gate, and the
// missile launcher's salvo. Values are content of the set assets; only the mechanics below
// are code.
//
// Fire gate: a weapon fires when the game time is strictly past its last shot (or its
// arming) plus fireDelay x Context::firerate, so a freshly armed set fires one delay after
// arming, never twice in one frame, and never while the game time stands still.
#include <memory>
#include <string>
#include <vector>

#include "battle/character.h"
#include "battle/damage.h"
#include "combat/action.h"
#include "combat/bullet_properties.h"
#include "combat/movement.h"
#include "combat/projectiles.h"
#include "combat/rainbow.h"
#include "combat/weapon.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

class BaseProjectileWeapon : public IWeapon {
public:
    static constexpr const char* kIdPrefix = "PROJECTILE_WEAPON_ID_";

    engine::AssetRef<BaseProjectileBehaviour> projectilePrefab;
    float fireDelay = 0.0f;  // seconds before the fire-rate factor
    float damage = 0.0f;
    float lifeTime = -1.0f;
    float totalTime = -1.0f;
    float bulletSize = 1.0f;  // scale of the projectile's hit box
    std::shared_ptr<IMovement> movement;
    std::shared_ptr<IDamage> damageType;
    std::shared_ptr<IAction> actionType;  // may be none
    engine::AudioClipRef shotsound;

    std::string WeaponId() const final { return kIdPrefix + std::string(TypeName()); }
    float TotalTime() const override { return totalTime; }
    std::vector<engine::GameObject*> PreloadObject() override { return {}; }
    // Stamps the arming time: the first shot comes one delay later.
    void InitWeapon(engine::GameObject* ship) override;
    void StopShoot() override {}
    std::string Fault() const override;

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    // The gate; a shot that passes sounds and stamps the time at once.
    bool Due() const;
    void Fired();
    // A pooled copy of the template with the weapon's strategies, hit box, damage and life;
    // not piercing, not turned. Null without a template.
    virtual BaseProjectileBehaviour* SpawnProjectile();
    // Spawns one projectile at `position`, turned by `angle`, with the sprite and kill-effect
    // rules, under the bullet container.
    BaseProjectileBehaviour* Place(engine::Vector3 position, float angle, const engine::SpriteRef& sprite,
                                   const engine::AssetRef<engine::ParticleSystem>& effect);

    float UpgradedValue = 0.0f;
    float timeSinceLastShoot = 0.0f;
    engine::Ref<BaseProjectileBehaviour> projectile;  // the last one spawned
};

// The sprite of a property record when it has one, else the weapon's default.
const engine::SpriteRef& SpriteRule(const engine::SpriteRef& entry, const engine::SpriteRef& fallback);

// One projectile per entry, each at the owner's position plus its offset, turned by its angle.
class DefaultCanon : public BaseProjectileWeapon {
    ENGINE_STRATEGY(DefaultCanon, BaseProjectileWeapon)
public:
    static constexpr int kPoolSize = 60;

    std::vector<engine::AssetRef<BulletProperties>> bulletProps;
    engine::SpriteRef defaultBulletSprite;
    engine::AssetRef<engine::ParticleSystem> defaultKillEffect;
    std::string initTip;  // an editor note

    std::shared_ptr<IWeapon> Clone() const override { return std::make_shared<DefaultCanon>(*this); }
    bool Shoot(engine::GameObject* owner) override;
    std::vector<engine::GameObject*> PreloadObject() override;
    std::string Fault() const override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// As the default cannon, each projectile shifted sideways by a fresh draw in
// [-offsetXPos, offsetXPos].
class GatlingCannon : public BaseProjectileWeapon {
    ENGINE_STRATEGY(GatlingCannon, BaseProjectileWeapon)
public:
    static constexpr int kPoolSize = 5;

    std::vector<engine::AssetRef<BulletProperties>> bulletProps;
    engine::SpriteRef defaultBulletSprite;
    engine::AssetRef<engine::ParticleSystem> defaultKillEffect;
    float offsetXPos = 0.0f;
    engine::Ref<BaseCharacter> _ship;

    std::shared_ptr<IWeapon> Clone() const override { return std::make_shared<GatlingCannon>(*this); }
    void InitWeapon(engine::GameObject* ship) override;
    bool Shoot(engine::GameObject* owner) override;
    std::vector<engine::GameObject*> PreloadObject() override;
    std::string Fault() const override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// As the default cannon, but its projectiles survive their hits and keep their own sprite.
class PiercingCannon : public BaseProjectileWeapon {
    ENGINE_STRATEGY(PiercingCannon, BaseProjectileWeapon)
public:
    std::vector<engine::AssetRef<BulletProperties>> bulletProps;
    engine::AssetRef<engine::ParticleSystem> defaultKillEffect;

    std::shared_ptr<IWeapon> Clone() const override { return std::make_shared<PiercingCannon>(*this); }
    bool Shoot(engine::GameObject* owner) override;
    std::string Fault() const override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// Entries used shot by shot in turn (from the first again at every arming). Without entries
// a shot still sounds and stamps the time, and the weapon warns once.
template <class Entry>
class CyclingEntries {
public:
    const Entry* Next(const std::vector<Entry>& entries, std::string_view weapon) {
        if (entries.empty()) {
            if (!*warned_) {
                *warned_ = true;
                engine::Debug::LogWarning(std::string(weapon) + " has no bulletProps entry: it fires nothing");
            }
            return nullptr;
        }
        const Entry* entry = &entries[static_cast<std::size_t>(index_)];
        index_ = (index_ + 1) % static_cast<int>(entries.size());
        return entry;
    }
    void Restart() { index_ = 0; }
    int index() const { return index_; }

private:
    int index_ = 0;
    std::shared_ptr<bool> warned_ = std::make_shared<bool>(false);  // shared by the clones
};

// A fan: `count` projectiles, projectile i at rank k = i - (count - 1) / 2, shifted by
// (-k x offset, -|k| x 0.05) and turned by k x angle.
class FolkCannon : public BaseProjectileWeapon {
    ENGINE_STRATEGY(FolkCannon, BaseProjectileWeapon)
public:
    static constexpr int kPoolSize = 60;
    static constexpr float kDropPerRank = 0.05f;

    std::vector<FolkBulletProperties> bulletProps;
    engine::SpriteRef defaultBulletSprite;
    engine::AssetRef<engine::ParticleSystem> defaultKillEffect;

    std::shared_ptr<IWeapon> Clone() const override { return std::make_shared<FolkCannon>(*this); }
    void InitWeapon(engine::GameObject* ship) override;
    bool Shoot(engine::GameObject* owner) override;
    std::vector<engine::GameObject*> PreloadObject() override;
    std::string Fault() const override;
    void VisitFields(engine::FieldVisitor& v) override;
    int index() const { return entries_.index(); }

private:
    CyclingEntries<FolkBulletProperties> entries_;
};

// A ring of delayed seekers: each projectile flies straight for the entry's linerTime, then
// turns once toward the aim point of the shot. Its movement must be a DelaySeekerMovement,
// cloned per projectile.
class SwampCannon : public BaseProjectileWeapon {
    ENGINE_STRATEGY(SwampCannon, BaseProjectileWeapon)
public:
    static constexpr int kPoolSize = 60;
    static constexpr float kAimAbove = 5.0f;  // units above the owner with nothing to aim at

    std::vector<SwampBulletProperties> bulletProps;
    engine::SpriteRef defaultBulletSprite;
    engine::AssetRef<engine::ParticleSystem> defaultKillEffect;

    std::shared_ptr<IWeapon> Clone() const override { return std::make_shared<SwampCannon>(*this); }
    void InitWeapon(engine::GameObject* ship) override;
    bool Shoot(engine::GameObject* owner) override;
    std::vector<engine::GameObject*> PreloadObject() override;
    std::string Fault() const override;
    void VisitFields(engine::FieldVisitor& v) override;
    int index() const { return entries_.index(); }
    // The aim point: the remembered target (forgotten once untagged), else the farthest
    // enemy above the owner, an active boss or a bonus enemy; else 5 units above the owner.
    engine::Vector3 FindValidPosition(engine::GameObject* owner);
    engine::Transform* target() const { return _target.get(); }

private:
    CyclingEntries<SwampBulletProperties> entries_;
    std::shared_ptr<DelaySeekerMovement> _delayMovement;
    engine::Ref<engine::Transform> _target;
    engine::Ref<engine::GameObject> _targetObject;
};

// One segmented wave per shot, growing to maxSize over 0.9 x lifeTime.
class RainbowCannon : public BaseProjectileWeapon {
    ENGINE_STRATEGY(RainbowCannon, BaseProjectileWeapon)
public:
    static constexpr int kPoolSize = 6;
    static constexpr float kAnimShare = 0.9f;  // of lifeTime

    engine::AssetRef<RainbowBehaviour> rainbowPrefab;
    float maxSize = 1.0f;

    std::shared_ptr<IWeapon> Clone() const override { return std::make_shared<RainbowCannon>(*this); }
    bool Shoot(engine::GameObject* owner) override;
    std::vector<engine::GameObject*> PreloadObject() override;
    std::string Fault() const override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// A salvo: one missile per entry, 0.1 s apart, each from wherever the owner is at that
// moment. The salvo is a routine on the ship's character, so it stops when the ship is
// switched off; StopShoot leaves it running, and salvos may overlap.
class DefaultMissile : public BaseProjectileWeapon {
    ENGINE_STRATEGY(DefaultMissile, BaseProjectileWeapon)
public:
    static constexpr int kPoolSize = 10;
    static constexpr float kSalvoStep = 0.1f;  // seconds between two missiles

    std::vector<engine::AssetRef<BulletProperties>> bulletProps;
    engine::SpriteRef defaultBulletSprite;
    std::string initTip;  // an editor note

    std::shared_ptr<IWeapon> Clone() const override { return std::make_shared<DefaultMissile>(*this); }
    void InitWeapon(engine::GameObject* ship) override;
    bool Shoot(engine::GameObject* owner) override;
    std::vector<engine::GameObject*> PreloadObject() override;
    std::string Fault() const override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    // Runs on a copy of the weapon, so a salvo outlives the clone that started it.
    static engine::Routine Salvo(std::shared_ptr<DefaultMissile> weapon, engine::Ref<engine::GameObject> owner);

    std::shared_ptr<engine::WaitForSeconds> _waitHere;  // made once per clone
    engine::Ref<BaseCharacter> _ship;
    engine::RoutineHandle _shootSequence;
};

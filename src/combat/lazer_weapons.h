#pragma once
// The beam weapons: arming spawns their beams once, hung on the ship so they follow it; the
// beams then act by themselves, and stopping returns them to the pool.
//
// The list of live beams is one object shared by the weapon and all its clones (no set is
// armed twice at once, so two live clones never return each other's beams).
#include <memory>
#include <string>
#include <vector>

#include "combat/lazers.h"
#include "combat/weapon.h"
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"

class BaseLazerWeapon : public IWeapon {
public:
    static constexpr const char* kIdPrefix = "LAZER_WEAPON_ID_";
    static inline const engine::Vector3 kStopShift{200.0f, 200.0f, 200.0f};  // a stopped beam's move

    engine::AssetRef<BaseLazerBehaviour> lazerPrefab;
    float totalTime = 10.0f;
    engine::AudioClipRef lazerSound;  // looped on the shot source while armed
    float UpgradedValue = 0.0f;

    std::string WeaponId() const final { return kIdPrefix + std::string(TypeName()); }
    float TotalTime() const override { return totalTime; }
    std::vector<engine::GameObject*> PreloadObject() override { return {}; }
    void InitWeapon(engine::GameObject* ship) override {}
    // The beams act by themselves.
    bool Shoot(engine::GameObject* owner) override { return true; }
    std::string Fault() const override;

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    using LazerList = std::vector<engine::Ref<BaseLazerBehaviour>>;

    void StartLoop() const;
    // Stops the loop, moves every live beam away and returns it to the pool; empties the list.
    void StopBeams(LazerList& lazers) const;
    // A pooled beam at `position` turned by `angle`, under the ship, resized to `size`.
    BaseLazerBehaviour* SpawnBeam(engine::GameObject* ship, engine::Vector3 position, float angle, float size) const;
};

// One beam of a flickering fan.
class FlickLazerProperties : public engine::DataAsset {
    ENGINE_DATA_ASSET(FlickLazerProperties, engine::DataAsset)
public:
    float size = 0.0f;    // beam width
    float damage = 0.0f;  // per tick

    void VisitFields(engine::FieldVisitor& v) override {
        v("size", size);
        v("damage", damage);
    }
};

// One ray of a twin beam.
struct TwinLazerProperties {
    engine::Vector3 offset;  // from the ship
    float size = 0.0f;
    float damage = 0.0f;
    bool isPiercing = false;

    void VisitFields(engine::FieldVisitor& v) {
        v("offset", offset);
        v("size", size);
        v("damage", damage);
        v("isPiercing", isPiercing);
    }
};

// A fan: beam i of n at rank k = i - (n - 1) / 2, shifted by -k x offset along x, turned by
// k x angle, ticking at the weapon's tickRate.
class FlickLazer : public BaseLazerWeapon {
    ENGINE_STRATEGY(FlickLazer, BaseLazerWeapon)
public:
    float angle = 0.0f;
    float offset = 0.0f;
    float tickRate = 0.35f;
    std::vector<engine::AssetRef<FlickLazerProperties>> lazerProps;
    std::shared_ptr<LazerList> lazers = std::make_shared<LazerList>();

    std::shared_ptr<IWeapon> Clone() const override { return std::make_shared<FlickLazer>(*this); }
    void InitWeapon(engine::GameObject* ship) override;
    void StopShoot() override { StopBeams(*lazers); }
    std::vector<engine::GameObject*> PreloadObject() override;
    std::string Fault() const override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// Parallel rays at fixed offsets from the ship.
class TwinLazerRay : public BaseLazerWeapon {
    ENGINE_STRATEGY(TwinLazerRay, BaseLazerWeapon)
public:
    static constexpr int kHitParticles = 20;
    static constexpr int kPreloadedBeams = 2;

    std::vector<TwinLazerProperties> lazerProps;
    std::shared_ptr<LazerList> lazers = std::make_shared<LazerList>();

    std::shared_ptr<IWeapon> Clone() const override { return std::make_shared<TwinLazerRay>(*this); }
    void InitWeapon(engine::GameObject* ship) override;
    void StopShoot() override { StopBeams(*lazers); }
    // The hit particles' pool is topped up too; only beams made are returned.
    std::vector<engine::GameObject*> PreloadObject() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// The size and damage of a beam; no weapon uses it.
struct LazerProperties {
    float size = 0.0f;
    float damage = 0.0f;
};

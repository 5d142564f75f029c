#pragma once
// The player's side of a battle: the player root that builds one pooled ship per flyable
// ship, keeps one active, flies it in and moves it inside the view; and the ship itself,
// which arms the weapon set of its power level, fires it every frame while allowed and dies
// on contact with an enemy.
#include <memory>
#include <vector>

#include "battle/character.h"
#include "battle/combat_seam.h"
#include "core/messages.h"
#include "data/ship_catalogue.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

// What the steering moves.
class IControlable {
public:
    virtual ~IControlable() = default;
    // Towards `position` at the mover's own speed; the position reached.
    virtual engine::Vector3 MoveTo(engine::Vector3 position) = 0;
    // Straight to `position`; the position reached.
    virtual engine::Vector3 MoveQuickTo(engine::Vector3 position) = 0;
};

// Something whose weapon follows a power level: the player ship, and the shop's preview
// copies of it. `weaponIndex` is the power - 1 (19 for full power).
class IUpgradeable {
public:
    virtual ~IUpgradeable() = default;
    virtual void SetWeapon(int weaponIndex) = 0;
};

class MainCharacterController : public BaseCharacter, public IUpgradeable {
    ENGINE_BEHAVIOUR(MainCharacterController, BaseCharacter)
public:
    static inline engine::Ref<MainCharacterController> Instance;

    engine::AssetRef<IWeaponDatabase> _database;
    engine::Ref<engine::SpriteRenderer> mainBody;
    engine::SpriteRef alternateSprite;
    engine::Ref<engine::ParticleSystem> muzzleParticle;
    int weaponIndex = 0;
    engine::SpritePtr _cacheSprite;

    InfinityItemData* Data() const { return _data; }
    void SetData(InfinityItemData* data) { _data = data; }
    IWeaponDatabase* WeaponDatabase() const { return _database.get(); }
    IWeaponSet* currentWeapon() const { return _currentWeapon.get(); }

    void Awake() override;
    void Start() override { BaseCharacter::Start(); }
    void Update() override;
    void OnTriggerEnterAction(engine::Collider2D* other) override;
    // Always indirect: the fly-in invulnerability protects against every hit.
    void TakeDamage(float dame, bool directDame) override;
    void OnDeath() override;

    // The set at `weaponIndex` (inside the database) replaces the armed one.
    void SetWeapon(int weaponIndex) override;
    // Arms power level `index` clamped into the database (the ship's top set with
    // `isUseMaxPower`); returns the clamped level.
    int Upgrade(int index, bool isUseMaxPower);
    void StopCurrentWeapon();
    void SetDefaultWeapon() {}
    void StopWeapon(int index);
    void SwitchWeapon(int toWeaponIndex);
    void ChangeToAlternateShip();
    void ChangeBackToNormalShip();

    void VisitFields(engine::FieldVisitor& v) override;

private:
    InfinityItemData* _data = nullptr;
    std::shared_ptr<IWeaponSet> _currentWeapon;
};

class PlayerContainer : public engine::Behaviour, public IControlable {
    ENGINE_BEHAVIOUR(PlayerContainer, engine::Behaviour)
public:
    static inline engine::Ref<PlayerContainer> Instance;

    int CurrentPlayerIndex = 0;
    float speed = 20.0f;
    engine::Ref<engine::ParticleSystem> Effect;
    engine::Vector3 _pos;
    engine::Vector3 _min;
    engine::Vector3 _max;
    // One ship per flyable ship; a template without a ship component is left out.
    std::vector<engine::Ref<MainCharacterController>> _shipsInUsed;
    int _tempRandom = 0;

    void Awake() override;
    void Start() override;

    void Init();
    engine::Routine StartGame();
    engine::Routine RestartGame();
    void setShot(bool canShot);
    void ActiveShot(bool isActive);
    int SwitchShip(int index, bool isUseMaxPower);
    // The active ship; none when the list is empty or the index lies outside it.
    MainCharacterController* GetCurrentMainCharacter() const;
    int GetNumOfPlayer() const { return static_cast<int>(_shipsInUsed.size()); }
    // A random ship index other than the current one and those listed; -1 when none is
    // left.
    int GetRandomNextShipIndex(const std::vector<int>& exception);
    engine::SpritePtr GetCurrentWingSprite() const;
    bool isPlayerLive() const;
    void EmitEatVFX();
    engine::Vector3 MoveTo(engine::Vector3 position) override;
    engine::Vector3 MoveQuickTo(engine::Vector3 position) override;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("speed", speed);
        v("Effect", Effect);
    }

private:
    void OnPlayerGunActive(GameEvent::PlayerGunActive* msg) { ActiveShot(msg->isActive); }
    void OnItemEat(GameEvent::OnItemEat* msg);
    void OnPlayerDead(GameEvent::OnPlayerDead* msg) {}
    engine::Routine Invulnerable();
    engine::Vector3 Clamp(engine::Vector3 p) const;
    void SetCanTakeDamage(bool can);
};

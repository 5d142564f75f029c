/*
 * Builds the player's ships, selects and moves them, and runs their weapons, contact hits and
 * death. PlayerContainer::Init fills _shipsInUsed, and CurrentPlayerIndex picks the ship in play
 * from that list. StartGame and SwitchShip activate that ship and arm it through Upgrade, after
 * which its Update fires while canShoot is set. The container sets canShoot and canTakeDamage on
 * the ships, and the battle controller holds a further damage switch. OnDeath sends the ship back
 * to the pool before telling the rest of the game.
 */
#include "battle/player.h"

#include <algorithm>
#include <string>

#include "battle/containers.h"
#include "battle/gameplay_controller.h"
#include "core/game_utils.h"
#include "core/function_extension.h"
#include "core/kivo.h"
#include "core/simple_pool.h"
#include "data/content_database.h"
#include "engine/base/base.h"
#include "engine/tween/tween.h"

namespace {

using Tags = ValueManager::TagManager;

// Without a controller the level is 0, which selects the lowest weapon set.
int BattleWeaponLevel() {
    GameplayController* battle = GameplayController::Instance.get();
    return battle ? battle->weaponLevel : 0;
}

// Ship damage is switched off by the battle (spawns, end of level); outside battle it is on.
bool BattleAllowsDamage() {
    GameplayController* battle = GameplayController::Instance.get();
    return battle == nullptr || battle->playerCanTakeDamage;
}

}  // namespace

// ---- the ship

void MainCharacterController::Awake() {
    Instance = this;
    // Kept so that ChangeBackToNormalShip can restore the sprite after an alternate one was shown.
    if (mainBody) _cacheSprite = mainBody->sprite();
    SetWeapon(0);
    if (IWeaponDatabase* db = WeaponDatabase()) {
        IBulletContainer* bullets = CombatServices::bullets.get();
        // Without a bullet container the preloaded objects stay under whatever parent they have.
        for (engine::GameObject* made : db->PreloadObjects()) {
            if (bullets) made->transform()->SetParent(bullets->InstanceTransform());
        }
    }
}

void MainCharacterController::Update() {
    BaseCharacter::Update();
    if (canShoot) {
        if (_currentWeapon) _currentWeapon->Shoot(shootPoint()->gameObject());
        // The isPlaying tests make Play and Stop run on a change of state instead of every frame.
        if (muzzleParticle && !muzzleParticle->isPlaying()) muzzleParticle->Play();
    } else if (muzzleParticle && muzzleParticle->isPlaying()) {
        muzzleParticle->Stop();
    }
}

void MainCharacterController::OnTriggerEnterAction(engine::Collider2D* other) {
    // Three separate conditions must hold: the ship is active in the scene, the battle allows
    // damage, and this ship's own flag is on, which Invulnerable keeps off during the fly-in.
    if (!gameObject()->activeInHierarchy() || !BattleAllowsDamage() || !canTakeDamage) return;
    // The dead tag kills on any layer, while the two enemy tags count only on the enemy layer.
    const bool deadly = other->CompareTag(Tags::TAG_DEAD) ||
                        (other->gameObject()->layer() == ValueManager::LayerManger::LAYER_ENEMY &&
                         (other->CompareTag(Tags::TAG_ENEMY) || other->CompareTag(Tags::TAG_ENEMY_BONUS)));
    if (deadly) OnDeath();
}

void MainCharacterController::TakeDamage(float dame, bool directDame) {
    if (!BattleAllowsDamage()) return;
    engine::Debug::Log(name() + " take dame");
    BaseCharacter::TakeDamage(dame, false);
}

void MainCharacterController::OnDeath() {
    engine::Debug::Log(name() + " dead");
    if (DeadEffect) {
        // The effect is spawned before the ship is despawned, while the ship still holds the
        // position where it died.
        engine::GameObject* effect = SimplePool::Spawn(DeadEffect.get(), transform()->position(),
                                                       engine::Quaternion::identity());
        if (effect && EffectContainer::Instance) effect->transform()->SetParent(EffectContainer::Instance->transform());
    }
    if (Sound_OnDead) PlaySound(Sound_OnDead);
    StopCurrentWeapon();
    // Despawning comes before the message, so handlers run when the ship has already been given
    // back to the pool.
    SimplePool::Despawn(gameObject());
    auto* message = GameEvent::OnPlayerDead::Instance();
    message->mainChar = this;
    GameUtils::RaiseMessage(message);
}

void MainCharacterController::SetWeapon(int index) {
    weaponIndex = index;
    // The old set is stopped and released before the index is checked, so a bad index leaves the
    // ship unarmed rather than still holding its former weapon.
    StopCurrentWeapon();
    _currentWeapon.reset();
    IWeaponDatabase* db = WeaponDatabase();
    if (db == nullptr || index < 0 || index >= db->SetCount()) {
        engine::Debug::LogError(name() + ": no weapon set " + std::to_string(index));
        return;
    }
    _currentWeapon = db->CloneSet(index);
    _currentWeapon->InitWeapon(gameObject());
}

int MainCharacterController::Upgrade(int index, bool isUseMaxPower) {
    IWeaponDatabase* db = WeaponDatabase();
    int levels = db ? db->MaxPower() : 0;
    // A power level past the database's sets would arm nothing: the sets bound it too.
    if (db && levels > db->SetCount()) {
        engine::Debug::LogError(name() + ": MaxPower " + std::to_string(levels) + " is above its " +
                                std::to_string(db->SetCount()) + " weapon sets");
        levels = db->SetCount();
    }
    // The lower bound is applied last: with 20 levels an index of 25 gives 19, and with no levels
    // at all the result is 0 rather than -1.
    const int level = std::max(0, std::min(index, levels - 1));
    // The ship's own maximum can be lower than the database's: with 10 against 20 levels the top
    // set is 9.
    const int top = std::min(_data ? _data->MaxPower() : levels, levels) - 1;
    SetWeapon(isUseMaxPower ? top : level);
    // The caller gets the level it asked for, clamped, even when the top set was armed in its
    // place.
    return level;
}

void MainCharacterController::StopCurrentWeapon() {
    if (_currentWeapon) _currentWeapon->StopShoot();
}

void MainCharacterController::StopWeapon(int index) {
    if (IWeaponDatabase* db = WeaponDatabase()) db->StopSet(index);
}

void MainCharacterController::SwitchWeapon(int toWeaponIndex) {
    StopCurrentWeapon();
    IWeaponDatabase* db = WeaponDatabase();
    // Falls back to the first set, where SetWeapon alone would leave the ship unarmed for an index
    // out of range.
    if (db == nullptr || toWeaponIndex < 0 || toWeaponIndex >= db->SetCount()) toWeaponIndex = 0;
    SetWeapon(toWeaponIndex);
}

void MainCharacterController::ChangeToAlternateShip() {
    if (!mainBody) return;
    if (alternateSprite.get()) {
        mainBody->SetSprite(alternateSprite.get());
    } else {
        // A ship without an alternate sprite is marked by half transparency instead.
        FunctionExtension::DoAlpha(mainBody.get(), 0.5f, 1.0f);
    }
}

void MainCharacterController::ChangeBackToNormalShip() {
    if (!mainBody) return;
    mainBody->SetSprite(_cacheSprite);
    // Runs for both kinds of change, since nothing records whether the sprite or the transparency
    // was altered.
    FunctionExtension::DoAlpha(mainBody.get(), 1.0f, 1.0f);
}

void MainCharacterController::VisitFields(engine::FieldVisitor& v) {
    BaseCharacter::VisitFields(v);
    v("_database", _database);
    v("mainBody", mainBody);
    v("alternateSprite", alternateSprite);
    v("muzzleParticle", muzzleParticle);
}

// ---- the player root

void PlayerContainer::Awake() {
    Instance = this;
    // The view's corners are turned into world positions once, here; Clamp goes on using them even
    // if the camera moves later.
    if (engine::Camera* camera = engine::Camera::main()) {
        const engine::Vector2 lo = GameUtils::VIEW_PORT_LEFT_BOTTOM;
        const engine::Vector2 hi = GameUtils::VIEW_PORT_RIGHT_TOP;
        _min = camera->ViewportToWorldPoint({lo.x, lo.y, 0.0f});
        _max = camera->ViewportToWorldPoint({hi.x, hi.y, 0.0f});
    }
}

void PlayerContainer::Start() {
    GameUtils::AddHandler<GameEvent::PlayerGunActive>(this, &PlayerContainer::OnPlayerGunActive);
    GameUtils::AddHandler<GameEvent::OnItemEat>(this, &PlayerContainer::OnItemEat);
    GameUtils::AddHandler<GameEvent::OnPlayerDead>(this, &PlayerContainer::OnPlayerDead);
}

// Prepares one ship per usable entry and puts it straight back in the pool, keeping a reference in
// _shipsInUsed. StartGame or SwitchShip later activates the chosen one through that reference.
void PlayerContainer::Init() {
    DBController* db = DBController::Instance.get();
    const std::vector<InfinityItemData*> owned = db ? db->ShipUnlocked() : std::vector<InfinityItemData*>{};
    engine::Debug::Log("ship get " + std::to_string(owned.size()));
    CurrentPlayerIndex = 0;
    _shipsInUsed.clear();
    for (InfinityItemData* entry : owned) {
        engine::GameObject* prefab = entry->inGameplayPrefab.get();
        if (prefab == nullptr || prefab->GetComponent<MainCharacterController>() == nullptr) {
            engine::Debug::LogError("ship " + entry->itemName + " has no ship template: left out");
            // A skipped entry shifts those after it: if the second of three owned ships is left
            // out, the third gets index 1. Ship indexes therefore refer to _shipsInUsed, not to
            // the unlocked list.
            continue;
        }
        auto* ship = SimplePool::Spawn(prefab)->GetComponent<MainCharacterController>();
        ship->SetData(entry);
        ship->transform()->SetParent(transform());
        // Upgrade reads this maximum back from the database to limit the level, so it has to be
        // set before the ship is first armed.
        if (IWeaponDatabase* weapons = ship->WeaponDatabase()) weapons->SetMaxPower(entry->MaxPower());
        ship->StopCurrentWeapon();
        // Zeroed after the parent is set, so the ship sits exactly on the player root and follows
        // its movement.
        ship->transform()->SetLocalPosition(engine::Vector3::zero());
        ship->canTakeDamage = true;
        ship->canShoot = false;  // the templates fire (shop previews); the fly-in opens fire
        _shipsInUsed.push_back(ship);
        SimplePool::Despawn(ship->gameObject());
    }
}

// Holds fire, puts the root at y -10, arms the current ship, waits a second and then moves the
// root up to y -3 over another second.
engine::Routine PlayerContainer::StartGame() {
    setShot(false);
    transform()->SetPosition({0.0f, -10.0f, 0.0f});
    if (MainCharacterController* ship = GetCurrentMainCharacter()) {
        ship->gameObject()->SetActive(true);
        ship->Upgrade(BattleWeaponLevel(), false);
        ship->transform()->SetRotation(engine::Quaternion::identity());
        ship->transform()->SetParent(transform());
        // The renderer is looked up on the ship's own object; a ship without one there gets no
        // invulnerability from this routine.
        if (ship->GetComponent<engine::SpriteRenderer>()) {
            SetCanTakeDamage(false);
            // Started without being awaited, so its five seconds run alongside the one-second wait
            // and the one-second flight, leaving about three seconds of protection after arrival.
            StartRoutine(Invulnerable());
        }
    }
    co_await engine::WaitForSeconds(1.0f);
    engine::tween::LinkTo(engine::tween::MoveY(transform(), -3.0f, 1.0f), this);
    // The tween is not awaited, so firing opens as the flight begins, not when it ends.
    setShot(true);
}

engine::Routine PlayerContainer::RestartGame() {
    co_await engine::WaitForSeconds(1.0f);
    // StartGame has its own one-second wait, so the flight begins about two seconds after a
    // restart is asked for.
    co_await StartGame();
}

engine::Routine PlayerContainer::Invulnerable() {
    if (Effect) Effect->Play();
    co_await engine::WaitForSeconds(5.0f);
    if (Effect) Effect->Stop();
    SetCanTakeDamage(true);
}

// Sets all the ships, not just the active one, so switching ships during the invulnerable time
// does not lose the protection.
void PlayerContainer::SetCanTakeDamage(bool can) {
    for (const auto& ship : _shipsInUsed) {
        if (ship) ship->canTakeDamage = can;
    }
}

void PlayerContainer::setShot(bool canShot) {
    for (const auto& ship : _shipsInUsed) {
        if (ship) ship->canShoot = canShot;
    }
}

void PlayerContainer::ActiveShot(bool isActive) {
    if (MainCharacterController* ship = GetCurrentMainCharacter()) ship->canShoot = isActive;
}

// Activates and arms the ship at the index, and deactivates and silences the others. An index
// outside the list is stored all the same: it leaves no ship active, returns 0, and makes
// GetCurrentMainCharacter return null.
int PlayerContainer::SwitchShip(int index, bool isUseMaxPower) {
    CurrentPlayerIndex = index;
    int level = 0;
    for (int i = 0; i < GetNumOfPlayer(); ++i) {
        MainCharacterController* ship = _shipsInUsed[i].get();
        if (ship == nullptr) continue;
        if (i == index) {
            ship->gameObject()->SetActive(true);
            level = ship->Upgrade(BattleWeaponLevel(), isUseMaxPower);
        } else {
            ship->gameObject()->SetActive(false);
            ship->StopCurrentWeapon();
        }
    }
    return level;
}

MainCharacterController* PlayerContainer::GetCurrentMainCharacter() const {
    if (CurrentPlayerIndex < 0 || CurrentPlayerIndex >= GetNumOfPlayer()) return nullptr;
    return _shipsInUsed[CurrentPlayerIndex].get();
}

int PlayerContainer::GetRandomNextShipIndex(const std::vector<int>& exception) {
    const int n = GetNumOfPlayer();
    if (n <= 1) return -1;
    // With two ships the other one is the sole candidate, so the exception list is not consulted.
    if (n == 2) return CurrentPlayerIndex == 0 ? 1 : 0;
    if (static_cast<int>(exception.size()) >= n) return -1;
    std::vector<int> allowed;
    for (int i = 0; i < n; ++i) {
        if (i != CurrentPlayerIndex && std::find(exception.begin(), exception.end(), i) == exception.end()) {
            allowed.push_back(i);
        }
    }
    if (allowed.empty()) return -1;
    // With four ships, the current one 1 and 3 excepted, allowed holds 0 and 2; the upper bound is
    // left out of the draw, so it picks position 0 or 1.
    _tempRandom = allowed[engine::Random::Range(0, static_cast<int>(allowed.size()))];
    return _tempRandom;
}

engine::SpritePtr PlayerContainer::GetCurrentWingSprite() const {
    MainCharacterController* ship = GetCurrentMainCharacter();
    return ship && ship->Data() ? ship->Data()->wingSprite.get() : nullptr;
}

bool PlayerContainer::isPlayerLive() const {
    MainCharacterController* ship = GetCurrentMainCharacter();
    // Reads the ship's own active flag, so an inactive parent does not make the player count as
    // dead.
    return ship && ship->gameObject()->activeSelf();
}

void PlayerContainer::EmitEatVFX() {
    if (!Effect) return;
    engine::EmitParams params;
    // Colours this one particle yellow; OnItemEat emits with the system's own settings.
    params.startColor = engine::Color32(255, 235, 4, 255);
    Effect->Emit(params, 1);
}

void PlayerContainer::OnItemEat(GameEvent::OnItemEat*) {
    if (Effect) Effect->Emit(1);
}

engine::Vector3 PlayerContainer::Clamp(engine::Vector3 p) const {
    p.x = engine::Mathf::Clamp(p.x, _min.x, _max.x);
    p.y = engine::Mathf::Clamp(p.y, _min.y, _max.y);
    return p;
}

// Steps by at most speed times the frame time, 0.4 units at speed 20 and a 0.02 second frame, then
// clamps. The returned position can therefore fall short of the target or stop at the view's edge.
engine::Vector3 PlayerContainer::MoveTo(engine::Vector3 position) {
    _pos = Clamp(engine::Vector3::MoveTowards(transform()->position(), position,
                                               speed * engine::Time::deltaTime()));
    transform()->SetPosition(_pos);
    return _pos;
}

// Jumps in one call with no speed limit, but keeps to the same bounds as MoveTo.
engine::Vector3 PlayerContainer::MoveQuickTo(engine::Vector3 position) {
    _pos = Clamp(position);
    transform()->SetPosition(_pos);
    return _pos;
}

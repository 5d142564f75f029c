#pragma once
// The captive-ship event: an enemy flies from `startPoint` to `endPoint` and back dragging a
// captured ship on a wingman carrier 0.7 behind it, calling "Help!" every 0.5 s. Killing the
// enemy frees the ship at once as a temporary wingman (SecondShipController::OnHit); a trip
// that ends takes the enemy and both ships with it.
//
// The captured ship is a new copy of the drawn ship's battle template, never one from its
// pool: the player's root keeps its own ships listed on that pool, the flying one included,
// so a pooled copy could be the player's own ship. Making the copy leaves the player's ship
// as MainCharacterController::Instance. With no ship to draw the event logs an error and
// removes itself.
#include "battle/combat_seam.h"
#include "battle/player.h"
#include "battle/wingman.h"
#include "combat/base_enemy.h"
#include "engine/object/object.h"

class EnemyDragShipController : public engine::Behaviour, public IEnemyDragShip {
    ENGINE_BEHAVIOUR(EnemyDragShipController, engine::Behaviour)
public:
    static constexpr float kTrail = 0.7f;         // wingman behind the enemy, units
    static constexpr float kFreedFlyOut = 20.0f;  // seconds the freed ship fights

    engine::Vector3 startPoint;
    engine::Vector3 endPoint;
    bool isInit = false;
    engine::Ref<SecondShipController> ship;
    engine::Ref<MainCharacterController> mainShip;
    engine::Ref<BaseEnemy> enemy;
    float timeMove = 5.0f;  // seconds of the way back (and out, when Init overrides it)
    bool isLive = true;
    engine::Ref<engine::GameObject> tempObject;  // the last "Help!" text

    // `enemyIndex` and `shipIndex` are not used; the way out takes `timeMove` seconds.
    void Init(int enemyIndex, int shipIndex, engine::Vector3 startPos, engine::Vector3 endPos,
              float timeMove, bool overrideMovePos, bool overrideTimeMove) override;
    void UpdateUI();
    void MoveBack();
    void DoneMove();
    void RemoveShip() {}
    void Update() override;
    void OnDisable() override { CancelInvoke("UpdateUI"); }

    static void DeclareMethods(engine::MethodRegistrar<EnemyDragShipController>& m) {
        m("UpdateUI", &EnemyDragShipController::UpdateUI);
    }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    // The wingman `kTrail` to the left (-1) or right (+1) of the enemy.
    void PlaceWingman(float side);
    bool goesLeft() const { return endPoint.x < startPoint.x; }
};

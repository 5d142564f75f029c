/*
 * Takes a freed ship from the hit to its exit in timed steps. OnHit starts FlyOut, which ends by
 * setting `_onMove`; Update then draws the ship to the player root, hands it over and starts
 * Fight, which normally ends in LeaveWith. `_onMove` is cleared before each follow-up, so a later
 * frame does not start it again. The controller has to outlive the handover, since its object runs
 * the waiting routines.
 */
#include "battle/wingman.h"

#include "core/simple_pool.h"
#include "engine/base/base.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace tw = engine::tween;

void SecondShipController::SetShip(MainCharacterController* ship) {
    _ship = ship;
    if (ship) ship->transform()->SetParent(transform());
}

void SecondShipController::OnHit(float flyOut) {
    engine::Debug::Log("SECOND SHIP ON HIT,DO SOMETHING");
    timeFlyOut = flyOut;
    transform()->SetParent(nullptr);
    StartRoutine(FlyOut());
}

engine::Routine SecondShipController::FlyOut() {
    engine::Transform* t = transform();
    // Three turns of 0.2 s, then 0.1 s and 1 s below: the ship starts its return 1.7 s after the
    // hit.
    for (int spin = 0; spin < 3; ++spin) {
        tw::LinkTo(tw::Rotate(t, {0, 0, -360}, 0.2f, tw::RotateMode::LocalAxisAdd).SetEase(tw::Ease::Linear), this);
        co_await engine::WaitForSeconds(0.2f);
    }
    tw::LinkTo(tw::Rotate(t, {0, 0, 90}, 0.1f), this);
    co_await engine::WaitForSeconds(0.1f);
    tw::LinkTo(tw::Move(t, {-4, 4, 0}, 1.0f), this);
    co_await engine::WaitForSeconds(1.0f);
    // A tween still running would overwrite the position set next.
    tw::Kill(t);
    t->SetPosition({0, -6, 0});
    if (_ship) _ship->transform()->SetRotation(engine::Quaternion::identity());
    _onMove = true;
}

void SecondShipController::Update() {
    if (!_onMove) return;
    PlayerContainer* player = PlayerContainer::Instance.get();
    MainCharacterController* ship = _ship.get();
    if (ship == nullptr) {
        _onMove = false;
        SimplePool::Despawn(gameObject());
        return;
    }
    if (player == nullptr || player->GetNumOfPlayer() == 0) {
        _onMove = false;
        StartRoutine(LeaveWith(_ship));
        return;
    }
    const engine::Vector3 root = player->transform()->position();
    // A tenth of the remaining way per frame: with a still root, 5 units become 4.5, then 4.05,
    // and drop under the 0.3 limit after 27 frames.
    _newPos = engine::Vector3::Lerp(ship->transform()->position(), root, 0.1f);
    ship->transform()->SetPosition(_newPos);
    if (engine::Vector3::Distance(_newPos, root) < 0.3f) {
        _onMove = false;
        ship->transform()->SetParent(player->transform());
        ship->transform()->SetRotation(engine::Quaternion::identity());
        ship->canShoot = true;
        ship->canTakeDamage = true;
        StartRoutine(Fight());
    }
}

engine::Routine SecondShipController::Fight() {
    // Despite its name, this value is the length of the fight in seconds.
    co_await engine::WaitForSeconds(timeFlyOut);
    PlayerContainer* player = PlayerContainer::Instance.get();
    // With a count below two only this controller is returned; a ship that still exists keeps its
    // place and its fire.
    if (!_ship || player == nullptr || player->GetNumOfPlayer() < 2) {
        SimplePool::Despawn(gameObject());
        co_return;
    }
    co_await LeaveWith(_ship);
}

// The routine holds its own copy of the reference and tests it again after the wait, as the ship
// may be gone by then.
engine::Routine SecondShipController::LeaveWith(engine::Ref<MainCharacterController> ship) {
    if (ship) {
        ship->canShoot = false;
        ship->canTakeDamage = false;
        ship->transform()->SetParent(nullptr);
        const engine::Vector3 at = ship->transform()->position();
        tw::LinkTo(tw::Move(ship->transform(), {at.x, 10, 0}, 1.0f), ship.get());
    }
    co_await engine::WaitForSeconds(1.0f);
    if (ship) SimplePool::Despawn(ship->gameObject());
    SimplePool::Despawn(gameObject());
}

/*
 * Init builds the whole convoy and parents its parts to this object's transform, so one tween on
 * that transform carries them all. The outward tween's completion calls MoveBack, and the return
 * tween's completion calls DoneMove, which destroys the object. Alongside this, Update watches the
 * enemy each frame and cuts the trip short once it is gone. Two flags gate that watch: isInit
 * opens it when the convoy is complete, and isLive closes it after the first release.
 */
#include "combat/enemy_drag_ship.h"

#include "battle/game_scene.h"
#include "battle/gameplay_controller.h"
#include "core/simple_pool.h"
#include "data/content_database.h"
#include "engine/tween/tween.h"

namespace tw = engine::tween;

namespace {

// The battle template of a ship the player owns, drawn at random; none (logged) without one.
engine::GameObject* DrawCapturedShip() {
    DBController* db = DBController::Instance.get();
    InfinityItemData* drawn = db ? db->GetRandomShip() : nullptr;
    engine::GameObject* prefab = drawn ? drawn->inGameplayPrefab.get() : nullptr;
    // Checking the component on the template lets Init use the copy's MainCharacterController
    // without a null test. A missing database, draw or prefab ends up in this same branch.
    if (prefab == nullptr || prefab->GetComponent<MainCharacterController>() == nullptr) {
        engine::Debug::LogError("EnemyDragShipController: no ship to capture, the event ends");
        return nullptr;
    }
    return prefab;
}

}  // namespace

void EnemyDragShipController::Init(int, int, engine::Vector3 startPos, engine::Vector3 endPos, float time,
                                   bool overrideMovePos, bool overrideTimeMove) {
    if (overrideMovePos) {
        startPoint = startPos;
        endPoint = endPos;
    }
    if (overrideTimeMove) timeMove = time;
    engine::Debug::Log("INIT ENEMY DRAG:START POS=" + startPoint.ToString() + ",END POS=" + endPoint.ToString());
    GameplayController* battle = GameplayController::Instance.get();
    engine::GameObject* shipPrefab = DrawCapturedShip();
    if (battle == nullptr || shipPrefab == nullptr) {
        engine::Destroy(gameObject());
        return;
    }

    engine::GameObject* enemyCopy = SimplePool::Spawn(battle->enemyBase.get());
    enemy = enemyCopy ? enemyCopy->GetComponent<BaseEnemy>() : nullptr;
    if (enemy) {
        enemy->Start();
        enemy->ResetEnemy();
    }
    // The player's ship is remembered before the copy is made and put back right after, because
    // the new copy can claim the static Instance while it is being created.
    const engine::Ref<MainCharacterController> playerShip = MainCharacterController::Instance;
    mainShip = engine::Instantiate(shipPrefab)->GetComponent<MainCharacterController>();
    MainCharacterController::Instance = playerShip;
    mainShip->canShoot = false;
    mainShip->canTakeDamage = false;
    engine::GameObject* carrier = SimplePool::Spawn(battle->secondShipPrefab.get());
    ship = carrier ? carrier->GetComponent<SecondShipController>() : nullptr;

    transform()->SetPosition(startPoint);
    if (enemy) {
        enemy->transform()->SetPosition(startPoint);
        enemy->transform()->SetParent(transform());
    }
    // PlaceWingman measures from the enemy, so the enemy has to be in position by now.
    if (goesLeft()) engine::Debug::Log("set ship 180");
    if (ship) {
        ship->transform()->SetParent(transform());
        // The carrier trails on the side away from the flight. From x = 3 to x = -3 the side is +1
        // and the carrier starts at 3.7; a purely vertical flight counts as not going left and
        // puts it on the left.
        PlaceWingman(goesLeft() ? 1.0f : -1.0f);
        ship->SetShip(mainShip.get());
        mainShip->transform()->SetLocalPosition(engine::Vector3::zero());
    }
    // The callback holds a Ref instead of the bare pointer, so a tween that outlives this object
    // finds null and does nothing.
    engine::Ref<EnemyDragShipController> self(this);
    tw::Move(transform(), endPoint, time).SetEase(tw::Ease::Linear).OnComplete([self] {
        if (EnemyDragShipController* drag = self.get()) drag->MoveBack();
    });
    isInit = true;
    // The method is looked up by its text, so the name must match the one registered in
    // DeclareMethods. The first call comes after 1 s.
    InvokeRepeating("UpdateUI", 1.0f, 0.5f);
}

void EnemyDragShipController::PlaceWingman(float side) {
    const engine::Vector3 at = enemy ? enemy->transform()->position() : transform()->position();
    if (ship) ship->transform()->SetPosition(at + engine::Vector3(side * kTrail, 0.0f, 0.0f));
}

void EnemyDragShipController::UpdateUI() {
    GameScene* hud = GameScene::Instance.get();
    if (!gameObject()->activeInHierarchy() || hud == nullptr) return;
    engine::GameObject* text = hud->SpawnTextShowUp("Help!", transform()->position(), {0.08f, 0.08f}, 1.0f, nullptr);
    if (text == nullptr) return;
    tempObject = text;
    text->transform()->SetRotation(engine::Quaternion::Euler(0.0f, 0.0f, static_cast<float>(engine::Random::Range(-10, 10))));
    tw::MoveY(text->transform(), text->transform()->position().y + 0.5f, 1.0f);
}

void EnemyDragShipController::MoveBack() {
    engine::Ref<EnemyDragShipController> self(this);
    tw::Move(transform(), startPoint, timeMove).SetEase(tw::Ease::Linear).OnComplete([self] {
        if (EnemyDragShipController* drag = self.get()) drag->DoneMove();
    });
    // The direction is reversed now, so the carrier changes sides: with the enemy at x = -3 it
    // moves to -3.7.
    PlaceWingman(goesLeft() ? -1.0f : 1.0f);
}

void EnemyDragShipController::DoneMove() { engine::Destroy(gameObject()); }

void EnemyDragShipController::Update() {
    if (!isInit || !isLive) return;
    // An enemy that is null or inactive counts as killed.
    if (enemy && enemy->gameObject()->activeInHierarchy()) return;
    // Stopping the tween first keeps its completion from starting another leg or destroying the
    // object after it has gone back to the pool.
    tw::Kill(transform());
    if (ship) ship->OnHit(kFreedFlyOut);
    isLive = false;
    SimplePool::Despawn(gameObject());
}

void EnemyDragShipController::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("startPoint", startPoint);
    v("endPoint", endPoint);
    v("timeMove", timeMove);
}

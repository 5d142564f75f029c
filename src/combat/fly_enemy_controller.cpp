/*
 * Flies a single enemy in two steps: the move methods store a path and a delay, and Update counts
 * the delay down and starts the tween. When the start path completes, the enemy goes on to its
 * house place, its end path or back to the pool. Turning runs apart from this: LookAt sets
 * targetRotation and Update applies it.
 */
#include "combat/fly_enemy_controller.h"

#include <cmath>

#include "battle/gameplay_controller.h"
#include "battle/player.h"
#include "core/simple_pool.h"
#include "engine/tween/tween.h"

namespace tw = engine::tween;

void FlyEnemyController::Start() {
    BaseCharacter::Start();
    posTemp = transform()->position();
    targetRotation = transform()->rotation();
}

void FlyEnemyController::MoveStartPath(float delay) {
    const std::vector<engine::Vector3> points = startPath.getPath();
    if (!points.empty()) transform()->SetPosition(points.front());
    // The action looks the enemy up when it runs, since it may be gone by the time the flight
    // ends.
    currentCompleteAction = [self = engine::Ref<FlyEnemyController>(this)] {
        if (FlyEnemyController* fly = self.get()) fly->OnStartPathEnd();
    };
    count_moveByPath = delay;
    currentPath = startPath;
}

void FlyEnemyController::MoveEndPath(float delay) {
    engine::Debug::Log("move end path");
    // Without this, the end path would finish in OnStartPathEnd and an enemy without a house would
    // start it over and over.
    currentCompleteAction = nullptr;
    count_moveByPath = delay;
    currentPath = endPath;
}

// Leaves currentCompleteAction as it is, so an action stored by an earlier move also runs at the
// end of this path.
void FlyEnemyController::MoveByPath(const PathInfor& movePath, float delay) {
    currentPath = movePath;
    count_moveByPath = delay;
}

void FlyEnemyController::Update() {
    BaseCharacter::Update();
    if (Kivo::ManualCoutdown(count_moveByPath, 0.0f) == 1) FlyCurrentPath();
    engine::Transform* t = transform();
    t->SetRotation(engine::Quaternion::Lerp(t->rotation(), targetRotation, 3.0f));
}

void FlyEnemyController::FlyCurrentPath() {
    MoveIndex = 0;
    paths = currentPath.getPath();
    // The earlier tween on this transform is halted so that two flights do not pull at it
    // together.
    tw::Pause(transform());
    engine::Ref<FlyEnemyController> self(this);
    tw::MovePath(transform(), paths, speedMove,
                 {.type = currentPath.pathType, .mode = tw::PathMode::TopDown2D, .resolution = PATH_RESOLUTION,
                  .closed = currentPath.isClosePath})
        .SetSpeedBased()
        .SetRelative(currentPath.relative)
        .SetEase(currentPath.easeType)
        .OnWaypointChange([self](int k) {
            FlyEnemyController* fly = self.get();
            // The last waypoint has no successor, so the enemy keeps its heading there: with 4
            // points, k = 2 looks at point 3 and k = 3 changes nothing.
            if (fly && k + 1 < static_cast<int>(fly->paths.size())) fly->LookAt(fly->paths[static_cast<size_t>(k + 1)], 0.0f);
        })
        .OnComplete(currentCompleteAction)
        .Play();
}

void FlyEnemyController::OnStartPathEnd() {
    engine::Debug::Log(gameObject()->name() + " Move start end");
    if (!haveHouse) {
        if (!endPath.getPath().empty()) {
            MoveEndPath(0.0f);
            return;
        }
        engine::Debug::Log("boom");
        transform()->SetParent(nullptr);
        SimplePool::Despawn(gameObject());
        return;
    }
    tw::Kill(transform());
    engine::Ref<FlyEnemyController> self(this);
    tw::Move(transform(), position_house, speedMove).SetSpeedBased().OnComplete([self] {
        if (FlyEnemyController* fly = self.get()) fly->MoveStartOnHouse();
    });
    // Faces the world's origin on the way to the house, not the direction of flight.
    LookAt(engine::Vector3::zero(), 0.0f);
}

void FlyEnemyController::MoveStartOnHouse() {
    transform()->SetPosition(position_house);
    tw::Kill(transform());
    if (delegateOnHouse) {
        // The callback runs from a copy, so it may replace or clear delegateOnHouse while it is
        // running.
        const auto told = delegateOnHouse;
        told(this);
    }
}

void FlyEnemyController::LookAt(engine::Vector3 target, float) {
    dir = target - transform()->position();
    // atan2 measures from the x axis in radians, while zero rotation here means facing up, hence
    // the factor and the 90 degrees. A target straight above gives 90 - 90 = 0, one to the right
    // gives -90.
    angle = std::atan2(dir.y, dir.x) * 57.29578f - 90.0f;
    targetRotation = engine::Quaternion::Euler(0.0f, 0.0f, angle);
}

void FlyEnemyController::UpdateLook() {
    const engine::Vector3 now = transform()->position();
    // Looks as far ahead as the last move went. Standing still is skipped, because a zero
    // direction would turn the enemy to -90 degrees.
    if (!(now == posTemp)) LookAt(now + (now - posTemp), 0.0f);
    posTemp = now;
}

void FlyEnemyController::OnTriggerEnterAction(engine::Collider2D* other) {
    GameplayController* battle = GameplayController::Instance.get();
    MainCharacterController* ship = MainCharacterController::Instance.get();
    if (battle == nullptr || ship == nullptr) return;
    // The mask holds one bit per layer: layer 8 is tested with 1 << 8 = 256.
    if ((battle->LayerMaskPlayer & (1 << other->gameObject()->layer())) != 0) ship->TakeDamage(kDamageOnContact, false);
}

void FlyEnemyController::VisitFields(engine::FieldVisitor& v) {
    BaseCharacter::VisitFields(v);
    v("speedMove", speedMove);
    v("rotationSpeed", rotationSpeed);
    v("haveHouse", haveHouse);
    v("position_house", position_house);
    v("startPath", startPath);
    v("endPath", endPath);
}

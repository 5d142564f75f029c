#pragma once
// An older stand-alone flying enemy: it flies the named scene path `startPath` (after a
// countdown), then `endPath`, or to its place `position_house` when it has one, where it tells
// `delegateOnHouse`. Only content starts its moves. At waypoint k of a flight it looks at the
// path's point k + 1 and takes that rotation at once. Touching the player's ship costs the
// ship 100.
#include <functional>
#include <vector>

#include "battle/character.h"
#include "combat/paths.h"
#include "core/kivo.h"
#include "engine/object/object.h"

class FlyEnemyController : public BaseCharacter {
    ENGINE_BEHAVIOUR(FlyEnemyController, BaseCharacter)
public:
    static constexpr int PATH_RESOLUTION = 10;
    static constexpr float kDamageOnContact = 100.0f;

    float speedMove = 10.0f;  // units per second, paths and moves
    float rotationSpeed = 100.0f;  // read by nothing
    bool haveHouse = false;
    engine::Vector3 position_house;
    engine::Vector3 posTemp;
    PathInfor startPath;
    PathInfor endPath;
    std::function<void(FlyEnemyController*)> delegateOnHouse;
    std::vector<engine::Vector3> paths;  // points of the current flight
    PathInfor currentPath;
    std::function<void()> currentCompleteAction;
    int MoveIndex = -1;
    float count_moveByPath = Kivo::StopValue;  // seconds to the current flight
    engine::Quaternion targetRotation = engine::Quaternion::identity();
    engine::Vector3 dir;
    float angle = 0.0f;  // degrees

    void Start() override;
    void Update() override;
    void OnTriggerEnterAction(engine::Collider2D* other) override;

    // Jumps to the start path's first point and flies it after `delay` seconds.
    virtual void MoveStartPath(float delay);
    virtual void MoveEndPath(float delay);
    virtual void MoveStartOnHouse();
    void MoveByPath(const PathInfor& movePath, float delay);
    void UpdateLook();
    // Turns toward `target`; `time` is not used.
    void LookAt(engine::Vector3 target, float time);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void FlyCurrentPath();
    void OnStartPathEnd();
};

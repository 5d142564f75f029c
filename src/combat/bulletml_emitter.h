#pragma once
// Plays a BulletML file from the top through the scene's BulletMLManager while its object is
// switched on: every switch-on starts the file again, a switch-off stops it (bullets already
// fired fly on). Bullets leave from the object's position; its rotation about z, negated, is
// the direction BulletML reads as the emitter's own.
#include <string>

#include "engine/object/object.h"
#include "engine/scene/scene.h"

class BulletMLManager;

class BulletMLEmitter : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BulletMLEmitter, engine::Behaviour)
public:
    // Resource path of the file, without ".xml" ("Marwelt/BulletML/Spiral").
    std::string file;
    // $rank, 0 to 1.
    float rank = 0.5f;
    // The bullet template; none fires the manager's.
    engine::AssetRef<engine::GameObject> bulletPrefab;

    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Ref<BulletMLManager> _manager;
};

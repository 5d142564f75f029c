#pragma once
// The bullet-pattern engine as far as enemies need it before the patterns arrive: the
// controller with its shot list (ShotAll fires every entry), the shot base with its bullet
// speed, the aimed shot (which fires nothing yet) and the pool every bullet returns through.
#include <vector>

#include "battle/combat_seam.h"
#include "engine/object/object.h"

class ZepBaseShot : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ZepBaseShot, engine::Behaviour)
public:
    float _BulletSpeed = 2.0f;  // units per second

    // Fires once.
    virtual void Shot() {}

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("_BulletSpeed", _BulletSpeed);
    }
};

// Aims its bullets at the player; the volley itself comes with the pattern shots.
class ZepLinearLockOnShot : public ZepBaseShot {
    ENGINE_BEHAVIOUR(ZepLinearLockOnShot, ZepBaseShot)
public:
    void Shot() override {}
};

class ZepShotCtrl : public engine::Behaviour, public IShotController {
    ENGINE_BEHAVIOUR(ZepShotCtrl, engine::Behaviour)
public:
    struct ShotInfo {
        engine::Ref<ZepBaseShot> _ShotObj;
        float _AfterDelay = 0.0f;  // seconds

        void VisitFields(engine::FieldVisitor& v) {
            v("_ShotObj", _ShotObj);
            v("_AfterDelay", _AfterDelay);
        }
    };

    std::vector<ShotInfo> _ShotList;

    // Every entry's shot in list order, in this frame; a warning when the list is empty.
    void ShotAll() override;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("_ShotList", _ShotList);
    }
};

// The pattern engine's pool: the game's object pool under its own name.
class ZepObjectPool {
public:
    static ZepObjectPool& Instance();
    // Destroys `object` with `destroy`, else returns it to its object pool.
    void ReleaseBulletObject(engine::GameObject* object, bool destroy);
};

#pragma once
// How a player projectile moves: one strategy object per weapon, handed to every projectile
// it fires, called once a frame with the projectile's object. A strategy's fields are shared
// flight state of all those projectiles, except where a weapon gives each one a copy. The
// nose of a projectile is its local +y axis.
#include <limits>

#include "engine/base/base.h"
#include "engine/object/object.h"

// The cos and sin of half a turn of `degrees`, kept for the next projectile: every one a
// strategy moves in a frame turns by the same most.
struct HalfTurn {
    float degrees = std::numeric_limits<float>::quiet_NaN();
    float cos = 1.0f;
    float sin = 0.0f;

    const HalfTurn& Of(float most);
};

// The angle that points the nose along (dx, dy), in degrees about the screen normal.
float NoseAngle(engine::Vector3 direction);

class IMovement : public engine::Strategy {
public:
    virtual void Move(engine::GameObject* entity) = 0;
};

// Straight along the nose.
class LinearMovement : public IMovement {
    ENGINE_STRATEGY(LinearMovement, IMovement)
    float bullettSpeed = 10.0f;

    void Move(engine::GameObject* entity) override;
    void VisitFields(engine::FieldVisitor& v) override { v("bullettSpeed", bullettSpeed); }
};

// Turns back to straight up at `turnSpeed` degrees per second while flying along the nose.
class BendLinearMovement : public IMovement {
    ENGINE_STRATEGY(BendLinearMovement, IMovement)
    float bullettSpeed = 10.0f;
    float turnSpeed = 10.0f;

    void Move(engine::GameObject* entity) override;
    void VisitFields(engine::FieldVisitor& v) override {
        v("bullettSpeed", bullettSpeed);
        v("turnSpeed", turnSpeed);
    }

private:
    HalfTurn turn_;
};

// Along the nose with a sideways swing that follows the absolute game time, so projectiles
// fired at different moments swing in different phases.
class SenoidalMovement : public IMovement {
    ENGINE_STRATEGY(SenoidalMovement, IMovement)
    float amplitude = 1.0f;
    float frequency = 2.0f;
    float speed = 10.0f;

    std::shared_ptr<SenoidalMovement> Clone() const { return std::make_shared<SenoidalMovement>(*this); }
    void Move(engine::GameObject* entity) override;
    void VisitFields(engine::FieldVisitor& v) override {
        v("amplitude", amplitude);
        v("frequency", frequency);
        v("speed", speed);
    }

private:
    // The sideways step of one frame, the same for every projectile sharing the strategy:
    // worked out for the first of them and kept while time, frame time and the wave hold.
    struct Swing {
        float time = std::numeric_limits<float>::quiet_NaN();
        float dt = 0.0f;
        float amplitude = 0.0f;
        float frequency = 0.0f;
        float step = 0.0f;
    };
    float SwingStep(float time, float dt);
    Swing swing_;
};

// Homes on an enemy, else a boss, else a bonus enemy. The target and the turn speed belong
// to the strategy object, so every projectile sharing it steers at the same target, and the
// distance rule's turn speed holds for all of them from then on. It steers only while the
// target lies within 20 degrees of straight up; `_direction()` is the unit direction to the
// target as the last projectile saw it, and `_angle()` that direction's nose angle.
class HeatSeekerMovement : public IMovement {
    ENGINE_STRATEGY(HeatSeekerMovement, IMovement)
    engine::Ref<engine::Transform> _target;
    float missileSpeed = 0.0f;
    float missileTurnSpeed = 0.0f;
    float randomOffset = 0.0f;
    engine::Ref<engine::GameObject> _targetObject;

    // Worked out when asked from the last offset: a seeker outside the cone needs neither.
    engine::Vector3 _direction() const;
    float _angle() const { return NoseAngle(_direction()); }

    void Move(engine::GameObject* entity) override;
    void VisitFields(engine::FieldVisitor& v) override {
        v("missileSpeed", missileSpeed);
        v("missileTurnSpeed", missileTurnSpeed);
        v("randomOffset", randomOffset);
    }

private:
    engine::Vector2 _toTarget;  // the last projectile's planar offset to the target
    HalfTurn turn_;
};

// Straight for `_linearTime` seconds after ResetTime, then one turn to face the target
// point, then straight on. Its timer is per flight, so each projectile needs its own Clone.
class DelaySeekerMovement : public IMovement {
    ENGINE_STRATEGY(DelaySeekerMovement, IMovement)
    float bullettSpeed = 10.0f;
    float timeSinceLastShoot = 0.0f;
    bool isTurned = false;

    void SetTargetPosition(engine::Vector3 position) { _targetPosition = position; }
    void SetLinearTime(float seconds) { _linearTime = seconds; }
    void ResetTime();
    std::shared_ptr<DelaySeekerMovement> Clone() const { return std::make_shared<DelaySeekerMovement>(*this); }
    void Move(engine::GameObject* entity) override;
    void VisitFields(engine::FieldVisitor& v) override {
        v("_targetPosition", _targetPosition);
        v("bullettSpeed", bullettSpeed);
        v("_linearTime", _linearTime);
    }

private:
    engine::Vector3 _targetPosition;
    float _linearTime = 0.25f;
};

// Spins its object about z at `speed` degrees per second.
class Rotate : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Rotate, engine::Behaviour)
    engine::Vector3 angle;
    float speed = 0.0f;

    void Start() override { angle = transform()->eulerAngles(); }
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("angle", angle);
        v("speed", speed);
    }
};

// Spins its object about z at 100 degrees per second.
class Rotate1 : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Rotate1, engine::Behaviour)
    engine::Vector3 angle;

    void Start() override { angle = transform()->eulerAngles(); }
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("angle", angle);
    }
};

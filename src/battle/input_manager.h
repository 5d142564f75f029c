#pragma once
// Touch steering: the pointer becomes a world point every frame and a target for the player
// root, in one of two schemes (chase a point above the finger, or move by the finger's
// movement). The same component slides the camera sideways with the ship and shakes it on
// boss events. TrackingCamera is a separate camera that trails a tagged target.
#include <string>

#include "battle/player.h"
#include "core/context.h"
#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/tween/tween.h"

class InputManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(InputManager, engine::Behaviour)
public:
    static inline engine::Ref<InputManager> Instance;
    // The camera slides sideways with the ship.
    static inline bool ShakeCamOnMove = true;

    InputType _inputType = InputType::Follow;
    engine::Ref<engine::GameObject> moveTarget;
    engine::Ref<IControlable> controlActor;
    float _xPos = 0.0f;
    float _yPos = 0.0f;
    bool _IsTouch = false;
    engine::Vector2 _TempVector2;
    engine::Vector3 _vecPos;
    float _LastXpos = 0.0f;
    float _LastYpos = 0.0f;
    bool _canControl = true;
    bool CanControlPermission = true;
    bool onShakeCam = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void ShakeCamOnDam(float time, float streng, bool disableControl);
    void Reload() { _IsTouch = false; }

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("moveTarget", moveTarget);
    }

private:
    void ReadPointer();
    engine::Vector3 PointerInWorld();
};

class TrackingCamera : public engine::Behaviour {
    ENGINE_BEHAVIOUR(TrackingCamera, engine::Behaviour)
public:
    std::string targetTag = "Player";
    engine::Ref<engine::Transform> target;
    engine::Vector3 offset{0.0f, 0.0f, -1.0f};
    float speed = 1.0f;
    float moveStartDist = 1.0f;
    bool adjustForVelocity = true;
    bool bounded = false;
    engine::Bounds bounds;
    engine::tween::Ease easeType = engine::tween::Ease::InOutQuad;

    void LateUpdate() override;

    void VisitFields(engine::FieldVisitor& v) override;
};

#pragma once
// A pooled physical coin that a gift shower throws: each time it is taken from the pool it
// gets one push (a force over the next physics step, so the throw's speed is force / mass x
// the fixed step), flickers in its last second, and returns to the pool `delTime` seconds of
// game time after the throw unless the ship touches it first. A touch gives a bonus coin of
// the level and 2 score; the stored coin total is banked later by the battle.
#include <string>
#include <string_view>

#include "engine/anim/anim.h"
#include "engine/object/object.h"
#include "engine/physics/physics.h"

class CoinController : public engine::Behaviour {
    ENGINE_BEHAVIOUR(CoinController, engine::Behaviour)
public:
    static constexpr std::string_view FLICK_KEY = "isFlick";
    static constexpr std::string_view EAT_COIN = "+1";
    // The push: x within +-kThrowX, y within +-kThrowY (newtons).
    static constexpr float kThrowX = 0.5f * 30.0f;
    static constexpr float kThrowY = 30.0f;

    int score = 0;
    int delTime = 3;  // seconds
    engine::Ref<engine::Animator> coinAnimator;
    float _timeToStop = 0.0f;  // game time at which the coin expires
    int _flickKeyHash = 0;
    bool _isFlicking = false;
    engine::Ref<engine::GameObject> _tempObject;  // the last floating text

    void Awake() override;
    // Thrown: a push, the expiry set, the flicker off.
    void OnEnable() override;
    void Update() override;
    // Collected by anything tagged "Player".
    void OnTriggerStay2D(engine::Collider2D* other) override;
    // Still again, so the next throw starts from rest.
    void OnDisable() override;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("score", score);
        v("delTime", delTime);
        v("coinAnimator", coinAnimator);
    }

private:
    engine::Ref<engine::Rigidbody2D> _body;
};

#pragma once
// Shared by the physics tests: an engine stepped one fixed step per frame, objects with bodies
// and colliders, and a behaviour that writes every contact callback into an EventLog.
#include <functional>
#include <string>

#include "engine/physics/physics.h"
#include "support/engine_fixture.h"

namespace engine::testing {

// "<receiver> enter|stay|exit|collide <other collider's object>"
class ContactRecorder : public Behaviour {
    ENGINE_BEHAVIOUR(ContactRecorder, Behaviour)
public:
    EventLog* log = nullptr;
    std::function<void(Collider2D*)> onEnter;  // runs after the enter is logged
    Collision2D lastCollision;

    void OnTriggerEnter2D(Collider2D* other) override {
        log->Add(name() + " enter " + other->name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay2D(Collider2D* other) override {
        log->Add(name() + " stay " + other->name());
    }
    void OnTriggerExit2D(Collider2D* other) override {
        log->Add(name() + " exit " + other->name());
    }
    void OnCollisionEnter2D(Collision2D* c) override {
        log->Add(name() + " collide " + c->collider->name());
        lastCollision = *c;
    }
};

class PhysicsFixture : public EngineFixture {
protected:
    // The physics settings are process-wide; start every test from the defaults.
    void SetUp() override {
        EngineFixture::SetUp();
        Physics2D::SetGravity({0, 0});
        Physics2D::SetQueriesHitTriggers(true);
        Physics2D::SetQueriesStartInColliders(true);
        for (int a = 0; a < 32; ++a) {
            for (int b = a; b < 32; ++b) Physics2D::IgnoreLayerCollision(a, b, false);
        }
    }

    static constexpr double kStep = 0.02;  // one fixed step per frame

    // One physics step (and its callbacks) through the frame loop.
    void StepPhysics(int steps = 1) { Step(steps, kStep); }

    GameObject* Body(std::string name, Vector2 at, RigidbodyType2D type,
                     GameObject* parent = nullptr) {
        GameObject* go = MakeObject(std::move(name), parent);
        go->transform()->SetPosition(Vector3(at.x, at.y, 0.0f));
        go->AddComponent<Rigidbody2D>()->SetBodyType(type);
        return go;
    }
    // A kinematic body with a 1x1 box trigger and a recorder.
    GameObject* Trigger(std::string name, Vector2 at, GameObject* parent = nullptr) {
        GameObject* go = Body(std::move(name), at, RigidbodyType2D::Kinematic, parent);
        go->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
        Record(go);
        return go;
    }
    ContactRecorder* Record(GameObject* go) {
        auto* r = go->AddComponent<ContactRecorder>();
        r->log = &log;
        return r;
    }
    static void MoveTo(GameObject* go, Vector2 p) {
        go->transform()->SetPosition(Vector3(p.x, p.y, 0.0f));
    }

    EventLog log;
};

}  // namespace engine::testing

// The engine systems: every engine gets its own, and a module's components need them.
#include <memory>

#include "engine/physics/physics.h"
#include "engine/systems/systems.h"
#include "engine/tween/tween.h"
#include "support/engine_fixture.h"

namespace engine {
namespace {

class Sensor : public Behaviour {
    ENGINE_BEHAVIOUR(Sensor, Behaviour)
public:
    int enters = 0;
    void OnTriggerEnter2D(Collider2D*) override { ++enters; }
};

Sensor* MakeTrigger(Vector2 at) {
    GameObject* go = GameObject::Create("Trigger");
    go->transform()->SetPosition({at.x, at.y, 0});
    go->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
    return go->AddComponent<Sensor>();
}

// One engine after another in one process, as the game's tools and tests make them: each has
// its own physics world (settings included) and its own slots in the frame loop.
TEST(EngineSystemsTest, EachEngineGetsItsOwnSystems) {
    Console::SetEcho(false);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto engine = std::make_unique<Engine>();
        AddEngineSystems(*engine);
        EXPECT_EQ(Physics2D::gravity(), Vector2(0, 0)) << "no setting of the last engine's world";
        Physics2D::SetGravity({0, -5});
        Sensor* a = MakeTrigger({0, 0});
        MakeTrigger({0.5f, 0});
        float x = 0.0f;
        tween::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.5f);
        for (int i = 0; i < 40; ++i) engine->Step(1.0 / 60.0);
        EXPECT_FLOAT_EQ(x, 1.0f);
        EXPECT_EQ(a->enters, 1);
    }
}

// Without the systems there is no physics world to join: the collider's switch-on fails with
// the reason logged instead of reaching for some other engine's world.
TEST(EngineSystemsTest, PhysicsOnAnEngineWithoutSystemsSaysSo) {
    Console::SetEcho(false);
    Console::ClearLines();
    Engine engine;
    GameObject::Create("Box")->AddComponent<BoxCollider2D>();
    EXPECT_GE(Console::Count(LogLevel::Error, "no physics system"), 1u);
}

}  // namespace
}  // namespace engine

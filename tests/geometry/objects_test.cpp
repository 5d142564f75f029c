// Scene-object helpers: child destruction order, components, renderer bounds and visibility,
// random points, and 3D force modes on a 2D body.
#include <gtest/gtest.h>

#include "engine/physics/physics_fixture.h"
#include "engine/render/render_fixture.h"
#include "geometry/objects.h"

namespace {

using namespace engine;
using namespace engine::testing;
namespace Sorvex = Odlumex::Extensions::SorvexExtensions;

// Writes its object's name to the log when destroyed, which makes destruction order visible. The
// log is not owned and not checked for null, so it must be set before the component is destroyed.
class DestroyRecorder : public Behaviour {
    ENGINE_BEHAVIOUR(DestroyRecorder, Behaviour)
public:
    EventLog* log = nullptr;
    void OnDestroy() override { log->Add(gameObject()->name()); }
};

class ObjectsTest : public EngineFixture {
protected:
    EventLog log;
    // Names the children by their index, so an event in the log tells directly which position was
    // destroyed.
    GameObject* Parent(int children) {
        GameObject* parent = MakeObject("parent");
        for (int i = 0; i < children; ++i)
            MakeWith<DestroyRecorder>(std::to_string(i), parent)->log = &log;
        return parent;
    }
};

TEST_F(ObjectsTest, DestroyChildrenAfterGoesLastFirstAtTheEndOfTheFrame) {
    GameObject* parent = Parent(5);
    // The argument 2 is the number of children kept at the front. Destruction is deferred: all
    // five are still counted until the next Step.
    Sorvex::DestroyChildrenAfter(parent->transform(), 2);
    EXPECT_EQ(parent->transform()->childCount(), 5);
    Step();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"4", "3", "2"}));
    ASSERT_EQ(parent->transform()->childCount(), 2);
    EXPECT_EQ(parent->transform()->GetChild(1)->gameObject()->name(), "1");
    Sorvex::DestroyChildren(parent->transform());
    Step();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"4", "3", "2", "1", "0"}));
}

TEST_F(ObjectsTest, ComponentsOfChildrenAndOnTheObject) {
    GameObject* parent = Parent(3);
    // A child without the component, so the search must return 3 entries for 4 children.
    MakeObject("plain", parent);
    const auto found = Sorvex::GetChildComponents<DestroyRecorder>(parent->transform());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2]->gameObject()->name(), "2");

    GameObject* go = MakeObject("go");
    DestroyRecorder* added = Sorvex::GetOrAddComponent<DestroyRecorder>(go);
    // Set at once, because destroying the component further down writes to the log.
    added->log = &log;
    EXPECT_EQ(Sorvex::GetOrAddComponent<DestroyRecorder>(go), added);
    // Adds a second component of the same type directly, so that DestroyComponent has two to
    // choose from and must leave one. DestroyComponents then clears the rest.
    go->AddComponent<DestroyRecorder>()->log = &log;
    Sorvex::DestroyComponent<DestroyRecorder>(go);
    Step();
    EXPECT_EQ(go->GetComponents<DestroyRecorder>().size(), 1u);
    Sorvex::DestroyComponents<DestroyRecorder>(go);
    Step();
    EXPECT_EQ(go->GetComponent<DestroyRecorder>(), nullptr);
    EXPECT_FALSE(Sorvex::GetStatic(go));
    GameObject* copy = Sorvex::Instantiate(parent);
    EXPECT_EQ(copy->transform()->childCount(), 4);
}

TEST_F(ObjectsTest, RandomPointDrawsXYZInOrder) {
    // The centre is half the size, which puts the minimum corner at the origin; the expected draws
    // can therefore run from 0 to the size on each axis.
    const Bounds box(Vector3(1, 2, 3), Vector3(2, 4, 6));
    Random::InitState(3);
    const Vector3 p = Odlumex::Extensions::BoundsExtensions::RandomPoint(box);
    Random::InitState(3);
    // Separate declarators are evaluated left to right, which fixes the order of the draws. Three
    // calls passed as function arguments would have no fixed order.
    const float x = Random::Range(0.0f, 2.0f), y = Random::Range(0.0f, 4.0f),
                z = Random::Range(0.0f, 6.0f);
    EXPECT_TRUE(p.Equals({x, y, z}));
}

class RendererBoundsTest : public RenderFixture {};

TEST_F(RendererBoundsTest, BoundsAndVisibilityOfRenderersBelow) {
    GameObject* empty = MakeObject("empty");
    empty->transform()->SetPosition({3, 4, 5});
    // With no renderer below the object, the result is a box of side 0.01 at the object's position
    // instead of an empty box at the origin.
    const Bounds none = Sorvex::RendererBounds(empty);
    EXPECT_EQ(none.center, Vector3(3, 4, 5));
    EXPECT_EQ(none.size(), Vector3(0.01f, 0.01f, 0.01f));

    MakeMainCamera();
    SpriteRenderer* a = MakeSprite("a", Color::red(), {0, 0, 0});
    SpriteRenderer* b = MakeSprite("b", Color::red(), {3, 1, 0});
    b->transform()->SetParent(a->transform());
    SpriteRenderer* hidden = MakeSprite("hidden", Color::red(), {-9, 0, 0});
    hidden->transform()->SetParent(a->transform());
    // An inactive renderer must not count. If it did, the left edge would be near -9.5 instead of
    // -0.5; the right edge 3.5 and top 1.5 come from b, one unit wide around (3, 1).
    hidden->gameObject()->SetActive(false);
    const Bounds both = Sorvex::RendererBounds(a->gameObject());
    EXPECT_NEAR(both.min().x, -0.5f, 1e-5);
    EXPECT_NEAR(both.max().x, 3.5f, 1e-5);
    EXPECT_NEAR(both.max().y, 1.5f, 1e-5);
    Step();
    EXPECT_TRUE(Sorvex::IsVisible(a->gameObject()));
    // Moving the parent carries b along, so both sprites leave the camera's view. The answer is
    // read after another Step, once a frame has run with the new position.
    a->transform()->SetPosition({50, 0, 0});
    Step();
    EXPECT_FALSE(Sorvex::IsVisible(a->gameObject()));
}

class ForceModeTest : public PhysicsFixture {};

TEST_F(ForceModeTest, EachModeChangesVelocityAsIn3D) {
    struct Case {
        ForceMode mode;
        float dv;
    };
    // Expected speeds for a push of 1 on mass 2 and a step of 0.02: Force gives 1 / 2 * 0.02,
    // Impulse 1 / 2, VelocityChange 1 and Acceleration 0.02. The last two ignore the mass, and a
    // value outside the enumeration changes nothing.
    const Case cases[] = {{ForceMode::Force, 0.01f},
                          {ForceMode::Impulse, 0.5f},
                          {ForceMode::VelocityChange, 1.0f},
                          {ForceMode::Acceleration, 0.02f},
                          {static_cast<ForceMode>(9), 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumToString(c.mode));
        GameObject* go = Body("body", {0, 0}, RigidbodyType2D::Dynamic);
        auto* rb = go->GetComponent<Rigidbody2D>();
        rb->SetMass(2);
        rb->SetGravityScale(0);
        StepPhysics();
        Odlumex::Extensions::Rigidbody2DExtensions::AddForce(rb, {1, 0}, c.mode);
        StepPhysics();
        EXPECT_NEAR(rb->velocity().x, c.dv, 1e-5);
        // Removes the body at once, so that the next case's body at the same origin does not share
        // the scene with it.
        DestroyImmediate(go);
    }
}

}  // namespace

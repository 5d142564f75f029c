// Rigid bodies: the Transform and the body follow each other, forces, moves and gravity.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace engine::testing {
namespace {

class BodiesTest : public PhysicsFixture {};

class SwappedTransform : public Transform {};

TEST_F(BodiesTest, BodiesAndCollidersFollowATransformReplacedBetweenSteps) {
    GameObject* mover = Body("mover", {0, 0}, RigidbodyType2D::Kinematic);
    auto* moverBox = mover->AddComponent<BoxCollider2D>();
    GameObject* wall = MakeObject("wall");  // an implicit static body
    wall->transform()->SetPosition(Vector3(5, 0, 0));
    auto* wallBox = wall->AddComponent<BoxCollider2D>();
    StepPhysics(2);  // the sync has seen both Transforms

    mover->AddComponent<SwappedTransform>()->SetPosition(Vector3(20, 0, 0));
    wall->AddComponent<SwappedTransform>()->SetPosition(Vector3(30, 0, 0));
    StepPhysics();
    EXPECT_EQ(Physics2D::OverlapPoint({20, 0}), moverBox);
    EXPECT_EQ(Physics2D::OverlapPoint({30, 0}), wallBox);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}), nullptr);

    // Moved again through the new Transforms alone.
    mover->transform()->SetPosition(Vector3(-20, 0, 0));
    StepPhysics();
    EXPECT_EQ(Physics2D::OverlapPoint({-20, 0}), moverBox);
}

TEST_F(BodiesTest, DynamicBodiesWriteBackAndCodeMovesAreTakenBeforeTheStep) {
    GameObject* go = Body("ball", {0, 0}, RigidbodyType2D::Dynamic);
    go->transform()->SetPosition(Vector3(0, 0, 3));
    go->AddComponent<CircleCollider2D>();
    auto* rb = go->GetComponent<Rigidbody2D>();
    rb->SetVelocity({1, 2});
    rb->SetAngularVelocity(90);
    rb->SetAngularDrag(0);
    StepPhysics(50);  // one second
    EXPECT_NEAR(go->transform()->position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(go->transform()->position().y, 2.0f, 1e-3f);
    EXPECT_EQ(go->transform()->position().z, 3.0f);
    EXPECT_NEAR(rb->rotation(), 90.0f, 0.01f);
    EXPECT_NEAR(go->transform()->eulerAngles().z, 90.0f, 0.01f);

    // Moved by code between steps: the body starts the next step from there.
    go->transform()->SetPosition(Vector3(-4, 0, 3));
    StepPhysics();
    EXPECT_NEAR(rb->position().x, -4.0f + 0.02f, 1e-4f);
    EXPECT_NEAR(go->transform()->position().x, -4.0f + 0.02f, 1e-4f);
}

TEST_F(BodiesTest, ForcesImpulsesGravityAndMass) {
    GameObject* go = Body("ship", {0, 0}, RigidbodyType2D::Dynamic);
    go->AddComponent<BoxCollider2D>();
    auto* rb = go->GetComponent<Rigidbody2D>();
    rb->SetMass(2);
    EXPECT_NEAR(rb->mass(), 2.0f, 1e-6f);
    rb->AddForce({4, 0}, ForceMode2D::Impulse);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f);  // impulse / mass, at once
    rb->AddForce({0, 100});                      // over one step: a = 50, dv = 1
    StepPhysics();
    EXPECT_NEAR(rb->velocity().y, 1.0f, 1e-4f);
    StepPhysics();
    EXPECT_NEAR(rb->velocity().y, 1.0f, 1e-4f);  // forces last one step; no gravity by default

    Physics2D::SetGravity({0, -10});
    rb->SetGravityScale(0.5f);
    StepPhysics(10);
    EXPECT_NEAR(rb->velocity().y, 1.0f - 0.5f * 10.0f * 0.2f, 1e-3f);

    // Kinematic and static bodies ignore forces.
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    rb->SetVelocity({0, 0});
    rb->AddForce({100, 0}, ForceMode2D::Impulse);
    StepPhysics();
    EXPECT_EQ(rb->velocity().x, 0.0f);
}

TEST_F(BodiesTest, MovePositionReachesTheTargetInOneStepAndKeepsTheVelocity) {
    GameObject* go = Body("enemy", {0, 0}, RigidbodyType2D::Kinematic);
    go->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
    Record(go);
    Trigger("wall", {1.5f, 0});
    auto* rb = go->GetComponent<Rigidbody2D>();
    rb->MovePosition({3, 1});
    rb->MoveRotation(45);
    StepPhysics();
    EXPECT_NEAR(go->transform()->position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(go->transform()->position().y, 1.0f, 1e-4f);
    EXPECT_NEAR(rb->rotation(), 45.0f, 1e-3f);
    EXPECT_EQ(rb->velocity().x, 0.0f);
    EXPECT_EQ(rb->angularVelocity(), 0.0f);
}

TEST_F(BodiesTest, ABodyAddedOrRemovedAboveCollidersTakesThemOverAndGivesThemBack) {
    GameObject* parent = MakeObject("parent");
    GameObject* child = MakeObject("child", parent);
    MoveTo(child, {2, 0});
    auto* box = child->AddComponent<BoxCollider2D>();
    EXPECT_EQ(box->attachedRigidbody(), nullptr);

    auto* rb = parent->AddComponent<Rigidbody2D>();
    EXPECT_EQ(box->attachedRigidbody(), rb);
    rb->SetVelocity({1, 0});
    StepPhysics(50);
    EXPECT_NEAR(child->transform()->position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(box->bounds().center.x, 3.0f, 1e-3f);

    rb->SetEnabled(false);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({3, 0}), box);

    // Re-parented elsewhere: noticed at the next step.
    rb->SetEnabled(true);
    child->transform()->SetParent(nullptr);
    StepPhysics();
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
}

// Triggers that only code moves are paired and found at the pose their Transform gives them,
// turned or not, and Box2D takes them over from there once they get a velocity.
TEST_F(BodiesTest, CodeTurnedTriggersArePairedReadAndHandedToBox2DAtTheirPose) {
    GameObject* round = Body("round", {0, 0}, RigidbodyType2D::Kinematic);
    auto* roundCircle = round->AddComponent<CircleCollider2D>();
    roundCircle->SetIsTrigger(true);
    GameObject* off = Body("off", {10, 0}, RigidbodyType2D::Kinematic);
    auto* offCircle = off->AddComponent<CircleCollider2D>();
    offCircle->SetRadius(0.25f);
    offCircle->SetOffset({1, 0});
    offCircle->SetIsTrigger(true);
    Record(off);
    Trigger("probe", {10, 1});
    StepPhysics();
    EXPECT_EQ(log.events(), std::vector<std::string>{});

    round->transform()->SetRotation(Quaternion::Euler(0, 0, 90));
    MoveTo(round, {3, 4});
    off->transform()->SetRotation(Quaternion::Euler(0, 0, 90));  // its circle swings onto the probe
    StepPhysics();
    EXPECT_EQ(log.events(), (std::vector<std::string>{"off enter probe", "probe enter off"}));
    auto* rb = round->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(rb->rotation(), 90.0f, 1e-3f);
    EXPECT_NEAR(rb->position().x, 3.0f, 1e-6f);
    EXPECT_EQ(Physics2D::OverlapPoint({3, 4.4f}), roundCircle);
    EXPECT_NEAR(roundCircle->bounds().center.y, 4.0f, 1e-5f);

    // Given an offset after it turned, the circle sits where the turn puts it.
    roundCircle->SetOffset({1, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({3, 5}), roundCircle);
    EXPECT_EQ(Physics2D::OverlapPoint({4, 4}), nullptr);

    rb->SetVelocity({0, -50});
    StepPhysics();
    EXPECT_NEAR(round->transform()->position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(round->transform()->position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(rb->rotation(), 90.0f, 1e-3f);
    EXPECT_EQ(Physics2D::OverlapPoint({3, 4}), roundCircle);
}

// A body under a parent takes its world turn from the parent's chain: turned through its
// parent alone, then moved under it with its own rotation untouched, its off-centre circle
// swings with every turn and keeps the turn while it only moves.
TEST_F(BodiesTest, ABodyTurnedThroughItsParentKeepsThatTurnWhileCodeMovesIt) {
    GameObject* holder = MakeObject("holder");
    GameObject* arm = Body("arm", {0, 0}, RigidbodyType2D::Kinematic, holder);
    auto* circle = arm->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.25f);
    circle->SetOffset({1, 0});
    circle->SetIsTrigger(true);
    Record(arm);
    Trigger("probe", {0, 1});
    StepPhysics();
    const struct {
        const char* what;
        float holderTurn;
        Vector2 armLocal;
        const char* expected;  // the arm's callback, or none
    } steps[] = {{"holder turned a quarter", 90, {0, 0}, "arm enter probe"},
                 {"arm moved under it", 90, {0.1f, 0}, "arm stay probe"},
                 {"arm moved again", 90, {0.2f, 0}, "arm stay probe"},
                 {"holder turned back", 0, {0.2f, 0}, "arm exit probe"},
                 {"arm moved back", 0, {0, 0}, nullptr}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        log.Clear();
        holder->transform()->SetLocalRotation(Quaternion::Euler(0, 0, step.holderTurn));
        arm->transform()->SetLocalPosition(Vector3(step.armLocal.x, step.armLocal.y, 0));
        StepPhysics();
        EXPECT_EQ(log.Matching("arm"), step.expected ? std::vector<std::string>{step.expected}
                                                     : std::vector<std::string>{});
        EXPECT_NEAR(arm->GetComponent<Rigidbody2D>()->rotation(), step.holderTurn, 1e-3f);
    }
}

TEST_F(BodiesTest, ABodyUnderAChainTakesTheChainsOwnWorldPositionEveryStep) {
    // Sums near 2^24 round differently in another order, so a position put together other
    // than the way the Transform walks its chain shows in the low bits.
    GameObject* top = MakeObject("top");
    GameObject* mid = MakeObject("mid", top);
    GameObject* rock = Body("rock", {0, 0}, RigidbodyType2D::Kinematic, mid);
    rock->AddComponent<CircleCollider2D>()->SetIsTrigger(true);
    auto* rb = rock->GetComponent<Rigidbody2D>();
    const float far = 16777216.0f;
    const struct {
        const char* what;
        Vector3 top, midScale, rock;
        float topTurn;
    } steps[] = {{"a plain chain", {far, -far, 0}, {1, 1, 1}, {1, -1, 0}, 0},
                 {"the top moved alone", {far + 2, 0.1f, 0}, {1, 1, 1}, {1, -1, 0}, 0},
                 {"the body moved alone", {far + 2, 0.1f, 0}, {1, 1, 1}, {3, 0.7f, 0}, 0},
                 {"the middle scaled", {far + 2, 0.1f, 0}, {2, 2, 1}, {3, 0.7f, 0}, 0},
                 {"the top turned", {0.3f, 0.1f, 0}, {1, 1, 1}, {3, 0.7f, 0}, 30},
                 {"plain again", {far, far, 0}, {1, 1, 1}, {1, 1, 0}, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        top->transform()->SetLocalPosition(step.top);
        top->transform()->SetLocalRotation(Quaternion::Euler(0, 0, step.topTurn));
        mid->transform()->SetLocalPosition(Vector3(1, 1, 0));
        mid->transform()->SetLocalScale(step.midScale);
        rock->transform()->SetLocalPosition(step.rock);
        StepPhysics();
        const Vector2 walked(rock->transform()->position());
        EXPECT_EQ(rb->position().x, walked.x);
        EXPECT_EQ(rb->position().y, walked.y);
    }
}

// The step checks every collider of a body as they come and go: one, two, the other one alone,
// the first alone again, none. Each check is seen through a resize by the object's scale,
// under a parent, which only a check of that collider notices.
TEST_F(BodiesTest, EveryColliderOfABodyIsCheckedAsItsCollidersComeAndGo) {
    GameObject* holder = MakeObject("holder");
    GameObject* go = Body("body", {0, 0}, RigidbodyType2D::Kinematic, holder);
    auto* circle = go->AddComponent<CircleCollider2D>();  // radius 0.5
    circle->SetIsTrigger(true);
    auto scaleTo = [&](float s) {
        go->transform()->SetLocalScale(Vector3(s, s, 1.0f));
        StepPhysics();
    };
    StepPhysics();
    scaleTo(4.0f);
    EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 0.0f}), circle);

    auto* box = go->AddComponent<BoxCollider2D>();  // 1 x 1
    box->SetIsTrigger(true);
    box->SetOffset({0.0f, 1.0f});
    scaleTo(1.0f);
    EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 0.0f}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 1.4f}), box);
    scaleTo(2.0f);
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 2.9f}), box);
    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0.0f}), circle);

    circle->SetEnabled(false);
    scaleTo(3.0f);
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 4.4f}), box);
    EXPECT_EQ(Physics2D::OverlapPoint({1.4f, 0.0f}), nullptr);
    scaleTo(1.0f);
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 2.9f}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 1.4f}), box);

    // The first one alone again, then none at all.
    box->SetEnabled(false);
    circle->SetEnabled(true);
    scaleTo(2.0f);
    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0.0f}), circle);
    circle->SetEnabled(false);
    scaleTo(1.0f);
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 0.0f}), nullptr);
}

}  // namespace
}  // namespace engine::testing

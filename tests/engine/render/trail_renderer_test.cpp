// Trail renderers: points recorded as the object moves, expiring with game time, width and
// colour by age, and a trail that forgets its points when switched off.
#include "render_fixture.h"

namespace engine {
namespace {

using testing::RenderFixture;

class TrailRendererTest : public RenderFixture {
protected:
    TrailRenderer* MakeTrail() {
        TrailRenderer* trail = MakeWith<TrailRenderer>("trail");
        trail->SetTime(0.5f);
        trail->SetMinVertexDistance(0.5f);
        return trail;
    }
};

TEST_F(TrailRendererTest, MovementAddsPointsThatExpire) {
    TrailRenderer* trail = MakeTrail();
    Transform* t = trail->transform();
    Step();
    EXPECT_EQ(trail->positionCount(), 1);
    EXPECT_FALSE(trail->hasContent());  // the object has not moved yet

    t->SetPosition({0.3f, 0, 0});  // closer than the minimum distance
    Step();
    EXPECT_EQ(trail->positionCount(), 1);
    EXPECT_TRUE(trail->hasContent());  // the object itself is the ribbon's head

    t->SetPosition({0.6f, 0, 0});
    Step();
    t->SetPosition({1.2f, 0, 0});
    Step();
    ASSERT_EQ(trail->positionCount(), 3);
    EXPECT_EQ(trail->GetPosition(0), Vector3(0, 0, 0));
    EXPECT_EQ(trail->GetPosition(2), Vector3(1.2f, 0, 0));
    Bounds b = trail->bounds();
    EXPECT_NEAR(b.min().x, -0.5f, 1e-5f);  // half the default width of 1
    EXPECT_NEAR(b.max().x, 1.7f, 1e-5f);

    // Standing still, the recorded points age out; the newest one goes last.
    Step(28);  // just over 0.5 s after the first point
    EXPECT_EQ(trail->positionCount(), 2);
    EXPECT_TRUE(StepUntil([&] { return !trail->hasContent(); }, 60));

    // A paused game freezes the trail.
    t->SetPosition({3, 0, 0});
    Step();
    const int count = trail->positionCount();
    Time::SetTimeScale(0.0f);
    Step(60);
    EXPECT_EQ(trail->positionCount(), count);
}

TEST_F(TrailRendererTest, WidthAndColourFollowAge) {
    TrailRenderer* trail = MakeTrail();
    trail->SetStartColor(Color::white());
    trail->SetEndColor(Color(1, 1, 1, 0));
    trail->SetStartWidth(1.0f);
    trail->SetEndWidth(0.0f);
    trail->SetMinVertexDistance(0.1f);
    Transform* t = trail->transform();
    for (int i = 1; i <= 15; ++i) {  // a quarter of a second of movement
        t->SetPosition({0.2f * float(i), 0, 0});
        Step();
    }
    DrawGeometry g;
    ASSERT_TRUE(trail->BuildGeometry(g));
    EXPECT_EQ(g.vertices.size(), 2u * 15u);  // the head is the newest point
    // The head is full width and opaque; the oldest point is half way through its life.
    EXPECT_NEAR(g.vertices[0].color.a, 1.0f, 1e-4f);
    EXPECT_NEAR((g.vertices[1].position - g.vertices[0].position).magnitude(), 1.0f, 1e-4f);
    const DrawVertex& tail = g.vertices[g.vertices.size() - 1];
    EXPECT_NEAR(tail.color.a, 1.0f - 14.0f / 60.0f / 0.5f, 1e-3f);
    EXPECT_EQ(tail.position.x, 0.2f);  // the first recorded point
}

TEST_F(TrailRendererTest, ClearEmittingAndSwitchingOff) {
    TrailRenderer* trail = MakeTrail();
    Transform* t = trail->transform();
    Step();
    t->SetPosition({1, 0, 0});
    Step();
    EXPECT_EQ(trail->positionCount(), 2);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);

    trail->SetEmitting(false);
    t->SetPosition({2, 0, 0});
    Step();
    EXPECT_EQ(trail->positionCount(), 0);
    EXPECT_FALSE(trail->hasContent());

    trail->SetEmitting(true);
    Step();
    t->SetPosition({3, 0, 0});
    Step();
    EXPECT_EQ(trail->positionCount(), 2);
    // A pooled object switched off and moved: no streak from its old place.
    trail->gameObject()->SetActive(false);
    t->SetPosition({-3, 0, 0});
    trail->gameObject()->SetActive(true);
    EXPECT_EQ(trail->positionCount(), 0);
    Step();
    EXPECT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(trail->GetPosition(0), Vector3(-3, 0, 0));
}

}  // namespace
}  // namespace engine

// Ray and overlap queries: order, one result per collider, masks, triggers and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics_fixture.h"

namespace engine::testing {
namespace {

class QueriesTest : public PhysicsFixture {
protected:
    // Static boxes on the x axis, switched on in the order given.
    Collider2D* BoxAt(std::string name, Vector2 at, int layer = 0, bool trigger = false) {
        GameObject* go = MakeObject(std::move(name));
        MoveTo(go, at);
        go->SetLayer(layer);
        auto* box = go->AddComponent<BoxCollider2D>();
        box->SetIsTrigger(trigger);
        return box;
    }
    static std::vector<std::string> Names(const std::vector<Collider2D*>& cs) {
        std::vector<std::string> out;
        for (Collider2D* c : cs) out.push_back(c->name());
        return out;
    }
};

TEST_F(QueriesTest, RaycastsReportNearestFirstWithMasksAndTriggers) {
    BoxAt("far", {8, 0});
    BoxAt("near", {2, 0});
    BoxAt("masked", {3.5f, 0}, 9);
    BoxAt("zone", {5, 0}, 0, true);

    const RaycastHit2D first = Physics2D::Raycast({0, 0}, {2, 0});  // direction need not be unit
    ASSERT_TRUE(first);
    EXPECT_EQ(first.collider->name(), "near");
    EXPECT_NEAR(first.point.x, 1.5f, 1e-4f);
    EXPECT_NEAR(first.normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(first.distance, 1.5f, 1e-4f);

    const auto all = Physics2D::RaycastAll({0, 0}, {1, 0}, 10.0f, Physics2D::kAllLayers);
    std::vector<std::string> names;
    for (const auto& h : all) names.push_back(h.collider->name());
    EXPECT_EQ(names, (std::vector<std::string>{"near", "masked", "zone", "far"}));
    EXPECT_NEAR(all[3].fraction, 0.75f, 1e-4f);

    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}, 10.0f, ~(1 << 9)).size(), 3u);
    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}, 7.0f, Physics2D::kAllLayers).size(),
              3u);  // short of "far"
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}, 10.0f, Physics2D::kAllLayers).size(), 3u);
    Physics2D::SetQueriesHitTriggers(true);

    // From inside a collider: hit at the origin, facing the ray.
    const RaycastHit2D inside = Physics2D::Raycast({2, 0}, {1, 0}, 1.0f);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside.collider->name(), "near");
    EXPECT_EQ(inside.distance, 0.0f);
    EXPECT_NEAR(inside.normal.x, -1.0f, 1e-6f);
}

// Raycast answers without gathering every hit: in a field of trigger shapes (found through
// the grid) and solid ones (Box2D's tree), with twins at one spot (equal fractions: the one
// switched on first wins), a concave outline of several pieces, other layers and rays from
// inside shapes, it must give exactly the first of RaycastAll's hits for every ray.
TEST_F(QueriesTest, RaycastGivesTheFirstOfAllHitsInAMixedField) {
    RandomSource random(3);
    int made = 0;
    struct Shape {
        Vector2 at, size;  // size.x alone is a circle's radius
        float angle;
        bool circle, trigger;
        int layer;
    };
    auto place = [&](const Shape& s) {
        GameObject* go = MakeObject("c" + std::to_string(made++));
        MoveTo(go, s.at);
        go->SetLayer(s.layer);
        go->transform()->SetEulerAngles({0, 0, s.angle});
        Collider2D* c = nullptr;
        if (s.circle) {
            auto* circle = go->AddComponent<CircleCollider2D>();
            circle->SetRadius(s.size.x);
            c = circle;
        } else {
            auto* box = go->AddComponent<BoxCollider2D>();
            box->SetSize(s.size);
            c = box;
        }
        c->SetIsTrigger(s.trigger);
    };
    for (int i = 0; i < 160; ++i) {
        Shape s{{random.Range(-12.0f, 12.0f), random.Range(-12.0f, 12.0f)},
                {random.Range(0.2f, 1.2f), random.Range(0.2f, 1.2f)},
                random.Range(0.0f, 90.0f),
                i % 2 == 0,
                i % 3 != 0,
                i % 5 == 4 ? 9 : 0};
        place(s);
        if (i % 8 == 0) {  // a twin, in the grid or in Box2D's tree as the other may not be
            s.trigger = i % 16 == 0 ? s.trigger : !s.trigger;
            place(s);
        }
    }
    GameObject* u = MakeObject("u");
    MoveTo(u, {0.5f, 0.5f});
    u->AddComponent<PolygonCollider2D>()->SetPoints(
        {{-1, -1}, {1, -1}, {1, 1}, {0.5f, 1}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 1}, {-1, 1}});
    StepPhysics();

    int hits = 0;
    for (int r = 0; r < 400; ++r) {
        const Vector2 origin(random.Range(-14.0f, 14.0f), random.Range(-14.0f, 14.0f));
        const float angle = random.Range(0.0f, 360.0f) * Mathf::Deg2Rad;
        const Vector2 direction(std::cos(angle), std::sin(angle));
        const float distance = r % 4 == 0 ? 0.7f : random.Range(1.0f, 40.0f);
        const int mask = r % 3 == 0 ? ~(1 << 9) : Physics2D::kAllLayers;
        SCOPED_TRACE(::testing::Message() << "ray " << r);
        const RaycastHit2D first = Physics2D::Raycast(origin, direction, distance, mask);
        const auto all = Physics2D::RaycastAll(origin, direction, distance, mask);
        ASSERT_EQ(bool(first), !all.empty());
        if (all.empty()) continue;
        ++hits;
        EXPECT_EQ(first.collider, all[0].collider);
        EXPECT_TRUE(first.point.Equals(all[0].point));
        EXPECT_TRUE(first.normal.Equals(all[0].normal));
        EXPECT_EQ(first.fraction, all[0].fraction);
        EXPECT_EQ(first.distance, all[0].distance);
    }
    EXPECT_GT(hits, 150);  // the field is crossed often enough to mean something
}

TEST_F(QueriesTest, DegenerateRaysHitNothing) {
    BoxAt("box", {0, 0});
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector2 origin, direction;
        float distance;
    };
    for (const Case& c :
         {Case{{-3, 0}, {1, 0}, 0.0f}, Case{{-3, 0}, {1, 0}, -2.0f}, Case{{-3, 0}, {0, 0}, 5.0f},
          Case{{-3, 0}, {1, 0}, inf}, Case{{-3, 0}, {1, 0}, nan}, Case{{-3, 0}, {nan, 0}, 5.0f},
          Case{{inf, 0}, {1, 0}, 5.0f}, Case{{-3, 0}, {1e-7f, 0}, 5.0f}}) {
        SCOPED_TRACE(::testing::Message()
                     << c.origin.x << " " << c.direction.x << " " << c.distance);
        EXPECT_FALSE(Physics2D::Raycast(c.origin, c.direction, c.distance));
        EXPECT_TRUE(Physics2D::RaycastAll(c.origin, c.direction, c.distance).empty());
    }
    EXPECT_TRUE(Physics2D::Raycast({-3, 0}, {1, 0}));  // the default reach is long but finite
}

TEST_F(QueriesTest, OverlapsGiveEachColliderOnceInQueryOrder) {
    BoxAt("b", {1, 0});
    Collider2D* a = BoxAt("a", {-1, 0});
    // A concave outline is split into several pieces but is still one collider.
    GameObject* u = MakeObject("u");
    u->AddComponent<PolygonCollider2D>()->SetPoints(
        {{-1, -1}, {1, -1}, {1, 1}, {0.5f, 1}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 1}, {-1, 1}});
    BoxAt("masked", {0, 0.5f}, 9);
    BoxAt("away", {10, 0});

    const int mask = ~(1 << 9);
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 0}, 1.0f, mask)),
              (std::vector<std::string>{"b", "a", "u"}));
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 1.0f, mask)->name(), "b");
    EXPECT_EQ(Names(Physics2D::OverlapBoxAll({0, 0}, {3, 0.2f}, 0.0f, mask)),
              (std::vector<std::string>{"b", "a", "u"}));
    // Turned upright the box misses both side boxes.
    EXPECT_EQ(Names(Physics2D::OverlapBoxAll({0, 0}, {3, 0.2f}, 90.0f, mask)),
              (std::vector<std::string>{"u"}));
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({0.75f, 0.25f})),
              (std::vector<std::string>{"b", "u"}));
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0.25f}, mask), nullptr);  // inside the notch of the U
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0.25f})->name(), "masked");

    // Switching a collider off and on puts it last.
    a->SetEnabled(false);
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 0}, 1.0f, mask)),
              (std::vector<std::string>{"b", "u"}));
    a->SetEnabled(true);
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 0}, 1.0f, mask)),
              (std::vector<std::string>{"b", "u", "a"}));

    // A ray through both arms of the U crosses two of its pieces: still one hit, the first.
    const auto hits = Physics2D::RaycastAll({-3, 0.75f}, {1, 0}, 5.0f, mask);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider->name(), "u");
    EXPECT_NEAR(hits[0].point.x, -1.0f, 1e-4f);

    EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, -1.0f).empty());
    EXPECT_TRUE(Physics2D::OverlapBoxAll({0, 0}, {-1, 1}, 0.0f).empty());
    EXPECT_TRUE(Physics2D::OverlapCircleAll({std::nanf(""), 0}, 1.0f).empty());
}

// Circle colliders are tested against a query circle on a short path of their own: it must
// place a turned, offset circle where the general shape test does, and agree at the edge.
TEST_F(QueriesTest, CircleQueriesFindCirclesUpToTheirEdges) {
    GameObject* go = MakeObject("ring");
    MoveTo(go, {2, 0});
    go->transform()->SetEulerAngles({0, 0, 90});
    auto* circle = go->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.5f);
    circle->SetOffset({1, 0});  // turned a quarter: the centre sits at (2, 1)
    Physics2D::SyncTransforms();
    struct Case {
        Vector2 at;
        float radius;
        bool found;
    };
    for (const Case& c : {Case{{2, 1}, 0.0f, true}, Case{{2, 2.4f}, 1.0f, true},
                          Case{{2, 2.6f}, 1.0f, false}, Case{{3, 0}, 0.5f, false},
                          Case{{3.4f, 1}, 1.0f, true}, Case{{2, -0.4f}, 1.0f, true},
                          Case{{2, -0.6f}, 1.0f, false},
                          // Past the edge by less than Box2D's distance tolerance, and by more.
                          Case{{2, 2.5f + 8e-7f}, 1.0f, true}, Case{{2, 2.5f + 2.4e-6f}, 1.0f, false},
                          Case{{2, 2.5f + 1.2e-5f}, 1.0f, false}}) {
        SCOPED_TRACE(::testing::Message() << c.at.x << " " << c.at.y << " r " << c.radius);
        EXPECT_EQ(Physics2D::OverlapCircleAll(c.at, c.radius).size(), c.found ? 1u : 0u);
    }
}

// A blast over a crowd of code-moved triggers: whether the query covers every cell the grid
// uses or only some of them, and whether the switch-on order of the finds lies close together
// or far apart, the answer comes in switch-on order with each collider once. Colliders switched
// off and on again go last although the grid still holds them where they were.
TEST_F(QueriesTest, CrowdsOfTriggersComeInSwitchOnOrder) {
    std::vector<CircleCollider2D*> crowd;
    for (int i = 0; i < 24; ++i) {
        GameObject* go = MakeObject("c" + std::to_string(i));
        MoveTo(go, {static_cast<float>(i % 6) * 0.6f - 1.5f, static_cast<float>(i / 6) * 0.6f});
        auto* circle = go->AddComponent<CircleCollider2D>();
        circle->SetIsTrigger(true);
        crowd.push_back(circle);
    }
    // A concave trigger among them: several fixtures, one answer.
    GameObject* u = MakeObject("u");
    MoveTo(u, {0.3f, 0.9f});
    auto* outline = u->AddComponent<PolygonCollider2D>();
    outline->SetPoints({{-1, -1}, {1, -1}, {1, 1}, {0.5f, 1}, {0.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 1}, {-1, 1}});
    outline->SetIsTrigger(true);
    for (int i : {4, 13}) {
        crowd[static_cast<std::size_t>(i)]->SetEnabled(false);
        crowd[static_cast<std::size_t>(i)]->SetEnabled(true);
    }
    Physics2D::SyncTransforms();
    // The names a query should give: the crowd in switch-on order, the outline (which every
    // query below meets), then the two switched on again.
    auto expected = [&](auto&& within) {
        std::vector<std::string> names;
        const std::vector<int> order = [] {
            std::vector<int> o;
            for (int i = 0; i < 24; ++i)
                if (i != 4 && i != 13) o.push_back(i);
            return o;
        }();
        for (int i : order)
            if (within(crowd[static_cast<std::size_t>(i)])) names.push_back(crowd[static_cast<std::size_t>(i)]->name());
        names.push_back("u");
        for (int i : {4, 13})
            if (within(crowd[static_cast<std::size_t>(i)])) names.push_back(crowd[static_cast<std::size_t>(i)]->name());
        return names;
    };
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0, 1}, 10.0f)), expected([](Collider2D*) { return true; }));
    // The left of the crowd only; every centre lies at least 0.1 inside or outside the reach.
    const Vector2 left(-1.5f, 0.9f);
    EXPECT_EQ(Names(Physics2D::OverlapCircleAll(left, 0.9f)), expected([&](Collider2D* c) {
                  return (Vector2(c->transform()->position()) - left).magnitude() < 0.9f + 0.5f;
              }));

    // A long run of switching on and off leaves the finds' places far apart (ordered by sorting
    // rather than by a table over their span).
    for (int i = 0; i < 300; ++i) {
        crowd[0]->SetEnabled(false);
        crowd[0]->SetEnabled(true);
    }
    GameObject* late = MakeObject("late");
    MoveTo(late, {-1.2f, -0.3f});
    late->AddComponent<CircleCollider2D>()->SetIsTrigger(true);
    Physics2D::SyncTransforms();
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({-1.2f, 0.0f})), (std::vector<std::string>{"c1", "c0", "late"}));
}

TEST_F(QueriesTest, QueriesSeeMovedTransformsAfterAStepOrASync) {
    Collider2D* box = BoxAt("box", {0, 0});
    MoveTo(box->gameObject(), {5, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}), nullptr);
    Physics2D::SyncTransforms();
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}), box);
    MoveTo(box->gameObject(), {-5, 0});
    StepPhysics();
    EXPECT_EQ(Physics2D::OverlapPoint({-5, 0}), box);
    EXPECT_NEAR(box->bounds().center.x, -5.0f, 1e-5f);
}

// Triggers on kinematic bodies that only code moves, beside colliders of every other kind: each
// query gives them in its usual order, and sees a body moved through its Rigidbody2D at once.
TEST_F(QueriesTest, CodeMovedTriggersAreFoundInQueryOrderBesideOtherColliders) {
    struct Made {
        const char* name;
        RigidbodyType2D type;
        bool trigger;
    };
    const Made made[] = {{"kinematicTrigger", RigidbodyType2D::Kinematic, true},
                         {"dynamic", RigidbodyType2D::Dynamic, false},
                         {"solidKinematic", RigidbodyType2D::Kinematic, false},
                         {"staticTrigger", RigidbodyType2D::Static, true}};
    std::vector<Rigidbody2D*> bodies;
    for (std::size_t i = 0; i < std::size(made); ++i) {
        Collider2D* box = BoxAt(made[i].name, {static_cast<float>(i) * 2.0f, 0}, 0, made[i].trigger);
        bodies.push_back(box->gameObject()->AddComponent<Rigidbody2D>());
        bodies.back()->SetBodyType(made[i].type);
    }
    StepPhysics();
    const std::vector<std::string> all{"kinematicTrigger", "dynamic", "solidKinematic",
                                       "staticTrigger"};
    EXPECT_EQ(Names(Physics2D::OverlapBoxAll({3, 0}, {8, 1}, 0.0f)), all);
    std::vector<std::string> hit;
    for (const RaycastHit2D& h : Physics2D::RaycastAll({-2, 0}, {1, 0}, 20.0f)) {
        hit.push_back(h.collider->name());
    }
    EXPECT_EQ(hit, all);
    EXPECT_EQ(Physics2D::OverlapPoint({6, 0})->name(), "staticTrigger");

    // Moved through the body, between steps: found at once where it went, no longer where it was.
    bodies[0]->SetPosition({10, 3});
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    ASSERT_NE(Physics2D::OverlapPoint({10, 3}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({10, 3})->name(), "kinematicTrigger");
    const RaycastHit2D down = Physics2D::Raycast({10, 10}, {0, -1}, 20.0f);
    ASSERT_NE(down.collider, nullptr);
    EXPECT_EQ(down.collider->name(), "kinematicTrigger");
    EXPECT_NEAR(down.point.y, 3.5f, 1e-3f);
}

}  // namespace
}  // namespace engine::testing

// Became-visible and became-invisible messages against the enabled cameras.
#include "render_fixture.h"

namespace engine {

class VisibilityProbe : public Behaviour {
    ENGINE_BEHAVIOUR(VisibilityProbe, Behaviour)

public:
    void OnBecameVisible() override { Add("visible"); }
    void OnBecameInvisible() override { Add("invisible"); }
    void Add(const std::string& e) {
        events.push_back(e);
        if (outside) outside->push_back(e);
    }
    std::vector<std::string> events;
    std::vector<std::string>* outside = nullptr;  // outlives the object
};

// Names its object in a shared list when it becomes visible.
class NameWhenSeen : public Behaviour {
    ENGINE_BEHAVIOUR(NameWhenSeen, Behaviour)

public:
    void OnBecameVisible() override { told->push_back(gameObject()->name()); }
    std::vector<std::string>* told = nullptr;
};

namespace {

using testing::RenderFixture;
using Events = std::vector<std::string>;

// The box of the quad a renderer draws, from its geometry.
Bounds DrawnBounds(SpriteRenderer* r) {
    DrawGeometry g;
    EXPECT_TRUE(r->BuildGeometry(g));
    Bounds drawn;
    if (g.vertices.empty()) return drawn;
    Vector3 lo = g.vertices[0].position, hi = lo;
    for (const DrawVertex& v : g.vertices) {
        lo = Vector3::Min(lo, v.position);
        hi = Vector3::Max(hi, v.position);
    }
    drawn.SetMinMax(lo, hi);
    return drawn;
}

class RenderVisibilityTest : public RenderFixture {
protected:
    // A one-unit sprite with a probe; the main camera sees x and y in -5..5.
    VisibilityProbe* MakeProbe(Vector3 position) {
        SpriteRenderer* r = MakeSprite("probe", Color::white(), position);
        renderer = r;
        return r->gameObject()->AddComponent<VisibilityProbe>();
    }
    SpriteRenderer* renderer = nullptr;
};

TEST_F(RenderVisibilityTest, EnteringAndLeavingTheViewSendsOneMessageEach) {
    MakeMainCamera();
    VisibilityProbe* probe = MakeProbe({20, 0, 0});
    Step(3);
    EXPECT_EQ(probe->events, Events{});
    EXPECT_FALSE(renderer->isVisible());

    probe->transform()->SetPosition({3, 0, 0});
    Step(3);
    EXPECT_EQ(probe->events, Events{"visible"});
    EXPECT_TRUE(renderer->isVisible());

    probe->transform()->SetPosition({0, -20, 0});
    Step(3);
    EXPECT_EQ(probe->events, (Events{"visible", "invisible"}));
    EXPECT_FALSE(renderer->isVisible());
}

TEST_F(RenderVisibilityTest, EdgesCount) {
    MakeMainCamera();
    struct Case {
        float x;
        bool visible;
    };
    // The sprite is one unit wide: at x 5.5 its left edge lies on the view's right edge.
    const Case cases[] = {{5.5f, true}, {5.52f, false}, {-5.5f, true}, {-5.52f, false}};
    VisibilityProbe* probe = MakeProbe({0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        probe->transform()->SetPosition({c.x, 5.5f, 0});
        Step();
        EXPECT_EQ(renderer->isVisible(), c.visible);
    }
}

TEST_F(RenderVisibilityTest, SwitchingOffNeverSendsInvisible) {
    MakeMainCamera();
    VisibilityProbe* probe = MakeProbe({0, 0, 0});
    Step();
    ASSERT_EQ(probe->events, Events{"visible"});

    probe->gameObject()->SetActive(false);
    Step(2);
    EXPECT_FALSE(renderer->isVisible());
    probe->gameObject()->SetActive(true);
    Step();
    EXPECT_EQ(probe->events, (Events{"visible", "visible"}));

    renderer->SetEnabled(false);
    Step();
    EXPECT_FALSE(renderer->isVisible());
    renderer->SetEnabled(true);
    Step();
    EXPECT_EQ(probe->events, (Events{"visible", "visible", "visible"}));

    Events afterDestroy;
    probe->outside = &afterDestroy;
    Destroy(probe->gameObject());
    Step(2);
    EXPECT_EQ(afterDestroy, Events{});
}

TEST_F(RenderVisibilityTest, EveryEnabledCameraWhoseMaskHoldsTheLayerCounts) {
    // The probe stands far outside the main camera's view, where a camera filming into a
    // render texture sees it (a shop preview's projectiles must not count as gone).
    Camera* main = MakeMainCamera();
    VisibilityProbe* probe = MakeProbe({100, 0, 0});
    probe->gameObject()->SetLayer(9);
    Camera* film = MakeWith<Camera>("film");
    film->transform()->SetPosition({100, 0, -10});
    film->SetOrthographicSize(2.0f);
    film->SetTargetTexture(std::make_shared<RenderTexture>(40, 40));
    film->SetCullingMask(1 << 3);
    main->SetCullingMask(-1);
    Step();
    EXPECT_FALSE(renderer->isVisible()) << "the film camera leaves layer 9 out";

    film->SetCullingMask(1 << 9);
    Step();
    EXPECT_TRUE(renderer->isVisible());

    film->SetEnabled(false);
    Step();
    EXPECT_FALSE(renderer->isVisible()) << "a disabled camera sees nothing";

    film->SetEnabled(true);
    film->SetTargetTexture(nullptr);  // an untagged screen camera counts as well
    Step();
    EXPECT_TRUE(renderer->isVisible());

    probe->transform()->SetPosition({0, 0, 0});
    main->SetCullingMask(~(1 << 9));
    film->transform()->SetPosition({-100, 0, -10});
    Step();
    EXPECT_FALSE(renderer->isVisible()) << "in the main view, but on a layer it leaves out";
    EXPECT_EQ(probe->events, (Events{"visible", "invisible", "visible", "invisible"}));
}

TEST_F(RenderVisibilityTest, RendererWithoutSpriteIsNeverVisible) {
    MakeMainCamera();
    VisibilityProbe* probe = MakeProbe({0, 0, 0});
    renderer->SetSprite(nullptr);
    Step();
    EXPECT_FALSE(renderer->isVisible());
    EXPECT_EQ(probe->events, Events{});
}

// The bounds that cull a sprite hold exactly the quad it draws, whatever its pose: plain
// poses take shortcuts past the kept matrix and its full product, and must give its values.
TEST_F(RenderVisibilityTest, BoundsAreTheDrawnQuadInEveryPose) {
    enum class Parent { None, Moving, TurnedScaled };
    struct Case {
        const char* pose;
        Vector3 position;
        Quaternion turn;
        Vector3 scale;
        bool flipX, flipY;
        Parent parent;
    };
    const Quaternion none = Quaternion::identity();
    const Case cases[] = {
        {"plain", {1, 2, 3}, none, {1, 1, 1}, false, false, Parent::None},
        {"flipped", {1, 2, 0}, none, {2, 0.5f, 1}, true, true, Parent::None},
        {"mirrored by scale", {-1, 0, 0}, none, {-1.5f, -2, 1}, false, false, Parent::None},
        {"turned in the plane", {0, 1, 0}, Quaternion::Euler(0, 0, 30), {1, 2, 1}, false, true, Parent::None},
        {"turned past a right angle at a depth", {0.5f, 1, -2}, Quaternion::Euler(0, 0, 120), {0.5f, 1.5f, 1}, true, false, Parent::None},
        {"turned half a turn exactly", {0.5f, 1, 0}, {0, 0, 1, 0}, {2, 1, 1}, false, false, Parent::None},
        {"turned a whole turn", {0.5f, 1, 0}, {0, 0, 0, -1}, {2, 1, 1}, true, false, Parent::None},
        {"tilted out of it", {0, 0, 1}, Quaternion::Euler(0, 40, 0), {1, 1, 1}, false, false, Parent::None},
        {"under a parent that only moves", {0.3f, -0.7f, 0.1f}, none, {2, 0.5f, 1}, true, false, Parent::Moving},
        {"turned under a parent that only moves", {0.3f, -0.7f, 0}, Quaternion::Euler(0, 0, 75), {1, 1, 1}, false, false, Parent::Moving},
        {"under a turned, scaled parent", {1, 0, 0}, none, {1, 1, 1}, true, false, Parent::TurnedScaled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pose);
        SpriteRenderer* r = MakeSprite(c.pose, Color::white(), {0, 0, 0});
        if (c.parent != Parent::None) {
            GameObject* parent = MakeObject("parent");
            parent->transform()->SetPosition({2.1f, -1.3f, 0.5f});
            if (c.parent == Parent::TurnedScaled) {
                parent->transform()->SetRotation(Quaternion::Euler(0, 0, 90));
                parent->transform()->SetLocalScale({3, 1, 1});
            }
            r->transform()->SetParent(parent->transform(), false);
        }
        r->transform()->SetLocalPosition(c.position);
        r->transform()->SetLocalRotation(c.turn);
        r->transform()->SetLocalScale(c.scale);
        r->SetFlipX(c.flipX);
        r->SetFlipY(c.flipY);
        const Bounds b = r->bounds();  // before anything fills the kept matrix
        const Bounds drawn = DrawnBounds(r);
        for (std::size_t axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(b.center[axis], drawn.center[axis]) << "axis " << axis;
            EXPECT_EQ(b.extents[axis], drawn.extents[axis]) << "axis " << axis;
        }
    }
}

// The bounds are kept between frames while nothing they depend on changes: each change
// below, made after they were asked for, must show in the next answer.
TEST_F(RenderVisibilityTest, KeptBoundsFollowEveryChange) {
    SpriteRenderer* r = MakeSprite("r", Color::white(), {0, 0, 0});
    GameObject* parent = MakeObject("parent");
    GameObject* grandparent = MakeObject("grandparent");
    parent->transform()->SetParent(grandparent->transform(), false);
    r->transform()->SetParent(parent->transform(), false);
    auto wide = Sprite::Create(std::make_shared<Texture2D>(300, 100), Rect(0, 0, 300, 100), {0.2f, 0.9f});
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"moved", [&] { r->transform()->SetLocalPosition({1, 2, 0}); }},
        {"parent moved", [&] { parent->transform()->SetLocalPosition({-3, 0.5f, 0}); }},
        {"grandparent turned", [&] { grandparent->transform()->SetRotation(Quaternion::Euler(0, 0, 30)); }},
        {"scaled", [&] { r->transform()->SetLocalScale({2, 0.5f, 1}); }},
        {"other sprite", [&] { r->SetSprite(wide); }},
        {"flipped in x", [&] { r->SetFlipX(true); }},
        {"flipped in y", [&] { r->SetFlipY(true); }},
        {"parent left", [&] { r->transform()->SetParent(nullptr, true); }},
        {"turned", [&] { r->transform()->SetRotation(Quaternion::Euler(0, 0, 100)); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        const Bounds before = r->bounds();
        change();
        const Bounds drawn = DrawnBounds(r);
        const Bounds b = r->bounds();
        EXPECT_EQ(b.min(), drawn.min());
        EXPECT_EQ(b.max(), drawn.max());
        EXPECT_FALSE(b.min().Equals(before.min()) && b.max().Equals(before.max()));
    }
}

// Renderers become visible in the same frame in the order they were made, whatever their
// place in the draw order, and every way of switching one on brings it back into the pass.
TEST_F(RenderVisibilityTest, RenderersSwitchedOnInAnyWayAreSeenAndToldInCreationOrder) {
    MakeMainCamera();
    Events told;  // the names of the objects told they became visible
    std::vector<VisibilityProbe*> probes;
    for (int i = 0; i < 4; ++i) {
        VisibilityProbe* p = MakeProbe({20, 0, 0});
        p->gameObject()->SetName(std::to_string(i));
        p->gameObject()->AddComponent<NameWhenSeen>()->told = &told;
        renderer->SetSortingOrder(10 - i);  // drawn in the opposite order
        probes.push_back(p);
    }
    auto names = [&] {
        Events out;
        out.swap(told);
        return out;
    };
    Step();
    for (int i = 0; i < 4; ++i) probes[3 - i]->transform()->SetPosition({float(i), 0, 0});
    Step();
    EXPECT_EQ(names(), (Events{"0", "1", "2", "3"}));

    // Switched off for a few frames, each in its own way, then on again in the same frame.
    GameObject* holder = MakeObject("holder");
    probes[1]->transform()->SetParent(holder->transform(), true);
    probes[0]->GetComponent<SpriteRenderer>()->SetEnabled(false);
    holder->SetActive(false);
    probes[2]->gameObject()->SetActive(false);
    probes[3]->transform()->SetPosition({20, 0, 0});
    Step(3);
    names();
    probes[3]->transform()->SetPosition({3, 0, 0});
    probes[2]->gameObject()->SetActive(true);
    holder->SetActive(true);
    probes[0]->GetComponent<SpriteRenderer>()->SetEnabled(true);
    Step();
    EXPECT_EQ(names(), (Events{"0", "1", "2", "3"}));

    // A copy and a renderer added to a live object are seen in their first frame.
    GameObject* copy = Instantiate(probes[2]->gameObject());
    copy->SetName("copy");
    GameObject* late = MakeObject("late");
    late->AddComponent<NameWhenSeen>()->told = &told;
    late->AddComponent<SpriteRenderer>()->SetSprite(SolidSprite(Color::white()));
    Step();
    EXPECT_EQ(names(), (Events{"copy", "late"}));
}

// A handler that switches another seen renderer off in the same pass: that one gets no
// message at all.
class SwitchOther : public Behaviour {
    ENGINE_BEHAVIOUR(SwitchOther, Behaviour)

public:
    void OnBecameVisible() override {
        if (other) other->SetActive(false);
    }
    GameObject* other = nullptr;
};

TEST_F(RenderVisibilityTest, RendererSwitchedOffByAnEarlierHandlerGetsNoMessage) {
    MakeMainCamera();
    SpriteRenderer* first = MakeSprite("first", Color::white(), {0, 0, 0});
    VisibilityProbe* second = MakeProbe({1, 0, 0});
    first->gameObject()->AddComponent<SwitchOther>()->other = second->gameObject();
    Step();
    EXPECT_EQ(second->events, Events{});
}

class RenderNullVisibilityTest : public RenderVisibilityTest {
protected:
    std::unique_ptr<RenderBackend> MakeBackend() override { return MakeNullBackend(kSize, kSize); }
};

TEST_F(RenderNullVisibilityTest, NullBackendStillComputesVisibility) {
    MakeMainCamera();
    VisibilityProbe* probe = MakeProbe({0, 0, 0});
    Step();
    probe->transform()->SetPosition({50, 0, 0});
    Step();
    EXPECT_EQ(probe->events, (Events{"visible", "invisible"}));
}

}  // namespace
}  // namespace engine

// Contact callbacks: triggers between code-moved bodies, the layer matrix, switching off and
// pooling, colliders on child objects, resizing, solid collisions and the time scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "physics_fixture.h"

namespace engine::testing {
namespace {

using Events = std::vector<std::string>;

class ContactsTest : public PhysicsFixture {};

// How one side of a trigger pair is built: a body of some type, or a collider with no body.
struct Side {
    const char* what;
    bool hasBody;
    RigidbodyType2D type;
    bool trigger;
};

class TriggerPairs : public PhysicsFixture,
                     public ::testing::WithParamInterface<std::pair<Side, Side>> {
protected:
    GameObject* Make(const Side& s, std::string name, Vector2 at) {
        GameObject* go = MakeObject(std::move(name));
        MoveTo(go, at);
        if (s.hasBody) go->AddComponent<Rigidbody2D>()->SetBodyType(s.type);
        go->AddComponent<BoxCollider2D>()->SetIsTrigger(s.trigger);
        Record(go);
        return go;
    }
};

TEST_P(TriggerPairs, EnterStayExitWhileMovedByCode) {
    const auto& [sa, sb] = GetParam();
    GameObject* a = Make(sa, "a", {0, 0});
    GameObject* b = Make(sb, "b", {5, 0});

    StepPhysics();
    EXPECT_EQ(log.events(), Events{});

    MoveTo(b, {0.5f, 0.2f});  // overlapping now
    StepPhysics();
    EXPECT_EQ(log.events(), (Events{"a enter b", "b enter a"}));

    log.Clear();
    MoveTo(b, {0.6f, 0.2f});
    StepPhysics(2);
    EXPECT_EQ(log.events(), (Events{"a stay b", "b stay a", "a stay b", "b stay a"}));

    log.Clear();
    MoveTo(a, {-5, 0});
    StepPhysics(2);
    EXPECT_EQ(log.events(), (Events{"a exit b", "b exit a"}));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, TriggerPairs,
    ::testing::Values(std::pair{Side{"kinematic", true, RigidbodyType2D::Kinematic, true},
                                Side{"kinematic", true, RigidbodyType2D::Kinematic, true}},
                      std::pair{Side{"kinematic", true, RigidbodyType2D::Kinematic, true},
                                Side{"solidKinematic", true, RigidbodyType2D::Kinematic, false}},
                      std::pair{Side{"bodiless", false, RigidbodyType2D::Static, true},
                                Side{"kinematic", true, RigidbodyType2D::Kinematic, true}},
                      std::pair{Side{"solidBodiless", false, RigidbodyType2D::Static, false},
                                Side{"bodiless", false, RigidbodyType2D::Static, true}},
                      std::pair{Side{"static", true, RigidbodyType2D::Static, true},
                                Side{"kinematic", true, RigidbodyType2D::Kinematic, false}},
                      std::pair{Side{"dynamic", true, RigidbodyType2D::Dynamic, true},
                                Side{"kinematic", true, RigidbodyType2D::Kinematic, true}}),
    [](const auto& info) {
        return std::string(info.param.first.what) + "_" + info.param.second.what;
    });

TEST_F(ContactsTest, LayerMatrixFiltersTriggersOfEveryBodyType) {
    for (RigidbodyType2D type : {RigidbodyType2D::Kinematic, RigidbodyType2D::Dynamic}) {
        SCOPED_TRACE(static_cast<int>(type));
        log.Clear();
        GameObject* a = Trigger("a", {20, 0});
        GameObject* b = Trigger("b", {0, 0});
        b->GetComponent<Rigidbody2D>()->SetBodyType(type);
        a->SetLayer(8);
        b->SetLayer(9);
        Physics2D::IgnoreLayerCollision(9, 8);
        EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(8, 9));
        EXPECT_EQ(Physics2D::GetLayerCollisionMask(8) & (1 << 9), 0);

        MoveTo(a, {0.2f, 0});
        StepPhysics(2);
        EXPECT_EQ(log.events(), Events{});

        Physics2D::IgnoreLayerCollision(8, 9, false);
        StepPhysics();
        EXPECT_EQ(log.Matching("a enter"), Events{"a enter b"});

        // A layer change made by code takes effect at the next step.
        log.Clear();
        Physics2D::IgnoreLayerCollision(8, 10);
        b->SetLayer(10);
        StepPhysics();
        EXPECT_EQ(log.events(), (Events{"a exit b", "b exit a"}));

        Destroy(a);
        Destroy(b);
        Physics2D::IgnoreLayerCollision(8, 10, false);
        StepPhysics();
    }
    Physics2D::IgnoreLayerCollision(40, 1);
    EXPECT_EQ(ErrorCount("outside 0..31"), 1u);
}

// A crowd whose colliders can meet nothing listed (one layer that ignores itself, beside a
// dynamic trigger on a layer that ignores it) still answers queries where it has moved to, and
// meets a newcomer that can touch it, or the dynamic trigger once the matrix lets it, at once.
TEST_F(ContactsTest, ACrowdThatMeetsNothingIsStillFoundAndMetAtOnce) {
    Physics2D::IgnoreLayerCollision(8, 8);
    Physics2D::IgnoreLayerCollision(13, 8);
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 6; ++i) {
        crowd.push_back(Trigger("rock" + std::to_string(i), {2.0f * static_cast<float>(i), 0}));
        crowd.back()->SetLayer(8);
    }
    GameObject* coin = Trigger("coin", {4.0f, 0.5f});
    coin->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Dynamic);
    coin->SetLayer(13);
    for (int step = 1; step <= 3; ++step) {
        for (int i = 0; i < 6; ++i) MoveTo(crowd[i], {2.0f * static_cast<float>(i), -0.1f * static_cast<float>(step)});
        StepPhysics();
    }
    EXPECT_EQ(log.events(), Events{});
    const std::vector<Collider2D*> found = Physics2D::OverlapCircleAll({6.0f, -0.3f}, 0.1f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->name(), "rock3");

    GameObject* ship = Trigger("ship", {6.2f, -0.5f});
    ship->SetLayer(9);
    StepPhysics();
    EXPECT_EQ(log.events(), (Events{"rock3 enter ship", "ship enter rock3"}));
    log.Clear();
    Destroy(ship);
    Physics2D::IgnoreLayerCollision(13, 8, false);
    StepPhysics();
    EXPECT_EQ(log.Matching("coin enter"), (Events{"coin enter rock2"}));
}

// A ship and its bullets flying through a crowd that never meets itself: the step finds their
// pairs through their own few boxes, and must deliver the very events, in the very order, of
// the step that keeps the whole crowd in cells (here, the same flight with the crowd's layer
// meeting itself, its members spaced so that none touch).
TEST_F(ContactsTest, AFewFlyingThroughACrowdMeetItAsTheFullGridWould) {
    auto flight = [&](bool crowdMeetsItself) {
        Physics2D::IgnoreLayerCollision(8, 8, !crowdMeetsItself);
        std::vector<GameObject*> made;
        for (int i = 0; i < 40; ++i) {
            made.push_back(Trigger("rock" + std::to_string(i),
                                   {1.5f * static_cast<float>(i % 8), 1.5f * static_cast<float>(i / 8)}));
            made.back()->SetLayer(8);
        }
        GameObject* ship = Trigger("ship", {-1.0f, 3.3f});
        ship->SetLayer(9);
        made.push_back(ship);
        std::vector<GameObject*> bullets;
        for (int k = 0; k < 3; ++k) {
            bullets.push_back(Trigger("bullet" + std::to_string(k), {1.5f * static_cast<float>(2 * k + 1) + 0.4f, -1.0f}));
            bullets.back()->SetLayer(10);
            made.push_back(bullets.back());
        }
        log.Clear();
        for (int step = 1; step <= 30; ++step) {
            MoveTo(ship, {-1.0f + 0.37f * static_cast<float>(step), 3.3f});
            for (int k = 0; k < 3; ++k)
                MoveTo(bullets[k], {1.5f * static_cast<float>(2 * k + 1) + 0.4f, -1.0f + 0.45f * static_cast<float>(step)});
            StepPhysics();
        }
        const Events events = log.events();
        for (GameObject* go : made) Destroy(go);
        StepPhysics();
        return events;
    };
    const Events few = flight(false);
    const Events full = flight(true);
    EXPECT_EQ(few, full);
    EXPECT_GT(std::count_if(few.begin(), few.end(), [](const std::string& e) { return e.find(" enter ") != std::string::npos; }), 40);
    EXPECT_TRUE(std::any_of(few.begin(), few.end(), [](const std::string& e) { return e.rfind("ship enter bullet", 0) == 0; }));
}

// A bullet overlapping two enemies in one step switches itself off in its first enter.
enum class SwitchOff { Deactivate, DisableCollider, Destroy };

class SwitchOffInStep : public PhysicsFixture, public ::testing::WithParamInterface<SwitchOff> {};

TEST_P(SwitchOffInStep, NoCallbackAfterwardsAndTheOtherSideExits) {
    Trigger("e1", {0.3f, 0});
    Trigger("e2", {-0.3f, 0});
    GameObject* bullet = Trigger("bullet", {10, 0});
    bullet->GetComponent<ContactRecorder>()->onEnter = [&](Collider2D*) {
        switch (GetParam()) {
            case SwitchOff::Deactivate:
                bullet->SetActive(false);
                break;
            case SwitchOff::DisableCollider:
                bullet->GetComponent<BoxCollider2D>()->SetEnabled(false);
                break;
            case SwitchOff::Destroy:
                Destroy(bullet);
                break;
        }
    };
    StepPhysics();
    log.Clear();

    MoveTo(bullet, {0, 0});
    StepPhysics();
    StepPhysics();
    EXPECT_EQ(log.Matching("bullet").size(), 1u) << ::testing::PrintToString(log.events());
    EXPECT_EQ(log.Count("e1 stay bullet") + log.Count("e2 stay bullet"), 0u);
    // Each enemy either heard of the bullet and then lost it, or never heard of it.
    for (const char* e : {"e1", "e2"}) {
        const std::string name(e);
        EXPECT_EQ(log.Count(name + " enter bullet"), log.Count(name + " exit bullet")) << name;
    }
    if (GetParam() == SwitchOff::Destroy) return;

    // Taken from the pool again: a fresh start with fresh enters.
    log.Clear();
    bullet->GetComponent<ContactRecorder>()->onEnter = nullptr;
    if (GetParam() == SwitchOff::Deactivate) bullet->SetActive(true);
    if (GetParam() == SwitchOff::DisableCollider)
        bullet->GetComponent<BoxCollider2D>()->SetEnabled(true);
    StepPhysics();
    EXPECT_EQ(log.Count("bullet enter e1"), 1u);
    EXPECT_EQ(log.Count("bullet enter e2"), 1u);
    EXPECT_EQ(log.Count("e1 enter bullet"), 1u);
    EXPECT_EQ(log.Count("bullet stay e1"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, SwitchOffInStep,
                         ::testing::Values(SwitchOff::Deactivate, SwitchOff::DisableCollider,
                                           SwitchOff::Destroy));

TEST_F(ContactsTest, ChildColliderReportsToItsObjectAndToTheBodysObject) {
    GameObject* ship = Body("ship", {0, 0}, RigidbodyType2D::Kinematic);
    Record(ship);
    GameObject* beam = MakeObject("beam", ship);
    MoveTo(beam, {0, 3});
    auto* beamBox = beam->AddComponent<BoxCollider2D>();
    beamBox->SetIsTrigger(true);
    Record(beam);
    Trigger("enemy", {0, 3.2f});

    EXPECT_EQ(beamBox->attachedRigidbody(), ship->GetComponent<Rigidbody2D>());
    StepPhysics();
    EXPECT_EQ(log.events(), (Events{"beam enter enemy", "ship enter enemy", "enemy enter beam"}));

    // The ship's own collider touching too: the ship hears of the enemy once per collider.
    log.Clear();
    ship->AddComponent<BoxCollider2D>()->SetSize({1, 8});
    StepPhysics();
    EXPECT_EQ(log.Count("ship enter enemy"), 1u);
    EXPECT_EQ(log.Count("ship stay enemy"), 1u);
    EXPECT_EQ(log.Count("enemy enter ship"), 1u);
    EXPECT_EQ(log.Count("enemy stay beam"), 1u);

    // The child follows the body when the body moves.
    log.Clear();
    MoveTo(ship, {10, 0});
    StepPhysics();
    EXPECT_NEAR(beamBox->bounds().center.x, 10.0f, 1e-4f);
    EXPECT_EQ(log.Count("beam exit enemy"), 1u);
    EXPECT_EQ(log.Count("ship exit enemy"), 2u);
}

// A beam on its own body, and a beam on a child object of the ship's body (whose shape is
// placed relative to the body and rebuilt where it is).
TEST_F(ContactsTest, ResizedAndMovedEveryFrameKeepsTheContactAndSizeZeroTouchesNothing) {
    for (const bool onChild : {false, true}) {
        SCOPED_TRACE(onChild ? "child of the body" : "own body");
        log.Clear();
        GameObject* ship = Body("ship", {0, -1}, RigidbodyType2D::Kinematic);
        GameObject* beam = nullptr;
        if (onChild) {
            beam = MakeObject("beam", ship);
            MoveTo(beam, {0, 0});
            beam->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
            Record(beam);
        } else {
            beam = Trigger("beam", {0, 0});
        }
        auto* box = beam->GetComponent<BoxCollider2D>();
        GameObject* enemy = Trigger("enemy", {0, 2});
        for (int i = 0; i < 10; ++i) {
            const float h = 4.0f + 0.1f * static_cast<float>(i);
            box->SetSize({0.5f, h});
            box->SetOffset({0, h / 2});
            MoveTo(beam, {0.01f * static_cast<float>(i), 0});
            MoveTo(ship, {0.02f * static_cast<float>(i), -1});
            StepPhysics();
        }
        EXPECT_EQ(log.Count("beam enter enemy"), 1u);
        EXPECT_EQ(log.Count("beam stay enemy"), 9u);
        EXPECT_EQ(log.Matching("beam exit").size(), 0u);

        log.Clear();
        box->SetSize({0.5f, 0});
        StepPhysics();
        EXPECT_EQ(log.Count("beam exit enemy"), 1u);
        EXPECT_EQ(box->bounds().size().x, 0.0f);
        EXPECT_EQ(Physics2D::OverlapPoint({0.09f, 0}), nullptr);

        box->SetSize({0.5f, 4});
        StepPhysics();
        EXPECT_EQ(log.Count("beam enter enemy"), 1u);

        Destroy(ship);
        if (!onChild) Destroy(beam);
        Destroy(enemy);
        StepPhysics();
    }
}

// The trigger switch is kept while a collider has no shape, and holds once it has one again.
TEST_F(ContactsTest, ATriggerSwitchedWhileSizeZeroIsATriggerOnceResized) {
    GameObject* a = Body("a", {0, 0}, RigidbodyType2D::Kinematic);
    auto* box = a->AddComponent<BoxCollider2D>();
    Record(a);
    GameObject* b = Body("b", {0.5f, 0}, RigidbodyType2D::Kinematic);
    b->AddComponent<BoxCollider2D>();
    Record(b);
    box->SetSize({0, 0});
    box->SetIsTrigger(true);
    StepPhysics();
    EXPECT_EQ(log.events(), Events{});
    box->SetSize({1, 1});
    StepPhysics();
    EXPECT_EQ(log.events(), (Events{"a enter b", "b enter a"}));
}

// Colliders moved by code in small steps (inside Box2D's margins) and in jumps, switched in
// and out of the simulation, changing body type, on layers that ignore each other: after every
// step the touching pairs are exactly those whose boxes overlap.
TEST_F(ContactsTest, PairsOfCodeMovedCollidersMatchTheirShapesAfterEveryStep) {
    struct Item {
        GameObject* go;
        Collider2D* box;
        Rigidbody2D* body;  // null: a collider without a body
        bool trigger;
        Vector2 at;
    };
    RandomSource random(7);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * random.value(); };
    std::vector<Item> items;
    for (int i = 0; i < 30; ++i) {
        GameObject* go = MakeObject("c" + std::to_string(i));
        const Vector2 at(uniform(0, 8), uniform(0, 8));
        MoveTo(go, at);
        Rigidbody2D* body = nullptr;
        if (i % 3 != 2) {
            body = go->AddComponent<Rigidbody2D>();
            body->SetBodyType(i % 3 == 0 ? RigidbodyType2D::Kinematic : RigidbodyType2D::Static);
        }
        const bool trigger = i % 4 != 3;
        auto* box = go->AddComponent<BoxCollider2D>();
        box->SetIsTrigger(trigger);
        go->SetLayer(i % 5 == 0 ? 8 : 0);
        items.push_back({go, box, body, trigger, at});
    }
    Physics2D::IgnoreLayerCollision(8, 8);

    int checked = 0, touching = 0;
    for (int step = 0; step < 150; ++step) {
        for (Item& it : items) {
            const float r = random.value();
            if (r < 0.05f) {
                it.at = Vector2(uniform(0, 8), uniform(0, 8));  // a jump
            } else if (r < 0.8f) {
                it.at = it.at + Vector2(uniform(-0.04f, 0.04f), uniform(-0.04f, 0.04f));
            }
            MoveTo(it.go, it.at);
            if (it.body != nullptr && random.value() < 0.03f)
                it.body->SetSimulated(!it.body->simulated());
        }
        // Two bodies out of the simulation and back within one frame: Box2D hands their
        // broad-phase proxies back the other way round.
        Rigidbody2D* pa = items[0].body;
        Rigidbody2D* pb = items[step % 9 * 3 + 3].body;
        // Some triggers become dynamic bodies and back (their pairs change hands with Box2D).
        if (step % 10 == 5) {
            for (std::size_t i = 0; i < items.size(); i += 6) {
                Rigidbody2D* body = items[i].body;
                body->SetBodyType(body->bodyType() == RigidbodyType2D::Kinematic
                                      ? RigidbodyType2D::Dynamic
                                      : RigidbodyType2D::Kinematic);
            }
        }
        if (step % 4 == 0 && pa->simulated() && pb->simulated()) {
            pa->SetSimulated(false);
            pb->SetSimulated(false);
            pa->SetSimulated(true);
            pb->SetSimulated(true);
        }
        StepPhysics();
        for (std::size_t i = 0; i < items.size(); ++i) {
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                const Item& a = items[i];
                const Item& b = items[j];
                if (!a.trigger && !b.trigger) continue;
                const float dx = std::fabs(a.at.x - b.at.x), dy = std::fabs(a.at.y - b.at.y);
                // Box2D gives polygons a skin of 0.01 each: closer than that is a grazing touch.
                if (std::fabs(dx - 1) < 0.03f || std::fabs(dy - 1) < 0.03f) continue;
                const bool simulated = (a.body == nullptr || a.body->simulated()) &&
                                       (b.body == nullptr || b.body->simulated());
                const bool layers = a.go->layer() != 8 || b.go->layer() != 8;
                const bool expected = dx < 1 && dy < 1 && simulated && layers;
                ASSERT_EQ(a.box->IsTouching(b.box), expected)
                    << "step " << step << ": " << a.go->name() << " and " << b.go->name();
                ++checked;
                touching += expected ? 1 : 0;
            }
        }
    }
    EXPECT_GT(touching, 300);  // the scene is busy enough to mean something
    EXPECT_GT(checked, 10 * touching);
}

// Bodies whose Transform did not change are skipped by the step; one that moves only because
// something above it moved, turned, scaled or changed parents must still be followed, and so
// must its own scale while nothing above it changes.
TEST_F(ContactsTest, TriggersMovedOnlyThroughTheirParentsAreFollowed) {
    GameObject* holder = MakeObject("holder");
    GameObject* other = MakeObject("other");
    MoveTo(other, {20, 0});
    GameObject* a = Trigger("a", {0, 0}, holder);
    Trigger("b", {3, 0});
    StepPhysics();
    EXPECT_EQ(log.events(), Events{});

    struct Case {
        const char* what;
        void (*change)(GameObject* holder, GameObject* a, GameObject* other);
        bool touching;
    };
    const Case cases[] = {
        {"holder moved onto b",
         [](GameObject* h, GameObject*, GameObject*) {
             MoveTo(h, {2.5f, 0});
         },
         true},
        {"holder moved away",
         [](GameObject* h, GameObject*, GameObject*) {
             MoveTo(h, {0, 0});
         },
         false},
        {"holder scaled up",
         [](GameObject* h, GameObject*, GameObject*) {
             h->transform()->SetLocalScale(Vector3(7, 7, 1));
         },
         true},
        {"holder scaled back",
         [](GameObject* h, GameObject*, GameObject*) {
             h->transform()->SetLocalScale(Vector3::one());
         },
         false},
        {"a scaled up under the still holder",
         [](GameObject*, GameObject* a, GameObject*) {
             a->transform()->SetLocalScale(Vector3(7, 7, 1));
         },
         true},
        {"a scaled back",
         [](GameObject*, GameObject* a, GameObject*) {
             a->transform()->SetLocalScale(Vector3::one());
         },
         false},
        {"holder turned about a point off a",
         [](GameObject* h, GameObject*, GameObject*) {
             h->transform()->RotateAround(Vector3(1.5f, 0, 0), Vector3::forward(), 180);
         },
         true},
        {"a re-parented, local kept",
         [](GameObject*, GameObject* a, GameObject* o) {
             a->transform()->SetParent(o->transform(), false);
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        log.Clear();
        k.change(holder, a, other);
        StepPhysics();
        StepPhysics();  // nothing changed in between: the pair holds (or stays away)
        const Events expected = k.touching
                                    ? Events{"a enter b", "b enter a", "a stay b", "b stay a"}
                                    : Events{"a exit b", "b exit a"};
        EXPECT_EQ(log.events(), expected);
    }
}

TEST_F(ContactsTest, ADynamicTriggerAtRestStillMeetsWhatCodeMovesItOnto) {
    GameObject* a = Trigger("a", {0, 0});
    a->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Dynamic);
    Trigger("b", {5, 0});
    StepPhysics(60);  // long enough for Box2D to put a body at rest to sleep
    EXPECT_EQ(log.events(), Events{});
    MoveTo(a, {5.2f, 0});
    StepPhysics();
    EXPECT_EQ(log.events(), (Events{"a enter b", "b enter a"}));
}

// A kinematic trigger given a velocity is moved by the physics step, and one without is moved
// by code alone; switching between the two in the middle of a contact keeps it going, with a
// dynamic body and with another kinematic trigger alike.
TEST_F(ContactsTest, AKinematicTriggerKeepsItsContactsWhenItsVelocityStartsAndStops) {
    // The order between the two pairs is not pinned, only each pair's steps.
    auto sorted = [this] {
        Events got = log.events();
        std::sort(got.begin(), got.end());
        log.Clear();
        return got;
    };
    GameObject* a = Trigger("a", {0, 0});
    Trigger("b", {0.6f, 0});
    GameObject* c = Trigger("c", {-0.6f, 0});  // b and c do not touch
    c->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Dynamic);
    StepPhysics();
    EXPECT_EQ(sorted(), (Events{"a enter b", "a enter c", "b enter a", "c enter a"}));
    auto* rb = a->GetComponent<Rigidbody2D>();
    for (const Vector2 v : {Vector2(0.5f, 0), Vector2(0, 0), Vector2(-0.5f, 0), Vector2(0, 0)}) {
        rb->SetVelocity(v);
        StepPhysics();
        EXPECT_EQ(sorted(), (Events{"a stay b", "a stay c", "b stay a", "c stay a"})) << v.x;
    }
    EXPECT_NEAR(a->transform()->position().x, 0.0f, 1e-4f);
}

TEST_F(ContactsTest, CollisionEnterForTwoDynamicBodies) {
    GameObject* a = Body("a", {-2, 0}, RigidbodyType2D::Dynamic);
    GameObject* b = Body("b", {2, 0}, RigidbodyType2D::Dynamic);
    a->AddComponent<CircleCollider2D>();
    b->AddComponent<CircleCollider2D>();
    ContactRecorder* ra = Record(a);
    Record(b);
    a->GetComponent<Rigidbody2D>()->SetVelocity({5, 0});
    b->GetComponent<Rigidbody2D>()->SetVelocity({-5, 0});

    StepPhysics(40);
    EXPECT_EQ(log.events(), (Events{"a collide b", "b collide a"}));
    const Collision2D& c = ra->lastCollision;
    EXPECT_EQ(c.otherCollider, a->GetComponent<Collider2D>());
    EXPECT_EQ(c.rigidbody, b->GetComponent<Rigidbody2D>());
    ASSERT_GE(c.contactCount(), 1);
    EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_NEAR(c.contacts[0].normal.x, -1.0f, 1e-3f);  // from b towards a
    EXPECT_NEAR(c.relativeVelocity.x, -10.0f, 0.5f);    // b's velocity minus a's
    // They bounced apart and the transforms followed the bodies.
    EXPECT_LT(a->transform()->position().x, b->transform()->position().x);
}

TEST_F(ContactsTest, AnExceptionInOneCallbackIsLoggedAndTheOthersStillRun) {
    GameObject* a = Trigger("a", {0, 0});
    Trigger("b", {0.5f, 0});
    a->GetComponent<ContactRecorder>()->onEnter = [](Collider2D*) {
        throw std::runtime_error("boom");
    };
    StepPhysics();
    EXPECT_EQ(log.events(), (Events{"a enter b", "b enter a"}));
    EXPECT_EQ(ErrorCount("boom"), 1u);
}

// Dispatch passes over objects with no contact listener; one that gains or loses a listener
// while a contact goes on is heard from, or silent, from the next step on.
TEST_F(ContactsTest, AListenerAddedOrRemovedDuringAContactFollowsIt) {
    GameObject* target = Body("target", {0, 0}, RigidbodyType2D::Kinematic);
    target->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
    Trigger("probe", {0.5f, 0});
    StepPhysics();
    EXPECT_EQ(log.events(), (Events{"probe enter target"}));

    log.Clear();
    ContactRecorder* late = Record(target);
    StepPhysics();
    EXPECT_EQ(log.Count("target stay probe"), 1u);
    EXPECT_EQ(log.Count("probe stay target"), 1u);

    log.Clear();
    target->RemoveComponent(late);
    StepPhysics(3);
    EXPECT_EQ(log.Count("target stay probe"), 0u);
    EXPECT_EQ(log.Count("probe stay target"), 3u);

    log.Clear();
    Record(target);
    MoveTo(target, {10, 0});
    StepPhysics();
    EXPECT_EQ(log.Count("target exit probe"), 1u);
    EXPECT_EQ(log.Count("probe exit target"), 1u);
}

TEST_F(ContactsTest, NoPhysicsStepsWhileTheTimeScaleIsZero) {
    GameObject* ball = Body("ball", {0, 0}, RigidbodyType2D::Dynamic);
    ball->AddComponent<CircleCollider2D>()->SetIsTrigger(true);
    ball->GetComponent<Rigidbody2D>()->SetVelocity({1, 0});
    Record(ball);
    Trigger("zone", {0.2f, 0});
    Time::SetTimeScale(0.0f);
    const std::uint64_t before = Physics2D::stepCount();

    StepPhysics(30);
    EXPECT_EQ(Physics2D::stepCount(), before);
    EXPECT_EQ(ball->transform()->position().x, 0.0f);
    EXPECT_EQ(log.events(), Events{});

    Time::SetTimeScale(1.0f);
    StepPhysics();
    EXPECT_EQ(Physics2D::stepCount(), before + 1);
    EXPECT_EQ(log.Count("ball enter zone"), 1u);
    EXPECT_NEAR(ball->transform()->position().x, 0.02f, 1e-5f);
}

}  // namespace
}  // namespace engine::testing

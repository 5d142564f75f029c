// Transforms: world and local values, re-parenting, sibling order, paths.
#include "support/engine_fixture.h"

namespace engine {
namespace {

using testing::EngineFixture;

class ObjectTransformTest : public EngineFixture {};

// For values that pass through rotations, where rounding makes exact equality unreliable.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Compares without a tolerance, for results that must agree to the last bit, so even a different
// order of additions can fail it.
void ExpectExact(Vector3 a, Vector3 b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

TEST_F(ObjectTransformTest, WorldValuesFollowTheParentChain) {
    Transform* p = MakeObject("P")->transform();
    p->SetPosition(Vector3(10, 0, 0));
    p->SetRotation(Quaternion::Euler(0, 0, 90));
    p->SetLocalScale(Vector3(2, 2, 1));
    Transform* c = MakeObject("C", p->gameObject())->transform();
    c->SetLocalPosition(Vector3(1, 0, 0));

    // The child's (1, 0, 0) is scaled to (2, 0, 0), turned by 90 degrees to (0, 2, 0) and moved by
    // the parent to (10, 2, 0).
    ExpectNear(c->position(), Vector3(10, 2, 0));
    ExpectNear(c->up(), Vector3(-1, 0, 0));
    ExpectNear(c->lossyScale(), Vector3(2, 2, 1));
    ExpectNear(p->InverseTransformPoint(c->position()), Vector3(1, 0, 0));
    ExpectNear(c->localToWorldMatrix().MultiplyPoint(Vector3(0.5f, 0, 0)), c->TransformPoint(Vector3(0.5f, 0, 0)));
    ExpectNear(c->worldToLocalMatrix().MultiplyPoint(c->position()), Vector3(0, 0, 0));

    // The way back: less the parent's position it is (0, 4, 0), turned back (4, 0, 0), and divided
    // by the scale of 2 it gives the local (2, 0, 0).
    c->SetPosition(Vector3(10, 4, 0));
    ExpectNear(c->localPosition(), Vector3(2, 0, 0));
    c->Translate(Vector3(1, 0, 0));  // along its own x, which points up in the world
    // The step follows the child's turned axis but not the parent's scale: one unit moves it by 1
    // in the world, not by 2.
    ExpectNear(c->position(), Vector3(10, 5, 0));
    c->Translate(Vector3(1, 0, 0), Space::World);
    ExpectNear(c->position(), Vector3(11, 5, 0));
}

// Parents that neither turn nor scale add their position alone (exactly); turning or scaling
// parents above or below them still count.
TEST_F(ObjectTransformTest, ParentsThatOnlyMoveAddTheirPositionExactly) {
    Transform* g = MakeObject("G")->transform();
    Transform* p = MakeObject("P", g->gameObject())->transform();
    Transform* c = MakeObject("C", p->gameObject())->transform();
    g->SetLocalPosition(Vector3(1.5f, -2.25f, 0.5f));
    p->SetLocalPosition(Vector3(0.1f, 0.2f, 0.3f));
    c->SetLocalPosition(Vector3(0.7f, -0.3f, 0.0f));
    // A turn of the child's own must not move the child, nor stop the parents' positions from
    // being added exactly.
    c->SetLocalRotation(Quaternion::Euler(0, 0, 30));
    // The brackets matter: float sums depend on their order, and this is the order from the child
    // up, first P's position and then G's.
    const Vector3 world((0.7f + 0.1f) + 1.5f, (-0.3f + 0.2f) + -2.25f, (0.0f + 0.3f) + 0.5f);
    ExpectExact(c->position(), world);
    ExpectExact(c->localToWorldMatrix().GetPosition(), world);
    const Quaternion turn = c->rotation();
    EXPECT_EQ(turn.z, c->localRotation().z);
    EXPECT_EQ(turn.w, c->localRotation().w);
    c->SetPosition(Vector3(2.0f, -1.0f, 1.0f));
    // Going back, the positions come off from the root down, G before P; the other order could
    // differ in the last bit.
    ExpectExact(c->localPosition(), (Vector3(2.0f, -1.0f, 1.0f) - g->localPosition()) - p->localPosition());

    struct Case {
        const char* what;
        Quaternion gTurn, pTurn;
        Vector3 gScale, pScale;
        // In "turned below", (1, 0, 0) is scaled by 2 and turned by 90 degrees to (0, 2, 0). In
        // "scaled above", only G's factor of 3 applies.
        Vector3 world;  // of C at local (1, 0, 0) with G and P at the origin
    };
    const Case cases[] = {
        {"turned below", Quaternion::identity(), Quaternion::Euler(0, 0, 90), Vector3::one(), Vector3(2, 2, 1), {0, 2, 0}},
        {"scaled above", Quaternion::identity(), Quaternion::identity(), Vector3(3, 1, 1), Vector3::one(), {3, 0, 0}},
        {"turned above", Quaternion::Euler(0, 0, -90), Quaternion::identity(), Vector3::one(), Vector3::one(), {0, -1, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Positions go to zero so that the result shows only the effect of turning and scaling.
        g->SetLocalPosition(Vector3::zero());
        p->SetLocalPosition(Vector3::zero());
        g->SetLocalRotation(k.gTurn);
        p->SetLocalRotation(k.pTurn);
        g->SetLocalScale(k.gScale);
        p->SetLocalScale(k.pScale);
        c->SetLocalPosition(Vector3(1, 0, 0));
        ExpectNear(c->position(), k.world);
        ExpectNear(c->localToWorldMatrix().GetPosition(), k.world);
        ExpectNear(p->InverseTransformPoint(c->position()), Vector3(1, 0, 0));
        // C still has its own 30 degree turn from above, so the expected rotation is G's turn,
        // then P's, then C's.
        ExpectNear(c->rotation() * Vector3::right(), (k.gTurn * k.pTurn * c->localRotation()) * Vector3::right());
    }
}

// World values are kept between reads. Each change on the chain must show at once in every
// value, equal to what a fresh copy of the chain (nothing kept yet) computes.
TEST_F(ObjectTransformTest, KeptWorldValuesFollowEveryChangeOnTheChain) {
    // G, P and C form the chain from root to child. Q is a separate, unevenly scaled root that
    // some cases use as P's new parent.
    struct Chain {
        Transform *g, *p, *c, *q;
    };
    auto build = [&] {
        Chain k{MakeObject("G")->transform(), nullptr, nullptr, MakeObject("Q")->transform()};
        k.p = MakeObject("P", k.g->gameObject())->transform();
        k.c = MakeObject("C", k.p->gameObject())->transform();
        k.g->SetLocalPosition(Vector3(1.5f, -2.25f, 0.5f));
        k.g->SetLocalRotation(Quaternion::Euler(0, 0, 30));
        k.p->SetLocalPosition(Vector3(0.1f, 0.2f, 0.3f));
        k.c->SetLocalPosition(Vector3(0.7f, -0.3f, 0.0f));
        k.c->SetLocalRotation(Quaternion::Euler(0, 0, 10));
        k.q->SetLocalPosition(Vector3(-3, 4, 0));
        k.q->SetLocalScale(Vector3(2, 0.5f, 1));
        return k;
    };
    // The same hierarchy and local values, built anew.
    auto twin = [&](const Transform* c) {
        std::vector<const Transform*> chain;
        // Climbs from the child to the root and inserts each level at the front, so parents come
        // before children and can be built in that order.
        for (const Transform* t = c; t != nullptr; t = t->parent()) chain.insert(chain.begin(), t);
        Transform* made = nullptr;
        for (const Transform* t : chain) {
            // `made` is null only for the first level, which becomes a root; each later one is
            // placed under the level just built.
            Transform* n = MakeObject("twin", made ? made->gameObject() : nullptr)->transform();
            n->SetLocalPosition(t->localPosition());
            n->SetLocalRotation(t->localRotation());
            n->SetLocalScale(t->localScale());
            made = n;
        }
        return made;
    };
    // Exact equality is asked for because both chains hold the same local values and should go
    // through the same arithmetic; a tolerance could hide a stale value.
    auto expectSame = [](const Transform* a, const Transform* b) {
        ExpectExact(a->position(), b->position());
        EXPECT_TRUE(a->rotation().Equals(b->rotation()));
        ExpectExact(a->lossyScale(), b->lossyScale());
        const AffineMatrix ma = a->localToWorldMatrix(), mb = b->localToWorldMatrix();
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) EXPECT_EQ(ma.m[r][k], mb.m[r][k]) << r << "," << k;
    };
    struct Case {
        const char* what;
        // A plain function pointer is enough: the lambdas capture nothing and get the chain as an
        // argument.
        void (*change)(Chain&);
    };
    const Case cases[] = {
        {"root turned", [](Chain& k) { k.g->SetLocalRotation(Quaternion::Euler(0, 0, -75)); }},
        {"middle scaled", [](Chain& k) { k.p->SetLocalScale(Vector3(3, 2, 1)); }},
        {"root moved", [](Chain& k) { k.g->Translate(Vector3(0.25f, 0.5f, 0)); }},
        {"middle re-parented, local kept", [](Chain& k) { k.p->SetParent(k.q, false); }},
        {"middle re-parented, world kept", [](Chain& k) { k.p->SetParent(k.q, true); }},
        {"child made a root", [](Chain& k) { k.p->DetachChildren(); }},
        {"child itself turned", [](Chain& k) { k.c->Rotate(Vector3(0, 0, 15)); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A new chain for each case, so the changes do not pile up.
        Chain k = build();
        // Taken before anything is read, so the check after the first comparison can show that
        // reading leaves the stamp alone.
        const std::uint64_t before = k.c->worldStamp();
        expectSame(k.c, twin(k.c));            // fills what is kept
        EXPECT_EQ(k.c->worldStamp(), before);  // reading changes nothing
        test.change(k);
        EXPECT_NE(k.c->worldStamp(), before);
        // The twin must be rebuilt after the change, because the first one copied the old local
        // values and parents.
        expectSame(k.c, twin(k.c));
    }
}

// The one-write turn and step gives exactly the values of the two writes it stands for, on a
// root and under a turned, scaled parent, along its own axes and the world's, and it counts
// as a change for the world stamp and hasChanged.
TEST_F(ObjectTransformTest, RotationAndTranslationAtOnceMatchTheTwoWrites) {
    Transform* parent = MakeObject("P")->transform();
    parent->SetPosition(Vector3(3, -1, 0));
    parent->SetRotation(Quaternion::Euler(0, 0, 35));
    parent->SetLocalScale(Vector3(2, 0.5f, 1));
    const Quaternion turn = Quaternion::Euler(0, 0, -20);
    const Vector3 step(0.3f, 1.7f, 0);
    // The cast gives both entries the type Transform*, which the braced list needs; null stands
    // for the case without a parent.
    for (Transform* above : {static_cast<Transform*>(nullptr), parent}) {
        for (const Space space : {Space::Self, Space::World}) {
            SCOPED_TRACE(::testing::Message() << (above ? "under a parent" : "root") << (space == Space::Self ? ", self" : ", world"));
            Transform* a = MakeObject("A", above ? above->gameObject() : nullptr)->transform();
            Transform* b = MakeObject("B", above ? above->gameObject() : nullptr)->transform();
            // Both start from the same pose, and the changed flag is cleared, so a flag found set
            // at the end comes from the combined call.
            for (Transform* t : {a, b}) {
                t->SetPosition(Vector3(0.5f, 2.25f, 0));
                t->SetRotation(Quaternion::Euler(0, 0, 50));
                t->SetHasChanged(false);
            }
            // The order matters for Space::Self: the turn comes first, so the step follows the new
            // axes.
            a->SetRotation(turn);
            a->Translate(step, space);
            const std::uint64_t before = b->worldStamp();
            b->SetRotationAndTranslate(turn, step, space);
            ExpectExact(b->localPosition(), a->localPosition());
            EXPECT_TRUE(b->localRotation().Equals(a->localRotation()));
            EXPECT_NE(b->worldStamp(), before);
            EXPECT_TRUE(b->hasChanged());
        }
    }
}

// World points and rotations walk the chain without recursing; a chain deeper than the
// levels gathered for the way back down must give what the levels taken one by one give.
TEST_F(ObjectTransformTest, PointTransformsThroughDeepChains) {
    for (const int depth : {3, 16, 17, 40}) {
        SCOPED_TRACE(depth);
        std::vector<Transform*> chain;
        for (int i = 0; i < depth; ++i) {
            Transform* t = MakeObject("L", chain.empty() ? nullptr : chain.back()->gameObject())->transform();
            // The offsets vary with the level, so a level skipped or taken twice is likely to
            // change the result.
            t->SetLocalPosition(Vector3(0.25f * float(i % 5), -0.5f, 0.125f * float(i % 3)));
            // Levels 1, 5, 9 and so on are turned and levels 2, 8, 14 and so on are scaled. No
            // level has both, and many only move, so the chain mixes all three kinds.
            if (i % 4 == 1) t->SetLocalRotation(Quaternion::Euler(0, 0, 7.0f * float(i)));
            if (i % 6 == 2) t->SetLocalScale(Vector3(2, 0.5f, 1));
            chain.push_back(t);
        }
        const Vector3 p(0.3f, -1.7f, 0.9f);
        Vector3 up = p, down = p;
        // From the deepest level up to the root, each one scales the point, turns it and then adds
        // its position. This is the reference for TransformPoint.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Transform* t = *it;
            up = t->localPosition() + t->localRotation() * Vector3::Scale(t->localScale(), up);
        }
        // The inverse runs from the root down and undoes each level backwards: subtract the
        // position, turn back, divide by the scale. The scales used are never zero, so the
        // division is defined.
        for (const Transform* t : chain) {
            const Vector3 q = Quaternion::Inverse(t->localRotation()) * (down - t->localPosition());
            down = Vector3(q.x / t->localScale().x, q.y / t->localScale().y, q.z / t->localScale().z);
        }
        Quaternion turn = Quaternion::identity();
        // Each child's turn is multiplied on the right of its parent's; the other order would give
        // a different rotation in general.
        for (const Transform* t : chain) turn = turn * t->localRotation();
        ExpectNear(chain.back()->TransformPoint(p), up);
        ExpectNear(chain.back()->InverseTransformPoint(p), down);
        ExpectNear(chain.back()->rotation() * Vector3(1, 2, 3), turn * Vector3(1, 2, 3));
        ExpectNear(chain.back()->InverseTransformPoint(chain.back()->TransformPoint(p)), p);
    }
}

TEST_F(ObjectTransformTest, SetParentKeepsWorldOrLocalValues) {
    Transform* p = MakeObject("P")->transform();
    p->SetPosition(Vector3(5, 5, 0));
    p->SetRotation(Quaternion::Euler(0, 0, 45));
    p->SetLocalScale(Vector3(2, 2, 2));

    Transform* keepWorld = MakeObject("W")->transform();
    keepWorld->SetPosition(Vector3(1, 2, 0));
    // By default the world values are kept. Under a parent turned by 45 degrees and scaled by 2,
    // the local values must change to cancel that out.
    keepWorld->SetParent(p);
    ExpectNear(keepWorld->position(), Vector3(1, 2, 0));
    EXPECT_NEAR(keepWorld->eulerAngles().z, 0.0f, 1e-3f);
    ExpectNear(keepWorld->lossyScale(), Vector3(1, 1, 1));

    Transform* keepLocal = MakeObject("L")->transform();
    keepLocal->SetPosition(Vector3(1, 0, 0));
    // With false the local values stay, so the object moves in the world to the place where the
    // parent puts the point (1, 0, 0).
    keepLocal->SetParent(p, false);
    ExpectNear(keepLocal->localPosition(), Vector3(1, 0, 0));
    ExpectNear(keepLocal->position(), p->TransformPoint(Vector3(1, 0, 0)));

    // Leaving the parent keeps the world position too, so the trip in and out ends where it began.
    keepWorld->SetParent(nullptr);
    ExpectNear(keepWorld->position(), Vector3(1, 2, 0));
    EXPECT_EQ(keepWorld->parent(), nullptr);
}

TEST_F(ObjectTransformTest, HierarchyOrderPathsAndCycles) {
    GameObject* root = MakeObject("Root");
    GameObject* a = MakeObject("A", root);
    GameObject* b = MakeObject("B", root);
    GameObject* c = MakeObject("C", root);
    GameObject* deep = MakeObject("Deep", b);
    Transform* r = root->transform();

    // The order becomes C, A, B. Moving A past the end then gives C, B, A, so A lands at index 2.
    c->transform()->SetAsFirstSibling();
    EXPECT_EQ(r->GetChild(0), c->transform());
    a->transform()->SetSiblingIndex(99);
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 2);
    // There are three children, so index 3 is out of range and gives null.
    EXPECT_EQ(r->GetChild(3), nullptr);
    EXPECT_EQ(r->Find("B/Deep"), deep->transform());
    EXPECT_EQ(r->Find("B/Nope"), nullptr);

    // Would place the root below its own grandchild and close a loop. It must be refused with one
    // error, leaving the hierarchy as it was.
    r->SetParent(deep->transform());
    EXPECT_EQ(r->parent(), nullptr);
    EXPECT_EQ(ErrorCount("descendant"), 1u);
    EXPECT_TRUE(deep->transform()->IsChildOf(r));
}

// Counts its switches, so a test sees how often the activity changed and not only the latest
// state.
class Counter : public Behaviour {
    ENGINE_BEHAVIOUR(Counter, Behaviour)
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    int enables = 0;
    int disables = 0;
};

TEST_F(ObjectTransformTest, ActivityFollowsTheNewParent) {
    GameObject* off = MakeObject("Off");
    off->SetActive(false);
    Counter* counter = MakeWith<Counter>("Mover");
    counter->transform()->SetParent(off->transform());
    EXPECT_FALSE(counter->gameObject()->activeInHierarchy());
    // Moving under an inactive parent disables the behaviour during SetParent itself; no frame
    // runs in between.
    EXPECT_EQ(counter->disables, 1);
    counter->transform()->SetParent(nullptr);
    // One for its creation and one for leaving the inactive parent.
    EXPECT_EQ(counter->enables, 2);
}

// A transform subclass, as the UI's rect transform is.
class BoxTransform : public Transform {
    ENGINE_COMPONENT(BoxTransform, Transform)
    Vector2 size;
    int changes = 0;

protected:
    // The test calls SetLocalPosition and expects this hook to have run, so a subclass can react
    // to changes of its local values.
    void OnLocalChanged() override { ++changes; }
};

TEST_F(ObjectTransformTest, TransformSubclassReplacesTheTransformInPlace) {
    GameObject* parent = MakeObject("Parent");
    GameObject* go = MakeObject("Panel", parent);
    GameObject* child = MakeObject("Label", go);
    go->transform()->SetLocalPosition(Vector3(3, 4, 0));
    // Points at the plain transform that is about to be replaced, so it shows that the old
    // component really ends.
    Ref<Transform> old = go->transform();

    // An object has one transform, so adding a subclass swaps it. Position, parent, sibling place
    // and children must all carry over to the new one.
    auto* box = go->AddComponent<BoxTransform>();
    EXPECT_EQ(go->transform(), box);
    EXPECT_FALSE(old) << "the plain transform is gone";
    EXPECT_EQ(box->localPosition(), Vector3(3, 4, 0));
    EXPECT_EQ(box->parent(), parent->transform());
    EXPECT_EQ(parent->transform()->GetChild(0), box);
    // The child's link must lead to the new transform, or it would still point at the one that is
    // gone.
    EXPECT_EQ(child->transform()->parent(), box);
    EXPECT_EQ(go->GetComponent<BoxTransform>(), box);
    box->SetLocalPosition(Vector3(1, 1, 0));
    // At least one, not exactly one, because the swap itself may have raised the count already.
    EXPECT_GE(box->changes, 1);

    box->size = Vector2(100, 50);
    GameObject* copy = Instantiate(go);
    // The copy must be made with the subclass, not a plain Transform, and carry its own `size` and
    // the child along.
    auto* copiedBox = dynamic_cast<BoxTransform*>(copy->transform());
    ASSERT_NE(copiedBox, nullptr);
    EXPECT_EQ(copiedBox->size, Vector2(100, 50));
    EXPECT_EQ(copiedBox->childCount(), 1);
    EXPECT_EQ(go->AddComponent<Transform>(), nullptr) << "a second plain transform is refused";
}

}  // namespace
}  // namespace engine

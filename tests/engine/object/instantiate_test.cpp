// Instantiate: copies by value, internal references remapped, external ones kept.
#include "support/engine_fixture.h"

namespace engine {
namespace {

using testing::EngineFixture;

// A typed resource reference: copies share the resource.
class TestAssetRef : public ResourceSlot {
public:
    std::string GetPath() const override { return path; }
    // Each call makes a new shared int, so the pointer tells loads apart: a copy that loaded the
    // path again would hold a different `asset` from the original's.
    void SetPath(std::string_view p) override {
        path = std::string(p);
        asset = std::make_shared<int>(42);
    }
    std::string path;
    std::shared_ptr<int> asset;
};

// Has no behaviour of its own; it is only something for typed references to point at.
class Marker : public Behaviour {
    ENGINE_BEHAVIOUR(Marker, Behaviour)
};

// A plain record, neither a component nor a strategy. Its VisitFields lets the copy reach the
// reference inside it when records are kept in a list.
struct Waypoint {
    Vector3 at;
    Ref<Marker> marker;
    void VisitFields(FieldVisitor& v) {
        v("at", at);
        v("marker", marker);
    }
};

// A strategy with a reference of its own, so a deep copy of it must also remap `follow` and not
// merely copy the speed.
class Movement : public Strategy {
    ENGINE_STRATEGY(Movement, Strategy)
    float speed = 1.0f;
    Ref<GameObject> follow;
    void VisitFields(FieldVisitor& v) override {
        v("speed", speed);
        v("follow", follow);
    }
};

class Holder : public Behaviour {
    ENGINE_BEHAVIOUR(Holder, Behaviour)
    void Awake() override { awakeSawInside = inside.get() != nullptr && inside->gameObject()->transform()->root() == transform()->root(); }
    // Each visited field stands for one copying rule: references inside and outside the copied
    // tree, records in a list, an owned strategy, a shared one, a resource and plain values.
    // `awakeSawInside` is left out because it is a result, not data.
    void VisitFields(FieldVisitor& v) override {
        // The base visit keeps Behaviour's own fields in the walk; an override replaces it
        // otherwise.
        Behaviour::VisitFields(v);
        v("inside", inside);
        v("outside", outside);
        v("self", self);
        v("path", path);
        v("movement", movement);
        // Same type as `movement`, but this call marks the pointer as shared, so the copy keeps
        // the original's instance where `movement` gets a new one.
        v.SharedStrategy("shared", shared);
        v("asset", asset);
        v("numbers", numbers);
    }
    Ref<Marker> inside;
    Ref<GameObject> outside;
    Ref<GameObject> self;
    std::vector<Waypoint> path;
    std::shared_ptr<Movement> movement;
    std::shared_ptr<Movement> shared;
    TestAssetRef asset;
    std::vector<int> numbers;
    // The test assigns the original's `inside` only after AddComponent returns, so a true value on
    // the copy comes from its own Awake, run with the reference already remapped.
    bool awakeSawInside = false;
};

class ObjectInstantiateTest : public EngineFixture {};

TEST_F(ObjectInstantiateTest, CopiesByValueRemapsInsideAndKeepsOutsideReferences) {
    // A root of its own, outside the Enemy tree, so references to it must still point at the same
    // object after the copy.
    GameObject* world = MakeObject("World");
    GameObject* root = MakeObject("Enemy");
    GameObject* child = MakeObject("Gun", root);
    Marker* marker = child->AddComponent<Marker>();
    Holder* h = root->AddComponent<Holder>();
    h->inside = marker;
    h->outside = world;
    h->self = root;
    h->path = {{Vector3(1, 2, 0), marker}};
    h->movement = std::make_shared<Movement>();
    h->movement->follow = child;
    h->shared = std::make_shared<Movement>();
    h->asset.SetPath("Data/Thing");
    h->numbers = {1, 2, 3};

    // Given a component, Instantiate copies its whole object with the children and returns the
    // matching component of the copy.
    Holder* copy = Instantiate(h);
    ASSERT_NE(copy, nullptr);
    GameObject* copyRoot = copy->gameObject();
    EXPECT_EQ(copyRoot->name(), "Enemy(Clone)");
    // Only the root's name gets "(Clone)"; the child is still found as "Gun".
    Marker* copyMarker = copyRoot->transform()->Find("Gun")->GetComponent<Marker>();
    ASSERT_NE(copyMarker, nullptr);

    EXPECT_EQ(copy->inside.get(), copyMarker);
    EXPECT_EQ(copy->self.get(), copyRoot);
    EXPECT_EQ(copy->outside.get(), world);
    EXPECT_EQ(copy->path[0].marker.get(), copyMarker) << "references inside records in lists";
    EXPECT_TRUE(copy->awakeSawInside) << "Awake runs after remapping";

    ASSERT_NE(copy->movement, nullptr);
    EXPECT_NE(copy->movement, h->movement) << "inline strategy is deep-copied";
    EXPECT_EQ(copy->movement->follow.get(), copyMarker->gameObject());
    EXPECT_EQ(h->movement->follow.get(), child) << "the original is untouched";
    EXPECT_EQ(copy->shared, h->shared) << "declared shared";
    EXPECT_EQ(copy->asset.asset, h->asset.asset) << "resources stay shared";

    // Changing the copy's list and record must leave the original at three numbers and (1, 2, 0),
    // which proves that the containers are not shared.
    copy->numbers.push_back(4);
    copy->path[0].at = Vector3(9, 9, 0);
    EXPECT_EQ(h->numbers.size(), 3u);
    EXPECT_EQ(h->path[0].at, Vector3(1, 2, 0));
}

TEST_F(ObjectInstantiateTest, PlacementAndParent) {
    GameObject* original = MakeObject("Bullet");
    original->transform()->SetPosition(Vector3(5, 0, 0));
    original->SetTag("Player");
    original->SetLayer(8);
    GameObject* holder = MakeObject("Holder");
    holder->transform()->SetPosition(Vector3(0, 10, 0));

    // Without a parent or a placement the copy keeps the original's own values, tag and layer
    // included.
    GameObject* loose = Instantiate(original);
    EXPECT_EQ(loose->transform()->position(), Vector3(5, 0, 0));
    EXPECT_EQ(loose->tag(), "Player");
    EXPECT_EQ(loose->layer(), 8);

    // The local position (5, 0, 0) is kept and read under a parent at (0, 10, 0), which gives (5,
    // 10, 0) in the world.
    GameObject* local = Instantiate(original, holder->transform());
    EXPECT_EQ(local->transform()->parent(), holder->transform());
    EXPECT_EQ(local->transform()->position(), Vector3(5, 10, 0)) << "local values kept under the parent";

    // A position passed in is a world position even with a parent: the result is (1, 1, 0), not
    // (1, 11, 0). The angle is compared with a tolerance because it goes through a quaternion.
    GameObject* placed = Instantiate(original, Vector3(1, 1, 0), Quaternion::Euler(0, 0, 90), holder->transform());
    EXPECT_EQ(placed->transform()->position(), Vector3(1, 1, 0));
    EXPECT_NEAR(placed->transform()->eulerAngles().z, 90.0f, 1e-3f);
}

}  // namespace
}  // namespace engine

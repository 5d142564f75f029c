// Weak handles and destroy: what reads as none, and when.
#include <unordered_map>

#include "support/engine_fixture.h"

namespace engine {
namespace {

using testing::EngineFixture;

// This interface lies outside the engine's class tree: it knows nothing of Behaviour or Object.
// Target inherits it as a second base, which lets the first test hold a handle through a type that
// the engine did not define.
struct IHealth {
    virtual ~IHealth() = default;
    virtual int health() const = 0;
};

class Target : public Behaviour, public IHealth {
    ENGINE_BEHAVIOUR(Target, Behaviour)
    int health() const override { return 7; }
};

// Adds nothing to the fixture; the name only groups the tests below, which share its helpers for
// making objects and stepping frames.
class ObjectHandlesTest : public EngineFixture {};

TEST_F(ObjectHandlesTest, DestroyedReadsAsNoneThroughEveryHandleWhileSwitchedOffDoesNot) {
    GameObject* parent = MakeObject("Parent");
    GameObject* go = MakeObject("Go", parent);
    Target* target = go->AddComponent<Target>();
    Ref<GameObject> goRef = go;
    Ref<Transform> transformRef = go->transform();
    Ref<Target> targetRef = target;
    Ref<Behaviour> behaviourRef = targetRef;
    // The cast picks the IHealth base of the same object. A handle made this way must still notice
    // when the Target dies, although IHealth carries no engine data.
    Ref<IHealth> healthRef = static_cast<IHealth*>(target);
    // Captures the handles by reference and reads them afresh on each call, so each result is a
    // snapshot of that moment in a fixed order.
    auto all = [&] {
        return std::vector<bool>{bool(goRef), bool(transformRef), bool(targetRef),
                                 bool(behaviourRef), bool(healthRef)};
    };
    // Five entries, one for each handle read in all(); a handle added there needs both sizes
    // raised, or the vectors never compare equal.
    const std::vector<bool> alive(5, true), none(5, false);

    // Switching off both the object and the behaviour, with a frame run after it, must leave the
    // handles readable and the object usable through them.
    go->SetActive(false);
    target->SetEnabled(false);
    Step();
    EXPECT_EQ(all(), alive);
    EXPECT_EQ(healthRef->health(), 7);

    Destroy(go);
    EXPECT_EQ(all(), alive) << "destroy is deferred to the end of the frame";
    // The hierarchy follows the same rule as the handles: the child stays linked until the frame
    // ends, and only the Step below brings the count from 1 to 0.
    EXPECT_EQ(parent->transform()->childCount(), 1);
    Step();
    EXPECT_EQ(all(), none);
    EXPECT_TRUE(goRef == nullptr);
    EXPECT_EQ(parent->transform()->childCount(), 0);
}

TEST_F(ObjectHandlesTest, DestroyImmediateAndComponentDestroy) {
    GameObject* a = MakeObject("A");
    Ref<Target> onA = a->AddComponent<Target>();
    Ref<GameObject> aRef = a;
    // Destroying a component takes only that component. Its object must live on, and GetComponent
    // must stop finding it once the deferred destroy has run.
    Destroy(onA.get());
    Step();
    EXPECT_FALSE(onA);
    EXPECT_TRUE(aRef);
    EXPECT_EQ(a->GetComponent<Target>(), nullptr);

    GameObject* b = MakeObject("B");
    Ref<GameObject> child = MakeObject("BChild", b);
    Ref<GameObject> bRef = b;
    // No Step follows, so the object and its child must both read as none by the time this call
    // returns.
    DestroyImmediate(b);
    EXPECT_FALSE(bRef);
    EXPECT_FALSE(child);
}

TEST_F(ObjectHandlesTest, DelayedDestroyRunsOnScaledTime) {
    Ref<GameObject> go = MakeObject("Later");
    Destroy(go.get(), 0.5f);
    // A frame is 1/60 s, so 29 frames make about 0.483 s, just short of the 0.5 s delay.
    Step(29);
    EXPECT_TRUE(go);
    Time::SetTimeScale(0.0f);
    Step(100);
    EXPECT_TRUE(go) << "scaled time is frozen";
    Time::SetTimeScale(1.0f);
    // The 100 frozen frames added no scaled time, so this is the 30th frame that counts and it
    // reaches 0.5 s.
    Step(1);
    EXPECT_FALSE(go);
}

TEST_F(ObjectHandlesTest, OneDestroyBatchKeepsTheSurvivorsInTheirOrder) {
    // Roots R0..R5, the odd ones with children C0..C3, one of which has a grandchild.
    std::vector<GameObject*> roots;
    for (int i = 0; i < 6; ++i) roots.push_back(MakeObject("R" + std::to_string(i)));
    // Fetched while R0 is still alive, because R0 is in the first batch and cannot be asked for
    // its scene later.
    Scene* scene = roots[0]->scene();
    std::vector<GameObject*> kids;
    // All four children go under R1, which survives the first batch, so their order can be checked
    // after it.
    for (int i = 0; i < 4; ++i) kids.push_back(MakeObject("C" + std::to_string(i), roots[1]));
    MakeObject("G", kids[2]);
    // Puts a space after each name, the last one too, which is why the expected strings end in a
    // space.
    auto names = [](const std::vector<GameObject*>& list) {
        std::string out;
        for (GameObject* go : list) out += go->name() + " ";
        return out;
    };
    auto childNames = [](GameObject* go) {
        std::string out;
        for (Transform* t : go->transform()->children()) out += t->name() + " ";
        return out;
    };
    // Both loops run before a single Step, so five requests fall into one batch. Taking 0, 2 and 5
    // from the roots leaves R1 R3 R4, and taking 0 and 2 from the children leaves C1 C3.
    for (int i : {0, 2, 5}) Destroy(roots[static_cast<std::size_t>(i)]);
    for (int i : {0, 2}) Destroy(kids[static_cast<std::size_t>(i)]);
    Step();
    EXPECT_EQ(names(scene->GetRootGameObjects()), "R1 R3 R4 ");
    EXPECT_EQ(childNames(roots[1]), "C1 C3 ");
    EXPECT_EQ(GameObject::Find("G"), nullptr) << "dies with its parent";
    Destroy(roots[1]);
    Step();
    EXPECT_EQ(names(scene->GetRootGameObjects()), "R3 R4 ");
    EXPECT_EQ(scene->rootCount(), 2);
}

TEST_F(ObjectHandlesTest, TransformCannotBeDestroyedAlone) {
    GameObject* go = MakeObject("Keep");
    // The request is refused with one logged error, and the object keeps its transform and stays
    // alive after the frame.
    Destroy(go->transform());
    Step();
    EXPECT_FALSE(go->IsDestroyed());
    EXPECT_EQ(ErrorCount("Transform"), 1u);
}

// Destroys its own object in the middle of its Update and then keeps using its members:
// the memory must stay valid until the end of the frame (the sanitizer build checks it).
class Suicidal : public Behaviour {
    ENGINE_BEHAVIOUR(Suicidal, Behaviour)
    void Update() override {
        // Unlike Destroy, this makes handles read as none at once, while the lines below still
        // work through `this`.
        DestroyImmediate(gameObject());
        counter += 1;
        seenName = name();
    }
    int counter = 0;
    std::string seenName;
};

TEST_F(ObjectHandlesTest, RunningCallKeepsDestroyedObjectInMemory) {
    Ref<Suicidal> s = MakeWith<Suicidal>("Brave");
    Step();
    EXPECT_FALSE(s);
    Step();
}

// Adopts an outside object while being destroyed.
class Adopter : public Behaviour {
    ENGINE_BEHAVIOUR(Adopter, Behaviour)
    void OnDestroy() override { orphan->transform()->SetParent(transform()); }
    // OnDestroy uses this pointer without a null check, so the test must set it before the adopter
    // is destroyed.
    GameObject* orphan = nullptr;
};

TEST_F(ObjectHandlesTest, ChildAdoptedDuringDestroyOutlivesTheDyingParent) {
    GameObject* orphan = MakeObject("Orphan");
    Adopter* adopter = MakeWith<Adopter>("Adopter");
    adopter->orphan = orphan;
    Destroy(adopter->gameObject());
    Step(2);
    EXPECT_FALSE(orphan->IsDestroyed());
    // The adopter was its parent only while dying. Afterwards the orphan must be a root again,
    // placed last in its scene's root list.
    EXPECT_EQ(orphan->transform()->parent(), nullptr);
    EXPECT_EQ(orphan->scene()->GetRootGameObjects().back(), orphan);
}

TEST_F(ObjectHandlesTest, HandlesCompareAndHashByIdentity) {
    GameObject* a = MakeObject("A");
    GameObject* b = MakeObject("B");
    Ref<GameObject> ra = a, ra2 = a, rb = b;
    EXPECT_EQ(ra, ra2);
    EXPECT_NE(ra, rb);
    EXPECT_TRUE(ra == a);
    // A hash map needs a key's hash and equality to stay the same while it is stored, so neither
    // may depend on whether the object is alive.
    std::unordered_map<Ref<GameObject>, int> map{{ra, 1}, {rb, 2}};
    DestroyImmediate(a);
    EXPECT_TRUE(ra == nullptr);
    EXPECT_EQ(map.at(ra2), 1) << "a dead handle keeps its key";
    // Its slot is reused by a new object, which the old handle must not see.
    GameObject* c = MakeObject("C");
    EXPECT_FALSE(ra);
    // A new object must not compare equal to a dead handle, even when it takes over the same slot.
    EXPECT_NE(Ref<GameObject>(c), ra);
    EXPECT_TRUE(Ref<GameObject>().IsUnset());
}

}  // namespace
}  // namespace engine

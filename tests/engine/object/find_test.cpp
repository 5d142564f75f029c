// Find by name, tag and type; component queries; tags and layers.
#include "support/engine_fixture.h"

namespace engine {
namespace {

using testing::EngineFixture;

// Not related to the component classes, so a query for it can only match by casting across from a
// component that also derives from it, such as Follower.
struct IFollow {
    virtual ~IFollow() = default;
};

class Tagged : public Behaviour {
    ENGINE_BEHAVIOUR(Tagged, Behaviour)
};
// Counts as a Tagged as well, so queries for Tagged return it too.
class Follower : public Tagged, public IFollow {
    ENGINE_BEHAVIOUR(Follower, Tagged)
};

class WideTransform : public Transform {};

class ObjectFindTest : public EngineFixture {
protected:
    // Scene "Main":  A ( A1 ( A1a ), A2 [inactive] ( A2a ) ),  B ;  then a second scene with C;
    // the persistent scene holds P. Every object has a Tagged.
    void SetUp() override {
        EngineFixture::SetUp();
        Scene* main = Scene::Create("Main");
        // Make names no scene; Main has to be active for A and B to land there.
        Scene::SetActive(main);
        a = Make("A", nullptr);
        a1 = Make("A1", a);
        a1a = Make("A1a", a1);
        a2 = Make("A2", a);
        a2a = Make("A2a", a2);
        b = Make("B", nullptr);
        // Only A2 is switched off. A2a stays active itself but is inactive in the hierarchy
        // through its parent.
        a2->SetActive(false);
        Scene* second = Scene::Create("Second");
        c = GameObject::Create("C", second);
        c->AddComponent<Follower>();
        p = Make("P", nullptr);
        DontDestroyOnLoad(p);
        // A decoy: same name as b and with a Tagged, but in the prototype scene, which searches
        // must skip.
        GameObject* proto = GameObject::Create("B", Scene::Prototypes());
        proto->AddComponent<Tagged>();
        // Reorder: B before A among the roots? No: keep A first, but move A1 after A2.
        a1->transform()->SetAsLastSibling();
    }
    GameObject* Make(const char* name, GameObject* parent) {
        GameObject* go = MakeObject(name, parent);
        go->AddComponent<Tagged>();
        return go;
    }
    static std::vector<std::string> Names(const std::vector<Tagged*>& list) {
        std::vector<std::string> out;
        for (Tagged* t : list) out.push_back(t->name());
        return out;
    }
    GameObject *a, *a1, *a1a, *a2, *a2a, *b, *c, *p;
};

TEST_F(ObjectFindTest, ByTypeInSceneOrder) {
    EXPECT_EQ(Names(FindObjectsOfType<Tagged>()), (std::vector<std::string>{"A", "A1", "A1a", "B", "C", "P"}));
    // Depth first in sibling order. A2 and its child come before A1 because SetUp moved A1 last;
    // the persistent scene's P closes the list.
    EXPECT_EQ(Names(FindObjectsOfType<Tagged>(true)),
              (std::vector<std::string>{"A", "A2", "A2a", "A1", "A1a", "B", "C", "P"}));
    EXPECT_EQ(FindObjectOfType<Tagged>()->name(), "A");
    EXPECT_EQ(FindObjectOfType<Follower>()->name(), "C");
    // A disabled behaviour on an active object is still found.
    c->GetComponent<Follower>()->SetEnabled(false);
    EXPECT_EQ(FindObjectOfType<Follower>(), c->GetComponent<Follower>());
}

TEST_F(ObjectFindTest, ByNameAndTag) {
    EXPECT_EQ(GameObject::Find("A1a"), a1a);
    EXPECT_EQ(GameObject::Find("A2a"), nullptr) << "inactive in hierarchy";
    EXPECT_EQ(GameObject::Find("B"), b) << "the prototype is never found";
    EXPECT_EQ(GameObject::Find("A/A1/A1a"), a1a);
    // The leading slash ties the path to a root, and A1 is a child of A.
    EXPECT_EQ(GameObject::Find("/A1"), nullptr);
    EXPECT_EQ(GameObject::Find("P"), p);

    b->SetTag("Enemy");
    c->SetTag("Enemy");
    // A2a comes before B in scene order, so the checks below would name it first if inactive
    // objects were not skipped.
    a2a->SetTag("Enemy");
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), b);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{b, c}));
    EXPECT_TRUE(Tags::IsDefined("Enemy"));
    EXPECT_EQ(GameObject::FindWithTag("Nothing"), nullptr);
}

TEST_F(ObjectFindTest, ComponentQueries) {
    EXPECT_EQ(a->GetComponentInChildren<Follower>(), nullptr);
    a2a->AddComponent<Follower>();
    EXPECT_EQ(a->GetComponentInChildren<Follower>(), nullptr) << "inactive skipped";
    EXPECT_EQ(a->GetComponentInChildren<Follower>(true), a2a->GetComponent<Follower>());
    EXPECT_EQ(a->GetComponentsInChildren<Tagged>().size(), 3u);
    // Five objects, A, A1, A1a, A2 and A2a, each hold the Tagged from Make; the Follower just
    // added to A2a is the sixth. The count of 3 above is A, A1 and A1a.
    EXPECT_EQ(a->GetComponentsInChildren<Tagged>(true).size(), 6u);
    // The search starts at the object itself, not at its parent.
    EXPECT_EQ(a1a->GetComponentInParent<Tagged>(), a1a->GetComponent<Tagged>());
    EXPECT_EQ(a2a->GetComponentInParent<Tagged>(true), a2a->GetComponent<Tagged>());
    EXPECT_EQ(a2a->GetComponentInParent<Tagged>(), a->GetComponent<Tagged>()) << "inactive ones skipped";

    IFollow* follow = nullptr;
    EXPECT_TRUE(c->TryGetComponent(follow)) << "interfaces through dynamic_cast";
    EXPECT_EQ(c->GetComponents<Tagged>().size(), 1u);
    EXPECT_EQ(c->GetComponent("Follower"), c->GetComponent<Follower>());
}

// An object remembers what it answered for a type, so the answer must follow every change of
// its component list: a component added, a component destroyed, the transform replaced.
TEST_F(ObjectFindTest, ComponentAnswersFollowTheComponentList) {
    IFollow* follow = nullptr;
    // Asking first makes the object remember "none", an answer the AddComponent below must
    // discard.
    EXPECT_FALSE(b->TryGetComponent(follow)) << "asked once with none there";
    auto* first = b->AddComponent<Follower>();
    EXPECT_EQ(b->GetComponent<IFollow>(), static_cast<IFollow*>(first));
    auto* second = b->AddComponent<Follower>();
    EXPECT_EQ(b->GetComponent<Follower>(), first) << "the first in list order still wins";
    Destroy(first);
    Step();
    EXPECT_EQ(b->GetComponent<IFollow>(), static_cast<IFollow*>(second));
    EXPECT_EQ(b->GetComponent<Follower>(), second);
    Destroy(second);
    Step();
    EXPECT_EQ(b->GetComponent<IFollow>(), nullptr);
    EXPECT_NE(b->GetComponent<Tagged>(), nullptr);

    Transform* old = b->transform();
    // The transform heads the component list, so it answers for the common base class. Asking
    // before the replacement leaves an old answer that must not survive it.
    EXPECT_EQ(b->GetComponent<Component>(), old);
    auto* fresh = b->AddComponent<WideTransform>();
    EXPECT_EQ(b->GetComponent<WideTransform>(), fresh);
    EXPECT_EQ(b->GetComponent<Component>(), fresh) << "the replacement takes the transform's place";
}

TEST(ObjectLayers, NamesAndMasks) {
    struct Case {
        std::string_view name;
        int layer;
    };
    LayerMask::SetLayerName(8, "Enemy");
    for (const Case& k : {Case{"Default", 0}, Case{"UI", 5}, Case{"Enemy", 8}, Case{"Nope", -1}, Case{"", -1}}) {
        EXPECT_EQ(LayerMask::NameToLayer(k.name), k.layer) << k.name;
        // A layer of -1 means no such layer, so there is no name to read back.
        if (k.layer >= 0) {
            EXPECT_EQ(LayerMask::LayerToName(k.layer), k.name);
        }
    }
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // Bits 0 and 8 give 1 + 256 = 257. The unknown name adds nothing; its -1 must not be used as a
    // shift count.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Enemy", "Nope"}), (1 << 0) | (1 << 8));
}

}  // namespace
}  // namespace engine

// Viewport components in a test scene: one live object per name across scene loads, and
// placement by fractions of a camera's view.
#include <gtest/gtest.h>

#include "engine/render/render_fixture.h"
#include "geometry/viewport.h"

namespace {

using namespace engine;
using namespace engine::testing;
using Odlumex::Components::NameSingleton;
using Odlumex::Components::PinToViewport;
using Odlumex::Components::ScaleToViewport;

// Counts its Start calls in an int that the test owns. Start dereferences the pointer unchecked,
// so starts must be set before the first Step.
class StartRecorder : public Behaviour {
    ENGINE_BEHAVIOUR(StartRecorder, Behaviour)
public:
    int* starts = nullptr;
    void Start() override { ++*starts; }
};

class NameSingletonTest : public EngineFixture {};

TEST_F(NameSingletonTest, FirstOfANameSurvivesSceneLoadsAndIsFound) {
    int starts = 0;
    GameObject* first = MakeObject("Music");
    first->AddComponent<StartRecorder>()->starts = &starts;
    first->AddComponent<NameSingleton>();
    GameObject* second = MakeObject("Music");
    second->AddComponent<StartRecorder>()->starts = &starts;
    second->AddComponent<NameSingleton>();
    // The duplicate is gone as soon as AddComponent returns, with no Step in between. Both
    // recorders share one counter, so a late removal that let the second one start would make it 2
    // below.
    EXPECT_FALSE(Object::IsAlive(second));
    Step();
    EXPECT_EQ(starts, 1);
    ASSERT_NE(LoadScene("Empty"), nullptr);
    Step();
    EXPECT_TRUE(Object::IsAlive(first));
    EXPECT_EQ(NameSingleton::Find("Music"), first);
    EXPECT_EQ(NameSingleton::Find("music"), nullptr);
}

TEST_F(NameSingletonTest, RemovalGoesByIdentity) {
    GameObject* first = MakeObject("Music");
    first->AddComponent<NameSingleton>()->keepBetweenScenes = false;
    // The rename comes after registration, and Find must follow the object's current name rather
    // than the one it registered with.
    first->SetName("Renamed");
    EXPECT_EQ(NameSingleton::Find("Renamed"), first);
    DestroyImmediate(first);
    EXPECT_EQ(NameSingleton::Find("Renamed"), nullptr);
    // If the destroyed object's entry were still held, this newcomer would count as a duplicate
    // and be destroyed.
    GameObject* again = MakeObject("Renamed");
    again->AddComponent<NameSingleton>();
    EXPECT_TRUE(Object::IsAlive(again));
    EXPECT_EQ(NameSingleton::Find("Renamed"), again);
}

TEST_F(NameSingletonTest, ComponentsAreKnownByName) {
    GameObject* go = MakeObject("named");
    for (const char* name : {"NameSingleton", "PinToViewport", "ScaleToViewport"})
        EXPECT_NE(go->AddComponent(name), nullptr) << name;
}

class ViewportTest : public RenderFixture {
protected:
    // The view is 10 units high and 10 * 0.5 = 5 wide, centred on x = 2, so it runs from x = -0.5
    // to 4.5. The positions and scales expected below come from these numbers.
    Camera* SideCamera() {
        GameObject* go = MakeObject("Main Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition({2, 0, -10});
        Camera* camera = go->AddComponent<Camera>();
        camera->SetOrthographicSize(5);
        camera->SetAspect(0.5f);
        return camera;
    }
};

TEST_F(ViewportTest, PinSetsOnlyX) {
    Camera* camera = SideCamera();
    GameObject* go = MakeObject("pinned");
    go->transform()->SetPosition({9, 3, 4});
    go->AddComponent<PinToViewport>()->x = 0.25f;
    Step();
    // A quarter of the way across the view is -0.5 + 0.25 * 5 = 0.75; y and z keep their values.
    EXPECT_TRUE(go->transform()->position().Equals({0.75f, 3, 4}));
    camera->transform()->SetPosition({5, 0, -10});
    Step();
    EXPECT_TRUE(go->transform()->position().Equals({0.75f, 3, 4}));  // update off
    // With the camera at x = 5 the left edge is 2.5, so the pin lands on 2.5 + 1.25 = 3.75 once it
    // follows the view.
    go->GetComponent<PinToViewport>()->update = true;
    Step();
    EXPECT_TRUE(go->transform()->position().Equals({3.75f, 3, 4}));
}

TEST_F(ViewportTest, ScaleSpansTheViewWidth) {
    SideCamera();
    SpriteRenderer* plain = MakeSprite("plain", Color::red(), {0, 1, 0});
    plain->gameObject()->AddComponent<ScaleToViewport>();
    GameObject* parent = MakeObject("parent");
    parent->transform()->SetLocalScale({2, 2, 1});
    SpriteRenderer* child = MakeSprite("child", Color::red(), {0, 0, 0});
    child->transform()->SetParent(parent->transform(), false);
    child->gameObject()->AddComponent<ScaleToViewport>();
    Step();
    EXPECT_TRUE(plain->transform()->position().Equals({2, 1, 0}));
    EXPECT_FLOAT_EQ(plain->transform()->localScale().x, 5);
    EXPECT_FLOAT_EQ(child->transform()->position().x, 2);
    // The parent already doubles the child, so a local scale of 2.5 gives the world scale of 5
    // that spans the view.
    EXPECT_FLOAT_EQ(child->transform()->localScale().x, 2.5f);
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(ViewportTest, WithoutCameraOrRendererWidthNothingChanges) {
    GameObject* pinned = MakeObject("pinned");
    pinned->transform()->SetPosition({9, 3, 4});
    pinned->AddComponent<PinToViewport>();
    // The pin must take its turn before SideCamera exists, otherwise it would find a camera and
    // move. It also stays put after the camera appears, as update is off by default.
    Step();
    GameObject* bare = MakeObject("bare");
    bare->AddComponent<ScaleToViewport>()->cam = SideCamera();
    SpriteRenderer* flat = MakeSprite("flat", Color::red(), {7, 0, 0});
    // A zero x scale leaves the renderer with no width, so no factor could stretch it to the view.
    // The component must report that and leave the position alone too.
    flat->transform()->SetLocalScale({0, 1, 1});
    flat->gameObject()->AddComponent<ScaleToViewport>();
    Step();
    EXPECT_TRUE(pinned->transform()->position().Equals({9, 3, 4}));
    EXPECT_TRUE(flat->transform()->position().Equals({7, 0, 0}));
    EXPECT_EQ(ErrorCount("\"pinned\": no camera to place it by"), 1u);
    EXPECT_EQ(ErrorCount("\"bare\": no renderer to scale"), 1u);
    EXPECT_EQ(ErrorCount("\"flat\": its renderer has no width to scale"), 1u);
}

}  // namespace

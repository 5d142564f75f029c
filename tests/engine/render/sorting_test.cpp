// The one draw order: sorting layer, then order, then depth, then creation.
#include <cmath>
#include <string>
#include <vector>

#include "render_fixture.h"

namespace engine {
namespace {

using testing::RenderFixture;

// Puts overlapping renderers of plain opaque colours before the camera, steps a frame and reads
// single pixels, so the colour found tells which renderer was drawn last. The tests change a
// layer, order or depth between steps and read again, which also shows that the order follows such
// changes. Added layers outlive a test, so checks on the layer list can count only on its lowest
// entries.
class RenderSortingTest : public RenderFixture {};

TEST_F(RenderSortingTest, WhichOfTwoOverlappingSpritesIsOnTop) {
    MakeMainCamera();
    // The new layer goes above GUI, which is why order -100 in it still beats order 100 in GUI
    // below.
    SortingLayer::Add("Overlay");
    struct Side {
        const char* layer;
        int order;
        float z;
    };
    struct Case {
        const char* what;
        Side first, second;  // `first` is created first
        bool firstOnTop;
    };
    // The camera stands at z = -10 and looks towards positive z, so the smaller z is nearer: -1
    // covers 0.
    const Case cases[] = {
        {"layer beats order", {"GUI", -5, 0}, {"Default", 10, 0}, true},
        {"GUI0 under GUI", {"GUI", 0, 0}, {"GUI0", 0, 0}, true},
        {"Default under GUI0", {"Default", 0, 0}, {"GUI0", 0, 0}, false},
        {"added layer on top", {"Overlay", -100, 0}, {"GUI", 100, 0}, true},
        {"higher order on top", {"Default", 2, 0}, {"Default", 1, 0}, true},
        {"negative order", {"Default", -1, 0}, {"Default", 0, 0}, false},
        {"nearer on top", {"Default", 0, -1}, {"Default", 0, 0}, true},
        {"order beats depth", {"Default", 0, -5}, {"Default", 1, 5}, false},
        {"later created on top", {"Default", 0, 0}, {"Default", 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each sprite is 10 pixels wide about the centre, so the two overlap fully at (50, 50).
        // `a` must be made first, since the last case has nothing but creation to decide by.
        SpriteRenderer* a = MakeSprite("a", Color(1, 0, 0, 1), {0, 0, c.first.z});
        SpriteRenderer* b = MakeSprite("b", Color(0, 1, 0, 1), {0, 0, c.second.z});
        a->SetSortingLayerName(c.first.layer);
        a->SetSortingOrder(c.first.order);
        b->SetSortingLayerName(c.second.layer);
        b->SetSortingOrder(c.second.order);
        Step();
        EXPECT_EQ(Pixel(50, 50), c.firstOnTop ? Color32(255, 0, 0, 255) : Color32(0, 255, 0, 255));
        // The pair goes before the next case, or its sprites would still compete for the same
        // pixel.
        DestroyImmediate(a->gameObject());
        DestroyImmediate(b->gameObject());
    }
}

// Sprites, lines and particles share the one order: layer, then order, whatever the kind.
TEST_F(RenderSortingTest, EveryRendererKindTakesItsPlaceInTheOneOrder) {
    MakeMainCamera();
    SpriteRenderer* sprite = MakeSprite("sprite", Color(1, 0, 0, 1), {0, 0, 0}, 2.0f);
    sprite->SetSortingOrder(50);

    LineRenderer* line = MakeWith<LineRenderer>("line");
    const Vector3 points[] = {{-3, 0, 0}, {3, 0, 0}};
    line->SetPositions(points);
    line->SetStartWidth(1.0f);
    line->SetEndWidth(1.0f);
    line->SetStartColor(Color(0, 1, 0, 1));
    line->SetEndColor(Color(0, 1, 0, 1));
    line->SetSortingLayerName("GUI0");

    GameObject* fx = MakeObject("fx");
    // The object stays inactive until the settings are in, so playOnAwake is already off when the
    // system first becomes active.
    fx->SetActive(false);
    ParticleSystem* particles = fx->AddComponent<ParticleSystem>();
    particles->main().playOnAwake = false;
    // With no emission over time, the one particle emitted by hand below is all there is; without
    // speed, and with a lifetime of 10, it stays at the centre through the steps.
    particles->emission().rateOverTime = 0.0f;
    particles->shape().enabled = false;
    fx->SetActive(true);
    particles->SetSprite(SolidSprite(Color::white(), 4));
    particles->SetSortingLayerName("GUI");
    particles->SetSortingOrder(-10);
    EmitParams p;
    p.startSize = 1.0f;
    p.position = Vector3(0, 0, 0);
    p.velocity = Vector3(0, 0, 0);
    p.startLifetime = 10.0f;
    p.startColor = Color32(0, 0, 255, 255);
    particles->Emit(p, 1);

    const Color32 red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    // (50, 50): all three; (55, 50): the sprite and the line; (50, 57): the sprite alone.
    Step();
    EXPECT_EQ(Pixel(50, 50), blue);
    EXPECT_EQ(Pixel(55, 50), green);
    EXPECT_EQ(Pixel(50, 57), red);

    sprite->SetSortingLayerName("GUI");  // above the particle by order, above the line by layer
    Step();
    EXPECT_EQ(Pixel(50, 50), red);
    EXPECT_EQ(Pixel(55, 50), red);

    // All three now share the GUI layer, and order alone ranks them: 60 over 50 over -10.
    line->SetSortingLayerName("GUI");
    line->SetSortingOrder(60);
    Step();
    EXPECT_EQ(Pixel(50, 50), green);
    EXPECT_EQ(Pixel(55, 50), green);
    EXPECT_EQ(Pixel(50, 57), red);
}

// A depth that is not a number compares with nothing (and such a quad covers no pixel): the
// renderers beside it in the order still draw by depth and order.
TEST_F(RenderSortingTest, ADepthThatIsNotANumberLeavesTheOthersInOrder) {
    MakeMainCamera();
    SpriteRenderer* far = MakeSprite("far", Color(1, 0, 0, 1), {0, 0, 2}, 3.0f);
    // Created between the other two. NaN compares false with both 2 and 1, so a plain comparison
    // of depths would call it level with each, though those two differ.
    MakeSprite("odd", Color(0, 1, 0, 1), {0, 0, std::nanf("")}, 2.0f);
    SpriteRenderer* near = MakeSprite("near", Color(0, 0, 1, 1), {0, 0, 1});
    Step();
    EXPECT_EQ(Pixel(50, 50), Color32(0, 0, 255, 255));
    // (50, 58) lies within the odd sprite's 20 pixels but outside the near one's 10, so red here
    // shows that the odd one covers nothing.
    EXPECT_EQ(Pixel(50, 58), Color32(255, 0, 0, 255));
    // Order comes before depth, so -1 puts the near sprite under the far one.
    near->SetSortingOrder(-1);
    Step();
    EXPECT_EQ(Pixel(50, 50), Color32(255, 0, 0, 255));
    far->transform()->SetPosition({0, 0, 0.5f});
    near->SetSortingOrder(0);
    Step();
    EXPECT_EQ(Pixel(50, 50), Color32(255, 0, 0, 255)) << "the far one is nearer now";
}

TEST_F(RenderSortingTest, LayerNamesAndIds) {
    // Layers are process-wide and only ever added on top: the built-in three are the bottom.
    const std::vector<std::string> names = SortingLayer::Names();
    // An assertion that stops the test, because taking begin() + 3 of a shorter list would be
    // undefined.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"Default", "GUI0", "GUI"}));
    EXPECT_EQ(SortingLayer::NameToID("GUI"), 2);
    EXPECT_EQ(SortingLayer::NameToID("Nope"), -1);
    EXPECT_EQ(SortingLayer::GetLayerValueFromName("GUI0"), 1);

    SpriteRenderer* r = MakeSprite("r", Color::white(), {0, 0, 0});
    r->SetSortingLayerName("GUI0");
    EXPECT_EQ(r->sortingLayerID(), 1);
    // An unknown name leaves the renderer on its former layer and logs one warning. The exact
    // count also shows that the failed NameToID lookup above added none.
    r->SetSortingLayerName("Nope");
    EXPECT_EQ(r->sortingLayerName(), "GUI0");
    EXPECT_EQ(Console::Count(LogLevel::Warning, "Nope"), 1u);
}

}  // namespace
}  // namespace engine

// What a canvas draws: graphics in hierarchy order, faded by groups, clipped by masks,
// fills and text, among the renderers of the scene.
#include <filesystem>

#include "ui_fixture.h"

namespace engine::testing {
namespace {

using DrawTest = UIFixture;

// Renders a small scene in each test, reads single pixels back and compares them with the colour
// that should be on top there. Positions are offsets from the centre of the canvas with y pointing
// up, and a child's position counts from its parent. A frame has to run after a change before the
// pixels are read, as drawing happens during the step. Near allows a small difference in each
// channel for blending and rounding, and leaves alpha out of the comparison.
bool Near(Color32 a, Color32 b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

TEST_F(DrawTest, LaterSiblingsAndChildrenDrawOverEarlierOnes) {
    // Red covers x from -60 to 20 and green from -20 to 60, so both cover the centre, while x =
    // -50 is red alone.
    MakeImage("Red", canvas(), {-20, 0}, {80, 80}, Color(1, 0, 0, 1));
    Image* green = MakeImage("Green", canvas(), {20, 0}, {80, 80}, Color(0, 1, 0, 1));
    // Being a child of green at x = 20, blue ends up centred at (20, 30).
    MakeImage("Blue", green, {0, 30}, {20, 20}, Color(0, 0, 1, 1));
    Step();
    EXPECT_TRUE(Near(PixelAt({-50, 0}), Color32(255, 0, 0, 255)));
    EXPECT_TRUE(Near(PixelAt({0, 0}), Color32(0, 255, 0, 255)))
        << "overlap shows the later sibling";
    EXPECT_TRUE(Near(PixelAt({20, 30}), Color32(0, 0, 255, 255)));
    EXPECT_TRUE(Near(PixelAt({90, 90}), Color32(0, 0, 0, 255))) << "background";

    // Green moves behind red in the drawing order, though no position changes.
    green->transform()->SetAsFirstSibling();
    Step();
    EXPECT_TRUE(Near(PixelAt({0, 0}), Color32(255, 0, 0, 255))) << "sibling order changed";
}

TEST_F(DrawTest, CanvasGroupAlphaFadesTheSubtree) {
    RectTransform* panel = MakeRect("Panel", canvas(), {0, 0}, {100, 100});
    CanvasGroup* group = panel->gameObject()->AddComponent<CanvasGroup>();
    MakeImage("White", panel, {0, 0}, {40, 40});
    group->alpha = 0.5f;
    Step();
    const Color32 p = PixelAt({0, 0});
    // White at half alpha over the black background gives about 255 * 0.5 = 128. The alpha sits on
    // the group and not on the image, so this also shows that it reaches a child.
    EXPECT_NEAR(p.r, 128, 3);
    group->alpha = 0.0f;
    Step();
    EXPECT_TRUE(Near(PixelAt({0, 0}), Color32(0, 0, 0, 255)));
}

TEST_F(DrawTest, MaskClipsChildrenToItsRectangle) {
    RectTransform* view = MakeRect("Viewport", canvas(), {0, 0}, {40, 40});
    // The mask reaches 20 from the centre each way and the content 75. The samples at 30 and -60
    // lie inside the content, so only the mask can leave them black.
    view->gameObject()->AddComponent<RectMask2D>();
    MakeImage("Content", view, {0, 0}, {150, 150}, Color(1, 1, 0, 1));
    Step();
    EXPECT_TRUE(Near(PixelAt({0, 0}), Color32(255, 255, 0, 255)));
    EXPECT_TRUE(Near(PixelAt({15, -15}), Color32(255, 255, 0, 255)));
    EXPECT_TRUE(Near(PixelAt({30, 0}), Color32(0, 0, 0, 255))) << "outside the mask";
    EXPECT_TRUE(Near(PixelAt({0, -60}), Color32(0, 0, 0, 255)));
}

TEST_F(DrawTest, FillsCoverTheirShareOfTheRectangle) {
    Image* bar = MakeImage("Bar", canvas(), {0, 50}, {100, 20}, Color(0, 1, 0, 1));
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    // The bar starts at x = -50 and is 100 wide, so a quarter ends at -25: the sample at -40 is
    // filled and the one at 10 is not.
    bar->SetFillAmount(0.25f);
    Image* dial = MakeImage("Dial", canvas(), {0, -40}, {80, 80}, Color(1, 0, 0, 1));
    dial->type = ImageType::Filled;
    dial->fillMethod = FillMethod::Radial360;
    dial->fillOrigin = 2;  // top, clockwise: a quarter covers the upper right
    dial->SetFillAmount(0.25f);
    Step();
    EXPECT_TRUE(Near(PixelAt({-40, 50}), Color32(0, 255, 0, 255)));
    EXPECT_TRUE(Near(PixelAt({10, 50}), Color32(0, 0, 0, 255)));
    // The dial's centre is (0, -40), so the three samples lie 20 to each side of it: upper right
    // filled, upper left and lower right empty.
    EXPECT_TRUE(Near(PixelAt({20, -20}), Color32(255, 0, 0, 255)));
    EXPECT_TRUE(Near(PixelAt({-20, -20}), Color32(0, 0, 0, 255)));
    EXPECT_TRUE(Near(PixelAt({20, -60}), Color32(0, 0, 0, 255)));
}

TEST_F(DrawTest, TextShowsMarkupColoursAndNotItsTags) {
    RectTransform* rt = MakeRect("Label", canvas(), {0, 0}, {180, 60});
    Text* text = rt->gameObject()->AddComponent<Text>();
    text->fontSize = 20;
    text->alignment = TextAnchor::MiddleCenter;
    text->SetColor(Color(1, 1, 1, 1));
    text->SetText("Win <color=yellow>300</color> <b>gold</b>");
    EXPECT_EQ(text->plainText(), "Win 300 gold");
    Step();
    // Both colours are high in red and green, so blue tells them apart. The strict limits leave
    // out the blended edges of the glyphs.
    int yellow = 0, white = 0;
    // Scans the whole screen, so the test does not depend on where the font places each glyph.
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Color32 p = Pixel(x, y);
            if (p.r > 200 && p.g > 200 && p.b < 60) ++yellow;
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
        }
    }
    EXPECT_GT(yellow, 20);
    EXPECT_GT(white, 20);
    // Wide bounds, as the exact width depends on the font; the upper one is the label's own width,
    // so the text fits on one line.
    EXPECT_GT(text->preferredWidth(), 60.0f);
    EXPECT_LT(text->preferredWidth(), 180.0f);
    const auto dir = std::filesystem::temp_directory_path() / "kelvarin-ui";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(render().SaveScreenshot(dir / "text.png"));
}

TEST_F(DrawTest, CanvasSortingPlacesTheUIAmongSprites) {
    // A sprite in front of a canvas on the same layer with a lower order is covered by a
    // canvas of a higher order.
    auto texture = std::make_shared<Texture2D>(100, 100);
    texture->SetPixels(std::vector<Color>(100 * 100, Color(0, 0, 1, 1)));
    texture->Apply();
    SpriteRenderer* sprite = MakeWith<SpriteRenderer>("Sprite");
    sprite->SetSprite(Sprite::Create(texture, Rect(0, 0, 100, 100)));
    // Lies between the two orders given to the canvas below, 0 and 10, so the same pixel turns
    // from the sprite's blue to the panel's red.
    sprite->SetSortingOrder(5);
    MakeImage("Panel", canvas(), {0, 0}, {60, 60}, Color(1, 0, 0, 1));
    canvas()->sortingOrder = 0;
    Step();
    EXPECT_TRUE(Near(PixelAt({0, 0}), Color32(0, 0, 255, 255)));
    canvas()->sortingOrder = 10;
    Step();
    EXPECT_TRUE(Near(PixelAt({0, 0}), Color32(255, 0, 0, 255)));
}

TEST_F(DrawTest, PolylineDrawsThroughItsPoints) {
    RectTransform* rt = MakeRect("Line", canvas(), {0, 0}, {200, 200});
    UIPolyline* line = rt->gameObject()->AddComponent<UIPolyline>();
    line->SetColor(Color(0, 1, 1, 1));
    // Three units to each side of the line, so samples taken on the segments' midpoints are well
    // inside it.
    line->lineThickness = 6;
    line->SetPoints({{-80, -80}, {0, 0}, {80, -80}});
    Step();
    EXPECT_TRUE(Near(PixelAt({-40, -40}), Color32(0, 255, 255, 255)));
    EXPECT_TRUE(Near(PixelAt({40, -40}), Color32(0, 255, 255, 255)));
    // Between the two arms and under the peak: black here means that the points are joined as a
    // line and not filled as a shape.
    EXPECT_TRUE(Near(PixelAt({0, -40}), Color32(0, 0, 0, 255)));
}

TEST_F(DrawTest, AnImagesMaterialIsItsOwnAndNativeSizeIsItsSpritesPixels) {
    Image* grey = MakeImage("Locked", canvas(), {-50, 50}, {40, 40}, Color(1, 0, 0, 1));
    grey->SetMaterial(std::make_shared<Material>("Sprites/Grey"));
    MakeImage("Open", canvas(), {50, 50}, {40, 40}, Color(1, 0, 0, 1));

    auto texture = std::make_shared<Texture2D>(30, 20);
    texture->SetPixels(std::vector<Color>(30 * 20, Color(0, 1, 0, 1)));
    texture->Apply();
    // Made 100 x 100 on purpose, so that only SetNativeSize can bring it to the sprite's 30 x 20.
    Image* icon = MakeImage("Icon", canvas(), {0, -50}, {100, 100});
    icon->SetSprite(Sprite::Create(texture, Rect(0, 0, 30, 20)));
    icon->SetNativeSize();
    Step();

    const Color32 g = PixelAt({-50, 50});
    // Black would pass the two equal-channel checks as well, so some brightness is required first.
    EXPECT_GT(g.r, 20);
    EXPECT_NEAR(g.r, g.g, 3) << "red drawn grey";
    EXPECT_NEAR(g.g, g.b, 3);
    EXPECT_TRUE(Near(PixelAt({50, 50}), Color32(255, 0, 0, 255))) << "the other image is untouched";
    EXPECT_TRUE(icon->rectTransform()->sizeDelta().Equals(Vector2(30, 20)));
    // The icon is 30 wide and centred on x = 0, so it ends at 15, between the samples at 12 and
    // 18.
    EXPECT_TRUE(Near(PixelAt({12, -50}), Color32(0, 255, 0, 255)));
    EXPECT_TRUE(Near(PixelAt({18, -50}), Color32(0, 0, 0, 255))) << "past the sprite's width";
}

TEST_F(DrawTest, RawImageShowsARenderTexture) {
    auto target = std::make_shared<RenderTexture>(32, 32);
    GameObject* go = MakeObject("Second Camera");
    // Placed far to the side, so that this camera's picture is only its magenta background.
    go->transform()->SetPosition({100, 0, -10});
    Camera* second = go->AddComponent<Camera>();
    second->SetBackgroundColor(Color(1, 0, 1, 1));
    second->SetTargetTexture(target);
    RectTransform* rt = MakeRect("Raw", canvas(), {0, 0}, {50, 50});
    rt->gameObject()->AddComponent<RawImage>()->SetTexture(target);
    // With two frames the image can show the texture even if the canvas is drawn before the second
    // camera in the first of them.
    Step(2);
    EXPECT_TRUE(Near(PixelAt({0, 0}), Color32(255, 0, 255, 255)));
}

}  // namespace
}  // namespace engine::testing

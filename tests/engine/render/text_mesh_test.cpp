// World text: glyphs drawn into an offscreen frame in their colours where the text stands,
// colour mark-up, anchors and sizes, and rasterised texts shared between meshes.
#include "render_fixture.h"

namespace engine {
namespace {

using testing::RenderFixture;

class TextMeshTest : public RenderFixture {
protected:
    TextMesh* MakeText(std::string text, Vector3 position = {}) {
        TextMesh* mesh = MakeWith<TextMesh>("text");
        mesh->SetText(std::move(text));
        mesh->SetFontSize(20);  // a line about 2 units (20 pixels) high
        mesh->SetAnchor(TextMesh::Anchor::MiddleCenter);
        mesh->transform()->SetPosition(position);
        return mesh;
    }
};

::testing::AssertionResult Near(Color32 actual, Color32 expected, int tolerance = 3) {
    auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual.ToString() << " is not near " << expected.ToString();
}

TEST_F(TextMeshTest, GlyphsAreDrawnInTheirColoursWhereTheTextStands) {
    MakeMainCamera(Color(0, 0, 0, 1));
    // U+2588, a full block: solid wherever the glyph is.
    TextMesh* plain = MakeText("\xe2\x96\x88", {-3, 0, 0});
    plain->SetColor(Color::green());
    TextMesh* marked = MakeText("<color=red>\xe2\x96\x88</color>", {3, 0, 0});
    Step();
    EXPECT_TRUE(Near(Pixel(20, 50), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(80, 50), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(50, 50), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(20, 80), {0, 0, 0, 255}));
    EXPECT_TRUE(plain->isVisible());

    // The mark-up keeps its colour but fades with the text (as a colour tween does).
    tween::ColorTarget* target = marked;
    Color c = target->GetTweenColor();
    c.a = 0.5f;
    target->SetTweenColor(c);
    Step();
    EXPECT_TRUE(Near(Pixel(80, 50), {128, 0, 0, 255}));

    // Moving the text moves the pixels.
    plain->transform()->SetPosition({-3, 3, 0});
    Step();
    EXPECT_TRUE(Near(Pixel(20, 50), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(20, 80), {0, 255, 0, 255}));
}

TEST_F(TextMeshTest, AnchorAndSizesPlaceTheBlock) {
    TextMesh* mesh = MakeText("Hi");
    const Bounds centred = mesh->bounds();
    EXPECT_NEAR(centred.center.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centred.center.y, 0.0f, 1e-4f);
    const Vector3 size = centred.size();
    EXPECT_GT(size.y, 1.8f);  // about one line of 20 font pixels at a tenth of a unit each
    EXPECT_LT(size.y, 3.0f);

    struct Case {
        TextMesh::Anchor anchor;
        float minX, maxY;  // in block sizes
    };
    const Case cases[] = {
        {TextMesh::Anchor::UpperLeft, 0.0f, 0.0f},
        {TextMesh::Anchor::UpperRight, -1.0f, 0.0f},
        {TextMesh::Anchor::MiddleLeft, 0.0f, 0.5f},
        {TextMesh::Anchor::LowerCenter, -0.5f, 1.0f},
        {TextMesh::Anchor::LowerRight, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        mesh->SetAnchor(c.anchor);
        const Bounds b = mesh->bounds();
        EXPECT_NEAR(b.min().x, c.minX * size.x, 1e-4f);
        EXPECT_NEAR(b.max().y, c.maxY * size.y, 1e-4f);
    }

    mesh->SetAnchor(TextMesh::Anchor::MiddleCenter);
    mesh->SetCharacterSize(2.0f);
    EXPECT_NEAR(mesh->bounds().size().y, 2.0f * size.y, 1e-3f);
    mesh->SetCharacterSize(1.0f);
    mesh->transform()->SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_NEAR(mesh->bounds().size().x, 0.5f * size.x, 1e-3f);
    mesh->transform()->SetLocalScale({1, 1, 1});
    mesh->SetText("Hi\nHi");
    EXPECT_NEAR(mesh->bounds().size().y, 2.0f * size.y, 1e-3f);
    EXPECT_NEAR(mesh->bounds().size().x, size.x, 1e-3f);
}

TEST_F(TextMeshTest, MarkupIsReadAndTextsShareTheirPicture) {
    TextMesh* a = MakeText("<color=yellow>+1</color> <b>x</b> <blink> </color>");
    EXPECT_EQ(a->plainText(), "+1 x <blink> </color>");
    a->SetRichText(false);
    EXPECT_EQ(a->plainText(), a->text());

    TextMesh* b = MakeText("+1");
    TextMesh* c = MakeText("+1");
    DrawGeometry gb, gc;
    ASSERT_TRUE(b->BuildGeometry(gb));
    ASSERT_TRUE(c->BuildGeometry(gc));
    EXPECT_EQ(gb.texture, gc.texture);  // rasterised once
    c->SetText("+2");
    gc.Clear();
    ASSERT_TRUE(c->BuildGeometry(gc));
    EXPECT_NE(gb.texture, gc.texture);

    // A coloured run is a piece of its own with the mark-up's colour.
    TextMesh* d = MakeText("a<color=#00ff00>b</color>");
    d->SetColor(Color::red());
    DrawGeometry gd;
    ASSERT_TRUE(d->BuildGeometry(gd));
    ASSERT_EQ(gd.vertices.size(), 8u);
    EXPECT_EQ(gd.vertices[0].color, Color::red());
    EXPECT_EQ(gd.vertices[4].color, Color::green());

    d->SetText("");
    EXPECT_FALSE(d->hasContent());
}

}  // namespace
}  // namespace engine

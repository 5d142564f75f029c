// Line renderers: points into geometry and world bounds, width and colour along the line,
// and the beam material's tiling, scrolling and fading through a property block.
#include "render_fixture.h"

namespace engine {
namespace {

using testing::RenderFixture;

class LineRendererTest : public RenderFixture {};

TEST_F(LineRendererTest, PointsBecomeARibbonWithWorldBounds) {
    LineRenderer* line = MakeWith<LineRenderer>("line");
    EXPECT_FALSE(line->hasContent());
    line->SetPositionCount(3);
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(1, {2, 0, 0});
    line->SetPosition(2, {2, 2, 0});
    line->SetPosition(3, {9, 9, 9});  // outside: logged, ignored
    EXPECT_EQ(ErrorCount("index 3"), 1u);
    line->SetStartWidth(0.5f);
    line->SetEndWidth(0.5f);

    DrawGeometry g;
    ASSERT_TRUE(line->BuildGeometry(g));
    EXPECT_EQ(g.vertices.size(), 6u);  // two per point
    EXPECT_EQ(g.indices.size(), 12u);  // two triangles per segment
    EXPECT_EQ(g.vertices[0].position, Vector3(0, -0.25f, 0));
    EXPECT_EQ(g.vertices[1].position, Vector3(0, 0.25f, 0));
    // The corner is mitred: its outer vertex sits on both edges' offsets.
    EXPECT_EQ(g.vertices[2].position, Vector3(2.25f, -0.25f, 0));
    EXPECT_NEAR(g.vertices[4].uv.x, 1.0f, 1e-6f);  // stretched over the length

    Bounds b = line->bounds();
    EXPECT_EQ(b.min(), Vector3(-0.25f, -0.25f, 0));
    EXPECT_EQ(b.max(), Vector3(2.25f, 2.25f, 0));

    // In the object's own space the points follow the transform.
    line->SetUseWorldSpace(false);
    line->transform()->SetPosition({1, 1, 0});
    b = line->bounds();
    EXPECT_EQ(b.min(), Vector3(0.75f, 0.75f, 0));

    // A loop joins the end back to the start.
    line->SetLoop(true);
    g.Clear();
    ASSERT_TRUE(line->BuildGeometry(g));
    EXPECT_EQ(g.indices.size(), 18u);

    // Repeated points are skipped rather than drawn without a direction.
    const Vector3 same[] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    line->SetLoop(false);
    line->SetPositions(same);
    g.Clear();
    ASSERT_TRUE(line->BuildGeometry(g));
    EXPECT_EQ(g.vertices.size(), 4u);
}

TEST_F(LineRendererTest, WidthAndColourRunAlongTheLine) {
    MakeMainCamera(Color(0, 0, 0, 1));
    LineRenderer* line = MakeWith<LineRenderer>("line");
    const Vector3 points[] = {{-4, 0, 0}, {4, 0, 0}};
    line->SetPositions(points);
    line->SetStartWidth(2.0f);
    line->SetEndWidth(0.0f);
    line->SetStartColor(Color::red());
    line->SetEndColor(Color::blue());
    Step();
    // Near the thin end the ribbon is only a few pixels high, so the colour is read at x = 80
    // (world 3.05: 88% along, 0.24 units wide), which row 50 still crosses.
    const Color32 start = Pixel(12, 50), end = Pixel(80, 50);
    EXPECT_GT(start.r, 200);
    EXPECT_LT(start.b, 50);
    EXPECT_GT(end.b, 200);
    EXPECT_LT(end.r, 50);
    // 2 units wide at the start (10 pixels either side), narrowing to nothing.
    const Color32 black(0, 0, 0, 255);
    EXPECT_GT(Pixel(12, 58).r, 200);
    EXPECT_EQ(Pixel(80, 53), black);
    EXPECT_EQ(Pixel(88, 50), black);  // past where the half width drops under half a pixel
    EXPECT_TRUE(line->isVisible());
}

TEST_F(LineRendererTest, BeamMaterialTilesScrollsAndFadesAlongTheLine) {
    MakeMainCamera(Color(0, 0, 0, 1));
    LineRenderer* beam = MakeWith<LineRenderer>("beam");
    const Vector3 points[] = {{-5, 0, 0}, {5, 0, 0}};  // across the whole screen
    beam->SetPositions(points);
    beam->SetStartWidth(2.0f);
    beam->SetEndWidth(2.0f);
    auto material = std::make_shared<Material>("Sprites/Beam");
    material->SetMainTexture(Stripes());
    beam->SetSharedMaterial(material);

    Step();
    EXPECT_EQ(Row(), "rrrrrbbbbb");

    struct Case {
        float tiling, pos;
        const char* row;
    };
    const Case cases[] = {
        {5.0f, 0.0f, "rbrbrbrbrb"},
        {1.0f, 0.5f, "bbbbbrrrrr"},
        {2.0f, 0.25f, "rbbbrrbbbr"},  // u = 2 x (0.05, 0.15, ...) + 0.25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        MaterialPropertyBlock block;
        block.SetFloat("_XTiling", c.tiling);
        block.SetFloat("_XPos", c.pos);
        beam->SetPropertyBlock(block);
        Step();
        EXPECT_EQ(Row(), c.row);
    }
    EXPECT_EQ(material->GetFloat("_XTiling"), 0.0f);  // the shared material is untouched

    MaterialPropertyBlock faded;
    faded.SetFloat("_Alpha", 0.5f);
    beam->SetPropertyBlock(faded);
    Step();
    EXPECT_NEAR(Pixel(5, 50).r, 128, 2);  // added at half strength onto black
}

}  // namespace
}  // namespace engine

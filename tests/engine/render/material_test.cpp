// Materials: shared and per-renderer instances, unknown shaders, texture offset and tiling
// with repeat wrapping, the beam material, and materials described in content.
#include <filesystem>
#include <fstream>

#include "engine/scene/scene.h"
#include "render_fixture.h"

namespace engine {

// A unit quad showing the material's main texture, as line renderers do.
class QuadRenderer : public Renderer {
    ENGINE_BEHAVIOUR(QuadRenderer, Renderer)

public:
    Vector2 size{10, 1};
    // Position and size alone decide the box, and BuildGeometry places its corners the same way.
    // The transform's rotation and scale enter neither, so the two agree only as long as both
    // leave them out.
    Bounds bounds() const override {
        return Bounds(transform()->position(), Vector3(size.x, size.y, 0));
    }
    bool BuildGeometry(DrawGeometry& out) const override {
        const Vector3 p = transform()->position();
        const float hx = size.x / 2, hy = size.y / 2;
        // Offsets x and y are in world units from the centre. The 0 to 1 pair is passed twice, as
        // the texture coordinate and as the vertex's last field, so both run across the quad
        // together.
        auto v = [&](float x, float y, float u, float w) {
            return DrawVertex{p + Vector3(x, y, 0), {u, w}, Color::white(), {u, w}};
        };
        out.AddQuad(v(-hx, -hy, 0, 0), v(hx, -hy, 1, 0), v(hx, hy, 1, 1), v(-hx, hy, 0, 1));
        return true;
    }
};

namespace {

using testing::RenderFixture;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RenderMaterialTest : public RenderFixture {};

TEST_F(RenderMaterialTest, RendererMaterialIsAnInstanceSharedMaterialIsNot) {
    auto shared = std::make_shared<Material>("Sprites/Default");
    shared->SetName("Ship");
    SpriteRenderer* a = MakeSprite("a", Color::white(), {});
    SpriteRenderer* b = MakeSprite("b", Color::white(), {});
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    // The first call to material() copies the shared material and puts the copy in its place on
    // this renderer, which is why sharedMaterial() returns the copy from here on.
    const MaterialPtr own = a->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->material(), own);  // made once
    EXPECT_EQ(a->sharedMaterial(), own);
    EXPECT_EQ(own->name(), "Ship (Instance)");
    own->SetColor(Color::red());
    EXPECT_EQ(shared->color(), Color::white());
    EXPECT_EQ(b->sharedMaterial(), shared);

    // A copy of the object gets its own copy of the instance; the other keeps sharing.
    SpriteRenderer* copyA = Instantiate(a);
    SpriteRenderer* copyB = Instantiate(b);
    EXPECT_NE(copyA->sharedMaterial(), own);
    // Red shows that the copy was taken from a's instance: the shared material is still white.
    EXPECT_EQ(copyA->sharedMaterial()->color(), Color::red());
    EXPECT_EQ(copyB->sharedMaterial(), shared);
}

TEST_F(RenderMaterialTest, UnknownShaderDrawsPlainlyWithOneLogLine) {
    MakeMainCamera();
    auto m1 = std::make_shared<Material>("Custom/Sparkle");
    auto m2 = std::make_shared<Material>("Custom/Sparkle");
    EXPECT_EQ(m1->shader(), nullptr);
    EXPECT_EQ(m2->shaderName(), "Custom/Sparkle");
    // Two materials have asked for the name by now, and the Find below asks once more; the count
    // must stay at one through all of them.
    EXPECT_EQ(Console::Count(LogLevel::Warning, "Custom/Sparkle"), 1u);
    EXPECT_EQ(Shader::Find("Custom/Sparkle"), nullptr);
    EXPECT_EQ(Console::Count(LogLevel::Warning, "Custom/Sparkle"), 1u);
    m1->SetColor(Color(0, 1, 0, 1));
    SpriteRenderer* r = MakeSprite("r", Color::white(), {}, 2.0f);
    r->SetSharedMaterial(m1);
    Step();
    EXPECT_EQ(Pixel(50, 50), Color32(0, 255, 0, 255));  // tint still applies
}

TEST_F(RenderMaterialTest, TextureOffsetAndTilingRepeat) {
    MakeMainCamera();
    QuadRenderer* quad = MakeWith<QuadRenderer>("quad");  // spans the screen's width
    auto material = std::make_shared<Material>("Sprites/Default");
    material->SetMainTexture(Stripes());
    quad->SetSharedMaterial(material);
    struct Case {
        Vector2 scale, offset;
        const char* row;
    };
    // Each letter is one of ten samples across the row, at u = 0.055, 0.155 and so on before scale
    // and offset. An offset of -1.5 takes the first to -1.445, which wraps to 0.555, in the blue
    // half. A scale of 5 takes the first two to 0.275 and 0.775, red then blue.
    const Case cases[] = {
        {{1, 1}, {0, 0}, "rrrrrbbbbb"},
        {{2, 1}, {0, 0}, "rrbbbrrbbb"},  // samples at u = 0.11, 0.31, ... of a 2-texel tile
        {{1, 1}, {0.5f, 0}, "bbbbbrrrrr"},
        {{1, 1}, {-1.5f, 0}, "bbbbbrrrrr"},
        {{5, 1}, {0, 0}, "rbrbrbrbrb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The quad holds this same material object, so the change shows at the next step without
        // setting it again.
        material->SetMainTextureScale(c.scale);
        material->SetMainTextureOffset(c.offset);
        Step();
        EXPECT_EQ(Row(), c.row);
    }
}

TEST_F(RenderMaterialTest, BeamMaterialTilesScrollsAndFades) {
    MakeMainCamera(Color(0, 0, 0, 1));
    QuadRenderer* beam = MakeWith<QuadRenderer>("beam");
    auto material = std::make_shared<Material>("Sprites/Beam");
    auto stripes = Stripes();
    stripes->SetWrapMode(TextureWrapMode::Clamp);  // the beam repeats whatever the texture says
    material->SetMainTexture(stripes);
    beam->SetSharedMaterial(material);

    MaterialPropertyBlock block;
    block.SetFloat("_XTiling", 5.0f);
    beam->SetPropertyBlock(block);
    Step();
    EXPECT_EQ(Row(), "rbrbrbrbrb");

    block.SetFloat("_XTiling", 1.0f);
    // Half a tile swaps two equal stripes whichever way the beam scrolls, so this checks the
    // amount of the shift and not its direction.
    block.SetFloat("_XPos", 0.5f);
    beam->SetPropertyBlock(block);
    Step();
    EXPECT_EQ(Row(), "bbbbbrrrrr");

    // The block still holds the half-tile shift, so pixel 5 stays in the blue stripe: 255 x 0.5 is
    // about 128 over a black background.
    block.SetFloat("_Alpha", 0.5f);
    beam->SetPropertyBlock(block);
    Step();
    EXPECT_NEAR(Pixel(5, 50).b, 128, 2);  // added at half strength onto black
}

TEST_F(RenderMaterialTest, RegisteredProgramsShadePixelsAndBlitWritesThem) {
    // Swaps red and blue and scales by a float property.
    const Shader* swap = Shader::Register("Test/Swap", [](const FragmentInput& in) {
        // The second argument is the value used when neither the material nor a property block
        // sets _Gain.
        const float k = in.GetFloat("_Gain", 1.0f);
        const Color c = in.texel * in.color;
        return Color(c.b * k, c.g * k, c.r * k, c.a);
    });
    ASSERT_TRUE(swap);
    EXPECT_EQ(Shader::Find("Test/Swap"), swap);
    // A name that is already taken is refused with null.
    EXPECT_EQ(Shader::Register("Sprites/Default", [](const FragmentInput& in) { return in.color; }),
              nullptr);

    MakeMainCamera();
    SpriteRenderer* r = MakeSprite("red", Color(1, 0, 0, 1), {}, 2.0f);
    auto material = std::make_shared<Material>("Test/Swap");
    r->SetSharedMaterial(material);
    MaterialPropertyBlock block;
    block.SetFloat("_Gain", 0.5f);
    r->SetPropertyBlock(block);
    Step();
    // Red (1, 0, 0) becomes (0, 0, 1) and then 0.5 in blue, stored as 128. Alpha is not scaled, so
    // the pixel stays opaque.
    EXPECT_EQ(Pixel(50, 50), Color32(0, 0, 128, 255));

    // Blit replaces pixels, transparent ones included, and may read its own target.
    auto target = std::make_shared<RenderTexture>(4, 4);
    target->Fill(Color32(255, 0, 0, 255));
    // The gain of 0.5 was set on the sprite's renderer, not on the material, so here _Gain falls
    // back to 1 and red turns to full blue.
    Graphics::Blit(target.get(), *target, material.get());
    EXPECT_EQ(target->GetPixel(1, 1), Color::blue());
    auto clear = std::make_shared<Texture2D>(4, 4);
    // Blending a clear texture would leave the blue as it was; only replacing the pixels gives
    // clear.
    Graphics::Blit(clear.get(), *target);
    EXPECT_EQ(target->GetPixel(1, 1), Color::clear());
}

TEST_F(RenderMaterialTest, MaterialsDescribedInContent) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    const auto root =
        std::filesystem::temp_directory_path() / ("render_materials_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Materials");
    std::filesystem::create_directories(root / "Art");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(root / "Materials" / "Hue.json")
        << R"({"shader": "Sprites/HueShift", "floats": {"_HueShift": 90},
              "colors": {"_Color": "#ff000080"}, "offsets": {"_MainTex": [0.5, 0]},
              "scales": {"_MainTex": [2, 1]}})";
    std::ofstream(root / "Materials" / "Broken.json")
        << R"({"shader": "Sprites/Grey", "floats": {"_Amount": "all"}})";
    Resources::SetContentRoot(root);

    MaterialPtr hue = Materials::Load("Materials/Hue");
    ASSERT_TRUE(hue);
    EXPECT_EQ(hue->effect(), ShaderEffect::HueShift);
    EXPECT_EQ(hue->GetFloat("_HueShift"), 90.0f);
    // The last two hex digits are alpha: 80 is 128 of 255.
    EXPECT_NEAR(hue->color().a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(hue->mainTextureOffset(), Vector2(0.5f, 0));
    EXPECT_EQ(hue->mainTextureScale(), Vector2(2, 1));
    EXPECT_EQ(Materials::Load("Materials/Hue"), hue);  // one per path

    // One field of the wrong type fails the whole material, though its shader name is valid.
    EXPECT_EQ(Materials::Load("Materials/Broken"), nullptr);
    EXPECT_EQ(ErrorCount("Materials/Broken.json:1:50: /floats/_Amount"), 1u);
    EXPECT_EQ(Materials::Load("Materials/Missing"), nullptr);
    EXPECT_EQ(ErrorCount("Materials/Missing"), 1u);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace engine

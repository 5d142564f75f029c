// The rasteriser's paths agree: axis-aligned quads drawn as row spans give the pixels the
// triangle path gives, trimming transparent texels changes nothing, and tiles leave no seams.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "render_fixture.h"

namespace engine {
namespace {

using testing::RenderFixture;

// Draws one scene with two render systems that differ in a single respect (spans or triangles,
// trimmed or whole sprites, small tiles or one big one) and demands the same bytes from both.
// SetUp writes a few pieces of art to a directory of the test's own, loads them, and lays a
// blended gradient over the whole screen behind whatever a test adds. The compared frames come
// from systems the tests build with chosen settings, not from the fixture's own, and no step runs
// between them, so the scene changes only where a test changes it.
class RasterPathsTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // Art at 10 pixels per unit, so at scale 1 one texel covers one pixel; each has
        // transparent margins that trimming takes off.
        root_ = std::filesystem::temp_directory_path() /
                ("raster_art_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The margins follow from the shapes: Round's circle of radius 4 in the middle of 12 by 12
        // leaves 2 clear pixels on each side.
        const std::pair<const char*, const char*> art[] = {
            {"Round", R"({"size": [12, 12], "pixelsPerUnit": 10, "shapes": [{"type": "circle",
                "center": [6, 6], "radius": 4, "fill": {"radial": {"center": [6, 6], "radius": 4,
                "stops": [[0, "#ffffffff"], [1, "#ff800040"]]}}}]})"},
            {"Soft", R"({"size": [20, 14], "pivot": [0.3, 0.6], "pixelsPerUnit": 10, "shapes": [
                {"type": "ellipse", "center": [9, 8], "radii": [7, 4], "fill": "#30c0ff",
                 "opacity": 0.7}]})"},
            {"Bar", R"({"size": [9, 30], "pixelsPerUnit": 10, "shapes": [{"type": "roundedRect",
                "rect": [2, 3, 5, 22], "radius": 2, "fill": {"linear": {"from": [0, 0],
                "to": [9, 0], "stops": [[0, "#ff2000"], [1, "#ffff80"]]}}}]})"},
        };
        for (const auto& [name, text] : art) {
            std::filesystem::create_directories(root_ / "Art");
            // The temporary stream closes at the end of the statement, so each file is complete
            // before LoadArt reads the directory.
            std::ofstream(root_ / "Art" / (std::string(name) + ".json")) << text;
        }
        Sprites::LoadArt(root_);
        MakeMainCamera(Color(0.1f, 0.2f, 0.3f, 1));
        // A half-transparent gradient under everything, so blending has something to meet.
        auto texture = std::make_shared<Texture2D>(25, 25);
        // Red grows with x and green with y, so a background pixel sampled from the wrong place
        // tends to show in the comparison.
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x) texture->SetPixel(x, y, Color(x / 25.0f, y / 25.0f, 0.5f, 0.6f));
        texture->Apply();
        SpriteRenderer* back = MakeWith<SpriteRenderer>("back");
        // 25 texels at 2.5 per unit make 10 units, the full 100 pixels of the screen, with 4 by 4
        // pixels to a texel.
        back->SetSprite(Sprite::Create(texture, Rect(0, 0, 25, 25), {0.5f, 0.5f}, 2.5f));
        back->SetSortingOrder(-1);
    }

    void TearDown() override {
        RenderFixture::TearDown();
        std::filesystem::remove_all(root_);
    }

    // With the default tile of 64 the 100-pixel screen still splits into 2 by 2 tiles, so the
    // three draw threads have separate tiles to work on.
    static RenderSettings Settings(bool spans, int tileSize = 64) {
        return RenderSettings{.drawThreads = 3, .tileSize = tileSize, .spans = spans};
    }
    // Draws the scene with both settings and compares every byte.
    static void ExpectSameFrames(RenderSettings a, RenderSettings b, int* spanDraws = nullptr) {
        RenderSystem first(MakeOffscreenBackend(kSize, kSize), a);
        RenderSystem second(MakeOffscreenBackend(kSize, kSize), b);
        first.RenderFrame();
        second.RenderFrame();
        EXPECT_EQ(std::memcmp(first.frame().data(), second.frame().data(), kSize * kSize * 4), 0);
        // The count comes from the first system alone, so a caller that wants it passes the
        // settings with spans on as `a`.
        if (spanDraws) *spanDraws = first.stats().spanDraws;
    }

    // The path holds the process id and the test's name: tests running side by side don't
    // overwrite each other's art, and TearDown's remove_all deletes only this test's files.
    std::filesystem::path root_;
};

TEST_F(RasterPathsTest, SpansMatchTrianglesForEveryEffectAndBlend) {
    // Shaders registered as functions run per fragment and stay on the triangle path even with
    // spans on; one blends normally, the other additively.
    Shader::Register("Test/Swirl", [](const FragmentInput& in) {
        return Color(in.texel.b, in.uv.x, in.local.y, in.texel.a * in.color.a);
    });
    Shader::Register("Test/Glow", [](const FragmentInput& in) { return in.texel * in.color; },
                     /*additive=*/true);
    struct Case {
        const char* shader;
        const char* property;
        float value;
    };
    const Case cases[] = {
        {"Sprites/Default", "_Unused", 0.0f},     {"Sprites/Grey", "_Amount", 0.7f},
        {"Sprites/HueShift", "_HueShift", 75.0f}, {"Sprites/ColorShift", "_Saturation", 0.4f},
        {"Sprites/Shine", "_ShineWidth", 0.3f},   {"Sprites/Dim", "_Dim", 0.35f},
        {"Sprites/Additive", "_Unused", 0.0f},    {"Sprites/Beam", "_XPos", 0.37f},
        {"Test/Swirl", "_Unused", 0.0f},          {"Test/Glow", "_Unused", 0.0f},
    };
    // Trimmed art at one texel per pixel and scaled, a point-filtered texture, flips,
    // fractional places, a half-transparent tint and a quarter turn.
    const SpritePtr art[] = {Sprites::Find("Art/Round"), Sprites::Find("Art/Soft"),
                             Sprites::Find("Art/Bar"), Sprites::Find("Art/Round")};
    auto pointTexture = std::make_shared<Texture2D>(4, 4);
    // Red steps by 1/16 from texel to texel, so all 16 differ and a flip or an off-by-one sample
    // changes the colour.
    for (int i = 0; i < 16; ++i) pointTexture->SetPixel(i % 4, i / 4, Color(i / 16.0f, 1, 0, 0.8f));
    pointTexture->SetFilterMode(FilterMode::Point);
    pointTexture->Apply();
    const SpritePtr point = Sprite::Create(pointTexture, Rect(0, 0, 4, 4), {0.5f, 0.5f}, 10.0f);
    // The fixed seed gives the same places and scales on each run, so a failure can be repeated.
    RandomSource random(11);
    std::vector<SpriteRenderer*> sprites;
    for (int i = 0; i < 24; ++i) {
        SpriteRenderer* r = MakeWith<SpriteRenderer>("s");
        // The different moduli mix the features: sprite 13, for one, is Soft, tinted, flipped in x
        // and given a quarter turn, while sprite 14 is the point-filtered one flipped in y.
        r->SetSprite(i % 5 == 4 ? point : art[i % 4]);
        r->transform()->SetPosition({random.Range(-5.0f, 5.0f), random.Range(-5.0f, 5.0f), 0});
        const float scale = i % 3 == 0 ? 1.0f : random.Range(0.4f, 2.5f);
        r->transform()->SetLocalScale({scale, scale, 1});
        if (i % 7 == 6) r->transform()->SetRotation(Quaternion::Euler(0, 0, 90));
        r->SetFlipX(i % 4 == 1);
        r->SetFlipY(i % 6 == 2);
        if (i % 3 == 1) r->SetColor(Color(1, 0.8f, 0.6f, 0.5f));
        sprites.push_back(r);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shader);
        auto material = std::make_shared<Material>(c.shader);
        material->SetFloat(c.property, c.value);
        material->SetTexture("_MainTex", pointTexture);
        for (SpriteRenderer* r : sprites) r->SetSharedMaterial(material);
        int spanDraws = 0;
        ExpectSameFrames(Settings(true), Settings(false), &spanDraws);
        const bool program = std::string_view(c.shader).starts_with("Test/");
        // Every sprite but the programs' takes the span path, and so does the background.
        EXPECT_EQ(spanDraws, program ? 1 : 25);
    }
}

TEST_F(RasterPathsTest, TrimmedArtDrawsLikeItsWholeRectangle) {
    const char* names[] = {"Art/Round", "Art/Soft", "Art/Bar"};
    std::vector<SpriteRenderer*> sprites;
    for (int i = 0; i < 3; ++i) {
        const SpritePtr trimmed = Sprites::Find(names[i]);
        // Without an opaque box there would be nothing trimmed, and the comparison below would
        // pass without testing anything.
        ASSERT_TRUE(trimmed && trimmed->opaqueBox());
        SpriteRenderer* r = MakeWith<SpriteRenderer>(names[i]);
        r->SetSprite(trimmed);
        r->transform()->SetPosition({-3.0f + 3.1f * i, 0.37f * i, 0});
        r->transform()->SetLocalScale({i == 0 ? 1.0f : 1.3f, i == 0 ? 1.0f : 1.3f, 1});
        // The turned Bar isn't axis-aligned, so trimming is compared on the triangle path too, and
        // on spans with the other two.
        r->transform()->SetRotation(Quaternion::Euler(0, 0, i == 2 ? 30.0f : 0.0f));
        sprites.push_back(r);
    }
    RenderSystem trimmed(MakeOffscreenBackend(kSize, kSize), Settings(true));
    trimmed.RenderFrame();
    // The same views of the same atlas page, without the trimmed box.
    for (SpriteRenderer* r : sprites) {
        const Sprite& s = *r->sprite();
        // Create takes the pivot as a fraction, hence the division: 6 pixels across a width of 20
        // give 0.3. The arguments are read from `s` before SetSprite replaces the sprite it refers
        // to.
        r->SetSprite(Sprite::Create(s.texture(), s.rect(),
                                    {s.pivot().x / s.rect().width, s.pivot().y / s.rect().height},
                                    s.pixelsPerUnit()));
    }
    RenderSystem whole(MakeOffscreenBackend(kSize, kSize), Settings(true));
    whole.RenderFrame();
    EXPECT_EQ(std::memcmp(trimmed.frame().data(), whole.frame().data(), kSize * kSize * 4), 0);
}

TEST_F(RasterPathsTest, SpriteAcrossFourTilesShowsNoSeams) {
    // Tiles of 20 pixels meet at (40, 40), the centre of each sprite below.
    MakeSprite("flat", Color(1, 0, 0, 1), {-1.0f, -1.0f, 0}, 1.6f);
    // Half-transparent, so a pixel that two tiles both drew would blend twice and differ from the
    // single-tile frame, just as a skipped one would.
    SpriteRenderer* turned = MakeSprite("turned", Color(0, 1, 0, 0.5f), {-1.0f, -1.0f, 0}, 1.2f);
    turned->transform()->SetRotation(Quaternion::Euler(0, 0, 33));
    // A tile of 1000 is larger than the screen, so the second frame is drawn whole. Both settings
    // are tried because spans and triangles are each cut at tile edges.
    ExpectSameFrames(Settings(true, 20), Settings(true, 1000));
    ExpectSameFrames(Settings(false, 20), Settings(false, 1000));
    // The opaque square's pixels are all red up to its edges, with nothing missing.
    RenderSystem tiled(MakeOffscreenBackend(kSize, kSize), Settings(true, 20));
    // The green sprite lies over the middle of the square and would tint the pixels counted below.
    turned->SetEnabled(false);
    tiled.RenderFrame();
    int red = 0;
    for (int i = 0; i < kSize * kSize; ++i) red += tiled.frame().data()[i] == Color32(255, 0, 0, 255);
    // 1.6 units are 16 pixels, centred on 40: pixels 32 to 47 each way. The total checks the area,
    // and the two opposite corners check that it's in the right place.
    EXPECT_EQ(red, 16 * 16);
    for (int p : {32, 47}) EXPECT_EQ(tiled.frame().data()[p * kSize + p], Color32(255, 0, 0, 255));
}

}  // namespace
}  // namespace engine

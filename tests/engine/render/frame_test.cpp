// Whole frames drawn offscreen: where sprites land, what covers what, material effects,
// cameras drawing into render textures, and screenshots.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "render_fixture.h"

namespace engine {
namespace {

using testing::RenderFixture;

// Channels within a small tolerance (filtering and blending round).
::testing::AssertionResult Near(Color32 actual, Color32 expected, int tolerance = 3) {
    // Alpha is compared too, so each expected colour must state the alpha the frame should end
    // with: 255 for an opaque background, even under a half-transparent sprite.
    auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
        close(actual.a, expected.a)) {
        return ::testing::AssertionSuccess();
    }
    // Both colours go into the message because EXPECT_TRUE on its own would report just that the
    // check was false.
    return ::testing::AssertionFailure()
           << actual.ToString() << " is not near " << expected.ToString();
}

class RenderFrameTest : public RenderFixture {};

// The screen shows 10 pixels per world unit with the world's origin at pixel 50, so a position p
// lies at pixel 50 + 10p. The pixel numbers in the tests below follow from this: x = -2 is column
// 30, y = -3 is row 20.
TEST_F(RenderFrameTest, SpriteCoversItsBoxAndTheBackgroundShowsElsewhere) {
    MakeMainCamera(Color(0, 0, 1, 1));
    // 2 x 2 units centred at (1, 1): pixels 50..69 on both axes.
    MakeSprite("red", Color(1, 0, 0, 1), {1, 1, 0}, 2.0f);
    Step();
    EXPECT_TRUE(Near(Pixel(60, 60), {255, 0, 0, 255}));
    // One pixel inside the left edge and one inside the top edge, so a box that is slightly too
    // small or shifted fails here.
    EXPECT_TRUE(Near(Pixel(51, 68), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(40, 40), {0, 0, 255, 255}));
    // This probe and the next leave the box on one axis while staying inside it on the other, so
    // stretching in either direction is noticed.
    EXPECT_TRUE(Near(Pixel(75, 60), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Pixel(60, 75), {0, 0, 255, 255}));
}

TEST_F(RenderFrameTest, FramesWithDrawingOffOnlyWorkOutVisibility) {
    MakeMainCamera(Color(0, 0, 1, 1));
    SpriteRenderer* red = MakeSprite("red", Color(1, 0, 0, 1), {1, 1, 0}, 2.0f);
    render().SetDrawing(false);
    Step();
    EXPECT_TRUE(red->isVisible());
    EXPECT_EQ(render().stats().visibleRenderers, 1);
    EXPECT_EQ(render().stats().draws, 0);
    // Says just that the sprite did not reach the screen; what the undrawn frame holds is left
    // open.
    EXPECT_FALSE(Near(Pixel(60, 60), {255, 0, 0, 255}));
    // The view spans -5 to 5, so x = 100 is far outside and visibility has to change although
    // nothing is being drawn.
    red->transform()->SetPosition({100, 0, 0});
    Step();
    EXPECT_FALSE(red->isVisible());
    render().SetDrawing(true);
    red->transform()->SetPosition({1, 1, 0});
    Step();
    EXPECT_TRUE(Near(Pixel(60, 60), {255, 0, 0, 255}));
}

TEST_F(RenderFrameTest, TintFlipAndHalfAlphaBlend) {
    MakeMainCamera(Color(0, 0, 0, 1));
    SpriteRenderer* r = MakeSprite("white", Color(1, 1, 1, 1), {0, 0, 0}, 2.0f);
    r->SetColor(Color(0, 1, 0, 0.5f));
    Step();
    // Green at alpha 0.5 over black gives 0.5 x 255, about 128, while the frame itself stays
    // opaque.
    EXPECT_TRUE(Near(Pixel(50, 50), {0, 128, 0, 255}));

    // A sprite whose left half is red and right half blue shows mirrored with flipX.
    auto texture = std::make_shared<Texture2D>(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            texture->SetPixel(x, y, x < 50 ? Color::red() : Color::blue());
    texture->SetFilterMode(FilterMode::Point);
    r->SetSprite(Sprite::Create(texture, Rect(0, 0, 100, 100)));
    // The tint multiplies the texture, so the green set above would turn both the red and the blue
    // half black.
    r->SetColor(Color::white());
    Step();
    EXPECT_TRUE(Near(Pixel(42, 50), {255, 0, 0, 255}));
    r->SetFlipX(true);
    Step();
    // Columns 42 and 58 lie 8 pixels either side of the centre at 50, so mirroring swaps their
    // colours.
    EXPECT_TRUE(Near(Pixel(42, 50), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Pixel(58, 50), {255, 0, 0, 255}));
}

TEST_F(RenderFrameTest, MaterialEffectsChangeThePixels) {
    MakeMainCamera();
    struct Case {
        const char* shader;
        const char* property;
        float value;
        Color32 expected;  // of a pure red sprite
    };
    // Red turned by 120 degrees is green and by 240 is blue. Both ways to grey expect 76, about
    // 0.3 of 255, and not the 85 that an equal average of the channels would give. The last row
    // sets a property the default shader does not react to, so the sprite stays red.
    const Case cases[] = {
        {"Sprites/HueShift", "_HueShift", 120.0f, {0, 255, 0, 255}},
        {"Sprites/HueShift", "_HueShift", 240.0f, {0, 0, 255, 255}},
        {"Sprites/Grey", "_Amount", 1.0f, {76, 76, 76, 255}},
        {"Sprites/Dim", "_Dim", 0.5f, {128, 0, 0, 255}},
        {"Sprites/ColorShift", "_HueShift", 120.0f, {0, 255, 0, 255}},
        {"Sprites/ColorShift", "_Saturation", 0.0f, {76, 76, 76, 255}},
        {"Sprites/ColorShift", "_Value", 0.5f, {128, 0, 0, 255}},
        {"Sprites/Default", "_Unused", 0.0f, {255, 0, 0, 255}},
    };
    SpriteRenderer* r = MakeSprite("red", Color(1, 0, 0, 1), {0, 0, 0}, 2.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shader) + " " + c.property);
        // A new material for each case keeps values apart: the three ColorShift rows would
        // otherwise add up, the hue of the first still set in the second.
        auto material = std::make_shared<Material>(c.shader);
        material->SetFloat(c.property, c.value);
        r->SetSharedMaterial(material);
        Step();
        EXPECT_TRUE(Near(Pixel(50, 50), c.expected));
    }
}

TEST_F(RenderFrameTest, AdditiveGlowAddsOntoWhatIsBehind) {
    MakeMainCamera(Color(0.5f, 0, 0, 1));
    SpriteRenderer* glow = MakeSprite("glow", Color(0, 0, 1, 1), {0, 0, 0}, 2.0f);
    glow->SetSharedMaterial(std::make_shared<Material>("Sprites/Additive"));
    glow->SetColor(Color(1, 1, 1, 0.5f));
    Step();
    // The glow adds 0.5 x 255 = 128 of blue and leaves the background's red at 128. Ordinary alpha
    // blending would have halved that red to 64.
    EXPECT_TRUE(Near(Pixel(50, 50), {128, 0, 128, 255}));
}

TEST_F(RenderFrameTest, ShineBrightensABandAcrossTheSprite) {
    MakeMainCamera();
    SpriteRenderer* r = MakeSprite("grey", Color(0.2f, 0.2f, 0.2f, 1), {0, 0, 0}, 4.0f);
    auto material = std::make_shared<Material>("Sprites/Shine");
    material->SetFloat("_ShineLocation", 0.5f);
    material->SetFloat("_ShineWidth", 0.1f);
    r->SetSharedMaterial(material);
    Step();
    // Centre of the sprite is on the band; its lower-left quarter is not.
    EXPECT_GT(Pixel(50, 50).r, 200);
    // The 4 unit sprite covers pixels 30 to 69, so pixel 33 is about 0.09 of the way along both
    // axes, far from the band at 0.5. There the grey must be unchanged: 0.2 x 255 = 51.
    EXPECT_TRUE(Near(Pixel(33, 33), {51, 51, 51, 255}));
}

TEST_F(RenderFrameTest, PropertyBlockOverridesTheSharedMaterialForOneRenderer) {
    MakeMainCamera();
    // No hue is set on the shared material, so red is what it draws by itself. Green at the third
    // sprite would mean the block's value had leaked into the material or into the draws that
    // follow.
    auto shared = std::make_shared<Material>("Sprites/HueShift");
    SpriteRenderer* left = MakeSprite("left", Color(1, 0, 0, 1), {-2, 0, 0});
    SpriteRenderer* right = MakeSprite("right", Color(1, 0, 0, 1), {2, 0, 0});
    left->SetSharedMaterial(shared);
    right->SetSharedMaterial(shared);
    MaterialPropertyBlock block;
    block.SetFloat("_HueShift", 120.0f);
    right->SetPropertyBlock(block);
    // Drawn after the one with the block, and again with the shared material's own values.
    MakeSprite("below", Color(1, 0, 0, 1), {0, -3, 0})->SetSharedMaterial(shared);
    Step();
    EXPECT_TRUE(Near(Pixel(30, 50), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(70, 50), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Pixel(50, 20), {255, 0, 0, 255}));
}

TEST_F(RenderFrameTest, CullingMaskAndSwitchedOffRenderersAreNotDrawn) {
    Camera* camera = MakeMainCamera();
    SpriteRenderer* onLayer5 = MakeSprite("ui", Color(1, 0, 0, 1), {-2, 0, 0});
    onLayer5->gameObject()->SetLayer(5);
    SpriteRenderer* off = MakeSprite("off", Color(0, 1, 0, 1), {2, 0, 0});
    off->SetEnabled(false);
    // Clears bit 5 alone, so the other layers stay visible to this camera.
    camera->SetCullingMask(~(1 << 5));
    Step();
    EXPECT_TRUE(Near(Pixel(30, 50), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(70, 50), {0, 0, 0, 255}));
    // A mask of -1 has all bits set. Showing both sprites now proves that the black pixels above
    // came from the mask and the switch, not from misplaced sprites.
    camera->SetCullingMask(-1);
    off->SetEnabled(true);
    Step();
    EXPECT_TRUE(Near(Pixel(30, 50), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(70, 50), {0, 255, 0, 255}));
}

TEST_F(RenderFrameTest, DestroyedRenderersLeaveTheOthersDrawn) {
    MakeMainCamera();
    std::vector<SpriteRenderer*> row;
    // Centres run from x = -4.5 to 4.5, which puts sprite i at column 5 + 10i.
    for (int i = 0; i < 10; ++i)
        row.push_back(MakeSprite("s", Color(1, 0, 0, 1), {-4.5f + i, 0, 0}));
    // Takes out the first, the last, two neighbours and one out of index order, so removal is
    // tried at both ends, side by side and backwards. The test for gone below must name the same
    // indices.
    for (int i : {0, 3, 4, 9, 6}) Destroy(row[i]->gameObject());
    Step(2);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const bool gone = i == 0 || i == 3 || i == 4 || i == 9 || i == 6;
        EXPECT_EQ(Pixel(5 + 10 * i, 50), gone ? Color32(0, 0, 0, 255) : Color32(255, 0, 0, 255));
    }
}

TEST_F(RenderFrameTest, CameraDrawsIntoItsRenderTexture) {
    MakeMainCamera(Color(0, 0, 0, 1));
    GameObject* go = MakeObject("Preview Camera");
    go->transform()->SetPosition({100, 0, -10});
    Camera* preview = go->AddComponent<Camera>();
    // Half the view's height is 1 unit, so 20 texels show 2 units, x = 99 to 101. The sprite spans
    // 100 to 101 and fills columns 10 to 19.
    preview->SetOrthographicSize(1.0f);
    preview->SetBackgroundColor(Color(0, 0, 1, 1));
    auto target = std::make_shared<RenderTexture>(20, 20);
    preview->SetTargetTexture(target);
    MakeSprite("far away", Color(1, 1, 0, 1), {100.5f, 0, 0}, 1.0f);
    Step();
    // The target's right half shows the sprite, its left half the background.
    EXPECT_TRUE(Near(target->GetPixel(15, 10), {255, 255, 0, 255}));
    EXPECT_TRUE(Near(target->GetPixel(5, 10), {0, 0, 255, 255}));
    // The screen camera sees none of it.
    EXPECT_TRUE(Near(Pixel(50, 50), {0, 0, 0, 255}));
    auto copy = target->ToTexture2D();
    EXPECT_TRUE(Near(Color32(copy->GetPixel(15, 10)), {255, 255, 0, 255}));
}

TEST_F(RenderFrameTest, LaterCamerasDrawOverEarlierOnes) {
    Camera* main = MakeMainCamera(Color(0, 0, 1, 1));
    GameObject* go = MakeObject("Overlay");
    go->transform()->SetPosition({50, 0, -10});
    Camera* overlay = go->AddComponent<Camera>();
    // Keeps the colours already on the screen. If this camera cleared them, pixel (10, 10) would
    // lose the main camera's blue.
    overlay->SetClearFlags(CameraClearFlags::Depth);
    // A higher depth draws later, which is what puts this camera's picture on top.
    overlay->SetDepth(main->depth() + 1);
    MakeSprite("overlay sprite", Color(1, 0, 0, 1), {50, 0, 0});
    Step();
    EXPECT_TRUE(Near(Pixel(50, 50), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(10, 10), {0, 0, 255, 255}));
}

TEST_F(RenderFrameTest, ScreenshotWritesTheFrameAsPng) {
    MakeMainCamera(Color(0, 0, 1, 1));
    MakeSprite("red", Color(1, 0, 0, 1), {1, 1, 0}, 2.0f);
    Step();
    // The process id in the name keeps test processes running at the same time from sharing a
    // file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("render_frame_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(render().SaveScreenshot(file));
    std::ifstream in(file, std::ios::binary);
    // The empty braces become a default-constructed iterator, which marks the end of the stream,
    // so the whole file is read.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // Removed before the assertions below, which leave the test at once when they fail and would
    // leave the file behind.
    std::filesystem::remove(file);
    std::string error;
    auto image = Texture2D::Decode(bytes, &error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width(), kSize);
    // Also checks which way up the image is: flipped vertically, the red box would fill rows 30 to
    // 49 and this pixel would be blue.
    EXPECT_TRUE(Near(Color32(image->GetPixel(60, 60)), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Color32(image->GetPixel(20, 20)), {0, 0, 255, 255}));
}

TEST_F(RenderFrameTest, ScreenshotRequestedByGameCodeIsWrittenAfterTheNextFrame) {
    MakeMainCamera(Color(0, 1, 0, 1));
    const auto file = std::filesystem::temp_directory_path() /
                      ("render_capture_" + std::to_string(::getpid()) + ".png");
    ScreenCapture::CaptureScreenshot(file.string());
    // The call merely records the request; the file appears with the frame that Step runs.
    EXPECT_FALSE(std::filesystem::exists(file));
    Step();
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
}

TEST_F(RenderFrameTest, ClipRectKeepsOnlyItsPart) {
    MakeMainCamera();
    SpriteRenderer* r = MakeSprite("list", Color(1, 0, 0, 1), {0, 0, 0}, 4.0f);  // pixels 30..69
    r->SetClipRect(Rect(-1, -1, 3, 1));  // pixels 40..69 across, 40..49 up
    Step();
    EXPECT_EQ(Pixel(45, 45), Color32(255, 0, 0, 255));
    EXPECT_EQ(Pixel(65, 41), Color32(255, 0, 0, 255));
    // This probe and the next two lie one pixel past the left, top and bottom edges of the clip.
    // The right edge is not probed, as the sprite itself ends there, at 69.
    EXPECT_EQ(Pixel(39, 45), Color32(0, 0, 0, 255));
    EXPECT_EQ(Pixel(45, 50), Color32(0, 0, 0, 255));
    EXPECT_EQ(Pixel(45, 39), Color32(0, 0, 0, 255));
    r->ClearClipRect();
    Step();
    // Inside the sprite but outside the old clip on both axes, so it shows only once the clip is
    // gone.
    EXPECT_EQ(Pixel(35, 65), Color32(255, 0, 0, 255));
}

TEST_F(RenderFrameTest, DrawsWorkedOutAndDrawnOnSeveralThreadsMatchOneThread) {
    MakeMainCamera(Color(0.1f, 0.1f, 0.1f, 1));
    auto hue = std::make_shared<Material>("Sprites/HueShift");
    hue->SetFloat("_HueShift", 40.0f);
    // A fixed seed, so a failing scene comes up again on the next run.
    RandomSource random(3);
    std::vector<SpriteRenderer*> sprites;
    for (int i = 0; i < 700; ++i) {
        SpriteRenderer* r = MakeSprite(
            "s", Color(random.value(), random.value(), random.value(), 0.6f),
            {random.Range(-5.0f, 5.0f), random.Range(-5.0f, 5.0f), 0}, random.Range(0.3f, 3.0f));
        if (i % 2 == 0) r->transform()->SetRotation(Quaternion::Euler(0, 0, random.Range(0.0f, 360.0f)));
        r->SetSortingOrder(random.Range(-3, 3));
        if (i % 7 == 0) r->SetSharedMaterial(std::make_shared<Material>("Sprites/Additive"));
        // Comes after the additive choice and wins where both apply: sprite 7 ends up with the
        // shared hue material.
        if (i % 3 == 1) r->SetSharedMaterial(hue);
        // Each i that leaves 4 when divided by 9 also leaves 1 when divided by 3, so these blocks
        // always override sprites using the shared hue material. Sprite 13, for one, gets 130
        // degrees in place of 40.
        if (i % 9 == 4) {
            MaterialPropertyBlock block;
            block.SetFloat("_HueShift", 10.0f * float(i));
            r->SetPropertyBlock(block);
        }
        if (i % 5 == 0) r->SetClipRect(Rect(-2, -3, 4, 5));
        sprites.push_back(r);
    }
    // One draw leaves most slices of the work empty; sixty fill every slice; hundreds are
    // gathered in several runs while the helpers plan the runs before and draw the tiles of
    // the phases already planned. Between the frames of a count, some renderers change their
    // place in the order.
    for (const int count : {1, 60, 700}) {
        SCOPED_TRACE(count);
        for (int i = 0; i < 700; ++i) sprites[i]->SetEnabled(i < count);
        // The reference picture, drawn without helper threads. All three systems are made anew for
        // each count, so the first frame starts with nothing kept from an earlier one, and they
        // draw the same sprites.
        RenderSystem one(MakeOffscreenBackend(kSize, kSize), RenderSettings{.drawThreads = 0});
        RenderSystem many(MakeOffscreenBackend(kSize, kSize), RenderSettings{.drawThreads = 5});
        // Small tiles: most draws span several, each drawn phase after phase.
        RenderSystem small(MakeOffscreenBackend(kSize, kSize),
                           RenderSettings{.drawThreads = 3, .tileSize = 8});
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            if (frame == 1) {
                for (int i = 0; i < count; i += 7) sprites[i]->SetSortingOrder(3 - sprites[i]->sortingOrder());
                // Gathers these sprites at one spot on the screen, at depths 0 to 2: sprites 3, 14
                // and 25 get z = 0, 2 and 1. Where they overlap, the picture then depends on their
                // order.
                for (int i = 3; i < count; i += 11) sprites[i]->transform()->SetPosition({-1, 0.5f, float(i % 3)});
            }
            one.RenderFrame();
            EXPECT_EQ(one.stats().draws, count);
            for (RenderSystem* other : {&many, &small}) {
                other->RenderFrame();
                // Compares all bytes, four per pixel, with no tolerance. The sprites are partly
                // transparent and overlap, so drawing two of them in the wrong order would change
                // the blended colour.
                EXPECT_EQ(std::memcmp(one.frame().data(), other->frame().data(), kSize * kSize * 4), 0);
                EXPECT_EQ(other->stats().draws, count);
                // These counts must not depend on how the work is split: a draw that crosses
                // several 8 pixel tiles still counts as it does on one thread.
                EXPECT_EQ(other->stats().spanDraws, one.stats().spanDraws);
                EXPECT_EQ(other->stats().triangles, one.stats().triangles);
            }
        }
    }
}

class RenderNullFrameTest : public RenderFixture {
protected:
    std::unique_ptr<RenderBackend> MakeBackend() override { return MakeNullBackend(kSize, kSize); }
};

TEST_F(RenderNullFrameTest, NoScreenIsDrawnAndScreenshotsFail) {
    MakeMainCamera(Color(0, 1, 0, 1));
    MakeSprite("red", Color(1, 0, 0, 1), {0, 0, 0});
    Step();
    // Not even the camera's green background arrives, so the screen is neither cleared nor drawn.
    EXPECT_TRUE(Near(Pixel(50, 50), {0, 0, 0, 255}));
    EXPECT_FALSE(render().SaveScreenshot(std::filesystem::temp_directory_path() / "never.png"));
    // The failed screenshot has to be logged as well as returned, and exactly once.
    EXPECT_EQ(ErrorCount("draws no screen"), 1u);
}

TEST_F(RenderNullFrameTest, CamerasDrawingIntoRenderTexturesStillDraw) {
    Camera* camera = MakeMainCamera(Color(0, 0, 1, 1));
    // The default view is 10 units across, so here one texel shows one unit, and the 4 unit sprite
    // reaches from -2 to 2.
    auto target = std::make_shared<RenderTexture>(10, 10);
    camera->SetTargetTexture(target);
    MakeSprite("red", Color(1, 0, 0, 1), {0, 0, 0}, 4.0f);  // texels 3..6
    Step();
    EXPECT_EQ(target->GetPixel(5, 5), Color::red());
    // The corner lies outside the sprite, so blue shows that the target was cleared to the
    // background as well as drawn into.
    EXPECT_EQ(target->GetPixel(0, 0), Color::blue());
}

}  // namespace
}  // namespace engine

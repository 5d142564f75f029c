// Textures: pixel access and wrapping, PNG and JPEG round trips, bytes that do not decode, and
// textures by resource path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

// Console lines are static state shared by all tests, so they are cleared before each one. Tests
// that count error lines then start from zero.
class RenderTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Console::SetEcho(false);
        Console::ClearLines();
    }
};

// Gives neighbouring texels different values in all four channels, so a flipped, shifted or
// channel-swapped copy compares unequal. The casts wrap modulo 256: at x = 7 red is 259, stored as
// 3, which lets callers ask for sizes as large as 64 by 64.
Texture2DPtr Pattern(int w, int h) {
    auto t = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y,
                        Color32(std::uint8_t(x * 37), std::uint8_t(y * 53),
                                std::uint8_t((x + y) * 11), std::uint8_t(255 - x * 9)));
    t->Apply();
    return t;
}

TEST_F(RenderTextureTest, PngRoundTripKeepsEveryPixelAndTheOrientation) {
    Texture2DPtr t = Pattern(7, 5);
    // The pattern is black in this corner. A decoder that returned the rows upside down would put
    // the red texel in row 4 instead of row 0.
    t->SetPixel(0, 0, Color(1, 0, 0, 1));  // bottom-left
    const std::vector<std::uint8_t> png = t->EncodeToPNG();
    // A PNG opens with an eight-byte signature whose second to fourth bytes spell "PNG", so a real
    // file must be longer than that.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    std::string error;
    Texture2DPtr back = Texture2D::Decode(png, &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->width(), 7);
    ASSERT_EQ(back->height(), 5);
    EXPECT_EQ(back->GetPixels32(), t->GetPixels32());
    EXPECT_EQ(Color32(back->GetPixel(0, 0)), Color32(255, 0, 0, 255));
}

TEST_F(RenderTextureTest, JpegDecodesToNearlyTheSameColours) {
    // The lower half one colour, the upper half another, so the orientation shows.
    auto t = std::make_shared<Texture2D>(16, 32);
    std::vector<Color> fill(16 * 32, Color(0.2f, 0.6f, 0.9f, 1));
    // Row 0 is the bottom, so the first 16 * 16 entries are rows 0 to 15 and the rest are rows 16
    // to 31.
    std::fill(fill.begin() + 16 * 16, fill.end(), Color(0.9f, 0.3f, 0.1f, 1));
    ASSERT_TRUE(t->SetPixels(fill));
    const auto jpg = t->EncodeToJPG(95);
    ASSERT_FALSE(jpg.empty());
    // Starts at another size on purpose: a successful load must take over the picture's 16 by 32.
    Texture2D back(1, 1);
    std::string error;
    ASSERT_TRUE(back.LoadImage(jpg, &error)) << error;
    EXPECT_EQ(back.width(), 16);
    EXPECT_EQ(back.height(), 32);
    // Both samples lie well away from the colour change at row 16, where lossy compression could
    // blend the halves. The expected values are the fill times 255, such as 0.6 * 255 = 153, give
    // or take 4. JPEG stores no alpha, so it comes back as 255.
    const Color32 low = back.GetPixel(8, 4), high = back.GetPixel(8, 28);
    EXPECT_NEAR(low.r, 51, 4);
    EXPECT_NEAR(low.g, 153, 4);
    EXPECT_NEAR(low.b, 230, 4);
    EXPECT_EQ(low.a, 255);
    EXPECT_NEAR(high.r, 230, 4);
    EXPECT_NEAR(high.g, 77, 4);
    EXPECT_NEAR(high.b, 26, 4);
}

TEST_F(RenderTextureTest, BytesThatDoNotDecodeFailAndLeaveTheTextureAlone) {
    // Three by three matches neither encoded picture, so a failed load that had already resized
    // the texture would show in the width.
    Texture2DPtr t = Pattern(3, 3);
    const auto before = t->GetPixels32();
    const std::vector<std::uint8_t> png = Pattern(8, 8)->EncodeToPNG();
    const std::vector<std::uint8_t> jpg = Pattern(64, 64)->EncodeToJPG(90);
    auto head = [](const std::vector<std::uint8_t>& v, std::size_t n) {
        return std::vector<std::uint8_t>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
    };
    // An end-of-image marker in the middle of the picture data.
    std::vector<std::uint8_t> cut = jpg;
    // Two bytes are overwritten in place, so the length stays that of the full file and only the
    // data itself ends early.
    cut[cut.size() / 2] = 0xFF;
    cut[cut.size() / 2 + 1] = 0xD9;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"text", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
        {"truncated PNG", head(png, png.size() / 2)},
        {"not PNG or JPEG", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"truncated JPEG", head(jpg, jpg.size() / 2)},
        {"JPEG start marker only", head(jpg, 2)},
        {"JPEG cut inside its picture data", cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(t->LoadImage(c.bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(t->width(), 3);
        EXPECT_EQ(t->GetPixels32(), before);
        EXPECT_EQ(Texture2D::Decode(c.bytes), nullptr);
    }
}

TEST_F(RenderTextureTest, ReadsOutsideFollowTheWrapMode) {
    Texture2DPtr t = Pattern(4, 4);
    struct Case {
        TextureWrapMode mode;
        int x, expectX;
    };
    // With width 4, Repeat takes x modulo 4, so -1 gives 3 and 5 gives 1. Mirror repeats the edge
    // texel before turning back, running 0 1 2 3 3 2 1 0, so 5 gives 2 and -1 gives 0.
    const Case cases[] = {
        {TextureWrapMode::Repeat, -1, 3}, {TextureWrapMode::Repeat, 5, 1},
        {TextureWrapMode::Clamp, -3, 0},  {TextureWrapMode::Clamp, 9, 3},
        {TextureWrapMode::Mirror, -1, 0}, {TextureWrapMode::Mirror, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        t->SetWrapMode(c.mode);
        EXPECT_EQ(Color32(t->GetPixel(c.x, 1)), Color32(t->GetPixel(c.expectX, 1)));
    }
    // Bilinear halfway between two texels.
    t->SetWrapMode(TextureWrapMode::Clamp);
    // Texel centres sit at half steps: u is 0.25 * 4 - 0.5 = 0.5, midway between columns 0 and 1,
    // and v is 0.125 * 4 - 0.5 = 0, exactly row 0. Only two texels contribute, hence the plain
    // average.
    const Color mid = t->GetPixelBilinear(0.25f, 0.125f);
    EXPECT_NEAR(mid.r, (Color(t->GetPixel(0, 0)).r + Color(t->GetPixel(1, 0)).r) / 2, 1e-3f);
}

TEST_F(RenderTextureTest, BlockWritesMustFitTheTexture) {
    Texture2D t(4, 4);
    EXPECT_FALSE(t.SetPixels(std::vector<Color>(15, Color::red())));
    // Four colours do match a 2 by 2 block, but from (3, 3) it would reach past the edge at 4. The
    // whole write is refused, so even (3, 3), which lies inside, stays clear.
    EXPECT_FALSE(t.SetPixels(3, 3, 2, 2, std::vector<Color>(4, Color::red())));
    EXPECT_EQ(Console::Count(LogLevel::Error, "SetPixels"), 2u);
    EXPECT_EQ(Color32(t.GetPixel(3, 3)), Color32(0, 0, 0, 0));
    ASSERT_TRUE(t.SetPixels(2, 2, 2, 2, std::vector<Color>(4, Color::red())));
    EXPECT_EQ(Color32(t.GetPixel(3, 3)), Color32(255, 0, 0, 255));
    EXPECT_EQ(Color32(t.GetPixel(1, 1)), Color32(0, 0, 0, 0));
    t.SetPixel(9, 9, Color::green());  // ignored
    EXPECT_EQ(t.GetPixels(2, 2, 2, 2).size(), 4u);
}

TEST_F(RenderTextureTest, ReadPixelsTakesTheActiveRenderTexture) {
    auto source = std::make_shared<RenderTexture>(4, 4);
    source->Fill(Color32(10, 20, 30, 255));
    Texture2D copy(4, 4);
    copy.ReadPixels(Rect(0, 0, 4, 4), 0, 0);  // nothing active, no screen: unchanged, warned
    EXPECT_EQ(Color32(copy.GetPixel(1, 1)), Color32(0, 0, 0, 0));
    RenderTexture::SetActive(source);
    // Of the 4 by 4 block asked for at (2, 2), only 2 by 2 texels exist in the source. They land
    // at (0, 0) to (1, 1), and (2, 2) keeps its old value.
    copy.ReadPixels(Rect(2, 2, 4, 4), 0, 0);  // the block is cut at the source's edge
    // The active render texture is static state, so it is released before it can reach a later
    // test.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(Color32(copy.GetPixel(1, 1)), Color32(10, 20, 30, 255));
    EXPECT_EQ(Color32(copy.GetPixel(2, 2)), Color32(0, 0, 0, 0));
}

TEST_F(RenderTextureTest, CubemapFacesAreSeparate) {
    Cubemap cube(3, 2);
    EXPECT_EQ(cube.faceWidth(), 3);
    EXPECT_EQ(cube.faceHeight(), 2);
    cube.SetPixel(CubemapFace::NegativeY, 2, 1, Color::red());
    EXPECT_EQ(cube.GetPixel(CubemapFace::NegativeY, 2, 1), Color::red());
    EXPECT_EQ(cube.GetPixel(CubemapFace::PositiveY, 2, 1), Color::clear());
    EXPECT_EQ(cube.GetPixel(CubemapFace::NegativeY, 7, 9), Color::red());  // clamped
    EXPECT_TRUE(cube.SetPixels(std::vector<Color>(6, Color::green()), CubemapFace::NegativeZ));
    // A face holds 3 * 2 = 6 colours. Five are refused, and the face keeps the green from the call
    // before.
    EXPECT_FALSE(cube.SetPixels(std::vector<Color>(5, Color::green()), CubemapFace::NegativeZ));
    EXPECT_EQ(cube.GetPixels(CubemapFace::NegativeZ), std::vector<Color>(6, Color::green()));
    EXPECT_EQ(cube.GetPixel(CubemapFace::PositiveZ, 0, 1), Color::clear());
}

TEST_F(RenderTextureTest, ByPathPaintsArtOnceRightWayUpAndRefusesWhatIsNotAPicture) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto root = std::filesystem::path(::testing::TempDir()) / ("textures_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Core");
    // Canvas y points down: the red rectangle is the top half.
    std::ofstream(root / "Gradient.json") << R"({"size": [4, 2], "shapes": [
        {"type": "rect", "rect": [0, 0, 4, 1], "fill": "#ff0000"},
        {"type": "rect", "rect": [0, 1, 4, 1], "fill": "#0000ff"}]})";
    std::ofstream(root / "Core/Box.json") << R"({"kind": "template", "name": "Box"})";
    Resources::SetContentRoot(root);

    auto texture = std::dynamic_pointer_cast<Texture2D>(Textures::Load("Gradient"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->height(), 2);
    // Canvas y runs down and texture rows run up, so the blue rectangle at canvas y = 1 becomes
    // row 0.
    EXPECT_EQ(texture->GetPixel(1, 0), Color(0, 0, 1, 1)) << "row 0 is the bottom";
    EXPECT_EQ(texture->GetPixel(1, 1), Color(1, 0, 0, 1));
    EXPECT_EQ(texture->wrapMode(), TextureWrapMode::Clamp);
    // Comparing shared pointers compares addresses, so this demands the same object and not merely
    // an equal picture.
    EXPECT_EQ(Textures::Load("Gradient"), texture) << "cached";
    // Checked before the failing loads below, so the error lines counted there can only come from
    // them.
    EXPECT_EQ(Console::Count(LogLevel::Error), 0u);

    EXPECT_FALSE(Textures::Load("Core/Box"));
    EXPECT_EQ(Console::Count(LogLevel::Error, "Core/Box.json"), 1u) << "a description of another kind";
    EXPECT_FALSE(Textures::Load("Missing"));
    // The second request fails again but must add no further error line.
    EXPECT_FALSE(Textures::Load("Missing"));
    EXPECT_EQ(Console::Count(LogLevel::Error, "Texture not found: \"Missing\""), 1u) << "one line per path";

    // The content root is shared by the whole process, so it is pointed back at the real content
    // before the temporary directory goes.
    Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace engine

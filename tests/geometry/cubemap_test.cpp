// Cubemap tools: face choice and sampling, the face layouts as written to PNG, the panorama
// and mirror-ball images on the processor and through the directional-mapping shader, the
// direction maps, texture turns and the layout guessed from proportions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/render/render.h"
#include "geometry/cubemap.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using Odlumex::Utils::CubeMappingType;
namespace CubemapUtils = Odlumex::Utils::CubemapUtils;
namespace Cube = Odlumex::Extensions::CubemapExtensions;
namespace Tex = Odlumex::Extensions::Texture2DExtensions;

// Two kinds of cube feed these tests: marked ones, whose pixels all differ so that a flip, turn or
// swap shows, and solid ones, where a pixel tells just which face it was taken from. Expected
// colours are worked out apart from the tools and compared, as text from Describe, with returned
// textures or with PNG files read back from disk. A position in kFaces equals the enum's value,
// which Marked and SolidOf depend on when a test passes int(face). Pixels are addressed as x + y *
// width throughout.
constexpr CubemapFace kFaces[] = {CubemapFace::PositiveX, CubemapFace::NegativeX,
                                  CubemapFace::PositiveY, CubemapFace::NegativeY,
                                  CubemapFace::PositiveZ, CubemapFace::NegativeZ};

// Every pixel of every face distinct: face, x and y in the red, green and blue bytes.
Color32 Marked(int face, int x, int y) {
    // The formula fits a byte for x and y up to 6, where 10 + 40 * 6 = 250; 7 would give 290 and
    // wrap to 34.
    return Color32(std::uint8_t(20 + 30 * face), std::uint8_t(10 + 40 * x),
                   std::uint8_t(10 + 40 * y), 255);
}

Cubemap MarkedCube(int w, int h) {
    Cubemap cube(w, h);
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) cube.SetPixel(kFaces[f], x, y, Marked(f, x, y));
    return cube;
}

// Solid faces: face f in the colour (f + 1) * 30 in red.
Cubemap SolidCube(int size) {
    Cubemap cube(size);
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                cube.SetPixel(kFaces[f], x, y, Color32(std::uint8_t(30 * (f + 1)), 0, 0, 255));
    return cube;
}

// The expected pixel for SolidCube, so both must keep the same formula: PositiveZ is 4 and gives
// red 150.
Color32 SolidOf(CubemapFace face) { return Color32(std::uint8_t(30 * (int(face) + 1)), 0, 0, 255); }

std::string Describe(Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

class CubemapTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Process id and test name keep test processes running side by side out of each other's
        // files.
        dir_ = std::filesystem::temp_directory_path() /
               ("geometry-cubemap-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run must go, since some tests check that a file does not exist.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        EngineFixture::TearDown();
    }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }
    static std::shared_ptr<Texture2D> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // The empty braces make the end iterator. A file that cannot be opened yields no bytes, so
        // callers assert on the decoded texture before using it.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        return Texture2D::Decode(bytes);
    }

    std::filesystem::path dir_;
};

// One face's place in a layout: bx and by count whole faces, not pixels, and reversed means the
// face is read backwards in both x and y, a half turn.
struct Block {
    CubemapFace face;
    int bx, by;
    bool reversed;
};

TEST_F(CubemapTest, FaceLayoutsAreTheBlockTableTurned) {
    // Unequal sides, so that mixing up width and height changes the result.
    const int W = 3, H = 2;
    const Cubemap cube = MarkedCube(W, H);
    using F = CubemapFace;
    struct Layout {
        CubeMappingType type;
        int columns, rows;
        std::vector<Block> blocks;
    };
    // Positions are those before the half turn of the whole sheet, which is applied when
    // comparing.
    const Layout layouts[] = {
        {CubeMappingType::Faces4x3, 4, 3,
         {{F::NegativeZ, 0, 1, false}, {F::NegativeX, 1, 1, false}, {F::PositiveZ, 2, 1, false},
          {F::PositiveX, 3, 1, false}, {F::PositiveY, 2, 0, false}, {F::NegativeY, 2, 2, false}}},
        {CubeMappingType::Faces3x4, 3, 4,
         {{F::NegativeX, 0, 1, false}, {F::PositiveZ, 1, 1, false}, {F::PositiveX, 2, 1, false},
          {F::PositiveY, 1, 0, false}, {F::NegativeY, 1, 2, false}, {F::NegativeZ, 1, 3, true}}},
        {CubeMappingType::Faces6x1, 6, 1,
         {{F::PositiveZ, 0, 0, false}, {F::NegativeZ, 1, 0, false}, {F::NegativeY, 2, 0, true},
          {F::PositiveY, 3, 0, true}, {F::NegativeX, 4, 0, false}, {F::PositiveX, 5, 0, false}}},
        {CubeMappingType::Faces1x6, 1, 6,
         {{F::PositiveX, 0, 0, false}, {F::NegativeX, 0, 1, false}, {F::PositiveY, 0, 2, true},
          {F::NegativeY, 0, 3, true}, {F::NegativeZ, 0, 4, false}, {F::PositiveZ, 0, 5, false}}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(static_cast<int>(layout.type));
        const int tw = layout.columns * W, th = layout.rows * H;
        std::vector<Color32> sheet(static_cast<std::size_t>(tw * th), Color32(0, 0, 0, 0));
        for (const Block& b : layout.blocks) {
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    const int sx = b.reversed ? W - 1 - x : x, sy = b.reversed ? H - 1 - y : y;
                    // For 4x3 the sheet is 12 wide, so the first pixel of block (1, 1) has index 1
                    // * 3 + (1 * 2) * 12 = 27.
                    sheet[static_cast<std::size_t>(b.bx * W + x + (b.by * H + y) * tw)] =
                        Marked(int(b.face), sx, sy);
                }
            }
        }
        const std::string path = File("layout.png");
        Cube::SaveToPNG(cube, path, layout.type);
        const auto decoded = Read(path);
        ASSERT_TRUE(decoded);
        // Sizes are asserted first because the loops below index the decoded data with the
        // expected ones.
        ASSERT_EQ(decoded->width(), tw);
        ASSERT_EQ(decoded->height(), th);
        for (int y = 0; y < th; ++y) {
            for (int x = 0; x < tw; ++x) {
                // Reads the sheet from its far corner, which is the half turn: in the 12 by 6
                // sheet, pixel (0, 0) is compared with index 11 + 5 * 12 = 71.
                const Color32 expected = sheet[static_cast<std::size_t>(tw - 1 - x + (th - 1 - y) * tw)];
                ASSERT_EQ(Describe(decoded->data()[x + y * tw]), Describe(expected)) << x << ", " << y;
            }
        }
    }
}

TEST_F(CubemapTest, CylindricalPanoramaOfSolidFaces) {
    const auto pano = Cube::GetCylindricalTexture2D(SolidCube(3));
    // Four faces wide and two high: 4 * 3 by 2 * 3.
    ASSERT_EQ(pano->width(), 12);
    ASSERT_EQ(pano->height(), 6);
    using F = CubemapFace;
    // Twelve columns are 30 degrees apart, so a face covers three of them, centred on columns 0,
    // 3, 6 and 9. NegativeZ sits on the seam and takes columns 11, 0 and 1.
    const F middle[] = {F::NegativeZ, F::NegativeZ, F::NegativeX, F::NegativeX, F::NegativeX, F::PositiveZ,
                        F::PositiveZ, F::PositiveZ, F::PositiveX, F::PositiveX, F::PositiveX, F::NegativeZ};
    for (int x = 0; x < 12; ++x) {
        for (int y = 0; y < 6; ++y) {
            // The uneven split fits rows 30 degrees apart starting on the lower pole: -90 and -60
            // fall on NegativeY, -30 to 30 on the sides, and 60 on PositiveY. The upper pole would
            // be row 6, outside the image.
            const F face = y <= 1 ? F::NegativeY : y == 5 ? F::PositiveY : middle[x];
            EXPECT_EQ(Describe(pano->data()[x + y * 12]), Describe(SolidOf(face))) << x << ", " << y;
        }
    }
}

TEST_F(CubemapTest, MirrorBallOnTheProcessorAndThroughTheShader) {
    // Must come before the Fast calls, which draw through this shader and write no file without
    // it.
    Cube::RegisterDirectionalMappingShader();
    const Cubemap cube = SolidCube(4);
    const auto ball = Cube::GetSphericalTexture2D(cube);
    ASSERT_EQ(ball->width(), 8);
    Cube::FastSaveToSphericalPNG(cube, File("ball.png"));
    const auto fast = Read(File("ball.png"));
    ASSERT_TRUE(fast);
    ASSERT_EQ(fast->width(), 8);
    using F = CubemapFace;
    // The ball is twice the face size, so (4, 4) is its centre and looks along +Z. Corner (0, 0)
    // lies outside the disc and takes NegativeZ; smaller y is towards NegativeY.
    const struct {
        int x, y;
        F face;
    } cases[] = {{4, 4, F::PositiveZ}, {2, 4, F::NegativeX}, {6, 4, F::PositiveX},
                 {4, 2, F::NegativeY}, {4, 6, F::PositiveY}, {0, 0, F::NegativeZ}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(Describe(ball->data()[c.x + c.y * 8]), Describe(SolidOf(c.face)));
        EXPECT_EQ(Describe(fast->data()[c.x + c.y * 8]), Describe(SolidOf(c.face)));
    }
    Cube::FastSaveToCylindricalPNG(cube, File("pano.png"));
    const auto pano = Read(File("pano.png"));
    const auto slow = Cube::GetCylindricalTexture2D(cube);
    ASSERT_TRUE(pano);
    // Face centres of the panorama's middle row and the poles.
    for (const auto& [x, y] : {std::pair{0, 5}, std::pair{5, 5}, std::pair{9, 5}, std::pair{13, 5},
                               std::pair{8, 0}, std::pair{8, 7}}) {
        // The width 16 is four faces of 4. The processor's image serves as the reference, its
        // layout being checked by the panorama test above.
        EXPECT_EQ(Describe(pano->data()[x + y * 16]), Describe(slow->data()[x + y * 16])) << x << ", " << y;
    }
}

TEST_F(CubemapTest, WithoutTheShaderNothingIsWritten) {
    Cube::FastSaveToSphericalPNG(SolidCube(2), File("none.png"));
    EXPECT_FALSE(std::filesystem::exists(File("none.png")));
    EXPECT_EQ(ErrorCount("is not registered; nothing written"), 1u);
}

TEST_F(CubemapTest, SphericalMappingEncodesDirections) {
    const auto map = Odlumex::Utils::TextureGenerator::SphericalMapping(4, 4);
    // A component v is stored as (v + 1) / 2 * 255, so 0 becomes 128. Pixel (1, 2) is half a
    // radius left of the centre, which reflects to (-0.866, 0, 0.5) and so to 17, 128 and 191.
    // Pixel (0, 0) is outside the disc and holds (0, 0, -1).
    const struct {
        int x, y;
        Color32 bytes;
    } cases[] = {{0, 0, {128, 128, 0, 255}}, {2, 2, {128, 128, 255, 255}}, {1, 2, {17, 128, 191, 255}}};
    for (const auto& c : cases)
        EXPECT_EQ(Describe(map->data()[c.x + c.y * 4]), Describe(c.bytes)) << c.x << ", " << c.y;
    // (0.75, 0.75) lies inside the disc.
    EXPECT_NE(map->data()[3 + 3 * 4].b, 0);
}

TEST_F(CubemapTest, FacesSamplingAndProportions) {
    using F = CubemapFace;
    // The component of largest size picks the face and its sign picks the side. The first two
    // cases are ties, in which X gives way to Y and to Z.
    const struct {
        Vector3 dir;
        F face;
    } faces[] = {{{1, 1, 0.5f}, F::PositiveY}, {{1, 0, 1}, F::PositiveZ}, {{-2, 1, 1}, F::NegativeX},
                 {{0, 0, -3}, F::NegativeZ},   {{0, -1, 0}, F::NegativeY}, {{5, 1, 1}, F::PositiveX}};
    for (const auto& c : faces) EXPECT_EQ(CubemapUtils::GetFace(c.dir), c.face) << c.dir.ToString();
    // The direction is divided by its largest component, 2, to reach the cube's side: (2, 1, 0)
    // becomes (1, 0.5, 0).
    EXPECT_TRUE(CubemapUtils::GetIntersectionPoint({2, 1, 0}).Equals({1, 0.5f, 0}));

    const Cubemap cube = MarkedCube(3, 2);
    // The middle of a 3 by 2 face: 0.5 * 3 = 1.5 gives column 1, and 0.5 * 2 = 1 gives row 1.
    EXPECT_EQ(Describe(Color32(Cube::GetColorInDirection(cube, {0, 0, 1}))), Describe(Marked(4, 1, 1)));
    EXPECT_EQ(Describe(Color32(Cube::GetColorInDirection(cube, {1, 0, 0}))), Describe(Marked(0, 1, 1)));
    // A tie between +Y and +X meets the face's edge: its last column.
    EXPECT_EQ(Describe(Color32(Cube::GetColorInDirection(cube, {1, 1, 0.5f}))), Describe(Marked(2, 2, 1)));

    const struct {
        int w, h;
        CubeMappingType type;
    } ratios[] = {{1024, 768, CubeMappingType::Faces4x3}, {768, 1024, CubeMappingType::Faces3x4},
                  {6144, 1024, CubeMappingType::Faces6x1}, {1024, 6144, CubeMappingType::Faces1x6},
                  {512, 512, CubeMappingType::Spherical},  {2048, 1024, CubeMappingType::Cylindrical}};
    for (const auto& c : ratios) EXPECT_EQ(CubemapUtils::GetCubeMappingType(c.w, c.h), c.type);
    // Checked before the odd ratio below, so that its error cannot hide one from the standard
    // sizes.
    EXPECT_EQ(ErrorCount(), 0u);
    // 1000 / 300 matches no layout; the answer is still Cylindrical, along with an error.
    EXPECT_EQ(CubemapUtils::GetCubeMappingType(1000, 300), CubeMappingType::Cylindrical);
    EXPECT_EQ(ErrorCount("Ratio 3.333333 does not match any standard cubemap import type"), 1u);
}

TEST_F(CubemapTest, TurnsAndSaving) {
    Texture2D src(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) src.SetPixel(x, y, Marked(0, x, y));
    const auto cw = Tex::RotateClockwise90(src);
    const auto ccw = Tex::RotateCounterclockwise90(src);
    const auto half = Tex::Rotate180(src);
    ASSERT_EQ(cw->width(), 2);
    ASSERT_EQ(cw->height(), 3);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // In cw, source (0, 0) lands at column 1, row 2, which is index 5; in ccw, column and
            // row simply trade places and it stays at index 0. Each is thus a flip along one
            // diagonal, and two different ones in a row make the half turn checked below.
            EXPECT_EQ(Describe(cw->data()[(1 - y) + (2 - x) * 2]), Describe(Marked(0, x, y)));
            EXPECT_EQ(Describe(ccw->data()[y + x * 2]), Describe(Marked(0, x, y)));
            EXPECT_EQ(Describe(half->data()[(2 - x) + (1 - y) * 3]), Describe(Marked(0, x, y)));
        }
    }
    // One turn each way is a half turn, not the source.
    EXPECT_EQ(Tex::RotateCounterclockwise90(*cw)->GetPixels32(), half->GetPixels32());

    const Cubemap cube = MarkedCube(2, 2);
    const auto face = Cube::FaceToTexture2D(cube, CubemapFace::NegativeY);
    EXPECT_EQ(Describe(face->data()[1 + 1 * 2]), Describe(Marked(3, 1, 1)));
    // A value that matches no layout leaves no file behind.
    Cube::SaveToPNG(cube, File("nothing.png"), static_cast<CubeMappingType>(6));
    EXPECT_FALSE(std::filesystem::exists(File("nothing.png")));

    auto rt = std::make_shared<RenderTexture>(2, 2);
    rt->Fill(Color32(1, 2, 3, 255));
    ASSERT_TRUE(Odlumex::Extensions::RenderTextureExtensions::SaveToPNG(rt, File("rt.png")));
    EXPECT_EQ(Describe(Read(File("rt.png"))->data()[3]), Describe(Color32(1, 2, 3, 255)));
    // Saving must not leave its texture set as the active one, or later drawing would go there.
    EXPECT_EQ(RenderTexture::active(), nullptr);

    const auto noise = Odlumex::Utils::TextureGenerator::PerlinNoise(4, 4);
    // Pixel (1, 2) of a 4 by 4 image samples the noise at 1 / 4 and 2 / 4.
    const float g = Mathf::PerlinNoise(0.25f, 0.5f);
    EXPECT_EQ(Describe(noise->data()[1 + 2 * 4]), Describe(Color32(Color(g, g, g, 1))));

    std::vector<int> a{1, 2, 3, 4, 5};
    namespace Arr = Odlumex::Extensions::ArrayExtensions;
    // Reverse changes the array itself, so the next two results start from 5, 4, 3, 2, 1. Subarray
    // leaves it alone, and SetRange overwrites from index 3.
    EXPECT_EQ(Arr::Reverse(a), (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(Arr::Subarray(a, 1, 3), (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(Arr::SetRange(a, 3, {8, 9}), (std::vector<int>{5, 4, 3, 8, 9}));
}

}  // namespace

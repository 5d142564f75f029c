// The rasteriser's kernels agree: a quad drawn by the widest kernel this CPU has, and by the
// eight-lane one, gives the bytes the four-lane and one-pixel forms give, whatever the effect,
// scale, filter, wrap or clip, row tails of every length included; and so does a turned quad,
// whose triangle rows the wide kernels draw too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/raster.h"
#include "support/engine_fixture.h"

namespace engine {
namespace {

constexpr int kWidth = 61, kHeight = 47;

class RasterKernelsTest : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RandomSource random(3);
        // Clear margins (kOpaque holds the rest), a clear corner and band inside, blocks of
        // opaque texels and half-transparent ones elsewhere.
        texture_ = std::make_shared<Texture2D>(29, 17);
        for (int y = 0; y < texture_->height(); ++y) {
            for (int x = 0; x < texture_->width(); ++x) {
                const bool clear = x < kOpaque.x0 || x >= kOpaque.x1 || y < kOpaque.y0 ||
                                   (x < 7 && y < 6) || y == 9;
                const bool opaque = (x / 6 + y / 5) % 2 == 0;
                const float alpha = clear ? 0.0f : (opaque ? 1.0f : random.Range(0.0f, 1.0f));
                // Primaries among them, so no channel stands in for alpha.
                const Color primaries[] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1),
                                           Color(random.value(), random.value(), random.value(), 1)};
                Color c = primaries[(x + 2 * y) % 4];
                c.a = alpha;
                texture_->SetPixel(x, y, c);
            }
        }
        texture_->Apply();
        background_.resize(static_cast<std::size_t>(kWidth) * kHeight);
        for (Color32& c : background_) {
            c = Color32(Color(random.value(), random.value(), random.value(), random.value()));
        }
    }

    static constexpr TexelBox kOpaque{3, 2, 27, 17};

    // A quad over pixels [x0, x1) x [y0, y1) reading texture coordinates [u0, u1) x [v0, v1).
    DrawGeometry Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                      float v1, Color color, bool trimmed) const {
        DrawGeometry g;
        g.texture = texture_.get();
        if (trimmed) g.opaque = kOpaque;
        g.AddQuad({{x0, y0, 0}, {u0, v0}, color, {0, 0}}, {{x1, y0, 0}, {u1, v0}, color, {1, 0}},
                  {{x1, y1, 0}, {u1, v1}, color, {1, 1}}, {{x0, y1, 0}, {u0, v1}, color, {0, 1}});
        return g;
    }

    // The quad over [x0, x1) x [y0, y1) reading the whole texture (v reaching `reach` times
    // its height), turned by `degrees` about its centre.
    DrawGeometry TurnedQuad(float x0, float y0, float x1, float y1, float degrees, Color color,
                            bool trimmed, float reach = 1.0f) const {
        DrawGeometry g;
        g.texture = texture_.get();
        if (trimmed) g.opaque = kOpaque;
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        const float c = std::cos(degrees * Mathf::Deg2Rad), s = std::sin(degrees * Mathf::Deg2Rad);
        auto at = [&](float x, float y, float u, float v) {
            const float dx = x - cx, dy = y - cy;
            return DrawVertex{{cx + c * dx - s * dy, cy + s * dx + c * dy, 0}, {u, v * reach}, color, {u, v}};
        };
        g.AddQuad(at(x0, y0, 0, 0), at(x1, y0, 1, 0), at(x1, y1, 1, 1), at(x0, y1, 0, 1));
        return g;
    }

    // Draws with each kernel onto the same background and compares every byte.
    void ExpectSameBytes(const DrawGeometry& g, const raster::Effect& effect, raster::Clip clip,
                         bool span = true) {
        ExpectSameBytes(g, effect, clip, span, kWidth, kHeight, background_);
    }
    void ExpectSameBytes(const DrawGeometry& g, const raster::Effect& effect, raster::Clip clip,
                         bool span, int width, int height, const std::vector<Color32>& background) {
        const raster::View view{{1, 0, 0, 0}, {0, 1, 0, 0}};
        const raster::Plan plan = raster::MakePlan(width, height, clip, view, g, effect);
        ASSERT_EQ(plan.span, span);
        std::vector<Color32> portable = background;
        raster::Draw(portable.data(), width, height, clip, view, g, effect, plan,
                     raster::Kernels::Portable);
        EXPECT_NE(std::memcmp(portable.data(), background.data(), portable.size() * 4), 0);
        for (const raster::Kernels kernels : {raster::Kernels::Widest, raster::Kernels::EightLanes}) {
            std::vector<Color32> wide = background;
            raster::Draw(wide.data(), width, height, clip, view, g, effect, plan, kernels);
            EXPECT_EQ(std::memcmp(wide.data(), portable.data(), wide.size() * 4), 0)
                << (kernels == raster::Kernels::Widest ? "widest" : "eight lanes");
        }
    }

    Texture2DPtr texture_;
    std::vector<Color32> background_;
};

TEST_F(RasterKernelsTest, WidestKernelMatchesPortableOnes) {
    struct Effect {
        const char* shader;
        const char* property;
        float value;
    };
    const Effect effects[] = {
        {"Sprites/Default", "_Unused", 0.0f}, {"Sprites/Grey", "_Amount", 0.7f},
        {"Sprites/HueShift", "_HueShift", 75.0f}, {"Sprites/ColorShift", "_Saturation", 0.4f},
        {"Sprites/Dim", "_Dim", 0.35f}, {"Sprites/Additive", "_Unused", 0.0f},
        {"Sprites/Beam", "_Alpha", 0.6f},
    };
    struct Shape {
        const char* name;
        float x0, y0, x1, y1, u0, v0, u1, v1;
        bool trimmed;
    };
    const float w = float(texture_->width()), h = float(texture_->height());
    const Shape shapes[] = {
        // One texel per pixel, on the pixel grid and half a pixel off it.
        {"unscaled", 3, 2, 3 + w, 2 + h, 0, 0, 1, 1, false},
        {"unscaled, trimmed", 3, 2, 3 + w, 2 + h, 0, 0, 1, 1, true},
        {"unscaled, offset", 3.62f, 2.61f, 3.62f + w, 2.61f + h, 0, 0, 1, 1, false},
        {"magnified", 1.2f, 0.5f, 58.7f, 45.1f, 0, 0, 1, 1, false},
        {"magnified, trimmed", 1.2f, 0.5f, 58.7f, 45.1f, 0, 0, 1, 1, true},
        {"minified", 5.5f, 4.25f, 21.75f, 13.5f, 0, 0, 1, 1, false},
        {"flipped", 2.5f, 1.5f, 50.5f, 40.5f, 1, 1, 0, 0, true},
        {"repeating", 0.5f, 0.5f, 60.5f, 46.5f, -0.7f, -0.4f, 1.9f, 1.6f, false},
    };
    // Whole target, and clips that start rows at other texel columns and end them at other
    // lane counts.
    const raster::Clip clips[] = {{0, 0, kWidth, kHeight}, {9, 5, 40, 33}, {11, 3, 14, 40}};
    for (const bool point : {false, true}) {
        texture_->SetFilterMode(point ? FilterMode::Point : FilterMode::Bilinear);
        for (const Effect& e : effects) {
            Material material(e.shader);
            material.SetFloat(e.property, e.value);
            // An opaque tint, where opaque texels leave nothing of the target, and a
            // half-transparent one.
            for (const bool solid : {true, false}) {
                material.SetColor("_Color", solid ? Color(1, 1, 1, 1) : Color(1, 0.9f, 0.8f, 0.85f));
                const raster::Effect effect = raster::MakeEffect(material, nullptr);
                const Color vertex = solid ? Color(1, 1, 1, 1) : Color(0.9f, 1, 0.7f, 0.8f);
                for (const Shape& s : shapes) {
                    texture_->SetWrapMode(s.u0 < 0 ? TextureWrapMode::Repeat : TextureWrapMode::Clamp);
                    for (const raster::Clip& clip : clips) {
                        SCOPED_TRACE(::testing::Message()
                                     << e.shader << ", " << s.name << (point ? ", point" : "")
                                     << (solid ? ", opaque tint" : "") << ", clip from column "
                                     << clip.x0);
                        ExpectSameBytes(Quad(s.x0, s.y0, s.x1, s.y1, s.u0, s.v0, s.u1, s.v1, vertex,
                                             s.trimmed),
                                        effect, clip);
                    }
                }
            }
        }
    }
}

// The wide kernels go down a quad in blocks of rows: a draw taller than a block, on a
// target wider than one group of lanes, crosses from one block to the next mid-column.
TEST_F(RasterKernelsTest, TallQuadsMatchPortableOnes) {
    constexpr int kTallWidth = 37, kTallHeight = 203;
    std::vector<Color32> background(static_cast<std::size_t>(kTallWidth) * kTallHeight);
    for (std::size_t i = 0; i < background.size(); ++i)
        background[i] = Color32(std::uint8_t(i * 7), std::uint8_t(i * 13), std::uint8_t(i * 3), std::uint8_t(i * 11));
    const float w = float(texture_->width()), h = float(texture_->height());
    texture_->SetWrapMode(TextureWrapMode::Clamp);
    Material material("Sprites/Default");
    material.SetColor("_Color", Color(1, 0.9f, 0.8f, 0.85f));
    const raster::Effect effect = raster::MakeEffect(material, nullptr);
    const Color vertex(1, 1, 1, 1);
    const raster::Clip clips[] = {{0, 0, kTallWidth, kTallHeight}, {3, 61, 30, 190}};
    for (const bool point : {false, true}) {
        texture_->SetFilterMode(point ? FilterMode::Point : FilterMode::Bilinear);
        for (const raster::Clip& clip : clips) {
            SCOPED_TRACE(::testing::Message() << (point ? "point" : "bilinear") << ", clip from row " << clip.y0);
            // Stretched tall; and one texel per pixel, running on past the texture's last row.
            ExpectSameBytes(Quad(0.5f, 0.5f, 36.5f, 202.5f, 0, 0, 1, 1, vertex, false), effect, clip, true,
                            kTallWidth, kTallHeight, background);
            ExpectSameBytes(Quad(2, 1, 2 + w, 200, 0, 0, 1, 199 / h, vertex, true), effect, clip, true,
                            kTallWidth, kTallHeight, background);
        }
    }
}

// Texel positions past the 32 bits the wide set-up's lanes hold, part of the way along the
// columns or down the rows, or along a turned quad's rows: such a quad is set up the
// one-pixel way, to the same bytes.
TEST_F(RasterKernelsTest, QuadsStretchedFarPastTheTextureMatchPortableOnes) {
    texture_->SetWrapMode(TextureWrapMode::Clamp);
    const raster::Effect effect = raster::MakeEffect(Material("Sprites/Default"), nullptr);
    const Color vertex(1, 1, 1, 1);
    for (const bool point : {false, true}) {
        texture_->SetFilterMode(point ? FilterMode::Point : FilterMode::Bilinear);
        SCOPED_TRACE(point ? "point" : "bilinear");
        // The first column reads inside, the others far to the right; every row far above.
        ExpectSameBytes(Quad(2.5f, 2.5f, 55.5f, 44.5f, 0.5f, 0, 4000, 1, vertex, false), effect,
                        {0, 0, kWidth, kHeight});
        ExpectSameBytes(Quad(1.5f, 2.5f, 55.5f, 44.5f, 0, 0.5f, 1, 3000, vertex, false), effect,
                        {0, 0, kWidth, kHeight});
        // Turned, whose rows' runs step their positions past 32 bits part of the way.
        ExpectSameBytes(TurnedQuad(6.5f, 4.2f, 54.3f, 42.9f, 17.0f, vertex, false, 3000), effect,
                        {0, 0, kWidth, kHeight}, false);
    }
}

TEST_F(RasterKernelsTest, WideTriangleRowsMatchPortableOnes) {
    const std::pair<const char*, const char*> effects[] = {
        {"Sprites/Default", "_Unused"}, {"Sprites/HueShift", "_HueShift"},
        {"Sprites/Shine", "_ShineLocation"}, {"Sprites/Additive", "_Unused"},
    };
    // Magnified and minified, turned a little and past a half turn.
    struct Shape {
        float x0, y0, x1, y1, degrees;
    };
    const Shape shapes[] = {{6.5f, 4.2f, 54.3f, 42.9f, 17.0f}, {14.2f, 9.6f, 31.7f, 22.1f, 203.0f}};
    const raster::Clip clips[] = {{0, 0, kWidth, kHeight}, {9, 5, 40, 33}};
    texture_->SetWrapMode(TextureWrapMode::Clamp);
    for (const bool point : {false, true}) {
        texture_->SetFilterMode(point ? FilterMode::Point : FilterMode::Bilinear);
        for (const auto& [shader, property] : effects) {
            Material material(shader);
            material.SetFloat(property, 0.4f);
            for (const bool solid : {true, false}) {
                material.SetColor("_Color", solid ? Color(1, 1, 1, 1) : Color(1, 0.9f, 0.8f, 0.85f));
                const raster::Effect effect = raster::MakeEffect(material, nullptr);
                for (const Shape& s : shapes) {
                    for (const bool trimmed : {false, true}) {
                        for (const raster::Clip& clip : clips) {
                            SCOPED_TRACE(::testing::Message()
                                         << shader << ", turned " << s.degrees << (point ? ", point" : "")
                                         << (solid ? ", opaque tint" : "") << (trimmed ? ", trimmed" : "")
                                         << ", clip from column " << clip.x0);
                            ExpectSameBytes(TurnedQuad(s.x0, s.y0, s.x1, s.y1, s.degrees,
                                                       Color(1, 1, 1, solid ? 1.0f : 0.8f), trimmed),
                                            effect, clip, false);
                        }
                    }
                }
            }
        }
    }
}

// Rows longer than one run of the row kernel hand their texel and local positions from run
// to run; both must come out where single steps along the row would put them.
TEST_F(RasterKernelsTest, LongTurnedRowsMatchPortableOnes) {
    constexpr int kLongWidth = 173, kLongHeight = 71;
    std::vector<Color32> background(static_cast<std::size_t>(kLongWidth) * kLongHeight);
    for (std::size_t i = 0; i < background.size(); ++i)
        background[i] = Color32(std::uint8_t(i * 5), std::uint8_t(i * 11), std::uint8_t(i * 3), std::uint8_t(i * 7));
    texture_->SetWrapMode(TextureWrapMode::Clamp);
    const raster::Clip clips[] = {{0, 0, kLongWidth, kLongHeight}, {7, 3, 150, 66}};
    for (const bool point : {false, true}) {
        texture_->SetFilterMode(point ? FilterMode::Point : FilterMode::Bilinear);
        for (const char* shader : {"Sprites/Default", "Sprites/Shine"}) {
            Material material(shader);
            material.SetFloat("_ShineLocation", 0.4f);
            const raster::Effect effect = raster::MakeEffect(material, nullptr);
            for (const float degrees : {7.0f, 184.0f}) {
                for (const raster::Clip& clip : clips) {
                    SCOPED_TRACE(::testing::Message() << shader << ", turned " << degrees
                                                      << (point ? ", point" : "") << ", clip from column " << clip.x0);
                    ExpectSameBytes(TurnedQuad(4.3f, 12.6f, 168.9f, 58.2f, degrees, Color(1, 1, 1, 1), false),
                                    effect, clip, false, kLongWidth, kLongHeight, background);
                }
            }
        }
    }
}

// A frame plans each draw once for the whole target and draws it tile by tile: each tile
// takes its part of what the plan worked out, and a row's last lanes stop at the tile's edge
// or run on over its pixels beside the draw, which they must leave as they were.
TEST_F(RasterKernelsTest, DrawsPlannedOnceAndDrawnTileByTileMatchPortableOnes) {
    struct Shape {
        const char* name;
        float x0, y0, x1, y1, u0, v0, u1, v1, degrees;
    };
    const float w = float(texture_->width()), h = float(texture_->height());
    const Shape shapes[] = {
        {"unscaled", 3, 2, 3 + w, 2 + h, 0, 0, 1, 1, 0},
        {"unscaled, offset", 3.62f, 2.61f, 3.62f + w, 2.61f + h, 0, 0, 1, 1, 0},
        {"magnified", 1.2f, 0.5f, 58.7f, 45.1f, 0, 0, 1, 1, 0},
        {"minified", 5.5f, 4.25f, 21.75f, 13.5f, 0, 0, 1, 1, 0},
        {"flipped", 2.5f, 1.5f, 50.5f, 40.5f, 1, 1, 0, 0, 0},
        {"turned", 6.5f, 4.2f, 54.3f, 42.9f, 0, 0, 1, 1, 17},
    };
    const raster::View view{{1, 0, 0, 0}, {0, 1, 0, 0}};
    const raster::Clip whole{0, 0, kWidth, kHeight};
    texture_->SetWrapMode(TextureWrapMode::Clamp);
    for (const bool point : {false, true}) {
        texture_->SetFilterMode(point ? FilterMode::Point : FilterMode::Bilinear);
        for (const char* shader : {"Sprites/Default", "Sprites/Additive"}) {
            Material material(shader);
            for (const bool solid : {true, false}) {
                material.SetColor("_Color", solid ? Color(1, 1, 1, 1) : Color(1, 0.9f, 0.8f, 0.85f));
                const raster::Effect effect = raster::MakeEffect(material, nullptr);
                for (const Shape& s : shapes) {
                    const DrawGeometry g =
                        s.degrees != 0 ? TurnedQuad(s.x0, s.y0, s.x1, s.y1, s.degrees, Color(1, 1, 1, 1), true)
                                       : Quad(s.x0, s.y0, s.x1, s.y1, s.u0, s.v0, s.u1, s.v1, Color(1, 1, 1, 1), true);
                    const raster::Plan plan = raster::MakePlan(kWidth, kHeight, whole, view, g, effect);
                    std::vector<Color32> portable = background_;
                    raster::Draw(portable.data(), kWidth, kHeight, whole, view, g, effect, plan,
                                 raster::Kernels::Portable);
                    for (const int side : {8, 13, 24}) {
                        for (const raster::Kernels kernels : {raster::Kernels::Widest, raster::Kernels::EightLanes}) {
                            SCOPED_TRACE(::testing::Message()
                                         << shader << ", " << s.name << (point ? ", point" : "")
                                         << (solid ? ", opaque tint" : "") << ", tiles of " << side
                                         << (kernels == raster::Kernels::Widest ? ", widest" : ", eight lanes"));
                            std::vector<Color32> tiled = background_;
                            for (int y = 0; y < kHeight; y += side) {
                                for (int x = 0; x < kWidth; x += side) {
                                    const raster::Clip tile{x, y, std::min(kWidth, x + side), std::min(kHeight, y + side)};
                                    raster::Draw(tiled.data(), kWidth, kHeight, tile, view, g, effect, plan, kernels);
                                }
                            }
                            EXPECT_EQ(std::memcmp(tiled.data(), portable.data(), tiled.size() * 4), 0);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace engine

// Sprite art from vector descriptions: painting, the atlas, lookup by resource path, and the
// magenta placeholder for descriptions that do not load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "engine/render/render.h"

namespace engine {
namespace {

// Paints sprites from JSON descriptions written to a temporary folder and checks the pixels, atlas
// placement and error reports that come out. A test writes its files first, then calls
// Sprites::LoadArt on the root, then looks sprites up by path without the .json ending.
// CanvasPixel reads the result back out of the shared atlas texture. The sprite list and the
// console are process-wide, so SetUp clears the log before a test counts errors.
class RenderArtTest : public ::testing::Test {
protected:
    void SetUp() override {
        Console::SetEcho(false);
        Console::ClearLines();
        // The process id and test name keep folders apart when several tests run at the same time.
        root_ = std::filesystem::temp_directory_path() /
                ("render_art_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_ / "Art");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    void Write(const std::string& resourcePath, const std::string& text) {
        const auto file = root_ / (resourcePath + ".json");
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before LoadArt reads it.
        std::ofstream(file) << text;
    }

    // The sprite's pixel at (x, y) of its own canvas, y from the top as in the description.
    static Color32 CanvasPixel(const Sprite& s, int x, int yFromTop) {
        const Rect r = s.rect();
        const int tx = int(r.x) + x;
        // Texture rows run from the bottom up while descriptions count from the top, hence the
        // flip. For a sprite 20 high at r.y = 0, yFromTop 2 gives row 0 + 20 - 1 - 2 = 17.
        const int ty = int(r.y) + int(r.height) - 1 - yFromTop;
        return s.texture()->data()[ty * s.texture()->width() + tx];
    }

    std::filesystem::path root_;
};

TEST_F(RenderArtTest, ShapesArePaintedWhereTheDescriptionPutsThem) {
    Write("Art/Ships/Player1", R"({
        "size": [40, 20], "pivot": [0.5, 0], "pixelsPerUnit": 50,
        "shapes": [
            {"type": "rect", "rect": [0, 0, 40, 5], "fill": "#00ff00"},
            {"type": "circle", "center": [10, 12], "radius": 5, "fill": "#ff0000"},
            {"type": "polygon", "points": [[25, 8], [35, 8], [30, 18]], "fill": [0, 0, 1, 1]},
            {"type": "path", "d": "M 0 19 h 4 v 1 H 0 Z", "fill": "#fff"}
        ]})");
    Sprites::LoadArt(root_);
    SpritePtr s = Sprites::Find("Art/Ships/Player1");
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->isPlaceholder());
    EXPECT_EQ(s->rect().width, 40);
    EXPECT_EQ(s->rect().height, 20);
    EXPECT_EQ(s->pixelsPerUnit(), 50);
    // The description gives the pivot as a fraction and the sprite returns it in pixels: 0.5 * 40
    // = 20 and 0 * 20 = 0.
    EXPECT_EQ(s->pivot(), Vector2(20, 0));
    // Size in world units is pixels over pixelsPerUnit: 40 / 50 = 0.8 and 20 / 50 = 0.4.
    EXPECT_EQ(s->bounds().size(), Vector3(0.8f, 0.4f, 0));

    EXPECT_EQ(CanvasPixel(*s, 20, 2), Color32(0, 255, 0, 255));   // top band (y down)
    EXPECT_EQ(CanvasPixel(*s, 10, 12), Color32(255, 0, 0, 255));  // circle centre
    EXPECT_EQ(CanvasPixel(*s, 30, 12), Color32(0, 0, 255, 255));  // inside the triangle
    // The path covers x 0 to 4 and y 19 to 20, which is the last row of the canvas, so this also
    // catches a sprite painted one row off.
    EXPECT_EQ(CanvasPixel(*s, 2, 19), Color32(255, 255, 255, 255));
    // The circle spans y 7 to 17, so row 18 lies just past it.
    EXPECT_EQ(CanvasPixel(*s, 10, 18).a, 0);  // below the circle: untouched
    // The triangle narrows towards its tip at (30, 18). In the middle of row 17 it is only half a
    // pixel wide, far from x 26.
    EXPECT_EQ(CanvasPixel(*s, 26, 17).a, 0);  // outside the triangle
}

TEST_F(RenderArtTest, GradientsStrokesAndOpacity) {
    Write("Art/Fx", R"({"size": [32, 32], "shapes": [
        {"type": "rect", "rect": [0, 0, 32, 16],
         "fill": {"linear": {"from": [0, 0], "to": [32, 0], "stops": [[0, "#000000"], [1, "#ffffff"]]}}},
        {"type": "roundedRect", "rect": [4, 20, 24, 10], "radius": 4, "fill": "#ff0000",
         "stroke": {"color": "#0000ff", "width": 2}, "opacity": 0.5}]})");
    Sprites::LoadArt(root_);
    SpritePtr s = Sprites::Find("Art/Fx");
    ASSERT_TRUE(s);
    // The ramp spans 32 pixels, so a pixel's centre gives its shade: 1.5 / 32 * 255 is about 12,
    // 30.5 / 32 * 255 about 243, and 16.5 / 32 * 255 about 131.
    EXPECT_LT(CanvasPixel(*s, 1, 8).r, 20);
    EXPECT_GT(CanvasPixel(*s, 30, 8).r, 235);
    EXPECT_NEAR(CanvasPixel(*s, 16, 8).r, 128, 8);
    const Color32 inside = CanvasPixel(*s, 16, 25);
    // Red stays at 255 while alpha is halved, so colours are stored unmultiplied by alpha.
    EXPECT_EQ(inside.r, 255);
    EXPECT_NEAR(inside.a, 128, 2);
    const Color32 edge = CanvasPixel(*s, 16, 20);  // on the stroke
    EXPECT_GT(edge.b, 200);
}

TEST_F(RenderArtTest, SpritesShareAtlasPagesAndAreFoundByPath) {
    for (int i = 0; i < 30; ++i) {
        Write(
            "Art/Bullets/B" + std::to_string(i),
            R"({"size": [100, 60], "shapes": [{"type": "circle", "center": [50, 30], "radius": 20, "fill": "#fff"}]})");
    }
    Sprites::LoadArt(root_);
    // Other tests may have loaded art in this process, so 30 also means that LoadArt replaces the
    // earlier sprites instead of adding to them.
    EXPECT_EQ(Sprites::Names().size(), 30u);
    // 30 sprites of 100 x 60 need more than one 1024 page only if packing wastes space.
    EXPECT_EQ(Sprites::AtlasPages().size(), 1u);
    SpritePtr a = Sprites::Find("Art/Bullets/B3"), b = Sprites::Find("Art/Bullets/B17");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->texture(), b->texture());
    // Both sprites lie on one texture, so overlapping rects would let one show the other's paint.
    EXPECT_FALSE(a->rect().Overlaps(b->rect()));
    EXPECT_EQ(CanvasPixel(*b, 50, 30), Color32(255, 255, 255, 255));

    // An unknown path gives null and one error; the placeholder is kept for files that exist but
    // do not load.
    EXPECT_EQ(Sprites::Find("Art/Bullets/Missing"), nullptr);
    EXPECT_EQ(Console::Count(LogLevel::Error, "Art/Bullets/Missing"), 1u);
}

TEST_F(RenderArtTest, BrokenDescriptionsBecomeMagentaPlaceholdersWithTheirFileAndPlace) {
    // The expected size is the description's own when it could be read, such as 10 x 12 for
    // Radius, and 32 x 32 when it could not, as for Syntax and Size.
    struct Case {
        const char* name;
        const char* text;
        const char* place;  // in the log line
        int width, height;  // of the placeholder
    };
    const Case cases[] = {
        {"Syntax", "{\n  \"size\": [8, 8],\n  \"shapes\": [ {\"type\": \"circle\" ]\n}", ":3:", 32,
         32},
        {"Radius",
         R"({"size": [10, 12], "shapes": [{"type": "circle", "center": [1, 1], "radius": "big"}]})",
         "Radius.json:1:78: /shapes/0/radius: expected a number", 10, 12},
        {"Type", R"({"size": [16, 16], "shapes": [{"type": "star"}]})",
         "/shapes/0/type: unknown shape type", 16, 16},
        {"Colour",
         R"({"size": [16, 16], "shapes": [{"type": "rect", "rect": [0, 0, 4, 4], "fill": "#12345"}]})",
         "/shapes/0/fill: not a colour", 16, 16},
        {"Path",
         R"({"size": [16, 16], "shapes": [{"type": "path", "d": "M 0 0 A 1 1 0 0 0 4 4"}]})",
         "unsupported command 'A'", 16, 16},
        {"Size", R"({"size": [0, 16], "shapes": []})", "/size: each side", 32, 32},
        {"NoShapes", R"({"size": [4, 4]})", "missing \"shapes\"", 4, 4},
    };
    for (const Case& c : cases) Write(std::string("Art/Bad/") + c.name, c.text);
    Write("Art/Good", R"({"size": [4, 4], "shapes": []})");
    // One call loads the broken files and the good one together, so a broken file must not stop
    // the rest.
    Sprites::LoadArt(root_);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("Art/Bad/") + c.name;
        SpritePtr s = Sprites::Find(path);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->isPlaceholder());
        EXPECT_EQ(s->rect().width, c.width);
        EXPECT_EQ(s->rect().height, c.height);
        EXPECT_EQ(CanvasPixel(*s, c.width / 2, c.height / 2), Color32(255, 0, 255, 255));
        bool logged = false;
        for (const LogLine& line : Console::Lines()) {
            // Path and place must appear in the same error line; finding them in separate lines
            // would not show that the message points at the right file.
            if (line.level == LogLevel::Error &&
                line.text.find(path + ".json:") != std::string::npos &&
                line.text.find(c.place) != std::string::npos) {
                logged = true;
            }
        }
        EXPECT_TRUE(logged) << "no error naming " << path << ".json and \"" << c.place << "\"";
    }
    ASSERT_TRUE(Sprites::Find("Art/Good"));
    // An empty shapes list is valid and gives a blank sprite, unlike the missing list in NoShapes.
    EXPECT_FALSE(Sprites::Find("Art/Good")->isPlaceholder());
}

TEST_F(RenderArtTest, SpriteFieldsLoadByPath) {
    Write(
        "Art/Dot",
        R"({"size": [2, 2], "shapes": [{"type": "rect", "rect": [0, 0, 2, 2], "fill": "#f00"}]})");
    Sprites::LoadArt(root_);
    SpriteRef ref;
    ref.SetPath("Art/Dot");
    ASSERT_TRUE(ref.get());
    EXPECT_EQ(ref.GetPath(), "Art/Dot");
    // The field resolves to the sprite that Find returns, not to a second copy.
    EXPECT_EQ(ref.get(), Sprites::Find("Art/Dot"));
}

TEST_F(RenderArtTest, EveryShippedDescriptionPaints) {
    Sprites::LoadArt(KELVARIN_CONTENT_DIR);
    const std::vector<std::string> names = Sprites::Names();
    // A wrong content folder would leave the loop below with nothing to check, and the test would
    // pass without testing anything.
    EXPECT_FALSE(names.empty());
    for (const std::string& name : names) {
        SpritePtr s = Sprites::Find(name);
        ASSERT_TRUE(s) << name;
        EXPECT_FALSE(s->isPlaceholder()) << name;
    }
    // Looks at the whole log as well, so an error that did not lead to a placeholder still fails
    // the test.
    for (const LogLine& line : Console::Lines()) {
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
}

}  // namespace
}  // namespace engine

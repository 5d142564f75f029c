// The shine band and the reflection laid over a graphic: where they show on screen as they
// sweep, and the graphic's own look once they are switched off.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace engine {
namespace {

// A reflection of plain white, whatever the graphic shows.
class WhiteReflection : public ShinyReflectEffect {
    ENGINE_BEHAVIOUR(WhiteReflection, ShinyReflectEffect)
public:
    WhiteReflection() = default;
    WhiteReflection(const WhiteReflection&) = default;
    TexturePtr MainTexture() const override {
        auto white = std::make_shared<Texture2D>(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) white->SetPixel(x, y, Color::white());
        white->Apply();
        return white;
    }
};

class UIEffectsTest : public testing::UIFixture {
protected:
    // A dark grey bar 160 x 40 across the middle of the screen.
    Image* Bar(SpritePtr sprite = nullptr) {
        Image* bar = MakeImage("Bar", canvas(), {0, 0}, {160, 40}, Color(0.3f, 0.3f, 0.3f, 1.0f));
        bar->SetSprite(std::move(sprite));
        return bar;
    }
    // Red channel near the bar's left end, at its middle and near its right end.
    std::array<int, 3> Row() const { return {PixelAt({-60, 0}).r, PixelAt({0, 0}).r, PixelAt({60, 0}).r}; }
    static constexpr int kGrey = 77;  // 0.3 of 255
};

TEST_F(UIEffectsTest, ShineCrossesTheGraphicItselfAndLeavesItsMaterialAsItWas) {
    // An atlas sprite's texture coordinates cover a small part of its page: the band must
    // still run across the bar.
    Image* bar = Bar(Sprites::Find("Art/Ui/White"));
    auto own = std::make_shared<Material>("Sprites/Default");
    bar->SetMaterial(own);
    auto* shine = bar->gameObject()->AddComponent<ShineEffect>();
    shine->duration = 1.0f;
    shine->interval = 1.0f;
    shine->width = 0.2f;
    Step(1);
    EXPECT_EQ(Row(), (std::array<int, 3>{kGrey, kGrey, kGrey})) << "the band starts left of the bar";
    Step(29);  // half a sweep: the band on the middle
    EXPECT_NEAR(shine->progress(), 0.5f, 0.02f);
    std::array<int, 3> row = Row();
    EXPECT_GT(row[1], 200);
    EXPECT_LT(row[0], kGrey + 10);
    EXPECT_LT(row[2], kGrey + 10);
    Step(60);  // the interval: nothing shows
    EXPECT_EQ(Row(), (std::array<int, 3>{kGrey, kGrey, kGrey}));

    shine->SetEnabled(false);
    EXPECT_EQ(bar->material(), own);
    shine->SetEnabled(true);
    Step(30);
    EXPECT_GT(Row()[1], 200) << "switched on again, the sweep starts over";
}

TEST_F(UIEffectsTest, ReflectionSlidesItsTextureAcrossAndNeedsOne) {
    Image* bar = Bar();
    auto* reflection = bar->gameObject()->AddComponent<WhiteReflection>();
    reflection->duration = 1.0f;
    reflection->skew = 0.0f;
    Step(15);  // a quarter: the texture covers the left half
    std::array<int, 3> row = Row();
    EXPECT_GT(row[0], 240);
    EXPECT_EQ(row[2], kGrey);
    Step(30);  // three quarters: the right half
    row = Row();
    EXPECT_EQ(row[0], kGrey);
    EXPECT_GT(row[2], 240);
    reflection->SetEnabled(false);
    Step(1);
    EXPECT_EQ(Row(), (std::array<int, 3>{kGrey, kGrey, kGrey}));

    // The default lookup takes the graphic's texture; a bar without a sprite has none.
    Image* plain = MakeImage("Plain", canvas(), {0, 60}, {160, 20}, Color(0.3f, 0.3f, 0.3f, 1.0f));
    plain->gameObject()->AddComponent<ShinyReflectEffect>();
    Step(25);
    EXPECT_EQ(PixelAt({-40, 60}).r, kGrey);
    EXPECT_EQ(PixelAt({40, 60}).r, kGrey);
}

}  // namespace
}  // namespace engine

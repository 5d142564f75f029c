// The one draw order: sorting layer, then order, then depth, then creation.
#include "render_fixture.h"

namespace engine {
namespace {

using testing::RenderFixture;

class RenderSortingTest : public RenderFixture {};

TEST_F(RenderSortingTest, WhichOfTwoOverlappingSpritesIsOnTop) {
    MakeMainCamera();
    SortingLayer::Add("Overlay");
    struct Side {
        const char* layer;
        int order;
        float z;
    };
    struct Case {
        const char* what;
        Side first, second;  // `first` is created first
        bool firstOnTop;
    };
    const Case cases[] = {
        {"layer beats order", {"GUI", -5, 0}, {"Default", 10, 0}, true},
        {"GUI0 under GUI", {"GUI", 0, 0}, {"GUI0", 0, 0}, true},
        {"Default under GUI0", {"Default", 0, 0}, {"GUI0", 0, 0}, false},
        {"added layer on top", {"Overlay", -100, 0}, {"GUI", 100, 0}, true},
        {"higher order on top", {"Default", 2, 0}, {"Default", 1, 0}, true},
        {"negative order", {"Default", -1, 0}, {"Default", 0, 0}, false},
        {"nearer on top", {"Default", 0, -1}, {"Default", 0, 0}, true},
        {"order beats depth", {"Default", 0, -5}, {"Default", 1, 5}, false},
        {"later created on top", {"Default", 0, 0}, {"Default", 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteRenderer* a = MakeSprite("a", Color(1, 0, 0, 1), {0, 0, c.first.z});
        SpriteRenderer* b = MakeSprite("b", Color(0, 1, 0, 1), {0, 0, c.second.z});
        a->SetSortingLayerName(c.first.layer);
        a->SetSortingOrder(c.first.order);
        b->SetSortingLayerName(c.second.layer);
        b->SetSortingOrder(c.second.order);
        Step();
        EXPECT_EQ(Pixel(50, 50), c.firstOnTop ? Color32(255, 0, 0, 255) : Color32(0, 255, 0, 255));
        DestroyImmediate(a->gameObject());
        DestroyImmediate(b->gameObject());
    }
}

TEST_F(RenderSortingTest, LayerNamesAndIds) {
    EXPECT_EQ(SortingLayer::Names(), (std::vector<std::string>{"Default", "GUI0", "GUI"}));
    EXPECT_EQ(SortingLayer::NameToID("GUI"), 2);
    EXPECT_EQ(SortingLayer::NameToID("Nope"), -1);
    EXPECT_EQ(SortingLayer::GetLayerValueFromName("GUI0"), 1);

    SpriteRenderer* r = MakeSprite("r", Color::white(), {0, 0, 0});
    r->SetSortingLayerName("GUI0");
    EXPECT_EQ(r->sortingLayerID(), 1);
    r->SetSortingLayerName("Nope");
    EXPECT_EQ(r->sortingLayerName(), "GUI0");
    EXPECT_EQ(Console::Count(LogLevel::Warning, "Nope"), 1u);
}

}  // namespace
}  // namespace engine

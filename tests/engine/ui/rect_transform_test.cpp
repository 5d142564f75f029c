// Rect transforms: the rectangle from anchors, pivot and size; anchored values kept through
// parent changes; conversions from screen points.
#include "ui_fixture.h"

namespace engine::testing {
namespace {

using RectTransformTest = UIFixture;

TEST_F(RectTransformTest, RectComesFromAnchorsSizeAndPivot) {
    // The parent's pivot is at its centre, so its own space runs from (-100, -50) to (100, 50),
    // and the expected places below are measured from there.
    RectTransform* parent = MakeRect("Parent", canvas(), {0, 0}, {200, 100});
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Rect local;          // rect()
        Vector2 pivotPlace;  // local position in the parent
    };
    // On each axis the size is the anchor span times the parent's size plus the size delta: the
    // stretched case gives 1 * 200 - 20 = 180 by 1 * 100 - 10 = 90. The place is the anchor point
    // plus the anchored position: the top-left case gives (-100, 50) + (5, -5) = (-95, 45). The
    // rectangle is laid around the pivot, so a pivot of (0, 1) puts all of it below and to the
    // right of the origin.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 5},
         {40, 20},
         Rect(-20, -10, 40, 20),
         {10, 5}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -10},
         Rect(-90, -45, 180, 90),
         {0, 0}},
        {"top-left corner",
         {0, 1},
         {0, 1},
         {0, 1},
         {5, -5},
         {30, 30},
         Rect(0, -30, 30, 30),
         {-95, 45}},
        {"bottom strip",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 10},
         {0, 20},
         Rect(-100, 0, 200, 20),
         {0, -40}},
    };
    for (const Case& c : cases) {
        RectTransform* rt = MakeRect(c.what, parent, {0, 0}, {1, 1});
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        // Set last, so this value stands whatever the setters before it did to the position.
        rt->SetAnchoredPosition(c.anchored);
        EXPECT_EQ(rt->rect(), c.local) << c.what;
        EXPECT_TRUE(Vector2(rt->localPosition().x, rt->localPosition().y) == c.pivotPlace)
            << c.what;
    }
}

TEST_F(RectTransformTest, ChildrenKeepTheirAnchoredPlaceWhenTheParentResizes) {
    RectTransform* parent = MakeRect("Parent", canvas(), {0, 0}, {200, 100});
    RectTransform* corner = MakeRect("Corner", parent, {0, 0}, {20, 20});
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    corner->SetAnchoredPosition({-10, -10});
    RectTransform* fill = MakeRect("Fill", parent, {0, 0}, {0, 0});
    fill->SetAnchorMin({0, 0});
    fill->SetAnchorMax({1, 1});

    // The corner's anchor point moves from (100, 50) to (50, 30), and the kept offset of (-10,
    // -10) puts it at (40, 20). The fill has a size delta of zero and so takes the parent's new
    // size exactly.
    parent->SetSizeDelta({100, 60});
    EXPECT_TRUE(corner->anchoredPosition() == Vector2(-10, -10));
    EXPECT_NEAR(corner->localPosition().x, 40.0f, 1e-4f);
    EXPECT_NEAR(corner->localPosition().y, 20.0f, 1e-4f);
    EXPECT_EQ(fill->rect(), Rect(-50, -30, 100, 60));
}

TEST_F(RectTransformTest, MovingTheTransformUpdatesTheAnchoredPosition) {
    RectTransform* parent = MakeRect("Parent", canvas(), {0, 0}, {200, 100});
    RectTransform* rt = MakeRect("Child", parent, {0, 0}, {20, 20});
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    // The anchor point is the parent's bottom-left corner, (-100, -50), so the anchored position
    // worked back from the local one is (-80 + 100, -30 + 50) = (20, 20).
    rt->SetLocalPosition({-80, -30, 0});
    EXPECT_TRUE(rt->anchoredPosition() == Vector2(20, 20));

    // Re-parenting without keeping the world place keeps the anchored values; keeping it
    // keeps the place on screen.
    RectTransform* other = MakeRect("Other", canvas(), {50, 0}, {100, 100});
    // The new parent is 100 wide, so its left edge is at -50 and the same anchored 20 now means a
    // local x of -30.
    rt->SetParent(other, false);
    EXPECT_TRUE(rt->anchoredPosition() == Vector2(20, 20));
    EXPECT_NEAR(rt->localPosition().x, -30.0f, 1e-4f);
    const Vector3 world = rt->position();
    // On the canvas the child is at (50 - 30, 0 - 30) = (20, -30). The first parent is centred on
    // the canvas, so that is also the local place there, and measured from its corner at (-100,
    // -50) it becomes (120, 20).
    rt->SetParent(parent, true);
    EXPECT_TRUE(rt->position() == world);
    EXPECT_TRUE(rt->anchoredPosition() == Vector2(120, 20));
}

TEST_F(RectTransformTest, ScreenPointsMapIntoTheRectangle) {
    // On the canvas the panel covers x from 0 to 60 and y from -40 to 0. The point (40, -10) is
    // therefore (10, 10) from its centre, (0, -40) is exactly its bottom-left corner, and (-1,
    // -20) is one pixel outside.
    RectTransform* rt = MakeRect("Panel", canvas(), {30, -20}, {60, 40});
    Step();
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(
        rt, Screen({40, -10}), canvas()->eventCamera(), local));
    EXPECT_NEAR(local.x, 10.0f, 1e-3f);
    EXPECT_NEAR(local.y, 10.0f, 1e-3f);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, Screen({0, -40}),
                                                                   canvas()->eventCamera()))
        << "the edge counts";
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, Screen({-1, -20}),
                                                                    canvas()->eventCamera()));
    const auto corners = rt->GetWorldCorners();
    const Vector2 bottomLeft = RectTransformUtility::WorldToScreenPoint(camera(), corners[0]);
    EXPECT_NEAR(bottomLeft.x, 100.0f, 1e-3f);
    EXPECT_NEAR(bottomLeft.y, 60.0f, 1e-3f);
}

TEST_F(RectTransformTest, CanvasScalesToTheReferenceResolution) {
    Canvas* c = canvas();
    c->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    c->referenceResolution = {400, 800};
    c->matchWidthOrHeight = 0.0f;  // by width: 200 / 400
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(c->scaleFactor(), 0.5f, 1e-5f);
    // The canvas measures the screen in its own units, 200 / 0.5 = 400 both ways. The height
    // follows the square screen, not the 800 of the reference resolution.
    EXPECT_NEAR(c->rectTransform()->rect().width, 400.0f, 1e-3f);
    EXPECT_NEAR(c->rectTransform()->rect().height, 400.0f, 1e-3f);
    c->matchWidthOrHeight = 1.0f;  // by height: 200 / 800
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(c->scaleFactor(), 0.25f, 1e-5f);

    // A button placed in reference units is still hit where it is drawn.
    int clicks = 0;
    // At a scale of 0.25 the offset of 200 units is 50 pixels and the 80 units of width are 20, so
    // the button spans x from 140 to 160. At the earlier scale of 0.5 this click would miss it.
    MakeButton("Button", c, {200, 0}, {80, 80}, &clicks);  // at screen (150, 100)
    Click({150, 100});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine::testing

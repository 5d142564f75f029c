/*
 * Pins down the edge rules of the 2D rectangle and the 3D box. A rectangle counts its border as
 * inside for points but needs shared area to overlap, while boxes that touch already intersect.
 * Negative sizes matter only when the caller asks for them.
 */
#include <gtest/gtest.h>

#include "engine/base/base.h"

using namespace engine;

TEST(Rect, ContainsCountsEdgesAsInside) {
    const Rect r(1, 2, 4, 3);  // x 1..5, y 2..5
    EXPECT_EQ(r.center(), Vector2(3, 3.5f));
    struct Case {
        Vector2 p;
        bool inside;
    };
    const Case cases[] = {{{3, 3}, true},      {{1, 2}, true},      {{5, 5}, true}, {{5, 2}, true},
                          {{5.01f, 3}, false}, {{3, 1.99f}, false}, {{0, 0}, false}};
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.ToString();
    // A negative size runs backwards from 5, 5 and so covers x 1..5, y 2..5. The point 3, 3 lies
    // in it only when the flag is true.
    const Rect inverted(5, 5, -4, -3);
    EXPECT_FALSE(inverted.Contains({3, 3}));
    EXPECT_TRUE(inverted.Contains({3, 3}, true));
}

TEST(Rect, OverlapsNeedsSharedInterior) {
    const Rect r(0, 0, 2, 2);
    EXPECT_TRUE(r.Overlaps({1, 1, 2, 2}));
    EXPECT_TRUE(r.Overlaps({0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(r.Overlaps({2, 0, 1, 1}));  // touching edge
    EXPECT_FALSE(r.Overlaps({3, 3, 1, 1}));
    EXPECT_TRUE(r.Overlaps({3, 3, -2, -2}, true));
}

TEST(Rect, EdgeSettersKeepTheOppositeEdge) {
    Rect r(1, 1, 4, 4);
    // Moving one edge changes the size: x 1..5 becomes 2..5, width 3.
    r.SetXMin(2);
    r.SetYMax(3);
    EXPECT_EQ(r, Rect(2, 1, 3, 2));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
}

TEST(Bounds, ShapeContainsIntersects) {
    // Takes centre and full size, so the extents are half of 2, 4, 6.
    Bounds b({0, 0, 0}, {2, 4, 6});
    EXPECT_EQ(b.extents, Vector3(1, 2, 3));
    EXPECT_EQ(b.min(), Vector3(-1, -2, -3));
    EXPECT_EQ(b.max(), Vector3(1, 2, 3));
    EXPECT_TRUE(b.Contains({1, 2, 3}));
    EXPECT_FALSE(b.Contains({1.1f, 0, 0}));
    EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching faces
    EXPECT_FALSE(b.Intersects(Bounds({2.5f, 0, 0}, {0.5f, 1, 1})));
    EXPECT_EQ(b.ClosestPoint({5, 0, 0}), Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(b.SqrDistance({3, 0, 0}), 4.0f);
}

TEST(Bounds, EncapsulateAndExpandGrow) {
    Bounds b({0, 0, 0}, {2, 2, 2});
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));
    // The added box spans y -5.5 to -4.5, so only the lower y edge moves.
    b.Encapsulate(Bounds({0, -5, 0}, {1, 1, 1}));
    EXPECT_EQ(b.min(), Vector3(-1, -5.5f, -1));
    b.Encapsulate(Vector3(0, 0, 0));  // already inside: unchanged
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));
    Bounds e({0, 0, 0}, {2, 2, 2});
    // Grows the full size, not each side: 2 + 1 = 3.
    e.Expand(1);
    EXPECT_EQ(e.size(), Vector3(3, 3, 3));
    e.Expand({1, 0, 0});
    EXPECT_EQ(e.size(), Vector3(4, 3, 3));
}

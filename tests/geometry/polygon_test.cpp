// Lines and polygons: the side rule with its signed zeros, winding numbers, offsets and the
// cuts by a line, in quarters and into grid cells.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/base/base.h"
#include "geometry/polygon.h"
#include "support/engine_fixture.h"

namespace {

using engine::Vector2;
using Odlumex::Math::Line2D;
using Odlumex::Math::Polygon;
using Path = std::vector<Vector2>;

Polygon Poly(Path points) { return Polygon(std::move(points)); }

// Compares vertex by vertex from index 0, so the same outline starting at another vertex fails.
// The size check returns before an index can run past the shorter path.
void ExpectPath(const Polygon& p, const Path& expected) {
    const Path& actual = *p.path();
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5) << "vertex " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5) << "vertex " << i;
    }
}

// Listed counterclockwise from the origin. The winding signs and the inward direction of the
// offsets below depend on this order.
const Path kSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(Line2DTest, SideOnVerticalFlatAndSlantedLines) {
    struct Case {
        const char* name;
        Line2D line;
        Vector2 p;
        int side;
    };
    // On a vertical line the defining point gives 0, yet (1, 5), also on the line, gives 1. A
    // result of 0 is therefore no general test for lying on the line.
    const Line2D vertical({1, 0}, {1, 1});
    const Line2D plusZero({0, 0}, {1, 0});
    // The points run right to left, so the slope 0 / -1 is a negative zero. That sign is what
    // tells the two flat lines apart: a point above gives -1 for the left-to-right line and 1 for
    // this one, while points on either line give -1.
    const Line2D minusZero({1, 0}, {0, 0});
    const Line2D slanted({0, 0}, {1, 1});
    const Case cases[] = {
        {"vertical, its point", vertical, {1, 0}, 0},
        {"vertical, on it far away", vertical, {1, 5}, 1},
        {"vertical, left", vertical, {0, 5}, -1},
        {"vertical, right", vertical, {3, -2}, 1},
        {"+0, on it", plusZero, {0, 0}, -1},
        {"+0, on it elsewhere", plusZero, {7, 0}, -1},
        {"+0, above", plusZero, {0.5f, 1}, -1},
        {"+0, below", plusZero, {0.5f, -1}, 1},
        {"-0, on it", minusZero, {0, 0}, -1},
        {"-0, above", minusZero, {0.5f, 1}, 1},
        {"-0, below", minusZero, {0.5f, -1}, -1},
        {"slanted, on it", slanted, {2, 2}, 0},
        {"slanted, right", slanted, {2, 1}, 1},
        {"slanted, left", slanted, {1, 2}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.line.Side(c.p), c.side);
    }
}

TEST(Line2DTest, PointsDistanceAndIntersection) {
    const Line2D slanted({0, 1}, {2, 5});  // y = 2x + 1
    EXPECT_EQ(slanted.PointWithX(3), Vector2(3, 7));
    EXPECT_EQ(slanted.PointWithY(5), Vector2(2, 5));
    // From 2x - y + 1 = 0 the distance of the origin is 1 / sqrt(2 * 2 + 1).
    EXPECT_FLOAT_EQ(slanted.Distance({0, 0}), 1.0f / std::sqrt(5.0f));
    const Line2D vertical({2, 0}, {2, 1});
    EXPECT_EQ(vertical.PointWithY(9), Vector2(2, 9));
    // No single y belongs to an x on a vertical line, so the result keeps the x asked for with y =
    // 0 and does not lie on the line.
    EXPECT_EQ(vertical.PointWithX(4), Vector2(4, 0));
    EXPECT_EQ(vertical.Distance({-1, 3}), 3.0f);
    // Both call orders are checked because the vertical line may be either the object or the
    // argument, and it has no finite slope to put into the general formula.
    EXPECT_EQ(slanted.Intersect(vertical), Vector2(2, 5));
    EXPECT_EQ(vertical.Intersect(slanted), Vector2(2, 5));
    // 2x + 1 = -x gives x = -1/3 and y = 1/3.
    EXPECT_EQ(slanted.Intersect(Line2D({0, 0}, {1, -1})), Vector2(-1.0f / 3.0f, 1.0f / 3.0f));
    // Parallel lines give (0, 0), which is also a possible real intersection, so a caller that
    // must tell them apart has to compare directions first.
    EXPECT_TRUE(slanted.Intersect(Line2D({0, 0}, {1, 2})).Equals({0, 0}));
    EXPECT_TRUE(vertical.Intersect(Line2D({5, 0}, {5, 3})).Equals({0, 0}));
    // (x, y) becomes (-y, x), a quarter turn counterclockwise.
    EXPECT_EQ(Odlumex::Extensions::Vector2Extensions::GetPerpendicular({2, 3}), Vector2(-3, 2));
}

TEST(PolygonTest, WindingNumbers) {
    const Polygon ccw = Poly(kSquare);
    const Polygon cw = Poly({{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    struct Case {
        Vector2 p;
        int ccw;
    };
    // Edge points fall by the sign of a zero cross product; vertices give 0.
    const Case cases[] = {{{0.5f, 0.5f}, 1}, {{2, 0.5f}, 0}, {{0.5f, 0}, 0}, {{0, 0.5f}, 0},
                          {{0.5f, 1}, 1},    {{1, 0.5f}, 1}, {{0, 0}, 0},    {{1, 1}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.ToString());
        EXPECT_EQ(ccw.GetWindingNumber(c.p), c.ccw);
        // Any nonzero winding number counts as inside, so a clockwise polygon with -1 contains its
        // interior points too.
        EXPECT_EQ(ccw.Contains(c.p), c.ccw != 0);
    }
    EXPECT_EQ(cw.GetWindingNumber({0.5f, 0.5f}), -1);
    EXPECT_TRUE(cw.Contains({0.5f, 0.5f}));
    // Without a point the result is positive for both orientations, 3 for the counterclockwise
    // square and 1 for the clockwise one, so its sign does not tell the direction.
    EXPECT_EQ(ccw.GetWindingNumber(), 3);
    EXPECT_EQ(cw.GetWindingNumber(), 1);
}

TEST(PolygonTest, SharesItsArrayAndRectWaitsForUpdate) {
    auto shared = std::make_shared<Path>(kSquare);
    // Built from a shared pointer, the polygon uses the caller's array. A change made through the
    // other owner shows in path() at once, while the stored rectangle stays as it was until
    // UpdateRect.
    Polygon p(shared);
    EXPECT_EQ(p.rect(), engine::Rect(0, 0, 1, 1));
    (*shared)[2] = {3, 2};
    EXPECT_EQ((*p.path())[2], Vector2(3, 2));
    EXPECT_EQ(p.rect(), engine::Rect(0, 0, 1, 1));
    p.UpdateRect();
    EXPECT_EQ(p.rect(), engine::Rect(0, 0, 3, 2));
    p.AppendToPath(Vector2{0.5f, 0.5f});  // inside: rectangle kept
    // Appending gives the polygon an array of its own, which ends the sharing with the caller's
    // pointer.
    EXPECT_NE(p.path(), shared);
    EXPECT_EQ(p.path()->size(), 5u);
    EXPECT_EQ(p.rect(), engine::Rect(0, 0, 3, 2));
    p.AppendToPath(Path{{-1, 4}, {0, 0}});
    // The rectangle holds corner and size: x now runs from -1 to 3 and y from 0 to 4, so both
    // sizes are 4.
    EXPECT_EQ(p.rect(), engine::Rect(-1, 0, 4, 4));
    const Polygon from3d(std::vector<engine::Vector3>{{1, 2, 7}, {3, 5, 9}});
    // The depth is taken from the first point; the 9 of the second is not kept.
    EXPECT_EQ(from3d.z(), 7.0f);
    EXPECT_EQ(from3d.rect(), engine::Rect(1, 2, 2, 3));
}

TEST(PolygonTest, OffsetOutlines) {
    // A positive distance moves a counterclockwise outline inward. The result starts with the
    // moved second vertex, (1, 0) to (0.9, 0.1), and the moved first vertex comes last.
    ExpectPath(Poly(kSquare).GetOffset(0.1f), {{0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}, {0.1f, 0.1f}});
    // The 3-4-5 triangle has an inscribed circle of radius (3 + 4 - 5) / 2 = 1 around (1, 1), so
    // an offset of 1 collapses all three vertices onto that centre.
    ExpectPath(Poly({{0, 0}, {4, 0}, {0, 3}}).GetOffset(1), {{1, 1}, {1, 1}, {1, 1}});
    // A vertex between parallel edges stays in place.
    const Path collinear = Poly({{0, 0}, {1, 0}, {2, 0}, {2, 2}}).GetOffsetPath(0.5f);
    ASSERT_EQ(collinear.size(), 4u);
    EXPECT_EQ(collinear[0], Vector2(1, 0));
    EXPECT_EQ(collinear[1], Vector2(1.5f, 0.5f));
}

TEST(PolygonTest, SplitSquareByVerticalLine) {
    // The first list holds the pieces on side -1 of the line, here the left, and the second those
    // on side 1. Each piece begins and ends at a cut point, so its closing edge runs along the
    // cut.
    const auto lists = Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}}).Split(Line2D({1, 0}, {1, 1}));
    ASSERT_EQ(lists[0].size(), 1u);
    ASSERT_EQ(lists[1].size(), 1u);
    ExpectPath(lists[0][0], {{1, 2}, {0, 2}, {0, 0}, {1, 0}});
    ExpectPath(lists[1][0], {{1, 0}, {2, 0}, {2, 2}, {1, 2}});
}

TEST(PolygonTest, SplitWithoutCrossingKeepsThePolygonWhole) {
    // The whole square lies left of x = 5, side -1, so it lands in the first list with its
    // vertices in their old order.
    const auto lists = Poly(kSquare).Split(Line2D({5, 0}, {5, 1}));
    EXPECT_TRUE(lists[1].empty());
    ASSERT_EQ(lists[0].size(), 1u);
    ExpectPath(lists[0][0], kSquare);
}

TEST(PolygonTest, SplitJoinsTheArmsOfAUShapeToOneBase) {
    // The line y = 2 crosses this outline four times, at x = 3, 2, 1 and 0. Above it the two arms
    // become separate pieces; below it, the stretches from (0, 2) to (3, 2) and from (2, 2) to (1,
    // 2) must be joined into one base of eight vertices.
    const Polygon u = Poly({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    // The cut crosses the closing edge; the piece closing there lies above, with its arm.
    const auto lists = u.Split(Line2D({0, 2}, {1, 2}));
    ASSERT_EQ(lists[0].size(), 2u);
    ExpectPath(lists[0][0], {{3, 2}, {3, 3}, {2, 3}, {2, 2}});
    ExpectPath(lists[0][1], {{1, 2}, {1, 3}, {0, 3}, {0, 2}});
    ASSERT_EQ(lists[1].size(), 1u);
    ExpectPath(lists[1][0], {{0, 2}, {0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}});
}

TEST(PolygonTest, TestSplitGivesFourQuarters) {
    const std::vector<Polygon> q = Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}}).TestSplit();
    ASSERT_EQ(q.size(), 4u);
    // Upper half first (side -1 of the left-to-right cut), each half left then right.
    const engine::Rect expected[] = {{0, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[i].rect(), expected[i]) << i;
        // Exactly four vertices show that the second cut adds no doubled corner where it meets the
        // first.
        EXPECT_EQ(q[i].path()->size(), 4u) << i;
    }
}

TEST(PolygonTest, SubdivideCoversTheRectangleWithCells) {
    const std::vector<Polygon> cells = Poly({{0, 0}, {3, 0}, {3, 2}, {0, 2}}).Subdivide({1, 1});
    ASSERT_EQ(cells.size(), 6u);
    // Cells come column by column: x advances after all cells of a column are listed from the
    // bottom up.
    const engine::Rect expected[] = {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1},
                                     {1, 1, 1, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cells[i].rect(), expected[i]) << i;
        EXPECT_EQ(cells[i].path()->size(), 4u) << i;
    }
}

// Uses the engine fixture because these tests count logged errors.
class PolygonErrors : public engine::testing::EngineFixture {};

TEST_F(PolygonErrors, BadSizesAndShortPathsGiveAnErrorAndNothing) {
    const Polygon square = Poly(kSquare);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad component is enough for a refusal. NaN needs its own case, since comparisons such as
    // nan <= 0 are false and a plain test for non-positive sizes would let it through.
    for (Vector2 size : {Vector2{0, 1}, Vector2{1, -1}, Vector2{inf, 1}, Vector2{1, nan}}) {
        EXPECT_TRUE(square.Subdivide(size).empty());
    }
    // One error is logged for each of the four calls, not one per cell or per axis.
    EXPECT_EQ(ErrorCount("Subdivide needs a positive, finite cell size"), 4u);
    EXPECT_TRUE(Poly({{1, 1}}).GetOffsetPath(1).empty());
    EXPECT_EQ(ErrorCount("at least two vertices"), 1u);
    // Building a polygon from an empty path already logs an error, yet the object stays usable:
    // Split on it logs its own message and returns two empty lists.
    const Polygon empty = Poly({});
    EXPECT_EQ(ErrorCount("the path is empty"), 1u);
    const auto lists = empty.Split(Line2D({0, 0}, {1, 0}));
    EXPECT_TRUE(lists[0].empty() && lists[1].empty());
    EXPECT_EQ(ErrorCount("cannot be split"), 1u);
}

}  // namespace

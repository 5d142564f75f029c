/*
 * Holds two collision helpers to Box2D's own answers. ShapesOverlap must return what b2TestOverlap
 * returns, and BoxOf must produce the same bytes as ComputeAABB. Small builders make shapes and
 * poses, and ExpectSameAsBox2D runs each pairing through both implementations in both argument
 * orders. A table of named placements feeds it first, then two seeded random sweeps that crowd the
 * distance at which the answer changes. No expected result is written down: Box2D is called beside
 * the code under test every time.
 */
#include "engine/physics/overlap.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace {

using engine::physics_detail::ShapesOverlap;

// The centre is in the body's own frame, so turning the body swings an offset circle around the
// body's origin.
b2CircleShape Circle(float radius, b2Vec2 centre = {0.0f, 0.0f}) {
    b2CircleShape c;
    c.m_radius = radius;
    c.m_p = centre;
    return c;
}

// SetAsBox takes half extents, so Box(0.5f, 0.5f) is one unit wide. Centre and angle are local and
// are applied before the body's pose.
b2PolygonShape Box(float hx, float hy, b2Vec2 centre = {0.0f, 0.0f}, float angle = 0.0f) {
    b2PolygonShape p;
    p.SetAsBox(hx, hy, centre, angle);
    return p;
}

// The angle is in radians, as b2Rot expects.
b2Transform Pose(float x, float y, float angle = 0.0f) {
    return b2Transform(b2Vec2(x, y), b2Rot(angle));
}

using Shape = std::variant<b2CircleShape, b2PolygonShape>;

// The spelled-out return type is required: std::visit needs one type for both alternatives, and
// plain deduction would try to return each shape by value. The reference points into the variant,
// so it must not outlive s.
const b2Shape& Of(const Shape& s) {
    return std::visit([](const auto& shape) -> const b2Shape& { return shape; }, s);
}

// Shapes are held by value, so a case owns everything that ExpectSameAsBox2D takes references to.
// The name serves only to label a failure.
struct OverlapCase {
    std::string name;
    Shape a;
    b2Transform xa;
    Shape b;
    b2Transform xb;
};

// Box2D's polygons carry a skin, so a circle touches a polygon at its radius plus this.
constexpr float kSkin = b2_polygonRadius;
// b2TestOverlap answers true while the computed distance is below ten epsilons, about 1.2e-6. Just
// above 1.0 that is ten float steps, so a centre distance of 1.0f + 0.5f * kLimit is still
// distinguishable from 1.0f.
constexpr float kLimit = 10.0f * b2_epsilon;

// The flipped call is compared with Box2D's flipped answer, not with the first one, because
// rounding near the limit may depend on the argument order. Child index 0 is the only child that
// circles and polygons have.
void ExpectSameAsBox2D(const OverlapCase& c) {
    const bool box2d = b2TestOverlap(&Of(c.a), 0, &Of(c.b), 0, c.xa, c.xb);
    EXPECT_EQ(ShapesOverlap(Of(c.a), c.xa, Of(c.b), c.xb), box2d) << c.name;
    // Either way round.
    const bool flipped = b2TestOverlap(&Of(c.b), 0, &Of(c.a), 0, c.xb, c.xa);
    EXPECT_EQ(ShapesOverlap(Of(c.b), c.xb, Of(c.a), c.xa), flipped) << c.name << " (flipped)";
}

TEST(ShapesOverlapTest, EdgeCasesAgreeWithBox2D) {
    const float diagonal = 1.0f / std::sqrt(2.0f);
    // The contact point lies along the corner's diagonal, so the reach is split equally over x and
    // y. With a skin of 0.01 this gives 0.5 + 0.26 * 0.7071, about 0.684.
    const float corner = 0.5f + (0.25f + kSkin) * diagonal;  // circle of 0.25 on the box's corner
    // A circle held 0.3 off its turned body's origin, placed to touch a circle on another.
    const b2Transform turnedA = Pose(1.0f, 2.0f, 0.7f);
    const b2Vec2 offA(0.3f, -0.2f);
    // World position of that circle's centre. The offset rows subtract the other circle's rotated
    // offset from its body position, which puts its centre exactly 1.0 or 1.01 to the right,
    // against radii of 0.4 + 0.6.
    const b2Vec2 centreA = b2Mul(turnedA, offA);
    // Circle pairs touch at the sum of the radii, a circle and a box add one skin, and two boxes
    // add two. In the row beside a corner, with a skin of 0.01, the nearest point is the corner:
    // offsets of 0.259 and 0.02 give about 0.2598, just inside 0.26.
    const std::vector<OverlapCase> cases = {
        {"circles overlapping", Circle(0.5f), Pose(0, 0), Circle(0.5f), Pose(0.6f, 0)},
        {"circles touching", Circle(0.5f), Pose(0, 0), Circle(0.5f), Pose(1.0f, 0)},
        {"circles inside the limit", Circle(0.5f), Pose(0, 0), Circle(0.5f),
         Pose(1.0f + 0.5f * kLimit, 0)},
        {"circles at the limit", Circle(0.5f), Pose(0, 0), Circle(0.5f), Pose(1.0f + kLimit, 0)},
        {"circles just apart", Circle(0.5f), Pose(0, 0), Circle(0.5f),
         Pose(1.0f + 2.0f * kLimit, 0)},
        {"circles a millimetre apart", Circle(0.5f), Pose(0, 0), Circle(0.5f), Pose(1.001f, 0)},
        {"circles far apart", Circle(0.5f), Pose(0, 0), Circle(0.5f), Pose(3.0f, 4.0f)},
        {"circles concentric", Circle(0.3f), Pose(2, 2), Circle(0.5f), Pose(2, 2)},
        {"points concentric", Circle(0.0f), Pose(2, 2), Circle(0.0f), Pose(2, 2)},
        {"points apart", Circle(0.0f), Pose(2, 2), Circle(0.0f), Pose(2, 2.001f)},
        {"offset circles on turned bodies touching", Circle(0.4f, offA), turnedA,
         Circle(0.6f, b2Vec2(0.0f, 0.5f)),
         b2Transform(centreA + b2Vec2(1.0f, 0.0f) - b2Mul(b2Rot(-2.1f), b2Vec2(0.0f, 0.5f)),
                     b2Rot(-2.1f))},
        {"offset circles on turned bodies apart", Circle(0.4f, offA), turnedA,
         Circle(0.6f, b2Vec2(0.0f, 0.5f)),
         b2Transform(centreA + b2Vec2(1.01f, 0.0f) - b2Mul(b2Rot(-2.1f), b2Vec2(0.0f, 0.5f)),
                     b2Rot(-2.1f))},
        {"circle inside a box", Circle(0.1f), Pose(0.2f, 0.1f), Box(0.5f, 0.5f), Pose(0, 0)},
        {"circle centre on a box's edge", Circle(0.1f), Pose(0.5f, 0.1f), Box(0.5f, 0.5f),
         Pose(0, 0)},
        {"circle on a box's edge", Circle(0.25f), Pose(0.75f + kSkin, 0.2f), Box(0.5f, 0.5f),
         Pose(0, 0)},
        {"circle just off a box's edge", Circle(0.25f), Pose(0.75f + kSkin + 2.0f * kLimit, 0.2f),
         Box(0.5f, 0.5f), Pose(0, 0)},
        {"circle a millimetre off a box's edge", Circle(0.25f), Pose(0.751f + kSkin, 0.2f),
         Box(0.5f, 0.5f), Pose(0, 0)},
        {"circle in a box's skin", Circle(0.25f), Pose(0.75f + 0.5f * kSkin, -0.4f),
         Box(0.5f, 0.5f), Pose(0, 0)},
        {"circle on a box's corner", Circle(0.25f), Pose(corner, corner), Box(0.5f, 0.5f),
         Pose(0, 0)},
        {"circle just off a box's corner", Circle(0.25f), Pose(corner + kLimit, corner + kLimit),
         Box(0.5f, 0.5f), Pose(0, 0)},
        {"circle past a box's corner", Circle(0.25f), Pose(corner + 0.01f, corner + 0.01f),
         Box(0.5f, 0.5f), Pose(0, 0)},
        {"circle beside a corner, inside the edge's band", Circle(0.25f),
         Pose(0.75f + kSkin - 0.001f, 0.52f), Box(0.5f, 0.5f), Pose(0, 0)},
        {"offset circle on a turned body against a turned box", Circle(0.2f, b2Vec2(0.5f, 0.0f)),
         Pose(0.0f, -0.5f, 1.5707964f), Box(0.5f, 0.25f, b2Vec2(0.1f, 0.0f), 0.3f),
         Pose(0.2f, 0.5f, 0.4f)},
        {"circle on a turned box's edge", Circle(0.25f),
         b2Transform(b2Mul(Pose(3, -1, 0.9f), b2Vec2(0.75f + kSkin, 0.0f)), b2Rot(0)),
         Box(0.5f, 0.5f), Pose(3, -1, 0.9f)},
        {"far from the origin, touching", Circle(0.5f), Pose(1000.0f, -800.0f), Circle(0.5f),
         Pose(1001.0f, -800.0f)},
        {"far from the origin, apart", Circle(0.5f), Pose(1000.0f, -800.0f), Box(0.5f, 0.5f),
         Pose(1001.0f + kSkin + 0.001f, -800.0f)},
        {"boxes overlapping", Box(0.5f, 0.5f), Pose(0, 0), Box(0.5f, 0.5f, b2Vec2(0, 0), 0.5f),
         Pose(1.1f, 0.1f)},
        {"boxes edge to edge in their skins", Box(0.5f, 0.5f), Pose(0, 0), Box(0.5f, 0.5f),
         Pose(1.0f + 2.0f * kSkin, 0.3f)},
        {"boxes just apart edge to edge", Box(0.5f, 0.5f), Pose(0, 0), Box(0.5f, 0.5f),
         Pose(1.0f + 2.0f * kSkin + 2.0f * kLimit, 0.3f)},
        {"boxes a millimetre apart", Box(0.5f, 0.5f), Pose(0, 0), Box(0.5f, 0.5f),
         Pose(1.001f + 2.0f * kSkin, 0.3f)},
        {"corner of a turned box on an edge", Box(0.5f, 0.5f), Pose(0, 0), Box(0.5f, 0.5f),
         Pose(0.5f + 2.0f * kSkin + 0.5f * std::sqrt(2.0f), 0.1f, 0.7853982f)},
        {"corner of a turned box off an edge", Box(0.5f, 0.5f), Pose(0, 0), Box(0.5f, 0.5f),
         Pose(0.501f + 2.0f * kSkin + 0.5f * std::sqrt(2.0f), 0.1f, 0.7853982f)},
        {"corners of turned boxes apart", Box(0.5f, 0.3f, b2Vec2(0.2f, 0), 0.4f), Pose(3, 3, 1.0f),
         Box(0.2f, 0.6f), Pose(4.4f, 4.1f, -0.3f)},
        {"a box inside a box", Box(0.5f, 0.5f), Pose(0, 0), Box(0.1f, 0.1f),
         Pose(0.2f, 0.1f, 0.3f)},
    };
    int overlapping = 0;
    for (const OverlapCase& c : cases) {
        ExpectSameAsBox2D(c);
        // Counted from Box2D's answer, so the bounds below judge the spread of the table and not
        // the code under test.
        overlapping += b2TestOverlap(&Of(c.a), 0, &Of(c.b), 0, c.xa, c.xb) ? 1 : 0;
    }
    // The table straddles the limit: both answers occur.
    EXPECT_GT(overlapping, 5);
    // Casting before subtracting keeps the arithmetic signed, so a very short table cannot wrap
    // round to a huge bound.
    EXPECT_LT(overlapping, static_cast<int>(cases.size()) - 5);
}

// Circles and boxes on turned, offset bodies, placed at gaps spread around touching, from
// well inside to well apart and down to a few ulps of the limit.
TEST(ShapesOverlapTest, SweepAroundTouchingAgreesWithBox2D) {
    // The fixed seed repeats the same draws on each run with a given standard library, so the
    // index in a failure's name is enough to find its case again.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> angle(-3.14159f, 3.14159f);
    std::uniform_int_distribution<int> exponent(-9, -1);
    for (int i = 0; i < 20000; ++i) {
        const b2Vec2 offset(0.5f * unit(rng), 0.5f * unit(rng));
        // Every third circle sits on its body's origin, where the body's turn has no effect on its
        // centre.
        const Shape a = Circle(0.05f + std::fabs(unit(rng)), i % 3 == 0 ? b2Vec2_zero : offset);
        const b2Transform xa = Pose(10.0f * unit(rng), 10.0f * unit(rng), angle(rng));
        Shape b;
        float reach;  // from b's centre to its surface, along the way to a
        if (i % 2 == 0) {
            const float r = 0.05f + std::fabs(unit(rng));
            b = Circle(r, offset);
            reach = r;
        } else {
            const float h = 0.05f + std::fabs(unit(rng));
            b = Box(h, h, offset, angle(rng));
            reach = h + kSkin;  // to the middle of an edge only for some ways; either is a case
        }
        const b2Vec2 centreA = b2Mul(xa, std::get<b2CircleShape>(a).m_p);
        const float way = angle(rng);
        // Every fifth gap is exactly zero. The others are a signed fraction of a power of ten from
        // 1e-9 to 1e-1, so small gaps come up as often as large ones; the smallest vanish in
        // rounding when added to the distance.
        const float gap =
            (i % 5 == 0 ? 0.0f : unit(rng)) * std::pow(10.0f, static_cast<float>(exponent(rng)));
        // Centre distance that leaves the wanted gap: radius 0.5, reach 0.4 and gap 0.01 give
        // 0.91. A negative gap sinks the shapes into each other.
        const float along = std::get<b2CircleShape>(a).m_radius + reach + gap;
        const b2Vec2 centreB = centreA + along * b2Vec2(std::cos(way), std::sin(way));
        const b2Rot qb(angle(rng));
        // Taking off the rotated offset makes b's centre, not its body's origin, land on centreB.
        const b2Transform xb(centreB - b2Mul(qb, offset), qb);
        ExpectSameAsBox2D({"sweep " + std::to_string(i), a, xa, b, xb});
        // Stops at the first disagreement, so one fault does not flood the log with thousands of
        // similar cases.
        if (HasFailure()) return;
    }
}

// Boxes and other convex polygons on turned bodies, each placed along a random way at the
// distance where Box2D's answer turns (found by halving), then moved by gaps from well inside
// to well apart and down to below what a float can tell.
TEST(ShapesOverlapTest, PolygonsAtTheTurningDistanceAgreeWithBox2D) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-9, -1);
    for (int i = 0; i < 5000; ++i) {
        b2PolygonShape a;
        if (i % 2 == 0) {
            const float h = 0.05f + std::fabs(unit(rng));
            a.SetAsBox(h, 0.5f * h, b2Vec2(0.3f * unit(rng), 0.3f * unit(rng)), 3.0f * unit(rng));
        } else {
            // Set builds the convex hull of the six random points, so points that fall inside are
            // dropped and the polygon may have fewer corners.
            std::array<b2Vec2, 6> points;
            for (b2Vec2& p : points) p.Set(unit(rng), unit(rng));
            a.Set(points.data(), static_cast<int32>(points.size()));
        }
        const float h = 0.05f + std::fabs(unit(rng));
        const b2PolygonShape b =
            Box(h, 0.7f * h, b2Vec2(0.3f * unit(rng), 0.3f * unit(rng)), 3.0f * unit(rng));
        const b2Transform xa = Pose(10.0f * unit(rng), 10.0f * unit(rng), 3.0f * unit(rng));
        const float way = 3.14159f * unit(rng);
        const b2Vec2 dir(std::cos(way), std::sin(way));
        const b2Rot qb(3.0f * unit(rng));
        // At 6 the shapes are surely apart, since neither reaches as far as 2 from its body's
        // origin. If no probe overlaps, in stays 0 and the gap is laid around a's own origin.
        float in = 0.0f, out = 6.0f;
        for (int k = 0; k < 40; ++k) {
            // The conditional below picks in or out as the variable to assign: an overlapping
            // probe raises in, a separate one lowers out. Forty halvings shrink 6 to about 5e-12,
            // finer than float spacing at distances near 1.
            const float mid = 0.5f * (in + out);
            (b2TestOverlap(&a, 0, &b, 0, xa, b2Transform(xa.p + mid * dir, qb)) ? in : out) = mid;
        }
        // Signed, so the final placement falls on either side of the distance just found.
        const float gap = unit(rng) * std::pow(10.0f, static_cast<float>(exponent(rng)));
        ExpectSameAsBox2D(
            {"polygons " + std::to_string(i), a, xa, b, b2Transform(xa.p + (in + gap) * dir, qb)});
        if (HasFailure()) return;
    }
}

}  // namespace

namespace {

using engine::physics_detail::BoxOf;

// A shape's box matches Box2D's bit for bit: circles off and on the origin, boxes turned and
// not, a many-sided polygon, at poses near and far, turned by awkward angles; an edge goes to
// Box2D itself.
TEST(ShapeBoxTest, SameBitsAsBox2D) {
    std::vector<Shape> shapes = {Circle(0.5f), Circle(0.25f, {1.0f, -0.3f}), Box(0.5f, 0.5f),
                                 Box(1.2f, 0.1f, {0.4f, 0.7f}, 0.3f)};
    // Seven points on an ellipse shifted by 0.2 in x, starting at (1.1, 0), so the box is not
    // symmetric about the body's origin.
    b2PolygonShape many;
    std::array<b2Vec2, 7> points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float a = 2.0f * b2_pi * static_cast<float>(i) / 7.0f;
        points[i].Set(0.9f * std::cos(a) + 0.2f, 0.6f * std::sin(a));
    }
    many.Set(points.data(), static_cast<int32>(points.size()));
    shapes.push_back(many);
    // The second pose is used again for the edge below, so keep its place. The float cosine of
    // half b2_pi is tiny but not zero, which exposes any shortcut for quarter turns.
    std::vector<b2Transform> poses = {Pose(0, 0), Pose(3.7f, -2.1f, 0.5f * b2_pi), Pose(-1e4f, 3e3f, 2.9f),
                                      Pose(0.1f, 0.2f, -1.234f)};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> at(-50.0f, 50.0f), turn(-b2_pi, b2_pi);
    for (int i = 0; i < 40; ++i) poses.push_back(Pose(at(random), at(random), turn(random)));
    // Comparing bytes is stricter than comparing floats, as it tells -0 from 0. It is meaningful
    // because b2AABB is just four floats with no padding.
    auto same = [](const b2AABB& a, const b2AABB& b) {
        return std::memcmp(&a, &b, sizeof(b2AABB)) == 0;
    };
    // Five shapes at 44 poses make 220 comparisons.
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        for (const b2Transform& xf : poses) {
            b2AABB box2d;
            Of(shapes[s]).ComputeAABB(&box2d, xf, 0);
            EXPECT_TRUE(same(BoxOf(Of(shapes[s]), xf), box2d)) << "shape " << s << " at " << xf.p.x;
        }
    }
    // Handled apart from the loop because the Shape variant holds only circles and polygons.
    b2EdgeShape edge;
    edge.SetTwoSided({-1.0f, 0.5f}, {2.0f, -0.25f});
    b2AABB box2d;
    edge.ComputeAABB(&box2d, poses[1], 0);
    EXPECT_TRUE(same(BoxOf(edge, poses[1]), box2d));
}

}  // namespace

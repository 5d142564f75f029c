// Eases in their three forms, the clock-driven and counted sequences, and the curves.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/interpolate.h"
#include "support/engine_fixture.h"

namespace {

using engine::Vector3;
namespace Interpolate = Odlumex::Utils::Interpolate;
using Interpolate::EaseType;

// Sequences here are lazy: a value is worked out when the generator is advanced. All drains one at
// a stretch, which suits counted sequences, while tests that change the clock or move objects
// between values call Next and Current by hand. Expected numbers come from closed forms, or from
// points simple enough to work out on paper.
template <class T>
std::vector<T> All(Odlumex::Utils::Generator<T> g) {
    std::vector<T> out;
    for (const T& v : g) out.push_back(v);
    return out;
}

TEST(InterpolateEase, ClosedFormsAtTheMiddle) {
    const double pi = std::numbers::pi;
    // 2^(10 (t - 1)) shifted and scaled to meet 0 and 1 exactly.
    auto expo = [](double t) { return (std::pow(2, 10 * (t - 1)) - std::pow(2, -10)) / (1 - std::pow(2, -10)); };
    struct Case {
        EaseType type;
        double at25, at50;
    };
    // Values at a quarter and at half of a run from 0 to 1. An Out form mirrors its In form:
    // OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375.
    const Case cases[] = {
        {EaseType::Linear, 0.25, 0.5},
        {EaseType::InQuad, 0.0625, 0.25},
        {EaseType::OutQuad, 0.4375, 0.75},
        {EaseType::InOutQuad, 0.125, 0.5},
        {EaseType::InCubic, 0.015625, 0.125},
        {EaseType::OutCubic, 1 - 0.421875, 0.875},
        {EaseType::InOutCubic, 0.0625, 0.5},
        {EaseType::InQuart, 0.00390625, 0.0625},
        {EaseType::OutQuart, 1 - 0.31640625, 0.9375},
        {EaseType::InQuint, std::pow(0.25, 5), 0.03125},
        {EaseType::OutQuint, 1 - std::pow(0.75, 5), 0.96875},
        {EaseType::InSine, 1 - std::cos(pi / 8), 1 - std::cos(pi / 4)},
        {EaseType::OutSine, std::sin(pi / 8), std::sin(pi / 4)},
        {EaseType::InOutSine, (1 - std::cos(pi / 4)) / 2, 0.5},
        {EaseType::InExpo, expo(0.25), expo(0.5)},
        {EaseType::OutExpo, 1 - expo(0.75), 1 - expo(0.5)},
        {EaseType::InCirc, 1 - std::sqrt(1 - 0.0625), 1 - std::sqrt(0.75)},
        {EaseType::OutCirc, std::sqrt(1 - 0.5625), std::sqrt(0.75)},
        {EaseType::InOutCirc, (1 - std::sqrt(0.75)) / 2, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_NEAR(Interpolate::Ease(c.type, 0.25f), c.at25, 1e-6);
        EXPECT_NEAR(Interpolate::Ease(c.type, 0.5f), c.at50, 1e-6);
        EXPECT_NEAR(Interpolate::Ease(c.type, 0.0f), 0.0, 1e-6);
        EXPECT_NEAR(Interpolate::Ease(c.type, 1.0f), 1.0, 1e-6);
    }
    // The second argument is the distance, not the end: 10 + 4 * 0.25 = 11, and the run ends at
    // 14.
    EXPECT_EQ(Interpolate::InQuad(10, 4, 0.5f), 11.0f);
    EXPECT_EQ(Interpolate::InQuad(10, 4, 1.0f, 2.0f), 11.0f);
    EXPECT_EQ(Interpolate::InQuad(10, 4, 5.0f, 2.0f), 14.0f);  // past the duration: the end
    // Given no time, Ease returns the function itself; half of the duration gives 10 + 4 * 0.75 =
    // 13.
    EXPECT_EQ(Interpolate::Ease(EaseType::OutQuad)(10, 4, 1.0f, 2.0f), 13.0f);
}

class InterpolateSequences : public engine::testing::EngineFixture {};

TEST_F(InterpolateSequences, TimerFollowsTheFrames) {
    auto timer = Interpolate::NewTimer(0.6f);
    std::vector<float> seen;
    while (timer.Next()) {
        seen.push_back(timer.Current());
        // The clock has to move between calls to Next, because the timer reports elapsed time. It
        // stops after the first value past its length: 0.5 is below 0.6, so 0.75 still comes.
        Step(1, 0.25);
    }
    EXPECT_EQ(seen, (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
}

TEST_F(InterpolateSequences, CountersAndCountedEases) {
    // The end is included if a step lands on it; here 9 + 3 passes 10, so 9 is last.
    EXPECT_EQ(All(Interpolate::NewCounter(0, 10, 3)), (std::vector<int>{0, 3, 6, 9}));
    EXPECT_EQ(All(Interpolate::NewCounter(2, 2, 1)), (std::vector<int>{2}));
    // Adding 5 would overflow an int, so the counter has to stop before the addition.
    EXPECT_EQ(All(Interpolate::NewCounter(2147483646, 2147483647, 5)), (std::vector<int>{2147483646}));
    EXPECT_TRUE(All(Interpolate::NewCounter(0, 5, 0)).empty());
    EXPECT_EQ(ErrorCount("NewCounter needs a step above 0, got 0"), 1u);
    // Three points between the two ends make five, spaced 8 / 4 = 2 in x and 4 / 4 = 1 in y.
    const auto points =
        All(Interpolate::NewEase(Interpolate::Ease(EaseType::Linear), Vector3(0, 0, 0), Vector3(8, 4, 0), 3));
    ASSERT_EQ(points.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(points[i].Equals(Vector3(2.0f * i, 1.0f * i, 0))) << i;
}

TEST_F(InterpolateSequences, CurvesOverObjectsReadTheirPositionsAsTheyGo) {
    engine::GameObject* a = MakeObject("a");
    engine::GameObject* b = MakeObject("b");
    b->transform()->SetPosition({2, 0, 0});
    const std::vector<engine::Ref<engine::Transform>> ends{a->transform(), b->transform()};
    auto walk = Interpolate::NewCatmullRom(ends, 2, false);
    ASSERT_TRUE(walk.Next());
    EXPECT_TRUE(walk.Current().Equals({0, 0, 0}));
    // Moved in the middle of the walk: the halfway point becomes 2, where positions copied at the
    // start would give 1.
    b->transform()->SetPosition({4, 0, 0});
    ASSERT_TRUE(walk.Next());
    EXPECT_NEAR(walk.Current().x, 2.0f, 1e-5);
    ASSERT_TRUE(walk.Next());
    EXPECT_TRUE(walk.Current().Equals({4, 0, 0}));
    EXPECT_FALSE(walk.Next());

    auto curve = Interpolate::NewBezier(Interpolate::Ease(EaseType::Linear), ends, 1.0f);
    ASSERT_TRUE(curve.Next());
    EXPECT_TRUE(curve.Current().Equals({0, 0, 0}));
    // With one of its objects destroyed, the curve ends instead of reading a position that is
    // gone.
    engine::DestroyImmediate(a);
    EXPECT_FALSE(curve.Next());
}

TEST(InterpolateCurves, BezierAndCatmullRom) {
    const Vector3 a(0, 0, 0), b(1, 2, 0), c(2, 0, 0), d(3, 2, 0);
    // The weights at the middle are 1/4, 1/2 and 1/4, so y is 2 / 2 = 1.
    EXPECT_TRUE(Interpolate::QuadBezier(a, b, c, 0.5f).Equals({1, 1, 0}));
    // Weights 1/8, 3/8, 3/8 and 1/8 give x = (3 + 6 + 3) / 8 = 1.5 and y = (6 + 2) / 8 = 1.
    EXPECT_TRUE(Interpolate::CubicBezier(a, b, c, d, 0.5f).Equals({1.5f, 1, 0}));
    std::vector<Vector3> pts{a, b, c};
    EXPECT_TRUE(Interpolate::Bezier(Interpolate::Ease(EaseType::Linear), pts, 1, 2).Equals({1, 1, 0}));
    // The segment runs from b to c; a and d just shape it.
    EXPECT_TRUE(Interpolate::CatmullRom(a, b, c, d, 0).Equals(b));
    EXPECT_TRUE(Interpolate::CatmullRom(a, b, c, d, 1).Equals(c));
    // Evenly spaced points on a line: the segment is walked at constant speed.
    const Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(2, 0, 0), p3(3, 0, 0);
    EXPECT_TRUE(Interpolate::CatmullRom(p0, p1, p2, p3, 0.25f).Equals({1.25f, 0, 0}));
    const auto walk = All(Interpolate::NewCatmullRom({p0, p1, p2}, 2, false));
    // Two steps for each of the two segments plus the starting point; the nodes fall on indices 0,
    // 2 and 4.
    ASSERT_EQ(walk.size(), 5u);
    EXPECT_TRUE(walk[4].Equals(p2));
    EXPECT_TRUE(walk[2].Equals(p1));
    const auto curve = All(Interpolate::NewBezier(Interpolate::Ease(EaseType::Linear), {a, b, c}, 1));
    // One point between the ends makes three; the middle control point pulls the curve without
    // lying on it.
    ASSERT_EQ(curve.size(), 3u);
    EXPECT_TRUE(curve[1].Equals({1, 1, 0}));
    EXPECT_TRUE(curve[2].Equals(c));
}

}  // namespace

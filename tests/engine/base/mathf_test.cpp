/*
 * Pins down the results of the Mathf functions, above all at the edges: wrap points, ties, empty
 * input, zero steps and very large values. Several tests run a table of cases through one loop,
 * with SCOPED_TRACE or a streamed value naming the failing row. Most calls are pure, so those
 * checks can be reordered freely. The damping test is different, since each step feeds its
 * position and velocity into the next.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "engine/base/base.h"

using namespace engine;

TEST(Mathf, DeltaAngleIsTheSignedShortestTurn) {
    struct Case {
        float current, target, delta;
    };
    const Case cases[] = {
        {0, 90, 90},   {0, 270, -90},  {10, 350, -20}, {350, 10, 20},
        {0, 180, 180}, {180, 0, 180},  {0, -180, 180}, {0, 540, 180},
        {720, 0, 0},   {-90, 90, 180}, {0, 181, -179}, {0, 179.5f, 179.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " -> " + std::to_string(c.target));
        // The result lies in (-180, 180], so a half turn comes out as +180 from either side. From
        // 0 to 181 the raw difference 181 loses a full turn and becomes -179.
        const float d = Mathf::DeltaAngle(c.current, c.target);
        EXPECT_NEAR(d, c.delta, 1e-4f);
        EXPECT_GT(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(Mathf, MoveTowardsAngleTakesTheShortWayAndStopsOnTarget) {
    struct Case {
        float current, target, maxDelta, result;
    };
    const Case cases[] = {
        {350, 10, 5, 355}, {350, 10, 30, 10}, {0, 90, 10, 10},
        {10, 350, 5, 5},   {0, 0, 5, 0},      {0, 720 + 3, 5, 723},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " -> " + std::to_string(c.target));
        // The result is not wrapped. From 350 towards 10 the turn is +20, so a step of 5 gives
        // 355. When the step covers the turn, the target comes back as written: 10, or 723 rather
        // than 3.
        EXPECT_NEAR(Mathf::MoveTowardsAngle(c.current, c.target, c.maxDelta), c.result, 1e-4f);
    }
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
}

TEST(Mathf, ApproximatelyUsesRelativeToleranceWithAFloorNearZero) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    // The gap of 0.5 is a relative difference of 5e-7, while the rejected pair above differs by
    // about 1e-5.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-40f));
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    // Half of the smallest subnormal float rounds to zero, so this holds for that value and fails
    // for a larger Epsilon.
    EXPECT_EQ(Mathf::Epsilon / 2, 0.0f);
}

TEST(Mathf, RoundingHalvesGoToEven) {
    struct Case {
        float in, out;
    };
    const Case cases[] = {{0.5f, 0},   {1.5f, 2}, {2.5f, 2}, {-0.5f, 0},  {-1.5f, -2},
                          {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Negative zero equals zero here, so -0.5 passes with either sign of zero.
        EXPECT_EQ(Mathf::Round(c.in), c.out);
        EXPECT_EQ(Mathf::RoundToInt(c.in), int(c.out));
    }
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);  // saturates instead of overflowing
}

TEST(Mathf, WrappingAndInterpolation) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(7, 3), 1);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
    EXPECT_FLOAT_EQ(Mathf::PingPong(1, 3), 1);
    // The wave has a period of 6. At 4 it is on the way back, giving 6 - 4 = 2, and 7 wraps round
    // to 1.
    EXPECT_FLOAT_EQ(Mathf::PingPong(4, 3), 2);
    EXPECT_FLOAT_EQ(Mathf::PingPong(7, 3), 1);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 2), 10);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 2), 20);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    // Equal ends would mean dividing by zero, and the defined answer is 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 3), 0);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
    // The curve is 3t² - 2t³, so t = 0.25 gives 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 10 * 0.15625f);
    EXPECT_FLOAT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-2.0f), -1.0f);
}

TEST(Mathf, MixedIntAndFloatArgumentsUseTheFloatForm) {
    // These are checked while compiling, so an overload that turned 1.5f into an int would stop
    // the build.
    static_assert(std::is_same_v<decltype(Mathf::Clamp(1, 0, 3)), int>);
    static_assert(std::is_same_v<decltype(Mathf::Clamp(1.5f, 0, 3)), float>);
    static_assert(std::is_same_v<decltype(Mathf::Max(0.5f, 0)), float>);
    static_assert(std::is_same_v<decltype(Mathf::Abs(-2)), int>);
    EXPECT_EQ(Mathf::Clamp(2.5f, 0, 10), 2.5f);
    EXPECT_EQ(Mathf::Min(0.25f, 1), 0.25f);
    EXPECT_EQ(Mathf::Abs(-2.5), 2.5f);
}

TEST(Mathf, ListsAndPowersOfTwo) {
    EXPECT_EQ(Mathf::Max({3.0f, -1.0f, 7.5f}), 7.5f);
    EXPECT_EQ(Mathf::Min({3, -1, 7}), -1);
    EXPECT_EQ(Mathf::Max(std::span<const float>{}), 0.0f);
    struct Case {
        int in, next, closest;
    };
    // 3 lies midway between 2 and 4 and goes up, while 5 is nearer to 4 than to 8.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1},          {3, 4, 4},
                          {5, 8, 4}, {1024, 1024, 1024}, {1025, 2048, 1024}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.in), c.next) << c.in;
        EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.in), c.closest) << c.in;
    }
}

TEST(Mathf, SmoothDampConvergesWithoutOvershootAndSurvivesZeroStep) {
    float velocity = 0, x = 0;
    for (int i = 0; i < 200; ++i) {
        // The velocity is passed by reference and must survive between calls. The 200 steps cover
        // 4 seconds, twenty times the smoothing time.
        const float next = Mathf::SmoothDamp(x, 5, velocity, 0.2f, 0.02f);
        ASSERT_GE(next, x);
        ASSERT_LE(next, 5.0f);
        x = next;
    }
    EXPECT_NEAR(x, 5.0f, 1e-3f);
    float v = 0;
    // A velocity worked out by dividing by the time step would be NaN here.
    EXPECT_EQ(Mathf::SmoothDamp(5, 5, v, 0.2f, 0.0f), 5.0f);
    EXPECT_EQ(v, 0.0f);
    float av = 0;
    // The short way from 350 to 10 goes up through 360, so the first step must increase the angle.
    EXPECT_GT(Mathf::SmoothDampAngle(350, 10, av, 0.1f, Mathf::Infinity, 0.02f), 350.0f);
}

TEST(Mathf, PerlinNoiseIsDeterministicSmoothAndInRange) {
    float lo = 1, hi = 0;
    for (int i = 0; i < 4000; ++i) {
        // The path crosses zero on both axes, so negative coordinates are covered too.
        const float x = -50.0f + i * 0.0371f, y = 13.0f - i * 0.0173f;
        const float n = Mathf::PerlinNoise(x, y);
        ASSERT_GE(n, 0.0f);
        ASSERT_LE(n, 1.0f);
        ASSERT_EQ(n, Mathf::PerlinNoise(x, y));
        EXPECT_NEAR(Mathf::PerlinNoise(x + 1e-3f, y), n, 0.01f);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    EXPECT_LT(lo, 0.3f);  // it really varies
    EXPECT_GT(hi, 0.7f);
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(3, -7), 0.5f);  // lattice points
    EXPECT_NE(Mathf::PerlinNoise(3.5f, 7.25f), Mathf::PerlinNoise(7.25f, 3.5f));
    // NaN never equals itself, so comparing a call with itself fails if a huge coordinate yields
    // NaN.
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(1e30f, 2.5f), Mathf::PerlinNoise(1e30f, 2.5f));
}

/*
 * Checks animation curves and colour gradients by evaluating them at times whose values can be
 * worked out by hand. The curve tests cover interpolation, wrapping outside the keys and edits
 * that must keep the keys in time order. The gradient test covers blending, fixed steps and the
 * empty state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/base.h"

using namespace engine;

TEST(AnimationCurve, PassesThroughItsKeysAndInterpolates) {
    // The last two numbers of a key are its incoming and outgoing slopes. The first segment
    // therefore leaves with slope 2 and arrives with slope -1, giving 2.375 at its midpoint.
    const AnimationCurve curve{Keyframe(0, 1, 0, 2), Keyframe(1, 3, -1, 0), Keyframe(2, 0, 0, 0)};
    EXPECT_FLOAT_EQ(curve.Evaluate(0), 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 3);
    EXPECT_FLOAT_EQ(curve.Evaluate(2), 0);
    // Hermite midpoint of the first segment: (v0 + v1) / 2 + (m0 - m1) * dt / 8.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 2 + (2 - -1) / 8.0f);

    const AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 20);
    for (float t : {1.0f, 1.5f, 2.2f, 3.0f}) EXPECT_NEAR(line.Evaluate(t), 10 + 5 * (t - 1), 1e-4f);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);  // slow start
    EXPECT_GT(ease.Evaluate(0.9f), 0.9f);  // slow finish
    EXPECT_FLOAT_EQ(AnimationCurve::Constant(0, 1, 4).Evaluate(0.3f), 4);
}

TEST(AnimationCurve, EmptySingleKeyAndSteppedCurves) {
    EXPECT_EQ(AnimationCurve().Evaluate(5), 0.0f);
    EXPECT_EQ(AnimationCurve{Keyframe(2, 7)}.Evaluate(-100), 7.0f);
    // Both ends fall on the same time, so only one key remains.
    EXPECT_EQ(AnimationCurve::Linear(1, 3, 1, 9).length(), 1);
    // An infinite outgoing slope holds the value until the next key is reached.
    const AnimationCurve step{Keyframe(0, 1, 0, INFINITY), Keyframe(1, 5)};
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, WrapModesOutsideTheKeys) {
    // A line from (0, 0) to (2, 1): the value is t / 2 inside.
    struct Case {
        WrapMode mode;
        float time, value;
    };
    // The period is 2. Loop takes -0.5 to 1.5 and so to 0.75; PingPong reflects 2.5 back to 1.5,
    // also 0.75.
    const Case cases[] = {
        {WrapMode::Clamp, -1, 0},           {WrapMode::Clamp, 3, 1},
        {WrapMode::ClampForever, 9, 1},     {WrapMode::Loop, 2.5f, 0.25f},
        {WrapMode::Loop, -0.5f, 0.75f},     {WrapMode::Loop, 6.5f, 0.25f},
        {WrapMode::PingPong, 2.5f, 0.75f},  {WrapMode::PingPong, 4.5f, 0.25f},
        {WrapMode::PingPong, -0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.mode)) + " at " + std::to_string(c.time));
        AnimationCurve curve = AnimationCurve::Linear(0, 0, 2, 1);
        curve.preWrapMode = c.mode;
        curve.postWrapMode = c.mode;
        EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-5f);
    }
}

TEST(AnimationCurve, KeysStaySortedByTime) {
    AnimationCurve curve{Keyframe(2, 20), Keyframe(0, 0), Keyframe(1, 10)};
    EXPECT_EQ(curve[0].time, 0);
    EXPECT_EQ(curve[2].time, 2);
    // AddKey returns the index at which the key landed, here between times 0 and 1.
    EXPECT_EQ(curve.AddKey(Keyframe(0.5f, 5)), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(1, 99)), -1);  // time taken: nothing added
    EXPECT_EQ(curve.length(), 4);
    EXPECT_EQ(curve.AddKey(3, 30), 4);
    // Moving a key re-sorts it: time 0 becomes 2.5, and the order is then 0.5, 1, 2, 2.5, 3.
    EXPECT_EQ(curve.MoveKey(0, Keyframe(2.5f, 25)), 3);
    EXPECT_EQ(curve[0].time, 0.5f);
    EXPECT_EQ(curve.MoveKey(0, Keyframe(3, 1)), 0);  // 3 is taken: keeps its old time
    EXPECT_EQ(curve[0].time, 0.5f);
    EXPECT_EQ(curve[0].value, 1.0f);
    curve.RemoveKey(0);
    // An index out of range is ignored, so the count drops only from five to four.
    curve.RemoveKey(42);
    EXPECT_EQ(curve.length(), 4);
    EXPECT_EQ(curve[0].time, 1.0f);
    // An added key between neighbours takes their slope.
    AnimationCurve smooth = AnimationCurve::Linear(0, 0, 2, 2);
    smooth.AddKey(1, 1);
    // If the new key had slope 0, this point would read 0.625 instead of 0.5.
    EXPECT_NEAR(smooth.Evaluate(0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(smooth.Evaluate(1.5f), 1.5f, 1e-5f);
}

TEST(Gradient, BlendsColourAndAlphaKeysSeparately) {
    Gradient g;
    EXPECT_EQ(g.Evaluate(0.3f), Color::white());
    // The colour keys are given in reverse order on purpose; SetKeys has to sort them.
    const GradientColorKey colors[] = {{Color::blue(), 1.0f}, {Color::red(), 0.0f}};
    const GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {0.0f, 0.5f}};
    g.SetKeys(colors, alphas);
    EXPECT_EQ(g.Evaluate(0.0f), Color(1, 0, 0, 1));
    // Colour is a quarter of the way from red to blue, while alpha, whose keys end at 0.5, is
    // already half way down.
    EXPECT_EQ(g.Evaluate(0.25f), Color(0.75f, 0, 0.25f, 0.5f));
    EXPECT_EQ(g.Evaluate(0.75f), Color(0.25f, 0, 0.75f, 0));
    EXPECT_TRUE(g.Evaluate(2.0f) == Color(0, 0, 1, 0));  // clamped time
    EXPECT_EQ(g.Evaluate(NAN), Color(1, 0, 0, 1));
    g.mode = GradientMode::Fixed;
    // Fixed mode takes the next key without blending: blue from time 1 and alpha 0 from time 0.5.
    EXPECT_EQ(g.Evaluate(0.25f), Color(0, 0, 1, 0));
    EXPECT_EQ(g.Evaluate(0.0f), Color(1, 0, 0, 1));
    g.SetKeys({}, {});
    EXPECT_EQ(g.Evaluate(0.6f), Color::white());
}

/*
 * Checks the vector types against the conventions game code relies on: approximate equality, a
 * left-handed cross product, angles in degrees and clamped interpolation. Two comparisons are used
 * on purpose. Equals is exact and proves that a result lands on a value, while ExpectNear allows
 * for rounding.
 */
#include <gtest/gtest.h>

#include "engine/base/base.h"

using namespace engine;

namespace {

// Compares by component with a tolerance. Vector2 arguments convert to Vector3 with z 0, so the
// same helper serves the 2D tests.
void ExpectNear(Vector3 actual, Vector3 expected, float tol = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

}  // namespace

TEST(Vector, EqualityIsApproximateBelowOneHundredThousandth) {
    struct Case {
        Vector3 offset;
        bool equal;
    };
    // In the last row the difference has length 6e-6 times the square root of 3, about 1.04e-5,
    // just over the limit.
    const Case cases[] = {
        {{0, 0, 0}, true},
        {{9e-6f, 0, 0}, true},
        {{0, 0, -9e-6f}, true},
        {{2e-5f, 0, 0}, false},
        // Each component is small, but the difference is longer than 1e-5.
        {{6e-6f, 6e-6f, 6e-6f}, false},
    };
    const Vector3 base(1.0f, 2.0f, 3.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset.ToString());
        EXPECT_EQ(base == base + c.offset, c.equal);
        EXPECT_EQ(base != base + c.offset, !c.equal);
    }
    // Equals has no tolerance, so even a difference that == would accept counts.
    EXPECT_FALSE(base.Equals(base + Vector3(1e-6f, 0, 0)));
    EXPECT_EQ(Vector2(1, 2), Vector2(1 + 9e-6f, 2));
    // The length is about 1.08e-5, though each part is under 1e-5.
    EXPECT_FALSE(Vector2(1, 2) == Vector2(1 + 6e-6f, 2 + 9e-6f));
    EXPECT_TRUE(Vector4(1, 2, 3, 4) != Vector4(1, 2, 3, 4.0001f));
}

TEST(Vector, NormalizingAVectorNoLongerThanTheToleranceGivesZero) {
    struct Case {
        Vector3 v;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},     {{1e-6f, 0, 0}, {0, 0, 0}},   {{0, 9e-6f, 0}, {0, 0, 0}},
        {{2e-5f, 0, 0}, {1, 0, 0}}, {{3, 4, 0}, {0.6f, 0.8f, 0}}, {{0, 0, -7}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v.ToString());
        ExpectNear(c.v.normalized(), c.expected);
        Vector3 v = c.v;
        v.Normalize();
        ExpectNear(v, c.expected);
        // Dropping z turns 0, 0, -7 into a zero vector, whose 2D result must also be zero.
        ExpectNear(Vector2(c.v.x, c.v.y).normalized(), Vector2(c.expected.x, c.expected.y));
    }
    // ExpectNear would also accept the tiny input returned unchanged, so only an exact comparison
    // proves that the result is zero.
    EXPECT_TRUE(Vector3(1e-6f, 0, 0).normalized().Equals(Vector3::zero()));
}

TEST(Vector, ConversionsFillMissingComponentsWithZero) {
    // Written as a plain initialisation, so this compiles only while the conversions stay
    // implicit. Going from three components to two drops z.
    const Vector3 v3 = Vector2(1, 2);
    EXPECT_TRUE(v3.Equals({1, 2, 0}));
    const Vector2 v2 = Vector3(1, 2, 3);
    EXPECT_TRUE(v2.Equals({1, 2}));
    const Vector4 v4 = Vector3(1, 2, 3);
    EXPECT_TRUE(v4.Equals({1, 2, 3, 0}));
}

TEST(Vector, AnglesInDegrees) {
    struct Case {
        Vector2 from, to;
        float angle, signedAngle;
    };
    // Counter-clockwise turns are positive. Opposite directions give +180, and a zero vector gives
    // 0 instead of NaN.
    const Case cases[] = {
        {{1, 0}, {0, 1}, 90, 90}, {{1, 0}, {0, -1}, 90, -90}, {{1, 0}, {-1, 0}, 180, 180},
        {{1, 0}, {2, 0}, 0, 0},   {{0, 0}, {1, 0}, 0, 0},     {{1, 1}, {-1, 0}, 135, 135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.ToString() + " -> " + c.to.ToString());
        EXPECT_NEAR(Vector2::Angle(c.from, c.to), c.angle, 1e-3f);
        EXPECT_NEAR(Vector2::SignedAngle(c.from, c.to), c.signedAngle, 1e-3f);
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-3f);
    }
    // Seen along the opposite axis, the quarter turn that is +90 in 2D becomes -90.
    EXPECT_NEAR(Vector3::SignedAngle({1, 0, 0}, {0, 1, 0}, Vector3::back()), -90.0f, 1e-3f);
}

TEST(Vector, CrossProductIsLeftHanded) {
    ExpectNear(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    ExpectNear(Vector3::Cross(Vector3::up(), Vector3::right()), Vector3::back());
}

TEST(Vector, MoveTowardsStepsAndLandsExactly) {
    EXPECT_TRUE(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3).Equals({3, 0, 0}));
    // Only 1 is left and the step is 3, so the result is the target itself, not 12.
    EXPECT_TRUE(Vector3::MoveTowards({9, 0, 0}, {10, 0, 0}, 3).Equals({10, 0, 0}));
    EXPECT_TRUE(Vector2::MoveTowards({0, 0}, {3, 4}, 10).Equals({3, 4}));
    // The distance is 5, so a step of 2.5 goes half way.
    ExpectNear(Vector2::MoveTowards({0, 0}, {3, 4}, 2.5f), Vector2(1.5f, 2.0f));
    // Length 5 is cut to 1; the next vector has length 0.5 and passes through unchanged.
    ExpectNear(Vector3::ClampMagnitude({3, 4, 0}, 1), {0.6f, 0.8f, 0});
    ExpectNear(Vector3::ClampMagnitude({0.3f, 0.4f, 0}, 1), {0.3f, 0.4f, 0});
}

TEST(Vector, LerpClampsButLerpUnclampedExtrapolates) {
    EXPECT_TRUE(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 1.5f).Equals({10, 0, 0}));
    EXPECT_TRUE(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, -1).Equals({0, 0, 0}));
    EXPECT_TRUE(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 1.5f).Equals({15, 0, 0}));
}

TEST(Vector, SlerpTurnsDirectionAndLerpsLength) {
    // The lengths 1 and 2 differ so that the test can tell turning from stretching: half way must
    // be 45 degrees round and 1.5 long.
    const Vector3 a(1, 0, 0), b(0, 2, 0);
    ExpectNear(Vector3::Slerp(a, b, 0), a);
    ExpectNear(Vector3::Slerp(a, b, 1), b);
    ExpectNear(Vector3::Slerp(a, b, 2), b);  // clamped
    const Vector3 mid = Vector3::Slerp(a, b, 0.5f);
    EXPECT_NEAR(mid.magnitude(), 1.5f, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(mid, a), 45.0f, 1e-3f);
    // Opposite directions still turn through a perpendicular, not through zero.
    const Vector3 half = Vector3::Slerp({1, 0, 0}, {-1, 0, 0}, 0.5f);
    EXPECT_NEAR(half.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(half, {1, 0, 0}), 0.0f, 1e-5f);
}

TEST(Vector, ReflectAndProject) {
    // Only the part along the normal changes sign.
    ExpectNear(Vector3::Reflect({1, -1, 0}, Vector3::up()), {1, 1, 0});
    ExpectNear(Vector2::Reflect({1, -1}, Vector2::up()), Vector2(1, 1));
    ExpectNear(Vector3::Project({2, 3, 4}, {0, 5, 0}), {0, 3, 0});
    // A zero vector has no direction to project on, and the result is zero instead of a division
    // by zero.
    ExpectNear(Vector3::Project({2, 3, 4}, Vector3::zero()), Vector3::zero());
    ExpectNear(Vector3::ProjectOnPlane({2, 3, 4}, Vector3::up()), {2, 0, 4});
}

TEST(Vector, SmoothDampApproachesWithoutOvershoot) {
    // SmoothDamp reads and updates this on each call, so the same variable must be passed through
    // the whole movement.
    Vector3 velocity;
    Vector3 p(0, 0, 0);
    const Vector3 target(10, 0, 0);
    float previous = 0.0f;
    // 300 steps of 0.02 s make 6 s, twenty times the smooth time, which is ample to settle within
    // 1e-3.
    for (int i = 0; i < 300; ++i) {
        p = Vector3::SmoothDamp(p, target, velocity, 0.3f, Mathf::Infinity, 0.02f);
        // An assert stops at the first bad step. The position may neither pass the target nor move
        // back.
        ASSERT_LE(p.x, 10.0f);
        ASSERT_GE(p.x, previous);
        previous = p.x;
    }
    EXPECT_NEAR(p.x, 10.0f, 1e-3f);
    // The speed limit holds.
    Vector3 v;
    // At most 5 units per second for 0.1 s allows 0.5 units, plus a little for rounding.
    const Vector3 step = Vector3::SmoothDamp({0, 0, 0}, {100, 0, 0}, v, 0.1f, 5.0f, 0.1f);
    EXPECT_LE(step.x, 5.0f * 0.1f + 1e-4f);
}

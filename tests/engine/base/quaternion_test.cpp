/*
 * Checks how quaternions are built from angles, axes and directions, how they combine, and how
 * they are read back or interpolated. A quaternion and its negation are the same rotation, and
 * several Euler triples can describe one orientation. For that reason many tests compare what the
 * rotations do to vectors instead of comparing components. Exact component checks are kept for the
 * shortcut that turns about z alone. Angles are in degrees throughout, and in a product the
 * rightmost rotation acts first.
 */
#include <gtest/gtest.h>

#include "engine/base/base.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Same rotation: both turn a few probe vectors alike.
void ExpectSameRotation(Quaternion a, Quaternion b) {
    // A rotation is fixed by what it does to the three axes, so agreement on these covers other
    // vectors as well. The check also passes for a quaternion and its negation.
    for (Vector3 probe : {Vector3::right(), Vector3::up(), Vector3::forward()})
        ExpectNear(a * probe, b * probe);
}

}  // namespace

TEST(Quaternion, EulerAxesFollowTheScreenConventions) {
    struct Case {
        Vector3 euler, in, out;
    };
    const Case cases[] = {
        {{0, 0, 90}, Vector3::right(), Vector3::up()},  // 2D sprite turns counter-clockwise
        {{0, 0, -90}, Vector3::right(), Vector3::down()},
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},
        {{0, 0, 180}, Vector3::up(), Vector3::down()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.euler.ToString());
        ExpectNear(Quaternion::Euler(c.euler) * c.in, c.out);
    }
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    // Three different nonzero angles make the order matter, so applying the turns in another order
    // would move the probes elsewhere.
    const float x = 30, y = 50, z = 70;
    const Quaternion qx = Quaternion::AngleAxis(x, Vector3::right());
    const Quaternion qy = Quaternion::AngleAxis(y, Vector3::up());
    const Quaternion qz = Quaternion::AngleAxis(z, Vector3::forward());
    for (Vector3 p : {Vector3(1, 2, 3), Vector3::right(), Vector3::forward()})
        ExpectNear(Quaternion::Euler(x, y, z) * p, qy * (qx * (qz * p)));
}

// Turns about z alone take a short way; they must give exactly what the product of the three
// axis turns gives, or sprites turned every frame would drift from their other rotations.
TEST(Quaternion, EulerAboutZAloneIsExactlyTheProductOfTheAxisTurns) {
    for (float x : {0.0f, -0.0f}) {
        for (float y : {0.0f, -0.0f}) {
            // Two full turns each way cover angles outside the usual range, where half-angle signs
            // change.
            for (float z = -720.0f; z <= 720.0f; z += 0.37f) {
                // Repeated steps of 0.37 build up rounding and may miss the quarter and half
                // turns, so those are added as exact values, along with both zeros.
                for (float angle : {z, 0.0f, -0.0f, 90.0f, 180.0f, -180.0f, 360.0f}) {
                    const Quaternion fast = Quaternion::Euler(x, y, angle);
                    const Quaternion product = Quaternion::AngleAxis(y, Vector3::up()) *
                                               Quaternion::AngleAxis(x, Vector3::right()) *
                                               Quaternion::AngleAxis(angle, Vector3::forward());
                    SCOPED_TRACE(angle);
                    // No tolerance is allowed, although +0 and -0 still compare equal. A change to
                    // the order of arithmetic in either path can break this.
                    EXPECT_EQ(fast.x, product.x);
                    EXPECT_EQ(fast.y, product.y);
                    EXPECT_EQ(fast.z, product.z);
                    EXPECT_EQ(fast.w, product.w);
                }
            }
        }
    }
}

TEST(Quaternion, EulerAnglesReadBackInZeroTo360AndRoundTrip) {
    struct Case {
        Vector3 in;
        Vector3 readBack;  // expected angles when unambiguous; rotation always round-trips
        bool checkAngles;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, true},
        {{0, 0, 90}, {0, 0, 90}, true},
        {{0, 0, -90}, {0, 0, 270}, true},
        {{0, 0, 450}, {0, 0, 90}, true},
        {{0, 0, -720}, {0, 0, 0}, true},
        {{30, 45, 60}, {30, 45, 60}, true},
        {{-30, -45, -60}, {330, 315, 300}, true},
        {{10, 200, 350}, {10, 200, 350}, true},
        {{0, 0, -0.001f}, {0, 0, 359.999f}, true},
        {{120, 0, 0}, {}, false},  // read back as another triple for the same rotation
        {{90, 30, 0}, {}, false},  // straight down: y and z share one axis
        {{-90, 0, 45}, {}, false},
        {{89.97f, 30, 40}, {}, false},  // close to straight down
        {{270.02f, 10, 80}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.ToString());
        const Quaternion q = Quaternion::Euler(c.in);
        const Vector3 e = q.eulerAngles();
        for (float angle : {e.x, e.y, e.z}) {
            // The range is half open. A tiny negative angle plus 360 can round to exactly 360 in
            // float, and that must not be returned.
            EXPECT_GE(angle, 0.0f);
            EXPECT_LT(angle, 360.0f);
        }
        if (c.checkAngles) {
            // Comparing through DeltaAngle lets 359.9999 count as close to 0, which a plain
            // difference would reject.
            EXPECT_NEAR(Mathf::DeltaAngle(e.x, c.readBack.x), 0.0f, 2e-3f);
            EXPECT_NEAR(Mathf::DeltaAngle(e.y, c.readBack.y), 0.0f, 2e-3f);
            EXPECT_NEAR(Mathf::DeltaAngle(e.z, c.readBack.z), 0.0f, 2e-3f);
        }
        // This holds for the ambiguous rows too. For example, (120, 0, 0) is the same rotation as
        // (60, 180, 180).
        ExpectSameRotation(Quaternion::Euler(e), q);
    }
}

TEST(Quaternion, AngleAxisRoundTripsAndInverseUndoes) {
    // The axis is deliberately not of unit length. It has to be normalised inside, and the axis
    // read back is the unit one.
    const Quaternion q = Quaternion::AngleAxis(70, {1, 2, 3});
    float angle = 0;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    ExpectNear(axis, Vector3(1, 2, 3).normalized());
    EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::identity());
    ExpectNear(Quaternion::Inverse(q) * (q * Vector3(4, 5, 6)), {4, 5, 6});
    // A zero axis has no direction to turn about, so the angle is ignored.
    EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::zero()), Quaternion::identity());
}

TEST(Quaternion, EqualityTreatsBothSignsAsOneRotation) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_EQ(q, Quaternion(-q.x, -q.y, -q.z, -q.w));
    // One degree changes the dot product of the two by only about 0.00004, so equality must be
    // tight enough to tell them apart.
    EXPECT_FALSE(q == Quaternion::Euler(10, 20, 31));
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Euler(10, 20, 31)), 1.0f, 0.05f);
}

TEST(Quaternion, RotateTowardsLimitsTheTurnAndLandsExactly) {
    const Quaternion from = Quaternion::identity();
    const Quaternion to = Quaternion::Euler(0, 0, 90);
    const Quaternion step = Quaternion::RotateTowards(from, to, 30);
    EXPECT_NEAR(Quaternion::Angle(from, step), 30.0f, 0.05f);
    EXPECT_NEAR(Quaternion::Angle(step, to), 60.0f, 0.05f);
    // The limit of 200 exceeds the 90 degrees available, so the turn must stop at the target and
    // not pass it. Equals is used because == would also accept the negated quaternion.
    EXPECT_TRUE(Quaternion::RotateTowards(from, to, 200).Equals(to));
    // With no angle left, dividing the limit by the angle would be a division by zero.
    EXPECT_TRUE(Quaternion::RotateTowards(to, to, 5).Equals(to));
    EXPECT_NEAR(Quaternion::RotateTowards(from, to, 30).eulerAngles().z, 30.0f, 0.05f);
}

TEST(Quaternion, SlerpAndLerpHitEndpointsAndTakeTheShortArc) {
    const Quaternion a = Quaternion::Euler(0, 0, 10);
    const Quaternion b = Quaternion::Euler(0, 0, 350);
    // Taking both addresses in one list works only while neither function is overloaded and their
    // signatures match.
    for (auto interpolate : {&Quaternion::Slerp, &Quaternion::Lerp}) {
        ExpectSameRotation(interpolate(a, b, 0), a);
        ExpectSameRotation(interpolate(a, b, 1), b);
        // The two are 20 degrees apart through 0, yet their dot product is negative, about -0.985.
        // One of them must be negated before blending, or the midpoint would land at 180.
        ExpectSameRotation(interpolate(a, b, 0.5f), Quaternion::identity());  // not 180
        ExpectSameRotation(interpolate(a, b, 3), b);                          // clamped
    }
    const Quaternion quarter =
        Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 0, 80), 0.25f);
    // Constant turning speed gives 0.25 * 80 = 20 degrees.
    EXPECT_NEAR(quarter.eulerAngles().z, 20.0f, 1e-2f);
    const Quaternion beyond =
        Quaternion::SlerpUnclamped(Quaternion::identity(), Quaternion::Euler(0, 0, 40), 1.5f);
    // The factor is not clamped here, so 1.5 * 40 = 60 degrees goes past the end.
    EXPECT_NEAR(beyond.eulerAngles().z, 60.0f, 1e-2f);
}

TEST(Quaternion, FromToAndLookRotation) {
    const Vector3 pairs[][2] = {
        {{1, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {-3, 0.5f, 2}},
        {{0, 0, 1}, {0, 0, -1}},  // opposite
        {{1, 0, 0}, {2, 0, 0}},   // same direction
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p[0].ToString() + " -> " + p[1].ToString());
        // Only direction counts, so both sides are normalised. For opposite vectors the cross
        // product is zero and gives no axis. Any perpendicular axis will do, and the check asks
        // only where the vector ends up.
        ExpectNear(Quaternion::FromToRotation(p[0], p[1]) * p[0].normalized(), p[1].normalized());
    }
    const Quaternion look = Quaternion::LookRotation({1, 0, 1});
    ExpectNear(look * Vector3::forward(), Vector3(1, 0, 1).normalized());
    // The view direction is horizontal, so up must stay unchanged. A roll about the view direction
    // would pass the check above but fail this one.
    ExpectNear(look * Vector3::up(), Vector3::up());
    ExpectSameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity());
    ExpectSameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0));
    // Looking straight up still gives a rotation that points forward there.
    ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
}

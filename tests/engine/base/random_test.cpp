/*
 * Tests the two random generators and the shared source that sits behind the static Random calls.
 * Fixed seeds and saved states make each run repeat the same draws, so even the checks on spread
 * give the same result each time. Some states are chosen by hand to force the extreme outputs.
 * Tests that use the shared source set its seed first, because its state outlives a single test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <stdexcept>

#include "engine/base/base.h"

using namespace engine;

TEST(RandomSource, IsTheReferenceXorshift128) {
    // Marsaglia's published example state and its first outputs.
    RandomSource r;
    r.SetState({123456789, 362436069, 521288629, 88675123});
    EXPECT_EQ(r.NextUInt(), 3701687786u);
    EXPECT_EQ(r.NextUInt(), 458299110u);
}

TEST(RandomSource, SeedsAndSavedStatesReplay) {
    RandomSource a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t va = a.NextUInt();
        ASSERT_EQ(va, b.NextUInt());
        // Two seeds may agree on a single draw, so one difference in the hundred is enough.
        differs |= va != c.NextUInt();
    }
    EXPECT_TRUE(differs);

    const RandomSource::State saved = a.state();
    const float first = a.Range(0.0f, 100.0f);
    const int second = a.Range(0, 1000);
    // Both the float and the int draw must replay, so a draw may depend on nothing but the saved
    // state.
    a.SetState(saved);
    EXPECT_EQ(a.Range(0.0f, 100.0f), first);
    EXPECT_EQ(a.Range(0, 1000), second);

    // An all-zero state would repeat 0 for ever; it is replaced by a live one.
    a.SetState({});
    // The OR is nonzero if at least one of the three outputs is, which allows for a single zero
    // draw.
    EXPECT_NE(a.NextUInt() | a.NextUInt() | a.NextUInt(), 0u);
}

TEST(RandomSource, IntRangeExcludesMaxAndFlipsWhenReversed) {
    struct Case {
        int min, max;
        std::set<int> all;  // every value the range can give
    };
    const Case cases[] = {
        {0, 3, {0, 1, 2}},      {-2, 1, {-2, -1, 0}}, {5, 5, {5}},
        {3, 0, {1, 2, 3}},  // reversed: (max, min]
        {-1, -4, {-3, -2, -1}}, {7, 6, {7}},
    };
    RandomSource r(1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ", " + std::to_string(c.max));
        std::set<int> seen;
        for (int i = 0; i < 500; ++i) {
            // Reversed bounds count down from the first: (3, 0) gives 3 less an offset of 0 to 2,
            // so 3, 2 or 1.
            const int v = r.Range(c.min, c.max);
            ASSERT_TRUE(c.all.count(v)) << v;
            seen.insert(v);
        }
        EXPECT_EQ(seen, c.all);
    }
    for (int i = 0; i < 100; ++i) {
        // The width of this range is 2^32 - 1, which overflows a signed int and has to be worked
        // out unsigned.
        const int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        ASSERT_GT(r.Range(INT_MAX, INT_MIN), INT_MIN);
    }
}

TEST(RandomSource, FloatRangeIncludesBothEndsInEitherOrder) {
    RandomSource r;
    // States whose next output has its 23 low bits all clear / all set: value() is exactly
    // 0 and exactly 1.
    const RandomSource::State lowest{0, 1, 0, 0};
    // The last word is XORed with itself shifted right by 19: 0x7FFFF0 ^ 0xF = 0x7FFFFF, which has
    // its 23 low bits set.
    const RandomSource::State highest{0, 0, 0, 0x7FFFF0};
    r.SetState(lowest);
    EXPECT_EQ(r.value(), 0.0f);
    r.SetState(highest);
    EXPECT_EQ(r.value(), 1.0f);
    const float pairs[][2] = {{2.5f, 7.5f}, {7.5f, 2.5f}, {0.1f, 0.3f}, {-1e6f, 3.3f}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::to_string(p[0]) + ", " + std::to_string(p[1]));
        r.SetState(lowest);
        EXPECT_EQ(r.Range(p[0], p[1]), p[0]);
        r.SetState(highest);
        // The end must be hit exactly. Computing min + (max - min) for the last pair would give
        // 3.3125, since floats near a million are 0.0625 apart.
        EXPECT_EQ(r.Range(p[0], p[1]), p[1]);
        r.InitState(99);
        for (int i = 0; i < 2000; ++i) {
            const float v = r.Range(p[0], p[1]);
            ASSERT_GE(v, std::min(p[0], p[1]));
            ASSERT_LE(v, std::max(p[0], p[1]));
        }
    }
    EXPECT_EQ(r.Range(4.0f, 4.0f), 4.0f);
}

TEST(RandomSource, GeometricHelpersStayOnOrInsideTheUnitShapes) {
    RandomSource r(7);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_LE(r.insideUnitCircle().magnitude(), 1.0f + 1e-6f);
        ASSERT_LE(r.insideUnitSphere().magnitude(), 1.0f + 1e-6f);
        ASSERT_NEAR(r.onUnitSphere().magnitude(), 1.0f, 1e-5f);
        const Quaternion q = r.rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    // The disc is filled, not just its rim.
    float smallest = 1;
    // With points spread evenly by area, 4 percent fall within a radius of 0.2, so a thousand
    // draws would hardly miss it.
    for (int i = 0; i < 1000; ++i) smallest = std::min(smallest, r.insideUnitCircle().magnitude());
    EXPECT_LT(smallest, 0.2f);
}

TEST(Random, SharedSourceIsSeedable) {
    Random::InitState(5);
    RandomSource same(5);
    EXPECT_EQ(Random::Range(0, 1000000), same.Range(0, 1000000));
    EXPECT_EQ(Random::value(), same.value());
    const RandomSource::State s = Random::state();
    const float next = Random::Range(-1.0f, 1.0f);
    Random::SetState(s);
    EXPECT_EQ(Random::Range(-1.0f, 1.0f), next);
    EXPECT_EQ(&Random::Shared(), &Random::Shared());
}

TEST(SystemRandom, MatchesTheRuntimeSequence) {
    SystemRandom zero(0);
    EXPECT_EQ(zero.Next(), 1559595546);
    // NextDouble divides the same first sample by INT_MAX.
    EXPECT_DOUBLE_EQ(SystemRandom(0).NextDouble(), 1559595546.0 / 2147483647.0);
    EXPECT_EQ(SystemRandom(1).Next(), 534011718);
    // The seed's sign is ignored.
    SystemRandom neg(-12345), pos(12345);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(neg.Next(), pos.Next());
    SystemRandom a(77), b(77);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(a.Next(1000), b.Next(1000));
}

TEST(SystemRandom, RangesAndErrors) {
    SystemRandom r(2024);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        const int v = r.Next(-3, 2);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 2);
        seen.insert(v);
        const int w = r.Next(INT_MIN, INT_MAX);  // the wide-range path
        ASSERT_LT(w, INT_MAX);
        const double d = r.NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(r.Next(0), 0);
    // An empty range returns its lower bound, but reversed bounds throw, unlike
    // RandomSource::Range, which accepts them.
    EXPECT_EQ(r.Next(9, 9), 9);
    EXPECT_THROW(r.Next(-1), std::out_of_range);
    EXPECT_THROW(r.Next(3, 2), std::out_of_range);
    std::uint8_t bytes[64] = {};
    r.NextBytes(bytes);
    // The array starts as zeros, so a call that wrote nothing would leave one distinct value.
    EXPECT_NE(std::set<std::uint8_t>(std::begin(bytes), std::end(bytes)).size(), 1u);
}

TEST(SystemRandom, UnseededGeneratorsFollowTheSharedSource) {
    Random::InitState(3);
    SystemRandom first;
    // Creating the first generator may have advanced the shared source, so it is seeded again to
    // give the second the same start.
    Random::InitState(3);
    SystemRandom again;
    EXPECT_EQ(first.Next(), again.Next());
}

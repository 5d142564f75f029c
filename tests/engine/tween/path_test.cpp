// Path tweens (arc length, speed, waypoints, loops) and shakes and punches.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/tween/tween.h"

namespace engine::tween {
namespace {

// Follows paths from a plain position, with no engine. Waypoints and loop ends go into one list,
// so that a test can check their order against each other.
class TweenPath : public ::testing::Test {
protected:
    void SetUp() override {
        Console::SetEcho(false);
        Console::ClearLines();
    }
    // Tweens live in the module's table, beyond the test that made them and its captures.
    void TearDown() override { KillAll(); }

    // The path starts at the current pos, which is not among the points and is reported as
    // waypoint 0. The ease is linear so that distance grows evenly with time. The lambdas hold
    // this, so the tween must not outlive the fixture.
    Tween Follow(std::vector<Vector3> points, float duration, PathOptions options = {}) {
        return Path([this] { return pos; }, [this](Vector3 v) { pos = v; }, std::move(points),
                    duration, options)
            .SetEase(Ease::Linear)
            .OnWaypointChange([this](int k) { waypoints.push_back(k); })
            .OnStepComplete([this] { waypoints.push_back(-1); });
    }

    static void Step(float dt, int frames) {
        for (int i = 0; i < frames; ++i) Update(dt, dt);
    }

    // Both the start of the next path and the place where the tween writes, so a test that runs
    // several paths has to reset it.
    Vector3 pos;
    std::vector<int> waypoints;  // -1 marks a completed loop
};

TEST_F(TweenPath, SpeedBasedDurationIsArcLengthOverSpeed) {
    // (0,0) -> (3,0) -> (3,4): 7 units at 2 units per second.
    Tween t = Follow({{3, 0, 0}, {3, 4, 0}}, 2.0f).SetSpeedBased();
    // 0.25 s at 2 units per second is 0.5 units, and the whole path takes 7 / 2 = 3.5 s. The
    // duration is known only once the start position has been read.
    Step(0.25f, 1);
    EXPECT_FLOAT_EQ(t.Duration(), 3.5f);
    EXPECT_TRUE(pos == Vector3(0.5f, 0, 0));
    Step(0.25f, 7);  // 2 s: 4 units along, one past the corner
    EXPECT_TRUE(pos == Vector3(3, 1, 0)) << pos.ToString();
}

TEST_F(TweenPath, WaypointAndLoopCallbacks) {
    struct Case {
        LoopType type;
        std::vector<int> expected;
    };
    // Restart reports the start again in each loop. Yoyo turns round at waypoint 2 without
    // reporting it a second time, then passes 1 and 0.
    const Case cases[] = {
        {LoopType::Restart, {0, 1, 2, -1, 0, 1, 2, -1}},
        // Backwards, each waypoint passed on the way back is reported.
        {LoopType::Yoyo, {0, 1, 2, -1, 1, 0, -1}},
    };
    for (const Case& c : cases) {
        // Without the reset the second path would begin where the first one ended, at (2, 0, 0).
        pos = Vector3::zero();
        waypoints.clear();
        Follow({{1, 0, 0}, {2, 0, 0}}, 1.0f).SetLoops(2, c.type);
        // 2.5 s cover both 1 s loops; in the remaining steps nothing may be added to the list.
        Step(0.1f, 25);
        EXPECT_EQ(waypoints, c.expected) << int(c.type);
    }
}

TEST_F(TweenPath, EveryWaypointPassedInOneStepIsReportedInOrder) {
    Follow({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 1.0f);
    Step(0.1f, 1);
    // Goes from 0.4 to 3.6 units along, passing waypoints 1, 2 and 3 in one update. Waypoint 4, at
    // 4 units, is not reached yet.
    Step(0.8f, 1);
    EXPECT_EQ(waypoints, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(TweenPath, CatmullRomPassesThroughWaypointsAtConstantSpeed) {
    const std::vector<Vector3> points = {{0, 0, 0}, {2, 3, 0}, {5, 3, 0}, {6, 0, 0}};
    const PathGeometry coarse(points, PathType::CatmullRom, 10);
    const PathGeometry fine(points, PathType::CatmullRom, 400);
    // A coarse table cuts the corners of the curve and measures it slightly short; ten samples
    // must come within half a percent of 400.
    EXPECT_NEAR(coarse.Length(), fine.Length(), fine.Length() * 0.005f);
    for (int k = 0; k < coarse.WaypointCount(); ++k) {
        EXPECT_TRUE(coarse.PointAtDistance(coarse.WaypointDistance(k)) == points[k]) << k;
    }

    // Equal time steps cover equal arc lengths (measured on the fine table).
    pos = points[0];
    // The first point is already in pos, so only the others are passed and the curve matches the
    // one measured above.
    Follow({points[1], points[2], points[3]}, 2.0f, {.type = PathType::CatmullRom});
    std::vector<Vector3> samples;
    for (int i = 0; i < 20; ++i) {
        Update(0.1f, 0.1f);
        samples.push_back(pos);
    }
    // 2 s in 20 updates of 0.1 s. The gap between two samples is a straight chord, a little
    // shorter than the arc, hence the 5% allowance.
    const float expectedStep = coarse.Length() / 20.0f;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        EXPECT_NEAR((samples[i] - samples[i - 1]).magnitude(), expectedStep, expectedStep * 0.05f)
            << i;
    }
    EXPECT_TRUE(samples.back() == points.back());
}

TEST_F(TweenPath, ALookupFromTheLastPlaceFindsWhatTheSearchFinds) {
    // Forward, backward, jumps either way, past the ends, on waypoints and samples exactly, and
    // on paths with a zero-length segment (a repeated waypoint) and a closed one.
    struct Case {
        std::vector<Vector3> points;
        PathType type;
        bool closed;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {2, 3, 0}, {2, 3, 0}, {5, 3, 0}, {6, 0, 0}}, PathType::CatmullRom, false},
        {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 2, 0}}, PathType::Linear, false},
        {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, PathType::CatmullRom, true},
    };
    for (const Case& c : cases) {
        const PathGeometry path(c.points, c.type, 10, c.closed);
        const float length = path.Length();
        // Starts below zero and ends beyond the length, where both lookups must agree too, and
        // jumps from far past the end straight back to 0.
        std::vector<float> distances = {-1.0f, 0.0f, length, length + 1.0f, 0.0f, length * 0.5f};
        for (int k = 0; k < path.WaypointCount(); ++k) distances.push_back(path.WaypointDistance(k));
        for (int i = 0; i <= 100; ++i) distances.push_back(length * static_cast<float>(i) / 100.0f);
        for (int i = 100; i >= 0; i -= 3) distances.push_back(length * static_cast<float>(i) / 100.0f);
        // Multiplying by 7 modulo 20 visits each of the 20 places once in a scattered order (0, 7,
        // 14, 1, 8, ...), and dividing by 19 spreads them from 0 to the full length.
        for (int i = 0; i < 20; ++i) distances.push_back(length * static_cast<float>((i * 7) % 20) / 19.0f);
        // One cursor serves the whole list, so each lookup starts from the place the last one
        // left. A new cursor for each distance would never test walking from a stale place.
        PathCursor cursor;
        for (const float d : distances) {
            const Vector3 searched = path.PointAtDistance(d);
            const Vector3 walked = path.PointAtDistance(d, cursor);
            EXPECT_TRUE(searched.Equals(walked)) << d << ": " << searched.ToString() << " vs " << walked.ToString();
        }
    }
}

TEST_F(TweenPath, ClosedAndRelativePaths) {
    pos = {10, 10, 0};
    // Relative adds the start to the points: (10, 10), (12, 10), (12, 12) and, because the path is
    // closed, back to (10, 10).
    Follow({{2, 0, 0}, {2, 2, 0}}, 1.0f, {.closed = true}).SetRelative();
    Step(0.25f, 2);
    // Half of 2 + 2 + 2.83 units: 1.41 up the second side.
    EXPECT_TRUE(pos == Vector3(12, 10 + std::sqrt(2.0f), 0)) << pos.ToString();
    // 1.25 s in total, past the end of the 1 s loop.
    Step(0.25f, 3);
    EXPECT_TRUE(pos == Vector3(10, 10, 0)) << "a closed path ends where it started";
}

TEST_F(TweenPath, OrientationLooksAlongThePath) {
    Quaternion facing;
    Path([this] { return pos; }, [this](Vector3 v) { pos = v; }, {{0, 5, 0}}, 1.0f,
         {.mode = PathMode::TopDown2D, .lookAhead = 0.01f}, [&](Quaternion q) { facing = q; });
    Step(0.25f, 1);
    // Up needs no turn, so the check below takes a direction that does: looking to the right must
    // carry +y onto +x.
    EXPECT_TRUE(facing * Vector3::up() == Vector3::up()) << "nose (+y) along the path";
    EXPECT_TRUE(LookAlong(Vector3::right(), PathMode::TopDown2D) * Vector3::up() ==
                Vector3::right());
}

TEST(TweenShake, FadingShakeStaysWithinStrengthAndEndsAtTheStart) {
    Console::SetEcho(false);
    const Vector3 start(1, 2, 0);
    const Vector3 strength(0.5f, 0.3f, 0.0f);
    auto run = [&](int seed) {
        // The shake draws its directions from the engine's Random, so the same seed must give the
        // same run again.
        Random::InitState(seed);
        Vector3 v = start;
        std::vector<Vector3> seen;
        Shake([&] { return v; }, [&](Vector3 p) { v = p; }, 1.0f, strength).SetEase(Ease::Linear);
        // 30 steps of 0.04 s make 1.2 s, so the 1 s shake is over before run returns. It has to
        // be, because its getter and setter refer to the local v.
        for (int i = 0; i < 30; ++i) {
            Update(0.04f, 0.04f);
            seen.push_back(v);
        }
        return seen;
    };
    const std::vector<Vector3> first = run(42);
    bool moved = false;
    for (const Vector3& p : first) {
        EXPECT_LE(std::fabs(p.x - start.x), strength.x + 1e-5f);
        EXPECT_LE(std::fabs(p.y - start.y), strength.y + 1e-5f);
        // No strength on z, so that axis must not move at all, whatever direction is drawn.
        EXPECT_FLOAT_EQ(p.z, start.z);
        moved = moved || p != start;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(first.back().Equals(start)) << "exactly back at the start";
    // Later shakes are smaller than earlier ones.
    EXPECT_LT((first[22] - start).magnitude(), strength.magnitude() * 0.35f);

    const std::vector<Vector3> again = run(42);
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(first[i].Equals(again[i])) << i;
}

TEST(TweenShake, OptionsShapeTheOffsets) {
    Console::SetEcho(false);
    struct Case {
        const char* name;
        ShakeOptions options;
    };
    const Case cases[] = {
        {"fading", {}},
        {"full strength to the last", {.fadeOut = false}},
        {"five a second", {.vibrato = 5}},
        {"no randomness turns straight back", {.randomness = 0.0f, .fadeOut = false}},
        {"snapping", {.snapping = true}},
    };
    const float s = 2.0f;
    // Quarters and halves are exact in binary, so v - start gives back snapped offsets without a
    // rounding error. They are not whole numbers, which shows that snapping rounds the offset and
    // not the position.
    const Vector3 start(0.25f, 0.5f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random::InitState(7);
        Vector3 v = start;
        Shake([&] { return v; }, [&](Vector3 p) { v = p; }, 1.0f, {s, s, 0.0f}, c.options)
            .SetEase(Ease::Linear);
        // One shake per slice of 1 / (shakes + 1) s; sampled where each slice ends.
        const int shakes = c.options.vibrato;
        // The extra slice is the way back to the start. With a vibrato of 5 there are six slices
        // of 1/6 s: five shakes, then an offset of zero.
        const int slices = shakes + 1;
        std::vector<Vector3> offsets;
        for (int i = 0; i < slices; ++i) {
            Update(1.0f / static_cast<float>(slices), 0.0f);
            offsets.push_back(v - start);
        }
        ASSERT_EQ(offsets.size(), static_cast<std::size_t>(slices));
        EXPECT_TRUE(offsets.back().Equals(Vector3::zero()));
        for (int i = 0; i < shakes; ++i) {
            const Vector3 o = offsets[static_cast<std::size_t>(i)];
            EXPECT_EQ(o.z, 0.0f);
            if (c.options.snapping) {
                EXPECT_EQ(o.x, std::round(o.x)) << i;
                EXPECT_EQ(o.y, std::round(o.y)) << i;
                EXPECT_LE(std::fabs(o.x), s);
                EXPECT_LE(std::fabs(o.y), s);
                // Rounding each axis changes the length of the offset, so the exact magnitude
                // below does not hold for snapped shakes.
                continue;
            }
            // The fade goes down by one share for each shake: with five shakes, 1, 0.8, 0.6, 0.4
            // and 0.2 of the strength. The first has full strength, and zero comes only with the
            // extra slice.
            const float left = c.options.fadeOut
                                   ? 1.0f - static_cast<float>(i) / static_cast<float>(shakes)
                                   : 1.0f;
            EXPECT_NEAR(o.magnitude(), s * left, 1e-3f) << i;
            // With no randomness each shake is the exact opposite of the one before. The last
            // shake is left out because the return to zero follows it.
            if (c.options.randomness == 0.0f && i + 1 < shakes) {
                EXPECT_TRUE(offsets[static_cast<std::size_t>(i) + 1] == -o) << i;
            }
        }
        // v belongs to this iteration. The slices may add up to slightly less than 1 s, and a
        // tween left over by that would write to a variable that is gone.
        KillAll();
    }
}

TEST(TweenShake, PunchSwingsOutAndSettlesAtTheStart) {
    Vector3 v(0, 1, 0);
    float farthest = 0.0f;
    Punch([&] { return v; }, [&](Vector3 p) { v = p; }, {0, 0.1f, 0}, 0.2f, {.vibrato = 1})
        .SetEase(Ease::Linear);
    // Twelve frames of 1/60 s are the punch's whole 0.2 s.
    for (int i = 0; i < 12; ++i) {
        Update(1.0f / 60.0f, 1.0f / 60.0f);
        farthest = std::max(farthest, v.y - 1.0f);
    }
    // With a vibrato of 1 the value swings out by nearly the full 0.1. The allowance is there
    // because the frames need not fall exactly on the peak.
    EXPECT_NEAR(farthest, 0.1f, 0.01f);
    EXPECT_TRUE(v.Equals(Vector3(0, 1, 0)));
}

}  // namespace
}  // namespace engine::tween

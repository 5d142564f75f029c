// Sequences: layout of their parts, nested loops, their own loops and ease, callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/log.h"
#include "engine/tween/tween.h"

namespace engine::tween {
namespace {

// Builds sequences out of linear float tweens, empty intervals and callbacks, advances the tween
// module by hand in small frames, and compares the floats with values worked out from the layout.
// Each test gets a new fixture, so its clock begins at zero and the times given to RunUntil are
// absolute, not steps. Tweens left over from one test would still be advanced by the Update calls
// of the next, so TearDown clears the table. Console lines are cleared before each test because
// one of them counts warnings.
class TweenSequence : public ::testing::Test {
protected:
    void SetUp() override {
        Console::SetEcho(false);
        Console::ClearLines();
    }
    // Tweens live in the module's table, beyond the test that made them and its captures.
    void TearDown() override { KillAll(); }

    // Linear ease makes the expected value a plain share of the elapsed time. Both lambdas keep a
    // reference to the caller's float, so it has to outlive the tween.
    static Tween MoveTo(float& v, float to, float seconds) {
        return To([&v] { return v; }, [&v](float f) { v = f; }, to, seconds).SetEase(Ease::Linear);
    }

    // Steps in small frames up to `seconds` after the start of the test's clock.
    void RunUntil(float seconds) {
        // The margin keeps rounding in the summed frames from adding one more tiny frame. The last
        // dt is cut to the remainder: from 0 to 0.12 the frames are 0.05, 0.05 and 0.02.
        while (clock_ + 1e-4f < seconds) {
            const float dt = std::min(0.05f, seconds - clock_);
            Update(dt, dt);
            clock_ += dt;
        }
    }

    float clock_ = 0.0f;
};

TEST_F(TweenSequence, NestedLoopedSequenceTimingAndFullDuration) {
    float x = 0.0f;
    int calls = 0;
    Sequence inner = NewSequence();
    inner.Append(MoveTo(x, 1.0f, 1.0f)).AppendInterval(0.5f);
    inner.SetLoops(2, LoopType::Restart);
    Sequence outer = NewSequence();
    // One inner loop is 1 + 0.5 = 1.5 s, so both take 3 s. One outer loop is 1 + 3 = 4 s with the
    // callback at its end, and two take 8 s.
    outer.AppendInterval(1.0f).Append(inner).AppendCallback([&] { ++calls; });
    outer.SetLoops(2);

    EXPECT_FLOAT_EQ(inner.Duration(), 3.0f);
    EXPECT_FLOAT_EQ(outer.Duration(false), 4.0f);
    EXPECT_FLOAT_EQ(outer.Duration(), 8.0f);

    RunUntil(1.5f);
    EXPECT_NEAR(x, 0.5f, 1e-4f);
    RunUntil(2.25f);
    EXPECT_NEAR(x, 1.0f, 1e-4f) << "in the inner interval";
    // Second 2.75 is 1.75 into the inner sequence, so 0.25 into its second loop.
    RunUntil(2.75f);
    EXPECT_NEAR(x, 0.25f, 1e-4f) << "inner loop 2 replays from the captured start";
    EXPECT_EQ(calls, 0);
    // Second 4.2 is 0.2 into the second outer loop, inside its leading interval, so no move is
    // running and x shows what the restart left.
    RunUntil(4.2f);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(x, 0.0f, 1e-4f) << "the outer restart puts the parts back to their start";
    RunUntil(5.5f);
    EXPECT_NEAR(x, 0.5f, 1e-4f);
    RunUntil(8.1f);
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(x, 1.0f, 1e-4f);
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(inner.IsActive()) << "nested tweens die with their sequence";
}

TEST_F(TweenSequence, AppendJoinInsertAndPrependInterval) {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    Sequence s = NewSequence();
    // Join starts b together with a, and the prepended second shifts every part, the inserted one
    // too: a runs 1 to 2, b 1 to 1.5, c 4 to 5.
    s.Append(MoveTo(a, 1.0f, 1.0f))
        .Join(MoveTo(b, 1.0f, 0.5f))
        .Insert(3.0f, MoveTo(c, 1.0f, 1.0f))
        .PrependInterval(1.0f);
    EXPECT_FLOAT_EQ(s.Duration(), 5.0f);
    RunUntil(1.25f);
    EXPECT_NEAR(a, 0.25f, 1e-4f);
    EXPECT_NEAR(b, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(c, 0.0f);
    RunUntil(4.5f);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_NEAR(c, 0.5f, 1e-4f);
}

TEST_F(TweenSequence, PartsCaptureTheirStartWhenReachedAndLoopsReplay) {
    struct Case {
        LoopType type;
        float at2_5;
    };
    // Two steps 0 -> 1 -> 3; at 2.5 s the second loop is half-way through its first step
    // (restart) or half-way back through its second (yoyo).
    const Case cases[] = {{LoopType::Restart, 0.5f}, {LoopType::Yoyo, 2.0f}};
    for (const Case& c : cases) {
        // The previous case leaves the clock at 4.1; without the reset RunUntil(1.5f) would return
        // at once.
        clock_ = 0.0f;
        float x = 0.0f;
        Sequence s = NewSequence();
        s.Append(MoveTo(x, 1.0f, 1.0f)).Append(MoveTo(x, 3.0f, 1.0f));
        s.SetLoops(2, c.type);
        RunUntil(1.5f);
        // Half-way from 1 to 3 is 2. Had the second move taken its start when it was built, x
        // would be 1.5 here.
        EXPECT_NEAR(x, 2.0f, 1e-4f);
        RunUntil(2.5f);
        EXPECT_NEAR(x, c.at2_5, 1e-4f) << int(c.type);
        RunUntil(4.1f);
        EXPECT_NEAR(x, c.type == LoopType::Yoyo ? 0.0f : 3.0f, 1e-4f) << int(c.type);
    }
}

TEST_F(TweenSequence, EaseOnTheWholeSequence) {
    float x = 0.0f;
    Sequence s = NewSequence();
    s.Append(MoveTo(x, 1.0f, 0.5f)).Append(MoveTo(x, 2.0f, 0.5f));
    // InQuad squares the progress: 0.5 becomes 0.25, half of the first move, and 0.9 becomes 0.81,
    // which is 0.62 of the second move, so x is 1.62.
    s.SetEase(Ease::InQuad);
    RunUntil(0.5f);
    EXPECT_NEAR(x, 0.5f, 1e-4f) << "sequence time 0.25 of 1";
    RunUntil(0.9f);
    EXPECT_NEAR(x, 1.62f, 1e-3f) << "sequence time 0.81";
}

TEST_F(TweenSequence, CallbacksRunOncePerLoopIncludingThoseAtTimeZero) {
    std::vector<int> order;
    Sequence s = NewSequence();
    s.AppendCallback([&] { order.push_back(0); })
        .AppendInterval(1.0f)
        .AppendCallback([&] { order.push_back(1); })
        .InsertCallback(0.5f, [&] { order.push_back(2); });
    s.SetLoops(3).OnStepComplete([&] { order.push_back(9); });
    RunUntil(3.2f);
    // Order within a loop follows time, not the order of the calls: the callback inserted at 0.5
    // comes before the one at 1.0, and the step callback closes the loop.
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1, 9, 0, 2, 1, 9, 0, 2, 1, 9}));
}

TEST_F(TweenSequence, RestartAndRewindRunFromTheStartAgain) {
    float x = 0.0f;
    int started = 0;
    Sequence s = NewSequence();
    s.AppendCallback([&] { ++started; }).Append(MoveTo(x, 1.0f, 1.0f));
    // Without this the finished sequence would be killed, and there would be nothing left to
    // rewind or restart.
    s.SetAutoKill(false);
    RunUntil(1.5f);
    EXPECT_TRUE(s.IsComplete());
    s.Rewind();
    EXPECT_FLOAT_EQ(x, 0.0f);
    s.Restart();
    // Restarted at 1.5 on the test's clock, so 2.0 is half a second into the new run.
    RunUntil(2.0f);
    EXPECT_EQ(started, 2);
    EXPECT_NEAR(x, 0.5f, 1e-4f);
}

TEST_F(TweenSequence, NestedHandlesAreDrivenOnlyByTheirSequence) {
    float x = 0.0f;
    Tween part = MoveTo(x, 1.0f, 1.0f);
    Sequence s = NewSequence();
    s.Append(part);
    EXPECT_TRUE(part.IsNested());
    // Neither call may have an effect on a nested tween: it stays active and x still reaches 0.5.
    part.Kill();
    part.Pause();
    RunUntil(0.5f);
    EXPECT_TRUE(part.IsActive());
    EXPECT_NEAR(x, 0.5f, 1e-4f);
    EXPECT_EQ(ActiveCount(), 1) << "only the sequence is top-level";

    // A started tween cannot join a sequence.
    float y = 0.0f;
    Tween running = MoveTo(y, 1.0f, 1.0f);
    RunUntil(0.6f);
    Sequence late = NewSequence();
    late.Append(running);
    EXPECT_FALSE(running.IsNested());
    EXPECT_EQ(Console::Count(LogLevel::Warning, "sequence"), 1u);

    s.Kill();
    EXPECT_FALSE(part.IsActive());
}

}  // namespace
}  // namespace engine::tween

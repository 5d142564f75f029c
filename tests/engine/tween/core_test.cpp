// The tween core on plain values, driven by explicit update deltas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/tween/tween.h"

namespace engine::tween {
namespace {

// Drives tweens of local floats without an engine: the test passes the time itself, and a tween
// moves only inside Update. The log is emptied for each test because some of them count its lines.
class TweenCore : public ::testing::Test {
protected:
    void SetUp() override {
        Console::SetEcho(false);
        Console::ClearLines();
    }
    // Tweens live in the module's table, beyond the test that made them and its captures.
    void TearDown() override { KillAll(); }

    // A linear tween of `x` to `to` over `seconds`.
    Tween MoveX(float& x, float to, float seconds) {
        // The getter and setter hold a reference to x, so x has to outlive the tween's last
        // update. The linear ease keeps the expected values plain fractions of the distance.
        return To([&x] { return x; }, [&x](float v) { x = v; }, to, seconds).SetEase(Ease::Linear);
    }

    static void Step(float dt, int frames = 1) {
        // The same delta goes in as scaled and as unscaled time, so it makes no difference here
        // which of the two a tween follows.
        for (int i = 0; i < frames; ++i) Update(dt, dt);
    }
};

TEST(TweenEase, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so it relies on Linear being the first ease, InOutBounce the last
    // and the values between them having no gaps. An ease added outside that range would not be
    // checked.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        const auto ease = static_cast<Ease>(e);
        EXPECT_FLOAT_EQ(Evaluate(ease, 0.0f), 0.0f) << "ease " << e;
        EXPECT_FLOAT_EQ(Evaluate(ease, 1.0f), 1.0f) << "ease " << e;
        // The points just inside the ends catch a curve that reaches 0 and 1 only as special cases
        // and jumps beside them.
        EXPECT_NEAR(Evaluate(ease, 1e-4f), 0.0f, 0.02f) << "ease " << e;
        EXPECT_NEAR(Evaluate(ease, 1.0f - 1e-4f), 1.0f, 0.02f) << "ease " << e;
    }
}

TEST(TweenEase, MidValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Worked from the usual formulas. InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125. OutBounce at
    // 0.5 is 0.75 + 7.5625 * (0.5 - 1.5 / 2.75)^2 = 0.765625, and InBounce mirrors it: 1 -
    // 0.765625 = 0.234375. InBack comes out near -0.088, since it first pulls back behind the
    // start.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InBack, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4f) << "ease " << int(c.ease);
    }
    // Elastic with amplitude 1 and period 0.3 crests first at t = 0.15.
    EXPECT_NEAR(Evaluate(Ease::OutElastic, 0.15f, 1.0f, 0.3f), 1.0f + std::exp2(-1.5f), 1e-4f);
    // Back overshoots past the end, more with a larger overshoot.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f, 3.0f), Evaluate(Ease::OutBack, 0.7f));
}

TEST_F(TweenCore, StartValueIsReadWhenTheTweenStartsAndTheEndIsExact) {
    float x = 0.0f;
    MoveX(x, 10.0f, 1.0f);
    x = 2.0f;  // changed before the first update: the tween starts from here
    // Halfway from the 2 read now: 2 + (10 - 2) * 0.5 = 6. A start value captured at creation
    // would give 5.
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 6.0f);
    // The clock is now at 1.2 s of a 1 s tween; the excess is dropped and the end value written,
    // not extrapolated.
    Step(0.7f);
    EXPECT_FLOAT_EQ(x, 10.0f);
}

TEST_F(TweenCore, DefaultEaseIsAModuleSetting) {
    float a = 0.0f;
    To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
    // Set after the first tween was made and before the first update. That a keeps its old ease
    // shows that the default is taken at creation, not at the start of play.
    Defaults().defaultEase = Ease::InQuad;
    float b = 0.0f;
    To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(a, 0.75f);  // OutQuad, the initial default
    EXPECT_FLOAT_EQ(b, 0.25f);
}

TEST_F(TweenCore, LoopTypes) {
    struct Case {
        LoopType type;
        float at1_5;
        float at1_75;
        float end;
    };
    // At 1.5 s each tween is halfway through its second loop. Yoyo then runs back, so 1.75 s gives
    // 1 - 0.75 = 0.25, while Incremental starts each loop where the last one ended: 1 + 0.75 =
    // 1.75 and 3 after three loops.
    const Case cases[] = {
        {LoopType::Restart, 0.5f, 0.75f, 1.0f},
        {LoopType::Yoyo, 0.5f, 0.25f, 1.0f},  // three loops end forwards
        {LoopType::Incremental, 1.5f, 1.75f, 3.0f},
    };
    for (const Case& c : cases) {
        float x = 0.0f;
        int steps = 0;
        int completes = 0;
        Tween t = MoveX(x, 1.0f, 1.0f)
                      .SetLoops(3, c.type)
                      .OnStepComplete([&] { ++steps; })
                      .OnComplete([&] { ++completes; });
        Step(1.5f);
        EXPECT_FLOAT_EQ(x, c.at1_5) << int(c.type);
        Step(0.25f);
        EXPECT_FLOAT_EQ(x, c.at1_75) << int(c.type);
        EXPECT_EQ(steps, 1);
        // Jumps from 1.75 s to far beyond the 3 s total. The two loop ends crossed in this single
        // update must each be reported, which takes steps from 1 to 3.
        Step(5.0f);
        EXPECT_FLOAT_EQ(x, c.end) << int(c.type);
        EXPECT_EQ(steps, 3) << "the last loop counts as a step too";
        EXPECT_EQ(completes, 1);
        // The callbacks refer to locals of this loop body, so the tween must be gone before the
        // next case begins.
        EXPECT_FALSE(t.IsActive()) << "auto-killed";
    }
}

TEST_F(TweenCore, RestartLoopsReplayFromTheCapturedStartValue) {
    float x = 0.0f;
    MoveX(x, 1.0f, 1.0f).SetLoops(2, LoopType::Restart);
    Step(0.5f);
    x = 7.0f;  // someone else moves the value mid-loop
    // Reaches 1.25 s, a quarter into the second loop. Counting from the captured 0 gives 0.25;
    // reading the start value again would give 7 + (1 - 7) * 0.25 = 5.5.
    Step(0.75f);
    EXPECT_FLOAT_EQ(x, 0.25f);
}

TEST_F(TweenCore, LoopCountZeroPlaysOnceAndMinusOneNeverEnds) {
    float x = 0.0f;
    int steps = 0;
    Tween once = MoveX(x, 1.0f, 1.0f).SetLoops(0).OnStepComplete([&] { ++steps; });
    float y = 0.0f;
    Tween endless = MoveX(y, 1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    // 40 steps of 0.25 s make 10 s, and 0.25 is exact in binary, so the endless tween has finished
    // exactly ten loops with no rounding doubt.
    Step(0.25f, 40);
    EXPECT_FALSE(once.IsActive());
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(endless.IsPlaying());
    EXPECT_EQ(endless.CompletedLoops(), 10);
    // With no last loop there is no total length, so the duration counts the loops and is
    // infinite.
    EXPECT_TRUE(std::isinf(endless.Duration()));
}

TEST_F(TweenCore, DelayRunsOnceNotPerLoop) {
    float x = 0.0f;
    bool done = false;
    int starts = 0;
    Tween t = MoveX(x, 1.0f, 1.0f)
                  .SetDelay(1.0f)
                  .SetLoops(2)
                  .OnStart([&] { ++starts; })
                  .OnComplete([&] { done = true; });
    Step(0.9f);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_TRUE(t.IsPlaying()) << "waiting out the delay counts as playing";
    Step(0.35f);  // 0.25 s into the first loop
    EXPECT_FLOAT_EQ(x, 0.25f);
    Step(1.25f);  // 0.5 s into the second loop: no second delay
    EXPECT_FLOAT_EQ(x, 0.5f);
    // The steps now add up to 3 s: 1 s of delay and two loops of 1 s. With a delay for each loop
    // the tween would still have 1 s to go.
    Step(0.5f);
    EXPECT_TRUE(done);
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenCore, TimeScaleZeroFreezesScaledTweensOnly) {
    float scaled = 0.0f;
    float unscaled = 0.0f;
    MoveX(scaled, 1.0f, 1.0f);
    MoveX(unscaled, 1.0f, 1.0f).SetUpdate(true);
    // A scaled delta of 0 beside a real one of 1/60 s is what a paused game looks like. Thirty
    // such frames bring the unscaled tween to 0.5 s.
    for (int i = 0; i < 30; ++i) Update(0.0f, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, 0.5f, 1e-5f);
}

TEST_F(TweenCore, RelativeAndFrom) {
    float a = 5.0f;
    MoveX(a, 2.0f, 1.0f).SetRelative();
    float b = 5.0f;
    // From turns the tween round: it starts at the given 1 and ends at the 5 the value held when
    // From was called.
    MoveX(b, 1.0f, 1.0f).From();
    EXPECT_FLOAT_EQ(b, 1.0f) << "a from tween jumps to its from value at once";
    float c = 5.0f;
    // With true the from value is an offset, so this one starts at 5 + 1 = 6 and returns to 5.
    MoveX(c, 1.0f, 1.0f).From(true);
    EXPECT_FLOAT_EQ(c, 6.0f);
    // Halfway, a goes from 5 to 7 and stands at 6, b from 1 to 5 and stands at 3, c from 6 to 5
    // and stands at 5.5.
    Step(0.5f);
    EXPECT_FLOAT_EQ(a, 6.0f);
    EXPECT_FLOAT_EQ(b, 3.0f);
    EXPECT_FLOAT_EQ(c, 5.5f);
    Step(1.0f);
    EXPECT_FLOAT_EQ(a, 7.0f);
    EXPECT_FLOAT_EQ(b, 5.0f);
    EXPECT_FLOAT_EQ(c, 5.0f);
}

TEST_F(TweenCore, KilledHandlesAreInert) {
    float x = 0.0f;
    int kills = 0;
    Tween t = MoveX(x, 1.0f, 1.0f).OnKill([&] { ++kills; });
    Step(0.5f);
    t.Kill();
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t);

    // The slot is reused by a new tween; the old handle must not reach it.
    float y = 0.0f;
    Tween fresh = MoveX(y, 1.0f, 1.0f);
    t.Pause();
    t.Complete();
    t.Kill();
    t.Restart();
    t.Goto(0.9f);
    // Setters on a dead handle must still return something that can be chained, while changing
    // nothing on the tween that took the slot.
    t.SetLoops(5).SetDelay(3.0f).OnComplete([] { FAIL() << "reached through a dead handle"; });
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t == fresh);
    // Moves only the new tween. x keeps the 0.5 it had when its tween was killed, and y is at 0.5,
    // so the Goto to 0.9 did not reach it.
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_EQ(fresh.Loops(), 1);
    EXPECT_FLOAT_EQ(fresh.Delay(), 0.0f);

    // A default handle never referred to a tween; it has to take the same calls as a dead one.
    Tween none;
    none.Kill();
    none.Play();
    EXPECT_FALSE(none.IsActive());
}

TEST_F(TweenCore, TweensOfOneValueApplyInCreationOrderAlsoAfterKills) {
    float x = 0.0f;
    Tween first = MoveX(x, 10.0f, 1.0f);
    MoveX(x, 20.0f, 1.0f);
    MoveX(x, 30.0f, 1.0f);
    Step(0.25f);
    // The gap must not change the order of the others. If the newest tween were moved into the
    // free place, the second one would write last and x would end at 2.5 + (20 - 2.5) / 2 = 11.25.
    first.Kill();
    Step(0.25f);
    // Each started from what the one before it had written (0, 2.5, 6.875); the newest
    // writes last, so x is its value halfway: 6.875 + (30 - 6.875) / 2.
    EXPECT_FLOAT_EQ(x, 18.4375f);
}

TEST_F(TweenCore, KeptTweenStaysCompleteAndRestarts) {
    float x = 0.0f;
    // Without auto-kill the finished tween stays in the table, so its handle can still rewind,
    // restart and seek.
    Tween t = MoveX(x, 1.0f, 1.0f).SetAutoKill(false);
    Step(2.0f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    t.Rewind();
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FALSE(t.IsPlaying());
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.0f) << "rewound tweens are paused";
    // Restart both rewinds and plays, unlike Rewind, so the next step moves x again.
    t.Restart();
    Step(0.25f);
    EXPECT_FLOAT_EQ(x, 0.25f);
    t.Goto(0.75f);
    EXPECT_FLOAT_EQ(x, 0.75f);
    EXPECT_FALSE(t.IsPlaying()) << "Goto without andPlay pauses";
    t.Complete();
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_TRUE(t.IsActive());
}

TEST_F(TweenCore, PauseAndPlay) {
    float x = 0.0f;
    int plays = 0;
    Tween t = MoveX(x, 1.0f, 1.0f).OnPlay([&] { ++plays; });
    Step(0.25f);
    t.Pause();
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.25f);
    t.Play();
    Step(0.25f);
    // Only the two played quarters count. The 0.5 s spent paused is not caught up.
    EXPECT_FLOAT_EQ(x, 0.5f);
    // Once when the tween first began to play and once for the Play after the pause.
    EXPECT_EQ(plays, 2);
}

TEST_F(TweenCore, CallsByTarget) {
    const TargetKey ship = 101;
    const TargetKey other = 202;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    MoveX(a, 1.0f, 1.0f).SetTarget(ship);
    MoveX(b, 1.0f, 1.0f).SetTarget(ship);
    MoveX(c, 1.0f, 1.0f).SetTarget(other);
    EXPECT_TRUE(IsTweening(ship));
    // The calls by target return how many tweens they acted on, here the two of ship and not the
    // one of other.
    EXPECT_EQ(Pause(ship), 2);
    Step(0.5f);
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_FLOAT_EQ(c, 0.5f);
    // By default only playing tweens count; the second argument includes the paused ones.
    EXPECT_FALSE(IsTweening(ship));
    EXPECT_TRUE(IsTweening(ship, true));
    // The true completes each tween before it is killed, so the paused a jumps to its end value
    // without another update.
    EXPECT_EQ(Kill(ship, true), 2);
    EXPECT_FLOAT_EQ(a, 1.0f) << "killed with complete";
    EXPECT_FALSE(IsTweening(ship, true));
    EXPECT_EQ(ActiveCount(), 1);
}

TEST_F(TweenCore, KillByTargetLeavesNestedTweensAlone) {
    const TargetKey enemy = 7;
    float x = 0.0f;
    float y = 0.0f;
    Sequence s = NewSequence();
    // Once appended, the tween belongs to the sequence, which alone steps it. Acting on it by
    // target would pull a part out of the sequence's timeline, so the calls below count and touch
    // only the loose tween.
    s.Append(MoveX(x, 1.0f, 1.0f).SetTarget(enemy));
    Tween loose = MoveX(y, 1.0f, 1.0f).SetTarget(enemy);
    EXPECT_EQ(Pause(enemy), 1);
    Step(0.25f);
    EXPECT_FLOAT_EQ(x, 0.25f) << "pausing by target left the nested tween playing";
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_EQ(Play(enemy), 1);
    EXPECT_EQ(Kill(enemy), 1);
    EXPECT_FALSE(loose.IsActive());
    Step(0.25f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_TRUE(s.IsPlaying());
}

TEST_F(TweenCore, DeadTargetEndsTheTweenQuietly) {
    bool alive = true;
    float x = 0.0f;
    int calls = 0;
    // The target comes with a check whether it still lives. The check has to be made before the
    // setter, as a real setter would write into a destroyed object, and a tween ended this way
    // fires neither OnComplete nor OnKill.
    Tween t = MoveX(x, 1.0f, 1.0f)
                  .SetTarget(1, [&] { return alive; })
                  .OnComplete([&] { ++calls; })
                  .OnKill([&] { ++calls; })
                  .OnUpdate([&] { ++calls; });
    Step(0.25f);
    EXPECT_EQ(calls, 1);
    alive = false;
    Step(0.25f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FLOAT_EQ(x, 0.25f) << "the setter is not called for a dead target";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Console::Count(LogLevel::Error), 0u);
    EXPECT_EQ(Console::Count(LogLevel::Warning), 0u);
}

TEST_F(TweenCore, ExceptionInACallbackIsLoggedAndTheTweenGoesOn) {
    float x = 0.0f;
    bool completed = false;
    MoveX(x, 1.0f, 1.0f)
        .OnUpdate([] { throw std::runtime_error("boom"); })
        .OnComplete([&] { completed = true; });
    // The 1 s tween is updated in the first two of these steps and throws in both, hence two
    // errors. The third step finds it finished.
    Step(0.5f, 3);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_TRUE(completed);
    EXPECT_EQ(Console::Count(LogLevel::Error, "boom"), 2u);
}

TEST_F(TweenCore, CallbacksMayKillAndCreateTweens) {
    float x = 0.0f;
    float y = 0.0f;
    // Declared before it is assigned because the callback captures it by reference and needs the
    // finished handle to kill its own tween.
    Tween self;
    self = MoveX(x, 1.0f, 1.0f).OnUpdate([&] {
        // Kills the tween whose callback is running and adds another to the table that Update is
        // going through. The value written just before, 0.5, stays.
        self.Kill();
        MoveX(y, 1.0f, 1.0f);
    });
    Step(0.5f);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FLOAT_EQ(y, 0.0f) << "a tween created during an update first moves in the next";
    Step(0.5f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST_F(TweenCore, SpeedBasedDurationIsDistanceOverSpeed) {
    float x = 2.0f;
    // Speed-based reads the 3 as units per second: (8 - 2) / 3 = 2 s. The distance depends on the
    // start value, so the duration is asked for only after the first step. At 0.5 s, x is 2 + 3 *
    // 0.5 = 3.5.
    Tween t = MoveX(x, 8.0f, 3.0f).SetSpeedBased();
    Step(0.5f);
    EXPECT_FLOAT_EQ(t.Duration(), 2.0f);
    EXPECT_FLOAT_EQ(x, 3.5f);
}

TEST_F(TweenCore, IntegersRoundAndTextTypes) {
    std::vector<int> seen;
    int counter = 0;
    To([&] { return counter; }, [&](int v) { counter = v; seen.push_back(v); }, 4, 1.0f)
        .SetEase(Ease::Linear);
    std::string text;
    // Only visible letters count, and é is one of them although UTF-8 stores it in two bytes: 0.4
    // of five letters shows two. The closing tag is written from the start, so each partial text
    // is well formed.
    Text([&](std::string s) { text = std::move(s); }, "<color=yellow>héllo</color>", 1.0f)
        .SetEase(Ease::Linear);
    Step(0.4f);
    EXPECT_EQ(counter, 2);  // 1.6 rounds to 2
    EXPECT_EQ(text, "<color=yellow>hé</color>");
    Step(0.7f);
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(text, "<color=yellow>héllo</color>");
    EXPECT_EQ(seen.back(), 4);
}

}  // namespace
}  // namespace engine::tween

// Tweens on scene objects, driven by the engine's frame loop.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/object/object.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "support/engine_fixture.h"

namespace engine::tween {
namespace {

// A colour holder standing in for a sprite or UI image.
class Tint : public Component, public ColorTarget {
    ENGINE_COMPONENT(Tint, Component)

public:
    Color color = Color::white();
    Color GetTweenColor() const override { return color; }
    void SetTweenColor(Color c) override { color = c; }
};

// A UI element placed by an anchored position.
class Anchored : public Component, public AnchoredTarget {
    ENGINE_COMPONENT(Anchored, Component)

public:
    Vector2 anchored;
    Vector2 GetTweenAnchoredPosition() const override { return anchored; }
    void SetTweenAnchoredPosition(Vector2 p) override { anchored = p; }
};

// Runs tweens through the engine's own frames, so the time scale, deferred destroys and component
// start-up act on them as in a game.
class TweenObjects : public engine::testing::EngineFixture {
protected:
    // Frames of 0.05 s: 20 per second, no rounding drift in the expectations below.
    void Seconds(float s) { Step(static_cast<int>(s * 20.0f + 0.5f), 0.05); }
};

TEST_F(TweenObjects, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes) {
    Transform* scaled = MakeObject("scaled")->transform();
    Transform* unscaled = MakeObject("unscaled")->transform();
    MoveY(scaled, 10.0f, 1.0f).SetEase(Ease::Linear);
    MoveY(unscaled, 10.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    Time::SetTimeScale(0.0f);
    // Ten frames with a time scale of 0: only the unscaled tween moves, to half of 10.
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(scaled->position().y, 0.0f);
    EXPECT_NEAR(unscaled->position().y, 5.0f, 1e-3f);
    Time::SetTimeScale(1.0f);
    // With time running again the scaled tween starts its first half, while the unscaled one
    // reaches 1 s and its exact end value.
    Seconds(0.5f);
    EXPECT_NEAR(scaled->position().y, 5.0f, 1e-3f);
    EXPECT_FLOAT_EQ(unscaled->position().y, 10.0f);
}

TEST_F(TweenObjects, UnscaledCountFinishesAfterSixtyFramesOfASixtiethWhilePaused) {
    int shown = 100;
    // Kept alive so that the handle can still answer IsComplete after the last frame.
    Tween count = To([&] { return shown; }, [&](int v) { shown = v; }, 250, 1.0f)
                      .SetEase(Ease::Linear)
                      .SetUpdate(true)
                      .SetAutoKill(false);
    Time::SetTimeScale(0.0f);
    // One frame short of the end the count is 100 + 150 * 59 / 60 = 247.5, below 250 whichever way
    // it rounds.
    Step(59);
    EXPECT_LT(shown, 250);
    // Sixty floats of 1/60 need not add up to exactly 1, so this also checks that the tween does
    // not finish a frame late.
    Step(1);
    EXPECT_EQ(shown, 250);
    EXPECT_TRUE(count.IsComplete());
}

TEST_F(TweenObjects, DestroyedTargetEndsQuietly) {
    GameObject* go = MakeObject("enemy");
    // Taken while the transform exists, since the last check asks about its tweens after it is
    // gone.
    const TargetKey key = KeyOf(go->transform());
    int calls = 0;
    Tween t = Move(go->transform(), {5, 0, 0}, 1.0f)
                  .OnUpdate([&] { ++calls; })
                  .OnComplete([&] { ++calls; });
    Tween s = ShakePosition(go->transform(), 1.0f, 0.5f);
    Seconds(0.1f);
    const int before = calls;
    // The destroy is carried out later in the next frame, after the tweens were updated once more.
    // That gives the single extra OnUpdate call, and no OnComplete.
    Destroy(go);
    Seconds(0.2f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(calls, before + 1) << "only the update of the frame the destroy was asked in";
    EXPECT_EQ(ErrorCount(), 0u);
    EXPECT_FALSE(IsTweening(key, true));
}

TEST_F(TweenObjects, ExceptionInACallbackIsLoggedWithTheObjectsName) {
    Transform* t = MakeObject("ship")->transform();
    // The tween has one loop, so its step callback throws once. The logged line must name the
    // target, or nobody could tell which object's callback failed.
    Move(t, {1, 0, 0}, 0.1f).OnStepComplete([] { throw std::runtime_error("bad step"); });
    Seconds(0.2f);
    EXPECT_EQ(ErrorCount("'ship'"), 1u);
    EXPECT_EQ(ErrorCount("bad step"), 1u);
    // The exception does not stop the tween: it still reaches its end and is removed.
    EXPECT_TRUE(t->position() == Vector3(1, 0, 0));
    EXPECT_FALSE(IsTweening(t, true));
}

TEST_F(TweenObjects, KillByTransformLeavesNestedTweensAlone) {
    Transform* t = MakeObject("dancer")->transform();
    Sequence dance = NewSequence();
    dance.Append(MoveLocalX(t, 1.0f, 1.0f).SetEase(Ease::Linear));
    Tween path = MoveY(t, 3.0f, 1.0f);
    // Both tweens target this transform, but only the loose one counts. A Ref has to lead to the
    // same target key as the raw pointer the tweens were made with.
    EXPECT_EQ(Kill(Ref<Transform>(t)), 1);
    EXPECT_FALSE(path.IsActive());
    Seconds(0.5f);
    EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-3f);
    // The path tween was killed before its first frame, so y never moved.
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.0f);
}

TEST_F(TweenObjects, RotationModes) {
    struct Case {
        RotateMode mode;
        Vector3 to;
        float zAtQuarter;  // Euler z read back in [0, 360)
    };
    const Case cases[] = {
        {RotateMode::Fast, {0, 0, 350}, 357.5f},           // the short way: -10
        {RotateMode::FastBeyond360, {0, 0, -972}, 117.0f},  // -243 after a quarter
        {RotateMode::LocalAxisAdd, {0, 0, 720}, 180.0f},
    };
    for (const Case& c : cases) {
        Transform* t = MakeObject("wheel")->transform();
        RotateLocal(t, c.to, 1.0f, c.mode).SetEase(Ease::Linear);
        Seconds(0.25f);
        // The angle is read back in [0, 360): -2.5 appears as 357.5, -243 as 117, and a quarter of
        // 720 as 180. Without the modes kept apart, the -972 would shrink to its short way round.
        EXPECT_NEAR(t->localEulerAngles().z, c.zAtQuarter, 0.05f) << int(c.mode);
        Kill(t);
    }
    // A relative spin of whole turns ends where it began.
    Transform* t = MakeObject("spinner")->transform();
    t->SetLocalEulerAngles({0, 0, 30});
    // Half of one 0.2 s loop turns by -180, so 30 becomes -150, read back as 210. Whole turns are
    // kept only because the mode goes beyond 360; the short way to the same angle would be no turn
    // at all.
    Tween spin = RotateLocal(t, {0, 0, -360}, 0.2f, RotateMode::FastBeyond360)
                     .SetRelative()
                     .SetLoops(3)
                     .SetEase(Ease::Linear);
    Seconds(0.1f);
    EXPECT_NEAR(t->localEulerAngles().z, 210.0f, 0.05f);
    // 0.7 s in total, past the three loops' 0.6 s.
    Seconds(0.6f);
    EXPECT_FALSE(spin.IsActive());
    EXPECT_NEAR(t->localEulerAngles().z, 30.0f, 0.05f);
}

TEST_F(TweenObjects, ColourAndFade) {
    Tint* tint = MakeWith<Tint>("sprite");
    tint->color = Color(1, 0, 0, 1);
    // Both tweens write the same colour. This one sets all four channels, with alpha at 1, so the
    // fade has to be created after it to write last; the other way round, alpha would still be 1
    // at 0.25 s.
    ColorTo(tint, Color(0, 0, 1, 1), 0.5f).SetEase(Ease::Linear);
    Fade(tint, 0.0f, 1.0f).SetEase(Ease::Linear);
    Seconds(0.25f);
    EXPECT_NEAR(tint->color.a, 0.75f, 1e-3f) << "the fade wrote alpha after the colour tween";
    // The colour tween ends at 0.5 s and the fade goes on alone to 1 s, without disturbing the
    // blue already reached.
    Seconds(0.75f);
    EXPECT_NEAR(tint->color.b, 1.0f, 1e-3f);
    EXPECT_NEAR(tint->color.r, 0.0f, 1e-3f);
    EXPECT_NEAR(tint->color.a, 0.0f, 1e-3f);
    EXPECT_EQ(Kill(static_cast<ColorTarget*>(tint)), 0) << "both finished";
}

TEST_F(TweenObjects, AnchoredPositions) {
    Anchored* picture = MakeWith<Anchored>("picture");
    picture->anchored = {5, 20};
    // Relative to the 20 held at the start: 20 + 100 * 0.5 = 70 halfway. x must keep its 5, as
    // only one axis is tweened.
    MoveAnchoredY(picture, 100.0f, 1.0f).SetRelative().SetEase(Ease::Linear);
    Seconds(0.5f);
    EXPECT_TRUE(picture->anchored == Vector2(5, 70));
    // The component is the target, whichever of its bases names it.
    EXPECT_TRUE(IsTweening(static_cast<Component*>(picture)));
    EXPECT_EQ(Kill(static_cast<AnchoredTarget*>(picture)), 1);
}

TEST_F(TweenObjects, ScenePathsAreFoundByName) {
    auto* path = MakeWith<TweenPath>("BossPath");
    // Offsets from the object because relative is set: with the object at (10, 0, 0), the world
    // points are (11, 0, 0) and (11, 2, 0).
    path->points = {{1, 0, 0}, {1, 2, 0}};
    path->relative = true;
    path->transform()->SetPosition({10, 0, 0});
    auto* named = MakeWith<TweenPath>("other");
    // The object is called other, so finding it as Start shows that the id is searched as well as
    // the object's name.
    named->id = "Start";

    ASSERT_EQ(FindPath("BossPath"), path);
    EXPECT_EQ(FindPath("Start"), named);
    EXPECT_EQ(FindPath("missing"), nullptr);
    EXPECT_EQ(path->WorldPoints(), (std::vector<Vector3>{{11, 0, 0}, {11, 2, 0}}));

    Transform* boss = MakeObject("boss")->transform();
    std::vector<int> waypoints;
    MovePath(boss, path->WorldPoints(), 1.5f)
        .SetSpeedBased()
        .SetEase(Ease::Linear)
        .OnWaypointChange([&](int k) { waypoints.push_back(k); });
    Seconds(1.0f);
    // 11 units to the first point, 2 more to the second: 13 / 1.5 s per unit.
    EXPECT_NEAR(boss->position().x, 1.5f, 1e-3f);
    // 9 s in total, past the 13 / 1.5 = 8.67 s the path takes.
    Seconds(8.0f);
    EXPECT_TRUE(boss->position() == Vector3(11, 2, 0));
    // The boss's own start position counts as waypoint 0, so the two path points are reported as 1
    // and 2.
    EXPECT_EQ(waypoints, (std::vector<int>{0, 1, 2}));

    Destroy(path->gameObject());
    // Destroy takes effect in a frame, so the path leaves the lookup only after this step.
    Step();
    EXPECT_EQ(FindPath("BossPath"), nullptr);
}

TEST_F(TweenObjects, TweenAnimationPlaysAndAppliesANewDurationAtRestart) {
    GameObject* go = MakeObject("panel");
    auto* anim = go->AddComponent<TweenAnimation>();
    // The fields are set between AddComponent and the first frame, because Start reads them when
    // it builds the tween.
    anim->animationType = TweenAnimationType::LocalMove;
    anim->endValueV3 = {4, 0, 0};
    anim->easeType = Ease::Linear;
    Step();  // Start builds the tween; it first moves in the next frame
    Seconds(0.5f);
    EXPECT_NEAR(go->transform()->localPosition().x, 2.0f, 0.1f);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 4.0f);
    EXPECT_FALSE(anim->tween().IsActive()) << "auto-killed by default";

    // The first tween is dead by now, so the new duration can only show in the one that Restart
    // builds.
    anim->SetDuration(2.0f);
    anim->Restart();
    // Restart has to go back to the recorded start. Reading the position again would begin at 4,
    // the end value, and nothing would move.
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 0.0f) << "back to the start values";
    // Half of the new 2 s, so x is 4 * 0.5 = 2.
    Seconds(1.0f);
    EXPECT_NEAR(go->transform()->localPosition().x, 2.0f, 1e-3f);
}

TEST_F(TweenObjects, InstantiatedTweenAnimationBuildsItsOwnTween) {
    GameObject* go = MakeObject("bird");
    auto* anim = go->AddComponent<TweenAnimation>();
    anim->animationType = TweenAnimationType::LocalMove;
    anim->endValueV3 = {2, 0, 0};
    // Endless, so the original cannot finish by itself and the last check depends only on what the
    // copy's Kill did.
    anim->loops = -1;
    Step();
    ASSERT_TRUE(anim->tween().IsActive());
    auto* copy = Instantiate(go)->GetComponent<TweenAnimation>();
    // The copy must not take over the original's handle. If it did, killing through the copy would
    // stop the original; its own tween comes with its own Start, a frame later.
    EXPECT_FALSE(copy->tween().IsActive());
    Step();
    EXPECT_TRUE(copy->tween().IsActive());
    EXPECT_FALSE(copy->tween() == anim->tween());
    copy->Kill();
    EXPECT_TRUE(anim->tween().IsPlaying());
}

TEST_F(TweenObjects, TweenAnimationWithoutAutoPlayWaitsForPlay) {
    GameObject* go = MakeObject("flash");
    auto* anim = go->AddComponent<TweenAnimation>();
    anim->animationType = TweenAnimationType::Scale;
    anim->endValueV3 = {2, 2, 2};
    anim->autoPlay = false;
    anim->easeType = Ease::Linear;
    // Ten frames go by, enough for Start to run, and the scale must not change before Play.
    Seconds(0.5f);
    EXPECT_TRUE(go->transform()->localScale() == Vector3::one());
    // Play is reached by its name, the way another object's script or an event would call it.
    go->SendMessage("Play");
    // 21 frames, one more than a second takes, so the tween has ended and the scale is exact.
    Seconds(1.05f);
    EXPECT_TRUE(go->transform()->localScale() == Vector3(2, 2, 2));
}

}  // namespace
}  // namespace engine::tween

// The skeletal-animation stand-in: data swaps, colours, animation names and drawing.
#include "anim_fixture.h"

namespace engine {
namespace {

using testing::AnimFixture;

class AnimSkeletonTest : public AnimFixture {
protected:
    SkeletonAnimation* MakeSkeleton(std::string_view dataPath, std::string_view animation = {}) {
        auto* s = MakeWith<SkeletonAnimation>("body");
        s->SetSkeletonDataAsset(dataPath);
        if (!animation.empty()) s->SetAnimationName(animation);
        s->Initialize(false);
        return s;
    }
    // The colour of the drawn texture at the middle of the body, times the vertex colour.
    static Color DrawnColor(const SkeletonAnimation* s) {
        DrawGeometry g;
        EXPECT_TRUE(s->BuildGeometry(g));
        if (g.vertices.empty() || g.texture == nullptr) return Color(0, 0, 0, 0);
        const Vector2 uv = (g.vertices[0].uv + g.vertices[2].uv) * 0.5f;
        return g.texture->Sample(uv.x, uv.y, TextureWrapMode::Clamp, FilterMode::Point) *
               g.vertices[0].color;
    }
};

TEST_F(AnimSkeletonTest, AnimationNamePlaysFramesOnScaledTime) {
    SkeletonAnimation* s = MakeSkeleton("Skeletons/Bird", "fly");
    ASSERT_TRUE(s->valid());
    EXPECT_EQ(s->AnimationName(), "fly");
    // fly: Red then Blue over 0.5 s, tinted by the yellow "body" slot.
    Step(6);  // 0.1 s
    EXPECT_EQ(DrawnColor(s), Color(1, 0, 0, 1));
    Step(10);                                     // 0.267 s
    EXPECT_EQ(DrawnColor(s), Color(0, 0, 0, 1));  // blue times yellow

    s->timeScale = 2.0f;
    Step(9);  // 0.267 + 0.3 = 0.567: the loop is back on Red
    EXPECT_EQ(DrawnColor(s), Color(1, 0, 0, 1));
    EXPECT_NEAR(s->state()->GetCurrent(0)->trackTime(), 0.5667f, 1e-3f);

    Time::SetTimeScale(0.0f);
    Step(6);
    EXPECT_NEAR(s->state()->GetCurrent(0)->trackTime(), 0.5667f, 1e-3f);
}

TEST_F(AnimSkeletonTest, SetAnimationOnTracksAndUnknownNames) {
    SkeletonAnimation* s = MakeSkeleton("Skeletons/Bird", "idle");
    int completions = 0;
    auto entry = s->state()->SetAnimation(0, "fly", false);
    ASSERT_TRUE(entry);
    entry->Complete = [&](TrackEntry&) { ++completions; };
    EXPECT_EQ(s->AnimationName(), "fly");
    Step(40);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(entry->isComplete());
    EXPECT_FLOAT_EQ(entry->animationTime(), 0.5f);

    // Setting the name that plays does not restart it; an unknown name changes nothing.
    s->SetAnimationName("fly");
    EXPECT_EQ(s->state()->GetCurrent(0), entry);
    EXPECT_EQ(s->state()->SetAnimation(0, "swim", true), nullptr);
    EXPECT_EQ(Lines(LogLevel::Error, "no animation \"swim\"").size(), 1u);
    EXPECT_EQ(s->AnimationName(), "fly");
}

TEST_F(AnimSkeletonTest, CallbacksReplacingTracksLeaveTheStepOnItsEntries) {
    SkeletonAnimation* s = MakeSkeleton("Skeletons/Bird");
    AnimationState* state = s->state();
    std::shared_ptr<TrackEntry> later = state->SetAnimation(1, "idle", true);
    std::shared_ptr<TrackEntry> replacement;
    // The first track's callback drops its own entry, which nothing else holds, and
    // replaces the second track's.
    state->SetAnimation(0, "fly", false)->Complete = [&](TrackEntry& done) {
        state->ClearTrack(0);
        replacement = state->SetAnimation(1, "fly", true);
        EXPECT_FLOAT_EQ(done.trackTime(), 0.6f);
    };
    state->Update(0.6f);
    ASSERT_TRUE(replacement);
    EXPECT_EQ(state->GetCurrent(0), nullptr);
    EXPECT_EQ(state->GetCurrent(1), replacement);
    EXPECT_FLOAT_EQ(later->trackTime(), 0.6f);  // advanced by the step that replaced it
    EXPECT_FLOAT_EQ(replacement->trackTime(), 0.0f);

    state->Update(0.1f);
    EXPECT_FLOAT_EQ(later->trackTime(), 0.6f);
    EXPECT_FLOAT_EQ(replacement->trackTime(), 0.1f);
}

TEST_F(AnimSkeletonTest, SwappingDataAndReinitialisingChangesTheBody) {
    SkeletonAnimation* s = MakeSkeleton("Skeletons/Bird");
    std::shared_ptr<Skeleton> old = s->skeleton();
    EXPECT_EQ(DrawnColor(s), Color(1, 1, 0, 1));  // white skin, yellow slot

    // As an enemy re-skins itself: clear the old data, assign the new, initialise over it.
    s->skeletonDataAsset()->Clear();
    s->SetSkeletonDataAsset("Skeletons/Bat");
    s->Initialize(false);  // already built: left as it is
    EXPECT_EQ(s->skeleton(), old);
    s->Initialize(true);
    ASSERT_TRUE(s->valid());
    EXPECT_NE(s->skeleton(), old);
    EXPECT_EQ(s->skeleton()->data()->skins.front().sprite->name(), "Art/Test/Blue");
    EXPECT_EQ(DrawnColor(s), Color(0, 0, 1, 1));
    EXPECT_EQ(s->AnimationName(), "");
    s->SetAnimationName("glide");
    EXPECT_EQ(s->AnimationName(), "glide");

    // A holder of the old skeleton keeps a valid, detached object.
    old->SetColor(Color(0, 1, 0, 1));
    EXPECT_EQ(DrawnColor(s), Color(0, 0, 1, 1));
}

TEST_F(AnimSkeletonTest, SkeletonAndSlotColoursTintTheBody) {
    SkeletonAnimation* s = MakeSkeleton("Skeletons/Bird");
    s->skeleton()->SetColor(Color(1, 0.5f, 1, 0.5f));
    EXPECT_EQ(DrawnColor(s), Color(1, 0.5f, 0, 0.5f));

    std::shared_ptr<Slot> body = s->skeleton()->FindSlot("body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->data()->color, Color(1, 1, 0, 1));
    body->SetColor(Color(0, 1, 1, 1));
    EXPECT_EQ(DrawnColor(s), Color(0, 0.5f, 1, 0.5f));
    EXPECT_EQ(s->skeleton()->FindSlot("tail"), nullptr);

    s->skeleton()->SetToSetupPose();
    EXPECT_EQ(DrawnColor(s), Color(1, 1, 0, 1));
}

TEST_F(AnimSkeletonTest, BodiesWithoutArtStillShow) {
    // A skin without a sprite: a white square of the data's size, tinted.
    SkeletonAnimation* ghost = MakeSkeleton("Skeletons/Ghost", "fly");
    ghost->skeleton()->SetColor(Color(0, 1, 0, 1));
    EXPECT_EQ(DrawnColor(ghost), Color(0, 1, 0, 1));
    EXPECT_NEAR(ghost->bounds().size().x, 0.5f, 1e-5f);

    // Data naming a sprite that does not exist: reported with its place, drawn magenta.
    SkeletonAnimation* bad = MakeSkeleton("Skeletons/BadSprite");
    EXPECT_FALSE(bad->valid());
    EXPECT_EQ(Lines(LogLevel::Error, "Skeletons/BadSprite.json: /fields/skins/0/sprite: no sprite")
                  .size(),
              1u);
    EXPECT_EQ(DrawnColor(bad), Color(1, 0, 1, 1));
    bad->SetAnimationName("fly");
    Step(3);

    // No data at all: the same placeholder.
    auto* empty = MakeWith<SkeletonAnimation>("empty");
    EXPECT_EQ(DrawnColor(empty), Color(1, 0, 1, 1));
}

TEST_F(AnimSkeletonTest, BoundsHoldTheDrawnQuadAtEveryPhase) {
    // Frames of two sizes, bobbing and breathing, on a turned and stretched body; a body
    // without art; broken data; no data.
    SkeletonAnimation* breathing = MakeSkeleton("Skeletons/Breathing", "breathe");
    breathing->transform()->SetPositionAndRotation({1, 2, 0}, Quaternion::Euler(0, 0, 30));
    breathing->transform()->SetLocalScale({2, 1, 1});
    SkeletonAnimation* ghost = MakeSkeleton("Skeletons/Ghost", "fly");
    ghost->transform()->SetPosition({-1, 0, 0});
    SkeletonAnimation* bad = MakeSkeleton("Skeletons/BadSprite");
    auto* empty = MakeWith<SkeletonAnimation>("empty");
    float smallest = 1e9f, largest = 0.0f;
    for (int frame = 0; frame < 10; ++frame) {
        for (const SkeletonAnimation* s : {breathing, ghost, bad, empty}) {
            SCOPED_TRACE(s->name() + " at frame " + std::to_string(frame));
            DrawGeometry g;
            ASSERT_TRUE(s->BuildGeometry(g));
            Vector3 lo = g.vertices[0].position, hi = lo;
            for (const DrawVertex& v : g.vertices) {
                lo = Vector3::Min(lo, v.position);
                hi = Vector3::Max(hi, v.position);
            }
            const Bounds b = s->bounds();
            EXPECT_NEAR(b.min().x, lo.x, 1e-5f);
            EXPECT_NEAR(b.min().y, lo.y, 1e-5f);
            EXPECT_NEAR(b.max().x, hi.x, 1e-5f);
            EXPECT_NEAR(b.max().y, hi.y, 1e-5f);
        }
        const float height = breathing->bounds().size().y;
        smallest = std::min(smallest, height), largest = std::max(largest, height);
        Step(3);
    }
    EXPECT_GT(largest - smallest, 0.2f);  // the phases really differ
}

TEST_F(AnimSkeletonTest, ASkeletonAnimatorFollowsTheAnimatorState) {
    auto* s = MakeWith<SkeletonAnimator>("boss");
    s->SetSkeletonDataAsset("Skeletons/Bird");
    s->Initialize(true);
    Animator* a = MakeAnimator(R"({"parameters": [{"name": "state", "type": "Int"}],
        "states": [{"name": "idle"}, {"name": "fly"}, {"name": "roar"}],
        "transitions": [
          {"from": "Any", "to": "fly", "conditions": [{"parameter": "state", "mode": "Equals", "threshold": 1}]},
          {"from": "Any", "to": "roar", "conditions": [{"parameter": "state", "mode": "Equals", "threshold": 2}]}]})",
                               s->gameObject());
    Step();
    EXPECT_EQ(s->AnimationName(), "idle");
    a->SetInteger("state", 1);
    Step();
    EXPECT_EQ(s->AnimationName(), "fly");
    a->SetInteger("state", 2);  // no such animation: the body keeps flying
    Step();
    EXPECT_EQ(s->AnimationName(), "fly");
    EXPECT_EQ(ErrorCount(), 0u);
}

}  // namespace
}  // namespace engine

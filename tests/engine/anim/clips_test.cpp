// Clips: events called by name at their times, curves written to objects, blends, sprite
// swaps through a content template.
#include "anim_fixture.h"

namespace engine {
namespace {

using testing::AnimFixture;
using testing::EventProbe;
using Calls = std::vector<std::pair<std::string, int>>;

// A power of two keeps the summed time exact, so an event at a loop boundary falls in a
// predictable frame. The tests below that call Step without a length rely on its default, where 15
// frames make a quarter second.
constexpr double kDt = 1.0 / 64.0;

class AnimClipsTest : public AnimFixture {};

// The events are listed out of time order in the description, yet they have to fire in the order
// of their times.
TEST_F(AnimClipsTest, EventsCallMethodsByNameAtTheirTimesOnEveryLoop) {
    // Frames of 1/64 s (exact in binary): 0.26 s falls in frame 17, 0.76 s in frame 49, and
    // the one-second loop brings them back in frames 81 and 113. The event at 0 fires on
    // entry and at each loop (frame 64 ends exactly at 1 s).
    GameObject* go = MakeObject("bird");
    auto* probe = go->AddComponent<EventProbe>();
    Animator* a = MakeAnimator(R"({"clips": {"Flap": {"length": 1, "events": [
            {"time": 0.76, "function": "OnText", "argument": "down"},
            {"time": 0.26, "function": "OnValue", "argument": 7},
            {"time": 0, "function": "OnStep"},
            {"time": 0.5, "function": "NoSuchMethod"}]}},
        "states": [{"name": "Fly", "clip": "Flap"}]})",
                               go);
    Step(113, kDt);
    EXPECT_EQ(probe->calls, (Calls{{"OnStep", 1},
                                   {"OnValue 7", 17},
                                   {"OnText down", 49},
                                   {"OnStep", 64},
                                   {"OnValue 7", 81},
                                   {"OnText down", 113}}));
    // State time passes 0.5 s twice, in frames 32 and 96, but the missing method is reported only
    // once.
    EXPECT_EQ(Lines(LogLevel::Warning, "\"NoSuchMethod\" has no receiver").size(), 1u);

    // Restarted at half speed: 0.26 s of state time takes 34 frames.
    probe->calls.clear();
    // Play goes back to the start of the state, so the event at 0 fires again in the next frame,
    // 114. Each frame now adds 1/128 s: 33 frames give 0.258 s and 34 give 0.266 s, which puts the
    // event at 0.26 s in frame 113 + 34 = 147.
    a->Play("Fly", 0, 0.0f);
    a->SetSpeed(0.5f);
    Step(34, kDt);
    EXPECT_EQ(probe->calls, (Calls{{"OnStep", 114}, {"OnValue 7", 147}}));
}

// The event sits at the very end of the clip, so reaching the end has to fire it even though no
// loop follows.
TEST_F(AnimClipsTest, EventsOfANonLoopingStateFireOnceAndNotWhileOff) {
    GameObject* go = MakeObject("coin");
    auto* probe = go->AddComponent<EventProbe>();
    Animator* a = MakeAnimator(R"({"clips": {"Pop": {"length": 0.5, "loop": false,
            "events": [{"time": 0.5, "function": "OnStep"}]}},
        "states": [{"name": "Pop", "clip": "Pop"}]})",
                               go);
    // 20 frames are 0.3125 s, short of the event at 0.5 s.
    Step(20, kDt);
    a->SetEnabled(false);
    Step(40, kDt);
    EXPECT_TRUE(probe->calls.empty());
    a->SetEnabled(true);  // starts over: 0.5 s is 32 frames later
    // Enabled after frame 60, the state needs 32 frames from its start, hence frame 92. Had it
    // resumed where it stopped, the call would come after 12 frames, in frame 72. The remaining
    // frames would hold further calls if the clip looped.
    Step(120, kDt);
    EXPECT_EQ(probe->calls, (Calls{{"OnStep", 92}}));
}

TEST_F(AnimClipsTest, CurvesDriveTransformsColoursAndChildren) {
    GameObject* go = MakeObject("coin");
    auto* sprite = go->AddComponent<SpriteRenderer>();
    // The "path" in the clip finds this child by its name, relative to the object that carries the
    // animator.
    GameObject* glow = MakeObject("Glow", go);
    // No curve drives y, so this value shows whether writing position.x disturbs the rest of the
    // vector.
    go->transform()->SetLocalPosition({0, 3, 0});
    MakeAnimator(R"({"clips": {"Spin": {"length": 1, "curves": [
            {"property": "position.x", "keys": [[0, 0], [1, 2]]},
            {"property": "rotation.z", "keys": [[0, 0], [1, 90]]},
            {"property": "scale", "keys": [[0, [1, 1]], [1, [3, 2]]]},
            {"property": "color.a", "keys": [[0, 1], [1, 0]]},
            {"path": "Glow", "property": "active", "keys": [[0, true], [0.5, false]]}]}},
        "states": [{"name": "Spin", "clip": "Spin"}]})",
                 go);
    Step(15);  // 0.25 s
    Transform* t = go->transform();
    // A quarter of the way between the keys: 0.25 * 2 = 0.5 here, 0.25 * 90 = 22.5 for the
    // rotation, 1 + 0.25 * 2 = 1.5 for the x scale and 1 - 0.25 = 0.75 for alpha.
    EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(t->localPosition().y, 3.0f);  // not animated: left alone
    EXPECT_NEAR(t->localEulerAngles().z, 22.5f, 1e-3f);
    EXPECT_NEAR(t->localScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(t->localScale().y, 1.25f, 1e-4f);
    // The scale keys have two components, so z keeps its value.
    EXPECT_FLOAT_EQ(t->localScale().z, 1.0f);
    EXPECT_NEAR(sprite->color().a, 0.75f, 1e-4f);
    EXPECT_FLOAT_EQ(sprite->color().r, 1.0f);
    EXPECT_TRUE(glow->activeSelf());
    Step(20);  // 0.583 s
    // An on/off curve has nothing between its keys: it holds true until the key at 0.5 s and then
    // switches.
    EXPECT_FALSE(glow->activeSelf());
}

TEST_F(AnimClipsTest, ATransitionWithADurationBlendsTheTwoStates) {
    GameObject* go = MakeObject("boss");
    Animator* a = MakeAnimator(R"({"parameters": [{"name": "state", "type": "Int"}],
        "clips": {"Left": {"curves": [{"property": "position.x", "keys": [[0, 0], [1, 0]]}]},
                  "Right": {"curves": [{"property": "position.x", "keys": [[0, 10], [1, 10]]}]}},
        "states": [{"name": "Fly", "clip": "Left"}, {"name": "Fire", "clip": "Right"}],
        "transitions": [{"from": "Any", "to": "Fire", "duration": 0.5,
                         "conditions": [{"parameter": "state", "mode": "Equals", "threshold": 1}]}]})",
                               go);
    // Lets the animator settle in Fly first, so that the transition has a running state to blend
    // from.
    Step();
    a->SetInteger("state", 1);
    Step();  // the transition starts
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_EQ(a->GetNextAnimatorStateInfo(0).name, "Fire");
    Step(15);  // a quarter second into the half-second blend
    // Half of the blend is done, so x is 0.5 * 0 + 0.5 * 10 = 5. Both clips hold a constant, which
    // leaves the blend weight as the only thing that moves x.
    EXPECT_NEAR(go->transform()->localPosition().x, 5.0f, 1e-3f);
    // Brings the blend to 31 frames, one more than the half second needs, so rounding cannot leave
    // it just short of its end.
    Step(16);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_EQ(StateOf(a), "Fire");
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 10.0f);
}

TEST_F(AnimClipsTest, ALayerBlendsOverTheOneBelowByItsWeight) {
    GameObject* go = MakeObject("ship");
    Animator* a = MakeAnimator(R"({"clips": {
            "Low": {"curves": [{"property": "position.x", "keys": [[0, 2], [1, 2]]},
                               {"property": "position.y", "keys": [[0, 1], [1, 1]]}]},
            "High": {"curves": [{"property": "position.x", "keys": [[0, 6], [1, 6]]}]}},
        "layers": [{"states": [{"name": "Base", "clip": "Low"}]},
                   {"name": "Overlay", "weight": 0.25, "states": [{"name": "Top", "clip": "High"}]}]})",
                               go);
    Step();
    // The overlay moves the base value a quarter of the way to its own: 2 + 0.25 * (6 - 2) = 3. At
    // full weight, further down, it replaces the base and gives 6.
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().y, 1.0f);  // only the base animates it
    EXPECT_EQ(a->GetLayerName(1), "Overlay");
    a->SetLayerWeight(1, 1.0f);
    Step();
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 6.0f);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(1).name, "Top");
}

// The clip, its speed and the sprites come from content files here, so this also covers finding an
// animator's controller through a template.
TEST_F(AnimClipsTest, ATemplateSwapsSpritesOnItsOwnRenderer) {
    GameObject* coin = Instantiate(Resources::Load<GameObject>("Templates/SwapCoin"));
    ASSERT_NE(coin, nullptr);
    auto* renderer = coin->GetComponent<SpriteRenderer>();
    Step();
    EXPECT_EQ(renderer->sprite()->name(), "Art/Test/Red");
    Step(15);  // at speed 2, half a second into the clip
    EXPECT_EQ(renderer->sprite()->name(), "Art/Test/Blue");
    EXPECT_EQ(ErrorCount(), 0u);
}

}  // namespace
}  // namespace engine

// State machines: transitions on each parameter kind, triggers, exit times, Any State,
// speed, enabling, Play and the state info.
#include <functional>

#include "anim_fixture.h"

namespace engine {
namespace {

using testing::AnimFixture;

// Adds nothing to AnimFixture; it only gives these tests a suite name of their own. The expected
// times below count a step as a sixtieth of a second, so Step(6) moves a clock at normal speed by
// 0.1 s.
class AnimStateMachineTest : public AnimFixture {};

// Idle -> Target when `condition` holds; every case has one satisfying and one failing input.
TEST_F(AnimStateMachineTest, EachConditionKindGatesItsTransition) {
    // `miss` must leave the condition false and `hit` must make it true. Each default fails its
    // condition as well, such as 5 for "Less than 2" or 2 for "NotEqual 2", so nothing but `hit`
    // can open the transition.
    struct Case {
        const char* type;
        // Pasted into the document without quotes, so it has to be a complete JSON value of the
        // parameter's type.
        const char* defaultValue;  // JSON
        const char* condition;     // JSON
        std::function<void(Animator&)> miss;
        std::function<void(Animator&)> hit;
    };
    // The ordered comparisons miss exactly on the threshold: Greater 2 fails at 2 and passes at 3,
    // and Less 0.5 fails at 0.5 and passes at 0.49. A comparison that let equality through would
    // fail here.
    const Case cases[] = {
        {"Int", "0", R"({"parameter": "p", "mode": "Equals", "threshold": 2})",
         [](Animator& a) { a.SetInteger("p", 3); }, [](Animator& a) { a.SetInteger("p", 2); }},
        {"Int", "2", R"({"parameter": "p", "mode": "NotEqual", "threshold": 2})",
         [](Animator& a) { a.SetInteger("p", 2); }, [](Animator& a) { a.SetInteger("p", -2); }},
        {"Int", "0", R"({"parameter": "p", "mode": "Greater", "threshold": 2})",
         [](Animator& a) { a.SetInteger("p", 2); }, [](Animator& a) { a.SetInteger("p", 3); }},
        {"Int", "5", R"({"parameter": "p", "mode": "Less", "threshold": 2})",
         [](Animator& a) { a.SetInteger("p", 2); }, [](Animator& a) { a.SetInteger("p", 1); }},
        {"Float", "0", R"({"parameter": "p", "mode": "Greater", "threshold": 0.5})",
         [](Animator& a) { a.SetFloat("p", 0.5f); }, [](Animator& a) { a.SetFloat("p", 0.51f); }},
        {"Float", "1", R"({"parameter": "p", "mode": "Less", "threshold": 0.5})",
         [](Animator& a) { a.SetFloat("p", 0.5f); }, [](Animator& a) { a.SetFloat("p", 0.49f); }},
        {"Bool", "false", R"({"parameter": "p", "mode": "If"})",
         [](Animator& a) { a.SetBool("p", false); }, [](Animator& a) { a.SetBool("p", true); }},
        {"Bool", "true", R"({"parameter": "p", "mode": "IfNot"})",
         [](Animator& a) { a.SetBool("p", true); }, [](Animator& a) { a.SetBool("p", false); }},
        {"Trigger", "false", R"({"parameter": "p", "mode": "If"})",
         [](Animator& a) { a.ResetTrigger("p"); }, [](Animator& a) { a.SetTrigger("p"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.condition);
        const std::string json = std::string(R"({"parameters": [{"name": "p", "type": ")") +
                                 c.type + R"(", "default": )" + c.defaultValue + R"(}],
            "states": [{"name": "Idle"}, {"name": "Target"}],
            "transitions": [{"from": "Idle", "to": "Target", "conditions": [)" +
                                 c.condition + "]}]}";
        Animator* a = MakeAnimator(json);
        c.miss(*a);
        // Several steps, so that a transition firing late is caught as well as one firing at once.
        Step(3);
        EXPECT_EQ(StateOf(a), "Idle");
        c.hit(*a);
        // A single step has to be enough: conditions are tested on the next update after the
        // parameter changes.
        Step();
        EXPECT_EQ(StateOf(a), "Target");
        // Each case builds its own animator, so the finished one is removed rather than stepped
        // along with the later cases.
        Destroy(a->gameObject());
    }
}

TEST_F(AnimStateMachineTest, ATriggerIsConsumedByTheOneTransitionThatUsesIt) {
    // Both directions test the same trigger: a trigger left set would bounce every frame.
    Animator* a = MakeAnimator(R"({
        "parameters": [{"name": "go", "type": "Trigger"}, {"name": "other", "type": "Trigger"}],
        "states": [{"name": "Idle"}, {"name": "Moving"}],
        "transitions": [
          {"from": "Idle", "to": "Moving", "conditions": [{"parameter": "go"}]},
          {"from": "Moving", "to": "Idle", "conditions": [{"parameter": "go"}, {"parameter": "other"}]}]})");
    a->SetTrigger("go");
    // The first step takes Idle to Moving and the other four give a leftover trigger time to act.
    // Moving also waits for "other", so the state alone would not reveal a leftover "go"; reading
    // it through GetBool does.
    Step(5);
    EXPECT_EQ(StateOf(a), "Moving");
    EXPECT_FALSE(a->GetBool("go"));

    // A trigger whose transition cannot fire yet stays set until it can.
    a->SetTrigger("other");
    Step(3);
    EXPECT_EQ(StateOf(a), "Moving");
    EXPECT_TRUE(a->GetBool("other"));
    // Now both conditions of Moving -> Idle hold. The one transition uses up both triggers,
    // including "other", which was set several steps earlier.
    a->SetTrigger("go");
    Step();
    EXPECT_EQ(StateOf(a), "Idle");
    EXPECT_FALSE(a->GetBool("go"));
    EXPECT_FALSE(a->GetBool("other"));

    a->SetTrigger("go");
    // Withdrawn before any step has seen it, so the transition out of Idle never finds it set.
    a->ResetTrigger("go");
    Step(3);
    EXPECT_EQ(StateOf(a), "Idle");
}

TEST_F(AnimStateMachineTest, ExitTimes) {
    // Once: a half-second clip that does not loop, left at its end. Loop: a one-second loop
    // left at normalised time 0.5 once "leave" is set.
    Animator* a = MakeAnimator(R"({
        "parameters": [{"name": "leave", "type": "Bool"}],
        "clips": {"Half": {"length": 0.5, "loop": false}, "Second": {"length": 1}},
        "states": [{"name": "Once", "clip": "Half"}, {"name": "Loop", "clip": "Second"}, {"name": "Done"}],
        "transitions": [
          {"from": "Once", "to": "Loop", "hasExitTime": true, "exitTime": 1},
          {"from": "Loop", "to": "Done", "exitTime": 0.5, "conditions": [{"parameter": "leave"}]}]})");
    // Normalised time is 0.483 / 0.5, about 0.97, just short of the exit time of 1.
    Step(29);  // 0.483 s
    EXPECT_EQ(StateOf(a), "Once");
    EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).loop);
    Step(2);  // 0.517 s
    ASSERT_EQ(StateOf(a), "Loop");
    // Loop runs on its own clock instead of inheriting the 0.5 s spent in Once. The bound leaves
    // room for a step or two, each worth about 0.017 here.
    const float entered = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
    EXPECT_LT(entered, 0.05f);

    // Set after the first crossing of 0.5: the transition waits for the next one.
    Step(40);
    // Loop is now at about 0.67 of its first round, so 0.5 has been passed with the condition
    // false. The transition gives only an "exitTime", without "hasExitTime", and is still expected
    // to wait for 1.5.
    a->SetBool("leave", true);
    Step(40);  // normalised about 1.35
    EXPECT_EQ(StateOf(a), "Loop");
    Step(20);  // past 1.5
    EXPECT_EQ(StateOf(a), "Done");
}

TEST_F(AnimStateMachineTest, AnyStateTransitionsWinAndDoNotRestartTheirOwnState) {
    Animator* a = MakeAnimator(R"({
        "parameters": [{"name": "run", "type": "Bool"}, {"name": "dead", "type": "Bool"},
                       {"name": "hit", "type": "Trigger"}],
        "states": [{"name": "Idle"}, {"name": "Run"}, {"name": "Hit"}, {"name": "Dead"}],
        "transitions": [
          {"from": "Idle", "to": "Run", "conditions": [{"parameter": "run"}]},
          {"from": "Run", "to": "Idle", "conditions": [{"parameter": "run", "mode": "IfNot"}]},
          {"from": "Hit", "to": "Run", "hasExitTime": true, "exitTime": 0.5},
          {"from": "Any", "to": "Hit", "conditions": [{"parameter": "hit"}]},
          {"from": "Any", "to": "Dead", "conditions": [{"parameter": "dead"}]}]})");
    // "run" stays true for the whole test, so Run -> Idle never applies and Run is where Hit
    // returns to.
    a->SetBool("run", true);
    Step();
    ASSERT_EQ(StateOf(a), "Run");
    a->SetTrigger("hit");
    Step();
    EXPECT_EQ(StateOf(a), "Hit");
    // Hit has no clip and is timed as if it were one second long. Its exit time of 0.5 therefore
    // takes about 30 steps, and 35 leave a margin.
    Step(35);
    EXPECT_EQ(StateOf(a), "Run");

    // Unlike the trigger, this Bool stays true, so the Any State condition holds in every later
    // step. If Dead could enter itself again, its clock would keep falling back to 0; instead it
    // reaches roughly 29 / 60, or 0.48.
    a->SetBool("dead", true);
    Step(30);
    EXPECT_EQ(StateOf(a), "Dead");
    EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.45f);
}

TEST_F(AnimStateMachineTest, SpeedTimeScaleAndEnabling) {
    // The exit time of 5 lies beyond any clock reached here, so the animators stay in Idle and
    // `time` keeps measuring the same state.
    const char* json = R"({"parameters": [{"name": "mult", "type": "Float", "default": 1}],
        "clips": {"Second": {"length": 1}},
        "states": [{"name": "Idle", "clip": "Second", "speedParameter": "mult"}, {"name": "Other"}],
        "transitions": [{"from": "Idle", "to": "Other", "exitTime": 5}]})";
    Animator* a = MakeAnimator(json);
    auto time = [&] { return a->GetCurrentAnimatorStateInfo(0).normalizedTime; };
    Step(12);
    EXPECT_NEAR(time(), 0.2f, 1e-4f);
    // The animator's speed multiplies the step: six steps at double speed add 0.2.
    a->SetSpeed(2.0f);
    Step(6);
    EXPECT_NEAR(time(), 0.4f, 1e-4f);
    // The state's speed parameter multiplies with the animator's speed: 2 x 0.5 = 1, so six steps
    // add only 0.1.
    a->SetFloat("mult", 0.5f);
    Step(6);
    EXPECT_NEAR(time(), 0.5f, 1e-4f);
    a->SetSpeed(0.0f);
    Step(10);
    EXPECT_NEAR(time(), 0.5f, 1e-4f);

    // Switched off it stands still; switched on again it starts over with fresh parameters.
    a->SetSpeed(1.0f);
    // The reset can be seen while the animator is still off: its clock reads 0 and "mult" is back
    // at its default of 1.
    a->SetEnabled(false);
    Step(10);
    EXPECT_NEAR(time(), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(a->GetFloat("mult"), 1.0f);
    a->SetFloat("mult", 3.0f);  // set while off: kept
    a->SetEnabled(true);
    // Six steps at triple speed give 0.3. Had enabling reset the parameters a second time, this
    // would be 0.1.
    Step(6);
    EXPECT_NEAR(time(), 0.3f, 1e-4f);

    Animator* kept = MakeAnimator(json);
    // With this set, the clock survives deactivation: 0.1 before, nothing while inactive and 0.1
    // after make 0.2. Without it the result would be 0.1.
    kept->keepAnimatorStateOnDisable = true;
    Step(6);
    kept->gameObject()->SetActive(false);
    Step(6);
    kept->gameObject()->SetActive(true);
    Step(6);
    EXPECT_NEAR(kept->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-4f);

    // Time scale 0 freezes scaled animators only.
    Animator* unscaled = MakeAnimator(json);
    unscaled->updateMode = AnimatorUpdateMode::UnscaledTime;
    Time::SetTimeScale(0.0f);
    // Read afresh because `a` kept running at triple speed during the 18 steps above and now
    // stands at about 1.2.
    const float before = time();
    Step(6);
    EXPECT_FLOAT_EQ(time(), before);
    EXPECT_NEAR(unscaled->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-4f);
}

// Switches other animators off and on from an animation event.
class AnimatorSwitch : public Behaviour {
    // A test component whose method is called by name from a clip event. That lets enabled states
    // change while animators are being updated, not between steps.
    ENGINE_BEHAVIOUR(AnimatorSwitch, Behaviour)

public:
    // The registered name has to match the "function" of the clip event, which is how the event
    // finds the method.
    static void DeclareMethods(MethodRegistrar<AnimatorSwitch>& m) {
        m("OnSwitch", &AnimatorSwitch::OnSwitch);
    }
    void OnSwitch() {
        off->SetEnabled(false);
        on->SetEnabled(true);
    }
    // Neither pointer is owned or checked, so the test must set both before the event fires.
    Animator* off = nullptr;
    Animator* on = nullptr;
};

TEST_F(AnimStateMachineTest, PooledAnimatorsSwitchedOnAndOffKeepTheirOwnClocks) {
    const char* json = R"({"clips": {"Second": {"length": 1}},
        "states": [{"name": "Idle", "clip": "Second"}, {"name": "Other"}],
        "transitions": [{"from": "Idle", "to": "Other", "exitTime": 5}]})";
    auto time = [](const Animator* a) { return a->GetCurrentAnimatorStateInfo(0).normalizedTime; };
    std::vector<Animator*> pool;
    for (int i = 0; i < 64; ++i) pool.push_back(MakeAnimator(json));
    Step(6);
    // Switching off every second animator resets its clock, while the odd ones run on to 0.2.
    for (int i = 0; i < 64; i += 2) pool[i]->gameObject()->SetActive(false);
    Step(6);
    // The halves swap between two updates. Even animators restart and reach 0.1, where a kept
    // clock would give 0.2; odd ones are reset to 0 and stay there.
    for (int i = 0; i < 64; ++i) pool[i]->gameObject()->SetActive(i % 2 == 0);
    Step(6);
    for (int i = 0; i < 64; ++i) {
        EXPECT_NEAR(time(pool[i]), i % 2 == 0 ? 0.1f : 0.0f, 1e-4f) << i;
    }

    // An event that switches one animator off and another on in the middle of the update:
    // the one switched off does not advance in that frame, the one switched on starts next
    // frame.
    GameObject* go = MakeObject("switch");
    auto* sw = go->AddComponent<AnimatorSwitch>();
    // This animator shares its object with the switch, so its event reaches that component. The
    // event time of 0.05 s falls on the third step.
    MakeAnimator(R"({"clips": {"Tick": {"length": 1,
            "events": [{"time": 0.05, "function": "OnSwitch"}]}},
        "states": [{"name": "Tick", "clip": "Tick"}]})",
                 go);
    sw->off = MakeAnimator(json);
    // Keeps the clock when switched off; otherwise it would drop to 0 and could not be compared
    // with `before`.
    sw->off->keepAnimatorStateOnDisable = true;
    sw->on = MakeAnimator(json);
    sw->on->SetEnabled(false);
    // Two steps reach 0.033 s, still ahead of the event.
    Step(2);
    const float before = time(sw->off);
    Step(1);  // the event fires
    EXPECT_FALSE(sw->off->enabled());
    EXPECT_FLOAT_EQ(time(sw->off), before);
    EXPECT_NEAR(time(sw->on), 0.0f, 1e-4f);
    // The animator switched on counts these six steps and nothing from the frame of the event.
    Step(6);
    EXPECT_FLOAT_EQ(time(sw->off), before);
    EXPECT_NEAR(time(sw->on), 0.1f, 1e-4f);
}

TEST_F(AnimStateMachineTest, PlayJumpsAndStateInfoNamesTheState) {
    Animator* a = MakeAnimator(R"({"layers": [{"name": "Body",
        "states": [{"name": "Idle"}, {"name": "Attack"}]}]})");
    Step(6);
    // Play takes effect at once, so the state info can be read without a step. The last argument
    // is the normalised start time.
    a->Play("Attack", -1, 0.25f);
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Attack"));
    // A state answers to its short name and to its path, which is the layer's name, a dot and the
    // state's name. Each form has a hash of its own.
    EXPECT_TRUE(info.IsName("Body.Attack"));
    EXPECT_FALSE(info.IsName("Idle"));
    EXPECT_FALSE(info.IsName("Body.Idle"));
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Attack"));
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Body.Attack"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.25f);

    // Playing the current state again keeps its time; an unknown state changes nothing.
    Step(6);
    a->Play("Attack");
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.35f, 1e-4f);
    a->Play("Nowhere");
    EXPECT_EQ(StateOf(a), "Attack");
    EXPECT_EQ(Lines(LogLevel::Warning, "Nowhere").size(), 1u);

    a->Play(Animator::StringToHash("Idle"));
    EXPECT_EQ(StateOf(a), "Idle");
}

TEST_F(AnimStateMachineTest, WrongParametersWarnOnceAndChangeNothing) {
    Animator* a = MakeAnimator(R"({"parameters": [{"name": "state", "type": "Int"}],
        "states": [{"name": "Idle"}]})");
    // Repeated calls must still leave one warning per parameter, or a script making the same
    // mistake every frame would flood the log.
    for (int i = 0; i < 3; ++i) {
        a->SetBool("state", true);
        a->SetInteger("missing", 4);
    }
    EXPECT_EQ(a->GetInteger("state"), 0);
    EXPECT_EQ(Lines(LogLevel::Warning, "\"state\" is of another type").size(), 1u);
    EXPECT_EQ(Lines(LogLevel::Warning, "\"missing\" does not exist").size(), 1u);

    // A hash reaches the same parameter as its name, and the earlier warnings do not block a call
    // of the right type.
    a->SetInteger(Animator::StringToHash("state"), 3);
    EXPECT_EQ(a->GetInteger("state"), 3);
}

TEST_F(AnimStateMachineTest, SwappingTheControllerRestartsInItsDefaultState) {
    Animator* a = MakeAnimator(R"({"parameters": [{"name": "state", "type": "Int"}],
        "states": [{"name": "Idle"}, {"name": "Up"}],
        "transitions": [{"from": "Idle", "to": "Up", "conditions": [{"parameter": "state", "mode": "Equals", "threshold": 1}]}]})");
    a->SetInteger("state", 1);
    Step();
    ASSERT_EQ(StateOf(a), "Up");
    a->SetRuntimeAnimatorController(
        Controller(R"({"parameters": [{"name": "state", "type": "Int", "default": 7}],
        "defaultState": "Second", "states": [{"name": "First"}, {"name": "Second"}]})"));
    // Checked without a step, so the swap itself must rebuild the state. "Second" wins although
    // "First" is listed before it, and the old value 1 gives way to the new default 7 even though
    // the parameter's name is the same.
    EXPECT_EQ(StateOf(a), "Second");
    EXPECT_EQ(a->GetInteger("state"), 7);
}

}  // namespace
}  // namespace engine

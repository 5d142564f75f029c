/*
 * Drives small UI and effect behaviours through simulated frames and checks what they leave on
 * their objects: sprites, label texts, scales, colours, active flags and particle positions. Time
 * moves on through Step, so waits are written as frame counts at 60 per second. Where a behaviour
 * needs its fields filled before it switches on, the test keeps the object inactive, adds and
 * fills the component, then activates it. Behaviours expected to remove themselves are watched
 * through a Ref instead of the raw pointer.
 */
#include <gtest/gtest.h>

#include "core/simple_pool.h"
#include "core/ui_helpers.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

namespace {

class UiHelpersTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The pool is reached through static calls and is not tied to one test, so copies left by
        // an earlier test could spoil the stack counts checked below.
        SimplePool::ClearPool();
    }
    // Frames until `done`, or -1.
    int FramesUntil(const std::function<bool()>& done, int maxFrames = 600) {
        // Each round steps before it asks, so a condition that already holds still costs one frame
        // and gives 1, not 0. Running out of frames (10 s at the default 600) gives -1, which is
        // far from any count a caller expects.
        for (int i = 1; i <= maxFrames; ++i) {
            Step();
            if (done()) return i;
        }
        return -1;
    }
};

// An effect template whose particle system lives 2 s after a 0.5 s start delay.
engine::GameObject* EffectTemplate(bool fromParticle, float lifeTime) {
    engine::GameObject* prefab = engine::GameObject::Create("Spark", engine::Scene::Prototypes());
    auto* system = prefab->AddComponent<engine::ParticleSystem>();
    system->main().startLifetime = 2.0f;
    system->main().startDelay = 0.5f;
    // With playOnAwake off, a playing system on a spawned copy shows that something else in the
    // activation started it.
    system->main().playOnAwake = false;
    auto* timeOut = prefab->AddComponent<ParticleTimeOut>();
    timeOut->getTimeLifeFromParticle = fromParticle;
    timeOut->lifeTime = lifeTime;
    return prefab;
}

TEST_F(UiHelpersTest, ParticleTimeOutReturnsToThePoolAfterItsLifetimeOnEachActivation) {
    struct Case {
        const char* name;
        bool fromParticle;
        float lifeTime;
        int frames;  // 1/60 s frames from the spawn to the return
    };
    // The first case adds the 2 s lifetime to the 0.5 s delay: 2.5 s times 60 is 150 frames, and
    // the 1 s lifeTime is ignored. The second uses that 1 s, which is 60 frames.
    const Case cases[] = {{"start lifetime + start delay", true, 1.0f, 150},
                          {"own lifeTime", false, 1.0f, 60}};
    for (const Case& c : cases) {
        engine::GameObject* prefab = EffectTemplate(c.fromParticle, c.lifeTime);
        // A stack count of 1 after the second round also shows reuse: had Spawn made a fresh copy
        // while the first lay in the pool, two would be there at the end.
        for (int activation = 0; activation < 2; ++activation) {
            engine::GameObject* copy = SimplePool::Spawn(prefab);
            EXPECT_TRUE(copy->GetComponent<engine::ParticleSystem>()->isPlaying()) << c.name;
            const int frames = FramesUntil([&] { return !copy->activeSelf(); });
            EXPECT_NEAR(frames, c.frames, 1) << c.name << " activation " << activation;
            EXPECT_EQ(SimplePool::GetStackCount(prefab), 1) << c.name;
        }
    }
}

TEST_F(UiHelpersTest, AnimationSimpleStepsThroughItsSpritesAndWraps) {
    auto* renderer = MakeWith<engine::SpriteRenderer>("Flame");
    // The placeholders have the same size, so identity alone tells them apart in the search below;
    // the expected sequence needs three distinct sprites.
    std::vector<engine::SpritePtr> art = {engine::Sprites::Placeholder(8, 8),
                                          engine::Sprites::Placeholder(8, 8),
                                          engine::Sprites::Placeholder(8, 8)};
    auto* animation = renderer->gameObject()->AddComponent<AnimationSimple>();
    for (const auto& sprite : art) {
        animation->sprites.emplace_back();
        animation->sprites.back().Set(sprite);
    }
    animation->aniSpeed = 0.1f;
    std::vector<int> shown;
    // Changes at 0.1, 0.2, 0.3 and 0.4 s fall inside the run and the one at 0.5 s stays outside.
    // The first change shows index 1, not index 0.
    for (int frame = 0; frame < 28; ++frame) {  // 0.47 s
        Step();
        const auto it = std::find(art.begin(), art.end(), renderer->sprite());
        const int index = it == art.end() ? -1 : static_cast<int>(it - art.begin());
        // A sprite is recorded when it differs from the last one noted, so the list holds the
        // order of changes and not one entry per frame. A sprite from outside the art counts as
        // -1.
        if (shown.empty() || shown.back() != index) shown.push_back(index);
    }
    EXPECT_EQ(shown, (std::vector<int>{-1, 1, 2, 0, 1}));  // nothing set at first, then every 0.1 s

    // Without a sprite renderer it removes itself.
    auto* lone = MakeWith<AnimationSimple>("Nothing");
    // The raw pointer must not be used once the behaviour has removed itself; the Ref turns false
    // instead.
    const engine::Ref<AnimationSimple> ref(lone);
    Step();
    EXPECT_FALSE(ref);
}

TEST_F(UiHelpersTest, TextTweenCountsOnUnscaledTimeWhilePaused) {
    engine::GameObject* object = MakeObject("Score");
    object->AddComponent<engine::RectTransform>();
    auto* label = object->AddComponent<engine::Text>();
    auto* counter = object->AddComponent<TextTween>();
    // At scale 0 scaled time stands still, so any progress of the counter has to come from
    // unscaled time.
    engine::Time::SetTimeScale(0.0f);
    counter->Init(100, 250, 1.0f);
    counter->PlayTween(0.0f);
    EXPECT_EQ(label->text(), "100");
    // Thirty frames are half of the 1 s run. The checks ask for a value strictly between the ends,
    // which leaves the easing curve open; the 31 further frames make 61 and pass the end.
    Step(30);
    const int halfway = std::stoi(label->text());
    EXPECT_GT(halfway, 100);
    EXPECT_LT(halfway, 250);
    Step(31);
    EXPECT_EQ(label->text(), "250");

    counter->Init(7, 7, 1.0f);  // equal values are just shown
    // No Step follows before the check, so the 0.5 s delay must not hold back the text when both
    // values are equal.
    counter->PlayTween(0.5f);
    EXPECT_EQ(label->text(), "7");

    // No label anywhere: one error line and the behaviour removes itself.
    auto* bare = MakeWith<TextTween>("Bare");
    const engine::Ref<TextTween> ref(bare);
    bare->Init(1, 2, 1.0f);
    bare->PlayTween(0.0f);
    Step();
    EXPECT_EQ(ErrorCount("TextTween null"), 1u);
    EXPECT_FALSE(ref);
}

TEST_F(UiHelpersTest, TabButtonSelectsOnlyWhileItsSelectedLookIsHidden) {
    engine::GameObject* tab = MakeObject("CoinTab");
    // Switched off while it is built, so the button, both looks and the component are all in place
    // when the tab first becomes active.
    tab->SetActive(false);
    tab->AddComponent<engine::RectTransform>();
    auto* button = tab->AddComponent<engine::Button>();
    auto* change = tab->AddComponent<ButtonChangeObject>();
    change->active = MakeObject("Selected", tab);
    change->disActive = MakeObject("Plain", tab);
    tab->SetActive(true);
    std::vector<std::string> calls;
    change->Init([&](ButtonChangeObject*) { calls.push_back("on"); },
                 [&](ButtonChangeObject*) { calls.push_back("off"); });
    // Puts the tab in its unselected state without running an action: the list still holds a
    // single "on" after the click that follows.
    change->UpdateUI(false);
    EXPECT_EQ(change->Button(), button);

    button->onClick.Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"on"});
    EXPECT_TRUE(change->active->activeSelf());
    EXPECT_FALSE(change->disActive->activeSelf());
    button->onClick.Invoke();  // already selected: nothing
    EXPECT_EQ(calls.size(), 1u);
    change->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"on", "off"}));
    EXPECT_FALSE(change->active->activeSelf());
}

// The store's tab actions may set up the tab again from inside the action, replacing the
// stored action while it runs.
TEST_F(UiHelpersTest, TabActionMayInitItsButtonAgain) {
    auto* change = MakeWith<ButtonChangeObject>("CoinTab");
    change->active = MakeObject("Selected", change->gameObject());
    change->disActive = MakeObject("Plain", change->gameObject());
    std::vector<std::string> calls;
    for (bool isActive : {true, false}) {
        // Long enough to live on the heap, so reading it from a destroyed action is caught.
        const std::string tag = std::string(isActive ? "on" : "off") + std::string(40, '.');
        auto action = [&calls, tag](ButtonChangeObject* self) {
            // Replacing the actions comes before the use of tag on purpose. If the running action
            // were destroyed by Init, the captured string would already be gone on the next line.
            self->Init(nullptr, nullptr);
            calls.push_back(tag);
        };
        change->Init(action, action);
        change->SetActive(isActive);
        EXPECT_EQ(calls.back(), tag);
        EXPECT_EQ(change->active->activeSelf(), isActive);
        // The repeated call must run neither of the old actions, so the count stays at 1 in the
        // first round and 2 in the second.
        change->SetActive(isActive);  // the new, empty actions
        EXPECT_EQ(calls.size(), isActive ? 1u : 2u);
    }
}

TEST_F(UiHelpersTest, ScreenScaleUsesTheWholeNumberQuotientOfTheScreen) {
    struct Case {
        int width, height;
        float factor;
    };
    // The figures fit 16:9, about 1.7778, divided by the whole quotient of the longer side by the
    // shorter: 2340 / 1080 gives 2 and so 0.8889, while 1920 / 1080 gives 1 and leaves 1.7778.
    for (const Case& c :
         {Case{1080, 2340, 0.8889f}, Case{1080, 1920, 1.7778f}, Case{1920, 1080, 1.7778f}}) {
        EXPECT_NEAR(SetScaleByScrean::FactorFor(c.width, c.height), c.factor, 1e-4f)
            << c.width << "x" << c.height;
    }
    engine::Screen::detail::SetSize(1080, 2340);
    auto* scaler = MakeWith<SetScaleByScrean>("Logo");
    // Three frames are 0.05 s, still inside the wait; with five more, 0.133 s have passed and the
    // scale is set. The later 30 frames would reveal a factor applied again.
    Step(3);
    EXPECT_EQ(scaler->transform()->localScale(), engine::Vector3::one());  // waits 0.1 s first
    Step(5);
    EXPECT_NEAR(scaler->transform()->localScale().x, 0.8889f, 1e-4f);
    Step(30);
    EXPECT_NEAR(scaler->transform()->localScale().y, 0.8889f, 1e-4f);  // once only
}

TEST_F(UiHelpersTest, SeekingParticlesMoveTowardTheTargetByAtMostOneUnitTimesForce) {
    auto* system = MakeWith<engine::ParticleSystem>("Coins");
    system->main().simulationSpace = engine::ParticleSystemSimulationSpace::World;
    // Start speed, gravity and emitted velocity are all zero, so any movement comes from the
    // seeking alone.
    system->main().startSpeed = 0.0f;
    system->main().gravityModifier = 0.0f;
    engine::EmitParams far;
    far.position = engine::Vector3(-10, 0, 0);
    far.velocity = engine::Vector3::zero();
    system->Emit(far, 1);
    engine::EmitParams close;
    close.position = engine::Vector3(0, 0.5f, 0);
    close.velocity = engine::Vector3::zero();
    system->Emit(close, 1);
    auto* seek = system->gameObject()->AddComponent<ParticleSeek>();
    seek->SetTarget(MakeObject("Wallet")->transform());
    seek->SetForce(6.0f);
    Step();
    std::vector<engine::Particle> particles = system->GetParticles();
    ASSERT_EQ(particles.size(), 2u);
    // At 1/60 s a frame this is 0.1. The far particle goes from -10 to -9.9; the near one is 0.5
    // away, so it covers half as much, from 0.5 to 0.45.
    const float step = 6.0f * static_cast<float>(kFrame);
    EXPECT_NEAR(particles[0].position.x, -10.0f + step,
                1e-4f);  // a whole unit per second times force
    EXPECT_NEAR(particles[1].position.y, 0.5f - 0.5f * step,
                1e-4f);  // the offset itself when shorter
}

TEST_F(UiHelpersTest, FakeExplosionSendsItsDebrisOutHalfASecondAfterSwitchOn) {
    engine::GameObject* blast = MakeObject("Blast");
    blast->SetActive(false);
    blast->transform()->SetPosition(engine::Vector3(3, 4, 0));
    auto* explosion = blast->AddComponent<ExplosionFake>();
    explosion->autoKill = true;
    explosion->autoKillTime = 0.0f;
    std::vector<engine::SpriteRenderer*> debris;
    for (int i = 0; i < 3; ++i) debris.push_back(MakeWith<engine::SpriteRenderer>("Piece", blast));
    debris[0]->SetColor(engine::Color(1, 0, 0, 0.2f));
    blast->SetActive(true);
    // 29 frames are 0.483 s, just short of the half second; two more make 0.517 s, just past it.
    Step(29);
    EXPECT_FALSE(engine::tween::IsTweening(debris[0]->transform()));
    Step(2);
    for (auto* piece : debris) {
        EXPECT_TRUE(engine::tween::IsTweening(piece->transform()));
        // The pieces must start near the blast's own place at (3, 4), so debris sent out around
        // the world origin would fail here.
        EXPECT_LE((piece->transform()->position() - engine::Vector3(3, 4, 0)).magnitude(), 1.0f);
    }
    EXPECT_GT(debris[0]->color().a, 0.9f);  // made opaque white before fading
    EXPECT_EQ(debris[0]->color().r, 1.0f);
    Step(6 * 60);
    for (auto* piece : debris) EXPECT_EQ(piece->color().a, 0.0f);  // faded within 5 s
}

TEST_F(UiHelpersTest, PreviewShowsExactlyOneChild) {
    engine::GameObject* holder = MakeObject("Ships");
    for (int i = 0; i < 4; ++i) MakeObject("Ship", holder);
    engine::GameObject* viewer = MakeObject("Viewer");
    viewer->SetActive(false);
    // The parent is filled in while the viewer is inactive; each activation in the loop then makes
    // a choice among its children.
    viewer->AddComponent<PreviewControl>()->parent = holder;
    for (int round = 0; round < 5; ++round) {
        viewer->SetActive(true);
        int shown = 0;
        // Counting all four children also catches a ship left visible from an earlier round. Which
        // ship is shown is left open.
        for (int i = 0; i < 4; ++i)
            shown += holder->transform()->GetChild(i)->gameObject()->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        viewer->SetActive(false);
    }
}

}  // namespace

/*
 * Checks how the battle's scenery is chosen, moved, sorted and returned to its pool. Most tests
 * build bare objects under SceneryTest, set their fields, step the engine and read positions,
 * orders or log lines back; the ones at the end load the shipped battle scene and read which
 * background is on. Time scale, the current land and the game's level settings are static state,
 * so they must be set before the objects that read them start. Components are often built on
 * inactive objects, so that their start-up sees finished fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/decor.h"
#include "battle/scene_helpers.h"
#include "battle/scenery.h"
#include "battle/steady_move.h"
#include "battle_fixture.h"
#include "core/context.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "support/engine_fixture.h"

namespace {

using engine::Vector3;

// Scenery on bare objects: a main camera over the 5.4 x 9.6 play field, the null render
// backend (so renderers learn whether they are seen), scripted tilt and the audio manager.
class SceneryTest : public engine::testing::EngineFixture {
protected:
    // The camera and the null backend fix the view that the numbers in the tests rest on: a half
    // height of 4.8 gives 9.6 units, and at 540 x 960 pixels the width is 9.6 x 540 / 960 = 5.4.
    // The audio system is not made here, as only the effect test needs it.
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
        engine::GameObject* camera = MakeObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform()->SetPosition({0, 0, -10});
        camera->AddComponent<engine::Camera>()->SetOrthographicSize(4.8f);
        render_ = std::make_unique<engine::RenderSystem>(engine(), engine::MakeNullBackend(540, 960));
        input_ = std::make_unique<engine::InputSystem>(engine());
    }
    // Time scale and current land are static and would carry over into the next test. The systems
    // were built on the engine, so they go before the base class takes it down.
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        Context::CurrentLand.clear();
        audio_.reset();
        input_.reset();
        render_.reset();
        EngineFixture::TearDown();
    }
    // Queues one input event. The tilt stays in force until the next call, so a test can step for
    // seconds after it.
    void Tilt(float x, float y) { input_->Queue({.kind = engine::InputEvent::Kind::Tilt, .position = {x, y}}); }
    // The added half rounds to the nearest frame. For 0.4 s the product is about 24; without the
    // half, a result a hair below it would be cut to 23.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }
    // Makes a sprite of the given size in world units at 100 pixels a unit: 1.0 x 0.6 becomes a
    // texture of 100 x 60 pixels.
    engine::SpriteRenderer* Sprite(engine::GameObject* object, float width, float height) {
        auto* sprite = object->AddComponent<engine::SpriteRenderer>();
        auto texture = std::make_shared<engine::Texture2D>(static_cast<int>(width * 100), static_cast<int>(height * 100));
        sprite->SetSprite(engine::Sprite::Create(texture, {0, 0, width * 100, height * 100}));
        return sprite;
    }
    std::unique_ptr<engine::AudioSystem> audio_;

private:
    std::unique_ptr<engine::RenderSystem> render_;
    std::unique_ptr<engine::InputSystem> input_;
};

TEST_F(SceneryTest, TheContainerShowsOneBackgroundAndKeepsItForAnIndexOutsideTheList) {
    engine::GameObject* holder = MakeObject("Scenery");
    // Kept inactive until both lists are filled, so the container's start-up finds every entry and
    // can switch it off.
    holder->SetActive(false);
    auto* container = holder->AddComponent<BackgroundContainer>();
    std::vector<engine::GameObject*> shown;
    for (int i = 0; i < 4; ++i) {
        shown.push_back(MakeObject("Background" + std::to_string(i), holder));
        container->backgrounds.emplace_back(shown.back());
    }
    engine::GameObject* extra = MakeObject("Extra", holder);
    // An object of the second list is switched off at the start as well, and choosing a background
    // does not bring it back.
    container->backgroundsObject.emplace_back(extra);
    holder->SetActive(true);
    EXPECT_EQ(BackgroundContainer::InstanceBackground.get(), container);
    for (engine::GameObject* background : shown) EXPECT_FALSE(background->activeSelf());
    EXPECT_FALSE(extra->activeSelf());

    container->ActiveOneBackground(2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shown[i]->activeSelf(), i == 2) << i;
    EXPECT_FALSE(extra->activeSelf());

    // One past the end and one before the start. Each leaves background 2 showing and logs one
    // error with the index and the list's size.
    for (int bad : {4, -1}) {
        container->ActiveOneBackground(bad);
        EXPECT_TRUE(shown[2]->activeSelf()) << bad;
    }
    EXPECT_EQ(ErrorCount("no background 4 of 4"), 1u);
    EXPECT_EQ(ErrorCount("no background -1 of 4"), 1u);
}

// The target is twice the tilt but stops at 0.2: a tilt of 0.025 aims at 0.05, while a full tilt
// of 1 ends at 0.2 and not at 2. Each physics step covers a tenth of what is left, so 3 s are
// ample to settle.
TEST_F(SceneryTest, TheRootDriftsATenthOfTheWayPerPhysicsStepTowardTheTilt) {
    auto* root = MakeWith<BackgroundMove>("Background");
    Tilt(1.0f, 0.0f);  // fully right
    StepSeconds(3.0f);
    EXPECT_NEAR(root->transform()->position().x, 0.2f, 1e-4f);
    EXPECT_NEAR(root->transform()->position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(root->temp.x, 0.2f, 1e-6f);

    // One step from 0.2 toward a target of 0.05 (tilt 0.025): 0.2 + 0.1 x (0.05 - 0.2).
    Tilt(0.025f, 0.0f);
    engine::Time::SetTimeScale(0.0f);
    StepSeconds(1.0f);
    EXPECT_NEAR(root->transform()->position().x, 0.2f, 1e-6f) << "no physics step at time scale 0";
    engine::Time::SetTimeScale(1.0f);
    // A frame need not contain a physics step, so up to 3 are tried, stopping at the first one
    // that moves. That leaves exactly one step: 0.2 - 0.1 x 0.15 = 0.185.
    ASSERT_TRUE(StepUntil([&] { return root->transform()->position().x < 0.2f - 1e-6f; }, 3));
    EXPECT_NEAR(root->transform()->position().x, 0.185f, 1e-5f);

    Tilt(0.0f, 0.0f);  // flat
    StepSeconds(3.0f);
    EXPECT_NEAR(root->transform()->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(root->transform()->position().y, 0.0f, 1e-4f);
}

// The scroller starts at y 3 and turns its offsets into world points once: the lower end is 3 - 8
// = -5 and the upper end 3 + 5 = 8. It sinks to the lower end, jumps to the upper one and sinks
// again.
TEST_F(SceneryTest, AScrollerLoopsBetweenItsOffsetsTurnedIntoWorldPoints) {
    engine::GameObject* object = MakeObject("Scroller");
    object->transform()->SetPosition({2, 3, 0});
    auto* scroller = object->AddComponent<BackgroundObject>();
    scroller->speedMove = 4.0f;  // 2 s down to the lower end, 3.25 s for each later pass
    float lowest = 3.0f, highest = 3.0f;
    bool jumped = false;
    // Seven seconds hold the first way down of 8 / 4 = 2 s, one whole pass of 13 / 4 = 3.25 s and
    // part of the next, so the jump is seen twice.
    for (int frame = 0; frame < 60 * 7; ++frame) {
        const float before = object->transform()->position().y;
        Step();
        const Vector3 at = object->transform()->position();
        EXPECT_FLOAT_EQ(at.x, 2.0f);
        lowest = std::min(lowest, at.y);
        highest = std::max(highest, at.y);
        // Movement is downward, so a frame that ends higher than it began must be a jump.
        jumped = jumped || at.y > before;
    }
    // Despite their names, startPos is the lower end and endPos the upper one.
    EXPECT_EQ(scroller->startPos, Vector3(2, -5, 0));
    EXPECT_EQ(scroller->endPos, Vector3(2, 8, 0));
    // The jump comes in the frame the tween ends, so the lowest place seen is the frame before,
    // a hair above the end: the default ease comes to rest there.
    EXPECT_NEAR(lowest, -5.0f, 1e-3f);
    EXPECT_NEAR(highest, 8.0f, 1e-4f);
    EXPECT_TRUE(jumped);
}

TEST_F(SceneryTest, AHiddenBackgroundResumesWhereItStopped) {
    engine::GameObject* background = MakeObject("Background");
    background->AddComponent<BackgroundObjectParent>();
    engine::GameObject* layer = MakeObject("Layer", background);
    layer->AddComponent<BackgroundObject>()->speedMove = 1.0f;
    StepSeconds(1.0f);
    const float hiddenAt = layer->transform()->position().y;
    ASSERT_LT(hiddenAt, -0.1f);

    background->SetActive(false);
    // The layer must neither move while hidden nor make up for the 2 s afterwards. The first step
    // after showing it again may take it only a little further down, less than 0.1.
    StepSeconds(2.0f);
    EXPECT_FLOAT_EQ(layer->transform()->position().y, hiddenAt);

    background->SetActive(true);
    Step();
    EXPECT_LT(layer->transform()->position().y, hiddenAt);
    EXPECT_GT(layer->transform()->position().y, hiddenAt - 0.1f);
}

TEST_F(SceneryTest, ADecorationComesBackAboveTheTopEdgeInsideTheView) {
    struct Case {
        bool isInBound;
        float minX, maxX;  // where it may come back
    };
    // The view's corners: x -2.646 .. 2.646 (viewport 0.01 .. 0.99 of 5.4), top y 4.8.
    const Case cases[] = {{true, -2.646f + 0.5f, 2.646f - 0.5f}, {false, -2.646f, 2.646f}};
    // The inset of 0.5 is half the sprite's width of 1.0: with isInBound the whole sprite has to
    // come back inside the view, without it only the centre does.
    for (const Case& c : cases) {
        engine::GameObject* object = MakeObject("Cloud");
        // Inactive until the sprite, the fields and the position are in place, because the view's
        // limits and the first position are taken when it is switched on.
        object->SetActive(false);
        Sprite(object, 1.0f, 0.6f);
        auto* decor = object->AddComponent<DecorMove>();
        decor->isInBound = c.isInBound;
        decor->Speed = 0.5f;
        object->transform()->SetPosition({0, 8, 0});  // above the view
        object->SetActive(true);
        EXPECT_NEAR(decor->_max.y, 4.8f, 1e-4f);
        // The lower limit lies 12 % of the view's height above the bottom edge: -4.8 + 0.12 x 9.6
        // = -3.648.
        EXPECT_NEAR(decor->_min.y, -4.8f + 0.12f * 9.6f, 1e-4f);

        // A decoration placed above the view is out of sight from the start. The first such
        // finding only clears _isFirst, so the place it was given is kept; later ones send it back
        // to the top.
        Step(3);  // found out of view, then left where it is the first time
        EXPECT_EQ(object->transform()->position(), Vector3(0, 8, 0));
        EXPECT_FALSE(decor->_isFirst);

        float minX = 100.0f, maxX = -100.0f;
        // The x differs from one return to the next, so 40 are collected. Their extremes must stay
        // inside the allowed range and also come within 0.6 of both its ends, which a fixed x
        // could not do.
        for (int pass = 0; pass < 40; ++pass) {
            object->transform()->SetPosition({0, -6, 0});  // below the view
            ASSERT_TRUE(StepUntil([&] { return object->transform()->position().y > 4.8f; }, 4));
            const Vector3 at = object->transform()->position();
            // The sprite comes back with its lower edge on the top of the view: 4.8 plus half its
            // height of 0.6 gives 5.1.
            EXPECT_NEAR(at.y, 4.8f + 0.3f, 1e-4f);
            minX = std::min(minX, at.x);
            maxX = std::max(maxX, at.x);
        }
        EXPECT_GE(minX, c.minX - 1e-4f) << c.isInBound;
        EXPECT_LE(maxX, c.maxX + 1e-4f) << c.isInBound;
        EXPECT_LT(minX, c.minX + 0.6f) << c.isInBound;
        EXPECT_GT(maxX, c.maxX - 0.6f) << c.isInBound;

        // Per frame, times the time scale: 0.5 a frame at scale 1, 0.25 at scale 0.5.
        Step();
        const float top = object->transform()->position().y;
        Step();
        EXPECT_NEAR(object->transform()->position().y, top - 0.5f, 1e-4f);
        engine::Time::SetTimeScale(0.5f);
        Step();
        // Measured from the same top as before: 0.5 at full scale and 0.25 at half scale make
        // 0.75.
        EXPECT_NEAR(object->transform()->position().y, top - 0.75f, 1e-4f);
        engine::Time::SetTimeScale(1.0f);
        // Removed at once, so the next case starts without this cloud in the scene.
        engine::Object::DestroyImmediate(object);
    }
}

// World steps under any parent: a root, a moved, turned and scaled parent, that parent moved
// between steps, and a new parent whose world stamp may equal the old one's (siblings under
// a root changed last).
TEST_F(SceneryTest, ASteadyMoveStepsInWorldUnitsUnderAnyParent) {
    auto expectNear = [](Vector3 a, Vector3 b, const char* what) {
        EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
    };
    const Vector3 step(0.3f, -0.5f, 0.0f);
    // One mover serves all the transforms below on purpose: whatever it remembers of one parent
    // must not be used for the next.
    SteadyMove move;

    engine::Transform* root = MakeObject("root")->transform();
    root->SetPosition({1.0f, 1.0f, 0.0f});
    // The call returns the new world height, here 1.0 - 0.5 = 0.5.
    EXPECT_FLOAT_EQ(move.Step(root, step), 0.5f);
    expectNear(root->position(), {1.3f, 0.5f, 0.0f}, "root");

    engine::GameObject* top = MakeObject("top");
    engine::Transform* turned = MakeObject("turned", top)->transform();
    engine::Transform* other = MakeObject("other", top)->transform();
    // With the parent turned by 90 degrees and scaled by 2, the world step (0.3, -0.5) is (-0.25,
    // -0.15) in the parent's space. Adding the world step to the local position would send the
    // child the wrong way.
    turned->SetLocalPosition({1.0f, 2.0f, 0.0f});
    turned->SetLocalRotation(engine::Quaternion::Euler(0.0f, 0.0f, 90.0f));
    turned->SetLocalScale({2.0f, 2.0f, 1.0f});
    other->SetLocalRotation(engine::Quaternion::Euler(0.0f, 0.0f, -30.0f));
    engine::Transform* child = MakeObject("child")->transform();
    child->SetParent(turned);
    child->SetPosition({0.0f, 3.0f, 0.0f});
    for (int i = 1; i <= 3; ++i) {
        const float height = move.Step(child, step);
        // Compared with the start plus i whole steps, so an error that builds up from step to step
        // shows too.
        expectNear(child->position(), Vector3(0.0f, 3.0f, 0.0f) + step * static_cast<float>(i), "turned parent");
        EXPECT_NEAR(height, child->position().y, 1e-4f);
    }
    Vector3 at = child->position();
    // Moving the parent up by 1 carries the child along; the step must start from that new place
    // and not from a remembered one.
    turned->SetLocalPosition(turned->localPosition() + Vector3(0.0f, 1.0f, 0.0f));
    move.Step(child, step);
    expectNear(child->position(), at + Vector3(0.0f, 1.0f, 0.0f) + step, "parent moved between steps");

    top->transform()->SetPosition({0.5f, 0.0f, 0.0f});  // both siblings now share the top's stamp
    move.Step(child, step);
    // Taken after the step under the old parent. Changing the parent keeps the world position, so
    // the next step is measured from here.
    at = child->position();
    child->SetParent(other);
    const float height = move.Step(child, step);
    expectNear(child->position(), at + step, "another parent");
    EXPECT_NEAR(height, child->position().y, 1e-4f);
}

TEST_F(SceneryTest, TheLandDecorationIsMadeUnderTheManagerOrSkippedWithOneLine) {
    auto count = [](engine::GameObject* manager) { return manager->transform()->childCount(); };
    // The land is named before the manager is made, because the manager reads it when it starts
    // during the next step.
    Context::CurrentLand = "Data/Lands/Land1";
    engine::GameObject* shipped = MakeObject("LandDecor");
    shipped->transform()->SetPosition({0, 1, 0});
    shipped->AddComponent<DecorManager>();
    Step();
    ASSERT_EQ(count(shipped), 1);
    EXPECT_GT(shipped->transform()->GetChild(0)->childCount(), 0);
    // The manager stands at y 1, yet the decoration made under it stays at the world origin
    // instead of being shifted with it.
    EXPECT_EQ(shipped->transform()->GetChild(0)->position(), Vector3(0, 0, 0)) << "its world position kept";
    EXPECT_EQ(Lines(engine::LogLevel::Log, "hooleeData/Lands/Land1").size(), 1u);

    Context::CurrentLand = "Data/Lands/NoSuchLand";
    engine::GameObject* missing = MakeWith<DecorManager>("Missing")->gameObject();
    Step();
    EXPECT_EQ(count(missing), 0);
    EXPECT_EQ(ErrorCount("no LandData \"Data/Lands/NoSuchLand\""), 1u);

    auto land = engine::Resources::Load<LandData>("Data/Lands/Land1");
    ASSERT_TRUE(land);
    const std::string shippedDecor = land->decorPrefab;
    // Changes the loaded land in place, and the manager gets the same object when it loads that
    // path. The shipped value is put back straight after the step so that later loads do not see
    // the change.
    land->decorPrefab = "Pindle/Prefabs/Backgrounds/NoSuchDecor";
    Context::CurrentLand = "Data/Lands/Land1";
    engine::GameObject* noDecor = MakeWith<DecorManager>("NoDecor")->gameObject();
    Step();
    land->decorPrefab = shippedDecor;
    EXPECT_EQ(count(noDecor), 0);
    EXPECT_EQ(ErrorCount("no decorPrefab \"Pindle/Prefabs/Backgrounds/NoSuchDecor\""), 1u);

    // With the land cleared the manager makes nothing at all.
    Context::CurrentLand.clear();
    engine::GameObject* none = MakeWith<DecorManager>("None")->gameObject();
    Step();
    EXPECT_EQ(count(none), 0);
}

TEST_F(SceneryTest, AnEffectPlaysItsSoundWithItsDelayedParticlesAndReturnsToItsPool) {
    // Made before the music manager, whose effect source plays through it.
    audio_ = std::make_unique<engine::AudioSystem>(engine());
    engine::GameObject* musicPrefab = LoadTemplate("Core/MusicManager");
    ASSERT_NE(musicPrefab, nullptr);
    MusicManager* music = engine::Instantiate(musicPrefab)->GetComponent<MusicManager>();

    engine::GameObject* prefab = MakeObject("Effect");
    // The prefab stays inactive, so it does not play or count down itself; only the copies taken
    // from the pool do.
    prefab->SetActive(false);
    prefab->AddComponent<engine::ParticleSystem>()->main().startDelay = 0.5f;
    // A clip of a tenth of a second: started at 0.5 s, it is still playing when it is checked at
    // 0.55 s.
    const int frames = engine::kAudioSampleRate / 10;
    auto clip = engine::AudioClip::Create("Boom", frames, 1, engine::kAudioSampleRate,
                                          std::vector<float>(static_cast<std::size_t>(frames), 0.5f));
    prefab->AddComponent<engine::AudioSource>()->SetClip(clip);
    auto* effectPrefab = prefab->AddComponent<parLayer>();
    effectPrefab->newLayerName = "GUI";
    effectPrefab->newSortingName = 7;
    effectPrefab->AutoDel = true;
    effectPrefab->delTime = 2.0f;

    engine::GameObject* effect = SimplePool::Spawn(prefab);
    auto* layer = effect->GetComponent<parLayer>();
    EXPECT_EQ(layer->render->sortingLayerName(), "GUI");
    EXPECT_EQ(layer->render->sortingOrder(), 7);
    // The source's own start on awake is turned off, because the sound has to wait for the
    // particles' delay and is played by the music manager's effect source.
    EXPECT_FALSE(effect->GetComponent<engine::AudioSource>()->playOnAwake());
    StepSeconds(0.4f);
    EXPECT_FALSE(music->effectSource->isPlaying()) << "not when shown";
    StepSeconds(0.15f);
    EXPECT_TRUE(music->effectSource->isPlaying()) << "0.5 s after";
    // Brings the time to 1.95 s, just before delTime; the next 0.1 s pass it.
    StepSeconds(1.4f);
    EXPECT_TRUE(effect->activeSelf());
    StepSeconds(0.1f);
    EXPECT_FALSE(effect->activeSelf()) << "back in the pool after 2 s";

    // Taken again: the layer is not set a second time.
    layer->render->SetSortingOrder(3);
    // The pool hands back the same object. The order of 3 set by hand survives, so the layer is
    // applied only the first time.
    EXPECT_EQ(SimplePool::Spawn(prefab), effect);
    EXPECT_EQ(layer->render->sortingOrder(), 3);

    // A sound without a clip: one line, and the effect goes on.
    effect->GetComponent<engine::AudioSource>()->SetClip(nullptr);
    // Passes the 0.5 s delay at which the sound would start, which is when the empty source is
    // reported.
    StepSeconds(0.6f);
    EXPECT_EQ(ErrorCount(effect->name() + ": no sound to play"), 1u);
}

// The order is the offset minus 100 times the height, cut toward zero, so lower objects are drawn
// in front. With an offset of 10, a height of 1.25 gives 10 - 125 = -115 and -2 gives 10 + 200 =
// 210.
TEST_F(SceneryTest, VerticalOrderingTruncatesAndFollowsTheHeightWhileNotStatic) {
    engine::GameObject* object = MakeObject("Tree");
    object->transform()->SetPosition({0, 1.25f, 0});
    engine::SpriteRenderer* sprite = Sprite(object, 0.2f, 0.2f);
    auto* ordering = object->AddComponent<VerticalSpriteOrdering>();
    ordering->orderOffset = 10;
    EXPECT_EQ(ordering->OrderAt(-1.259f), 135);  // 125.9 truncated
    Step();
    EXPECT_EQ(sprite->sortingOrder(), -115);
    object->transform()->SetPosition({0, -2, 0});
    Step();
    EXPECT_EQ(sprite->sortingOrder(), -115) << "static: set once";

    ordering->isStatic = false;
    // A static object has stopped updating after its first order, so clearing the flag is not
    // enough; switching the component off and on starts it again.
    ordering->SetEnabled(false);
    ordering->SetEnabled(true);
    Step();
    EXPECT_EQ(sprite->sortingOrder(), 210);
    object->transform()->SetPosition({0, 0.5f, 0});
    Step();
    EXPECT_EQ(sprite->sortingOrder(), -40);
    ordering->isStatic = true;
    // This step lets the component notice the flag before the object moves, so the order stays at
    // the -40 of height 0.5.
    Step();
    object->transform()->SetPosition({0, 1, 0});
    Step();
    EXPECT_EQ(sprite->sortingOrder(), -40) << "made static: stopped";
}

// The shipped battle scene picks the background of the level, or the night sky.
class SceneryBattleTest : public battle_testing::BattleFixture {
protected:
    // The names of the shown backgrounds after the start-up.
    std::vector<std::string> Shown() {
        // The caller has to set level, zone and mode before this, since the scene reads them while
        // it starts up.
        LoadBattle();
        StepSeconds(1.5f);  // the level is set up a second after the start
        std::vector<std::string> names;
        BackgroundContainer* container = BackgroundContainer::InstanceBackground.get();
        EXPECT_NE(container, nullptr);
        // A value-returning function cannot use ASSERT, so a missing container is recorded by the
        // EXPECT and answered with an empty list.
        if (!container) return names;
        EXPECT_EQ(container->backgrounds.size(), 4u);
        for (const auto& entry : container->backgrounds) {
            if (entry && entry->activeSelf()) names.push_back(entry->name());
        }
        return names;
    }
};

// Zone 2 is the one that shows "Land". Comparing the whole list also proves that no other
// background is on.
TEST_F(SceneryBattleTest, AMissionShowsItsZonesBackground) {
    GameUtils::currentLevel = 6;  // 2-1
    GameUtils::currentZone = 2;
    GameUtils::currentLevelName = "2-1";
    EXPECT_EQ(Shown(), std::vector<std::string>{"Land"});
    EXPECT_EQ(Lines(engine::LogLevel::Log, "LOAD BACKGROUND 2").size(), 1u);
}

TEST_F(SceneryBattleTest, AnEndlessRunShowsTheNightSky) {
    // Only the mode is set: an endless run shows the night sky without being given a level or a
    // zone here.
    GameUtils::gameMode = GameplayGameMode::ENDLESS;
    EXPECT_EQ(Shown(), std::vector<std::string>{"NightSky"});
}

}  // namespace

// The boss warning flash, the boss container, the skeleton hit flash and the damage cracks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/containers.h"
#include "combat/boss_container.h"
#include "combat/boss_crack_manager.h"
#include "combat/skeleton_tween.h"
#include "combat/warning_panel.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

namespace {

using engine::Color;
using engine::Vector3;

class BossPresentationTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The content root comes before the first load below, which needs it to find the music
        // prefab. The audio system is also up before the manager that plays through it is made.
        engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
        audio_ = std::make_unique<engine::AudioSystem>(engine());
        if (engine::GameObject* music = LoadTemplate("Core/MusicManager")) engine::Instantiate(music);
    }
    void TearDown() override {
        // Let go before the base class takes down the engine it was built on.
        audio_.reset();
        EngineFixture::TearDown();
    }

    WarningPanel* MakePanel(int loops = 4) {
        engine::GameObject* panel = MakeObject("WarningPanel");
        // Remembers the picture of the latest panel only, so the tests read it for the panel they
        // made last.
        image_ = MakeWith<engine::Image>("Picture", panel);
        auto* warning = panel->AddComponent<WarningPanel>();
        warning->warningImage = image_;
        warning->warningSound.SetPath("Pindle/Audio/BossAppearA");
        warning->loopCount = loops;
        return warning;
    }
    int Sounds() const {
        int count = 0;
        // Matches on part of the clip's name, so the music and other sounds are not counted.
        for (const engine::AudioPlayRecord& record : audio_->played()) count += record.clip.find("BossAppearA") != std::string::npos;
        return count;
    }
    // Turns seconds into frames at 60 a second; the half rounds to the nearest frame, where a
    // plain cast would cut a product such as 29.999 down to 29.
    static int Frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

    engine::Image* image_ = nullptr;
    std::unique_ptr<engine::AudioSystem> audio_;
};

TEST_F(BossPresentationTest, TheWarningLastsItsFadesAndBlinks) {
    struct Case {
        int loops;
        float seconds;
    };
    // Each blink adds one second to a fixed two: 2 + 4 = 6 and 2 + 1 = 3.
    for (const Case c : {Case{4, 6.0f}, Case{1, 3.0f}}) {
        WarningPanel* warning = MakePanel(c.loops);
        EXPECT_FLOAT_EQ(warning->PlayWarning(), c.seconds) << c.loops;
        engine::Destroy(warning->gameObject());
        Step();
    }
}

TEST_F(BossPresentationTest, TheWarningZoomsInBlinksWithItsSoundAndHidesItself) {
    WarningPanel* warning = MakePanel();
    // Starts switched off, so PlayWarning has to switch its own object on before it can flash.
    warning->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(warning->PlayWarning(), 6.0f);
    EXPECT_TRUE(warning->gameObject()->activeSelf());
    EXPECT_EQ(image_->transform()->localScale(), Vector3(10, 10, 10));
    EXPECT_FLOAT_EQ(image_->color().a, 0.3f);
    // One frame beyond the half second, so the zoom has surely ended and not just reached its last
    // step.
    Step(Frames(0.5) + 1);
    EXPECT_EQ(image_->transform()->localScale(), Vector3::one());
    Step(Frames(5.0) + 1);  // faded out, waiting its last half second
    EXPECT_TRUE(warning->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(image_->color().a, 0.0f);
    // Together with the steps above this makes 31 + 301 + 30 = 362 frames, two past the 6 s.
    Step(Frames(0.5));
    EXPECT_FALSE(warning->gameObject()->activeSelf());
    EXPECT_EQ(Sounds(), 5);  // after the fade-in, then after each of the four blinks
}

TEST_F(BossPresentationTest, ASecondWarningRestartsTheFlashFromItsBeginning) {
    WarningPanel* warning = MakePanel();
    warning->PlayWarning();
    Step(Frames(3.0));
    EXPECT_FLOAT_EQ(warning->PlayWarning(), 6.0f);
    EXPECT_EQ(image_->transform()->localScale(), Vector3(10, 10, 10));
    // The first flash would have ended 3 s after the second call. At 5.5 s the panel can only be
    // up because the second call began the full 6 s again.
    Step(Frames(5.5));
    EXPECT_TRUE(warning->gameObject()->activeSelf());  // the first flash would be over
    Step(Frames(0.5) + 2);
    EXPECT_FALSE(warning->gameObject()->activeSelf());
}

TEST_F(BossPresentationTest, TheBossContainerPublishesItselfAndHidesItsWarning) {
    WarningPanel* warning = MakePanel();
    engine::GameObject* boss = MakeObject("Boss");
    // Switched off while the component is added, so that its start-up runs only once the warning
    // is set and has something to hide.
    boss->SetActive(false);
    auto* container = boss->AddComponent<BossContainer>();
    container->WarningObject = warning;
    boss->SetActive(true);
    EXPECT_EQ(BossContainer::Instance.get(), container);
    EXPECT_FALSE(warning->gameObject()->activeSelf());
}

TEST_F(BossPresentationTest, TheSkeletonFlashStartsPausedAndWhiteAndBlinksWhilePlaying) {
    auto* body = MakeWith<engine::SkeletonAnimation>("Body");
    body->SetSkeletonDataAsset("Anim/Enemies/Wasp");
    auto* flash = body->gameObject()->AddComponent<SkeletonTween>();
    flash->skeAnimtor = body;
    Step();
    ASSERT_TRUE(flash->ske);
    EXPECT_EQ(flash->ske->color(), Color::white());
    // Half a second with no change of colour shows that the blink waits for Play().
    Step(30);
    EXPECT_EQ(flash->ske->color(), Color::white());
    flash->Play();
    Step(12);  // 0.2 s: the far end of the blink
    EXPECT_EQ(flash->ske->color(), flash->myColor);
    // The blink is on its way back from its far end, so the colour must have left myColor.
    Step(6);
    EXPECT_NE(flash->ske->color(), flash->myColor);
    flash->Pause();
    // Checked without a step in between: Pause() itself restores the white and does not leave it
    // to the next frame.
    EXPECT_EQ(flash->ske->color(), Color::white());
    Step(5);
    EXPECT_EQ(flash->ske->color(), Color::white());
}

class BossCrackTest : public engine::testing::EngineFixture {
protected:
    BossCrackManager* MakeCracks(int count, BossCrackManager::CrackType type) {
        engine::GameObject* root = MakeObject("Cracks");
        for (int i = 0; i < count; ++i) {
            // The children have to exist before Init() below, which collects them as the cracks.
            MakeObject("Crack" + std::to_string(i), root)->AddComponent<engine::SpriteRenderer>();
        }
        auto* cracks = root->AddComponent<BossCrackManager>();
        cracks->_crackType = type;
        cracks->Init();
        return cracks;
    }
    static int Shown(const BossCrackManager* cracks) {
        int shown = 0;
        // A dropped crack leaves an empty entry in the list once it is destroyed; that counts as
        // not shown.
        for (const auto& crack : cracks->cracks) shown += crack && crack->gameObject()->activeSelf();
        return shown;
    }
};

TEST_F(BossCrackTest, CracksAppearAtHalfHealthTwiceThenOneStepApart) {
    struct Case {
        int cracks;
        std::vector<float> percents;
        std::vector<int> shown;  // after each test
    };
    // Five cracks share the lower half of the health in steps of 50 / 5 = 10, and appear at 50,
    // 50, 40, 30 and 20. One call shows at most one crack, so the second needs another call at 50,
    // and at 45 nothing new appears.
    const Case cases[] = {
        {5, {100, 60, 50, 50, 45, 40, 35, 30, 20, 10, 0}, {0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 5}},
        {5, {100, 10, 10, 10}, {0, 1, 2, 3}},  // one big hit: one crack per test
        {1, {60, 50, 10}, {0, 1, 1}},
        {0, {50, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        BossCrackManager* cracks = MakeCracks(c.cracks, BossCrackManager::CrackType::ShowAfterStep);
        EXPECT_EQ(Shown(cracks), 0);
        for (std::size_t i = 0; i < c.percents.size(); ++i) {
            cracks->UpdateStatus(c.percents[i]);
            EXPECT_EQ(Shown(cracks), c.shown[i]) << c.cracks << " cracks at " << c.percents[i];
        }
        engine::Destroy(cracks->gameObject());
        Step();
    }
}

TEST_F(BossCrackTest, InitStartsOverWithTheChildrenInSiblingOrder) {
    BossCrackManager* cracks = MakeCracks(5, BossCrackManager::CrackType::ShowAfterStep);
    EXPECT_FLOAT_EQ(cracks->crackStep, 10.0f);
    // Two calls show two cracks, which gives Init() something to undo.
    cracks->UpdateStatus(10);
    cracks->UpdateStatus(10);
    cracks->Init();
    // The index is that of the last crack applied, so -1 stands for none yet.
    EXPECT_EQ(cracks->crackIndex, -1);
    EXPECT_EQ(Shown(cracks), 0);
    ASSERT_EQ(cracks->cracks.size(), 5u);
    EXPECT_EQ(cracks->cracks[3]->name(), "Crack3");
}

TEST_F(BossCrackTest, DroppedCracksStartShownAndFallOffOneByOne) {
    engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
    auto* effects = MakeWith<EffectContainer>("Effects");
    effects->Boss_Break_effect.SetPath("Pindle/Prefabs/Effects/EnemyDestroy");
    BossCrackManager* cracks = MakeCracks(2, BossCrackManager::CrackType::DropAfterStep);
    EXPECT_EQ(Shown(cracks), 2);
    // A plain pointer, good only until the crack is destroyed after 3 s. The later checks go
    // through the manager's list, whose entry then reads as empty.
    engine::Transform* first = cracks->cracks[0].get();
    cracks->UpdateStatus(50);
    ASSERT_TRUE(cracks->_temp);
    EXPECT_EQ(cracks->_temp->transform()->position(), Vector3::zero());
    Step(90);  // 1.5 s: half way down
    ASSERT_TRUE(first);
    const float halfWay = first->position().y;
    EXPECT_LT(halfWay, -1.0f);
    EXPECT_GT(halfWay, -3.5f);
    EXPECT_LT(first->GetComponent<engine::SpriteRenderer>()->color().a, 1.0f);
    // 90 + 95 = 185 frames, just past the 3 s that a falling crack lasts.
    Step(95);
    EXPECT_FALSE(cracks->cracks[0]);  // destroyed after 3 s
    EXPECT_TRUE(cracks->cracks[1]);
    cracks->UpdateStatus(50);
    cracks->UpdateStatus(0);  // all applied: nothing more
    // With two cracks the last index is 1; the extra call must not push it further.
    EXPECT_EQ(cracks->crackIndex, 1);
}

}  // namespace

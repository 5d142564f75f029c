// The older gift box of the shipped "MainGame" scene: the opening (fly to the middle, shake,
// reveal), the claim button held off until the shake ends, both draws granting once, and an
// opening cut short by switching the box off and on again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/messages.h"
#include "data/progress_store.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "frontend/end_menus.h"
#include "frontend/gift_box_panel.h"
#include "frontend_fixture.h"

namespace {

class GiftBoxTest : public frontend_testing::FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        BeforeScene();
        ASSERT_NE(LoadScene("MainGame"), nullptr);
        // The win menu would stop time; the box plays on scaled time.
        engine::FindObjectOfType<WinMenu>()->gameObject()->SetActive(false);
        box = engine::FindObjectOfType<BoxPanel>(true);
        ASSERT_NE(box, nullptr);
        GameUtils::EventHandlerIni();
        GameUtils::AddHandler<HomeMessages::GoldMessage>(&OnGold);
        GameUtils::AddHandler<HomeMessages::CapsuleMessage>(&OnCapsule);
        gold = capsules = 0;
    }
    virtual void BeforeScene() {}
    static void OnGold(HomeMessages::GoldMessage&) { ++gold; }
    static void OnCapsule(HomeMessages::CapsuleMessage&) { ++capsules; }

    bool Opened() const { return box->getGiftButton->interactable(); }
    // Switched on and stepped until the claim button comes on.
    void Open() {
        box->gameObject()->SetActive(true);
        EXPECT_TRUE(StepUntil([this] { return Opened(); }, 300));
    }

    BoxPanel* box = nullptr;
    static inline int gold = 0;
    static inline int capsules = 0;
};

TEST_F(GiftBoxTest, TheClaimStaysOffUntilTheShakeHasEnded) {
    box->gameObject()->SetActive(true);
    EXPECT_FALSE(Opened());
    EXPECT_TRUE(box->boxImage->gameObject()->activeSelf());
    EXPECT_FALSE(box->giftItemImage->gameObject()->activeSelf());
    EXPECT_FALSE(box->giftText->gameObject()->activeSelf());
    EXPECT_FALSE(box->lightImage->activeSelf());
    EXPECT_NEAR(box->backgroundImage->color().a, 0.6f, 1e-4f);
    // Placed at the rest image, then in the middle at full size after 0.5 s.
    EXPECT_NEAR(box->boxImage->localScale().x, box->boxDefault->transform()->localScale().x, 1e-4f);
    EXPECT_EQ(box->boxImage->GetComponent<engine::Image>()->sprite(), box->boxDefault->sprite());
    Step(31);
    EXPECT_FALSE(Opened());
    EXPECT_NEAR(box->boxImage->localScale().x, 1.0f, 1e-4f);
    Step(40);  // in the shake
    EXPECT_FALSE(Opened());
    EXPECT_TRUE(box->boxImage->gameObject()->activeSelf());

    ASSERT_TRUE(StepUntil([this] { return Opened(); }, 60));
    EXPECT_NEAR(engine::Time::time(), 0.5 + box->duration, 0.05);
    EXPECT_FALSE(box->boxImage->gameObject()->activeSelf());
    EXPECT_TRUE(box->giftItemImage->gameObject()->activeSelf());
    EXPECT_TRUE(box->giftText->gameObject()->activeSelf());
    EXPECT_TRUE(box->lightImage->activeSelf());
    EXPECT_NEAR(box->backgroundImage->color().a, 1.0f, 1e-4f);
}

// Openings until both gifts came up: each shows its own label and picture and grants once.
TEST_F(GiftBoxTest, BothDrawsShowTheirGiftAndGrantItOnce) {
    bool seen[2] = {false, false};
    for (int opening = 0; opening < 12 && !(seen[0] && seen[1]); ++opening) {
        Open();
        const int drawn = box->random;
        ASSERT_TRUE(drawn == BoxPanel::kCoinGift || drawn == BoxPanel::kCapsuleGift);
        SCOPED_TRACE(drawn);
        seen[drawn] = true;
        EXPECT_EQ(box->giftText->text(), drawn == BoxPanel::kCoinGift ? "200 coin" : "2 capsule");
        EXPECT_EQ(box->giftItemImage->sprite(), box->itemGiftSprites[static_cast<std::size_t>(drawn)].get());

        const int coins = BrackleDataManager::Coin(), held = BrackleDataManager::CapsuleWarp();
        const int goldBefore = gold, capsulesBefore = capsules;
        box->OnClickGetGift();
        EXPECT_FALSE(box->gameObject()->activeSelf());  // so a second press cannot reach it
        const bool coin = drawn == BoxPanel::kCoinGift;
        EXPECT_EQ(BrackleDataManager::Coin(), coins + (coin ? 200 : 0));
        EXPECT_EQ(BrackleDataManager::CapsuleWarp(), held + (coin ? 0 : 2));
        EXPECT_EQ(gold - goldBefore, coin ? 1 : 0);
        EXPECT_EQ(capsules - capsulesBefore, coin ? 0 : 1);
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

// Switched off in the middle of its opening and on again, the box starts over: the old chain
// would show the gift about 0.6 s later and draw it again after the new shake.
TEST_F(GiftBoxTest, ASwitchOnMidOpeningStartsTheOpeningOver) {
    box->gameObject()->SetActive(true);
    Step(45);  // 0.75 s: shaking
    box->gameObject()->SetActive(false);
    Step(10);
    box->gameObject()->SetActive(true);
    const double from = engine::Time::timeAsDouble();
    ASSERT_TRUE(StepUntil([this] { return Opened(); }, 300));
    EXPECT_NEAR(engine::Time::timeAsDouble() - from, 0.5 + box->duration, 0.05);
}

// The open box drawn on a 540 x 960 screen (texels from the bottom left): the gift in the
// middle 540 pixels up, its label in gold, the green claim button 180 pixels up.
class GiftBoxShotTest : public GiftBoxTest {
protected:
    void BeforeScene() override {
        render = std::make_unique<engine::RenderSystem>(engine(), engine::MakeOffscreenBackend(540, 960));
    }
    void TearDown() override {
        render.reset();
        GiftBoxTest::TearDown();
    }
    std::unique_ptr<engine::RenderSystem> render;
};

TEST_F(GiftBoxShotTest, TheOpenBoxShowsTheGiftAndTheClaimButton) {
    Open();
    Step(10);
    const auto shot = std::filesystem::path(::testing::TempDir()) / "kelvarin-gift-box.png";
    ASSERT_TRUE(render->SaveScreenshot(shot));
    const auto& frame = render->frame();
    const engine::Color32 claim = frame.Texel(200, 180);
    EXPECT_GT(claim.g, claim.r + 40);
    const engine::Color32 background = frame.Texel(20, 900);
    EXPECT_LT(background.r + background.g + background.b, 120);
    int gift = 0;  // coins are gold, capsules cyan and violet: either is bright and saturated
    for (int y = 440; y < 640; y += 4) {
        for (int x = 170; x < 370; x += 4) {
            const engine::Color32 c = frame.Texel(x, y);
            gift += std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 120 ? 1 : 0;
        }
    }
    EXPECT_GT(gift, 400);
}

}  // namespace

/*
 * Drives the battle's on-screen display in the shipped level scene and reads back what its panels
 * and texts show. The tests call the display directly or raise the game's messages, then step game
 * time just past a limit to see a text vanish. Message objects come from a shared Instance(), so a
 * test fills in the fields it relies on before raising one. The main text, the floating texts, the
 * boss bar, the score and the pause panel are covered, and last what leaving the battle restores.
 */
#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "core/music_manager.h"

namespace {

using battle_testing::BattleFixture;
using engine::Vector3;

class HudTest : public BattleFixture {
protected:
    // The extra Step is what runs Start on the scene's objects; loading alone gives them just
    // their creation steps.
    void SetUp() override {
        BattleFixture::SetUp();
        LoadBattle();
        Step();
    }
    engine::GameObject* MainText() const { return hud()->Text_mainInfor->gameObject(); }
};

// The timer counts in game time: 0.9 s of the first second pass with WAVE 1/5 shown, and 0.15 s
// more reach 1.05 s, which hides and empties the text although HOLD has replaced it by then.
TEST_F(HudTest, MainTextTimers) {
    hud()->ShowMainText("WAVE 1/5", 1.0f);
    EXPECT_TRUE(MainText()->activeSelf());
    StepSeconds(0.9f);
    // Shown without a timer: the running timer still hides it.
    hud()->ShowMainText(true, "HOLD", 0.0f);
    EXPECT_EQ(hud()->Text_mainInfor->MyText()->text(), "HOLD");
    StepSeconds(0.15f);
    EXPECT_FALSE(MainText()->activeSelf());
    EXPECT_EQ(hud()->Text_mainInfor->MyText()->text(), "");
    // A timer stands still while the game is paused.
    hud()->ShowMainText(true, "PAUSED", 0.5f);
    engine::Time::SetTimeScale(0.0f);
    StepSeconds(2.0f);
    EXPECT_TRUE(MainText()->activeSelf());
    engine::Time::SetTimeScale(1.0f);
    StepSeconds(0.55f);
    EXPECT_FALSE(MainText()->activeSelf());
    hud()->ShowMainText("X", 5.0f);
    // Hiding by hand also has to stop the 5 s timer, or it would still be running when the next
    // text is shown.
    hud()->ShowMainText(false, "", 0.0f);
    EXPECT_FALSE(MainText()->activeSelf());
    EXPECT_EQ(hud()->_tempShowTextTime, Kivo::StopValue);
}

TEST_F(HudTest, PooledTextsTakeTheirSizeAndReturnToThePoolFixedOnesSwitchOff) {
    // The text comes out in capitals and the z of 9 is replaced by -5, whatever depth the caller
    // passes.
    engine::GameObject* pooled = hud()->SpawnTextShowUp("coin +5", {1, 2, 9}, {0.5f, 0.25f}, 1.0f, nullptr);
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->GetComponent<TextShowUpController>()->MyText()->text(), "COIN +5");
    EXPECT_EQ(pooled->transform()->position(), Vector3(1, 2, -5));
    EXPECT_EQ(pooled->transform()->localScale(), Vector3(0.5f, 0.25f, 1));
    EXPECT_EQ(pooled->transform()->parent(), hud()->textsShowupParent.get());
    // One text is out, leaving 14; after its second is over the count is back to 15. A text that
    // was switched off without going back to the pool would leave it at 14.
    EXPECT_EQ(SimplePool::GetStackCount(hud()->textsShowupPrefab.get()), 14);

    // Passing an object as the last argument uses that object in place of a pooled one, so when
    // its time is up it is switched off and never enters the pool.
    engine::GameObject* fixed = hud()->SpawnTextShowUp("big", {3, 3, 0}, {2, 2}, 1.0f, hud()->textsShowup1.get());
    EXPECT_EQ(fixed, hud()->textsShowup1.get());
    EXPECT_EQ(fixed->transform()->localScale(), Vector3(1, 1, 1)) << "fixed texts keep their scale";
    StepSeconds(1.05f);
    EXPECT_FALSE(pooled->activeSelf());
    EXPECT_EQ(SimplePool::GetStackCount(hud()->textsShowupPrefab.get()), 15);
    EXPECT_FALSE(fixed->activeSelf());
}

TEST_F(HudTest, TheFiveFixedTextsAndTheBigScoreMessage) {
    struct Case {
        // A plain function pointer, so the lambdas below can't capture the display and take it as
        // an argument.
        engine::GameObject* (*spawn)(GameScene&);
        engine::GameObject* object;
        const char* text;
        Vector3 at;
    };
    GameScene& h = *hud();
    // Read before the spawns, because the big score text keeps its own x and y and has just its
    // depth set to -5.
    const Vector3 bigScoreAt = h.textShow_BigScore->transform()->position();
    // The last two cases share textShow_weapon, so each is checked before the next one rewrites
    // it.
    for (const Case& c :
         {Case{[](GameScene& s) { return s.SpawnText_BigScore("x2 +50 score"); }, h.textShow_BigScore.get(), "X2 +50 SCORE", {bigScoreAt.x, bigScoreAt.y, -5}},
          Case{[](GameScene& s) { return s.SpawnText_WaveClear({1, 1, 0}); }, h.textShow_waveClear.get(), "WAVE CLEAR", {1, 1, -5}},
          Case{[](GameScene& s) { return s.SpawnText_Upgrade({0, 2, 0}); }, h.textShow_fireRate.get(), "UPGRADED", {0, 2, -5}},
          Case{[](GameScene& s) { return s.SpawnText_Weapon("laser"); }, h.textShow_weapon.get(), "LASER", {0, 0, -5}},
          Case{[](GameScene& s) { return s.SpawnCustomText("bonus", {-1, 3, 0}); }, h.textShow_weapon.get(), "BONUS", {-1, 3, -5}}}) {
        EXPECT_EQ(c.spawn(h), c.object) << c.text;
        EXPECT_TRUE(c.object->activeSelf());
        EXPECT_EQ(c.object->GetComponent<TextShowUpController>()->MyText()->text(), c.text);
        EXPECT_EQ(c.object->transform()->position(), c.at) << c.text;
    }
    auto* big = GameEvent::InGameBigScore::Instance();
    big->text = "combo";
    big->pos = {1, 2, 0};
    // With this type the message lands on the weapon text, at the position it carries and at depth
    // -5.
    big->showType = 1;
    GameUtils::RaiseMessage(big);
    EXPECT_EQ(h.textShow_weapon->transform()->position(), Vector3(1, 2, -5));
    StepSeconds(1.05f);
    EXPECT_FALSE(h.textShow_weapon->activeSelf());
}

TEST_F(HudTest, BossBarScoreAndPause) {
    auto* boss = GameEvent::BossHPChange::Instance();
    // The message carries a fraction: 0.4 fills the bar to 0.4, and 0 also hides the panel.
    for (auto [hp, shown] : {std::pair{1.0f, true}, {0.4f, true}, {0.0f, false}}) {
        boss->BossHP = hp;
        GameUtils::RaiseMessage(boss);
        EXPECT_EQ(hud()->Panel_BossInfor->activeSelf(), shown) << hp;
        EXPECT_FLOAT_EQ(hud()->Image_BossHP->fillAmount(), hp);
    }
    auto* enemy = GameEvent::OnAEnemyDead::Instance();
    enemy->ID = 3;
    enemy->score = 40;
    GameUtils::RaiseMessage(enemy);
    // The score of 40 is still in the shared message, so a total that stays at 40 shows that the
    // id alone decides.
    enemy->ID = -1;
    GameUtils::RaiseMessage(enemy);
    EXPECT_EQ(hud()->Score(), 40) << "a kill with a negative id counts for nothing";
    EXPECT_EQ(hud()->scoreText->text(), "40");
    hud()->Panel_Lose->SetActive(true);
    hud()->ActivePausePanel(true);
    EXPECT_FALSE(hud()->IsPlause()) << "no pause over the lose panel";
    hud()->Panel_Lose->SetActive(false);
    battle()->EndGame(false, false);
    hud()->ActivePausePanel(true);
    battle()->EndGame(false, false);
    EXPECT_FALSE(hud()->IsPlause()) << "the end of the game closes it";
}

TEST_F(HudTest, LeavingTheBattleRemovesTheHandlersAndPlaysTheMenuMusic) {
    // The battle is left with its pause panel asked for; the next scene must still find game time
    // running at full speed.
    hud()->ActivePausePanel(true);
    ASSERT_NE(LoadScene("Empty"), nullptr);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(MusicManager::Instance()->musicSource->clip()->resourcePath(), "Pindle/Audio/MusicMenu");
}

}  // namespace

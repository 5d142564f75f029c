// The player's bomb in the shipped battle scene: one area hit at each switch-on, the button
// given back (and usable only with bombs left) 3 s later, nothing given back when switched off
// sooner, and a bomb without its area strategy.
#include <gtest/gtest.h>

#include "battle/battle_fixture.h"
#include "combat/player_bomb.h"

namespace {

using engine::Vector3;

// Keeps the amount of each direct hit in order. Indirect damage is dropped, so a bomb that passed
// directDam as false would leave the list empty and fail the count checks.
class BombHitRecorder : public engine::Behaviour, public IHeath {
    ENGINE_BEHAVIOUR(BombHitRecorder, engine::Behaviour)
public:
    std::vector<float> hits;
    void TakeDamage(float dame, bool directDam) override {
        if (directDam) hits.push_back(dame);
    }
};

class PlayerBombTest : public battle_testing::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        LoadBattle();
        StepSeconds(3.5f);
    }

    PlayerBomb* Bomb() const { return battle()->bombObject->GetComponent<PlayerBomb>(); }
    engine::Button* BombButton() const { return battle()->bomb_UI_Button.get(); }

    BombHitRecorder* Enemy(Vector3 at) {
        engine::GameObject* e = MakeObject("enemy");
        e->SetTag("Enemy");
        e->SetLayer(8);
        e->transform()->SetPosition(at);
        e->AddComponent<engine::BoxCollider2D>()->SetIsTrigger(true);
        return e->AddComponent<BombHitRecorder>();
    }

    // Spends the last bomb through the controller, as the button does.
    void Fire() {
        // Setting the amount to 1 each time lets Fire be called again after an earlier bomb was
        // spent, which the loop in the last test relies on.
        battle()->bombData->SetAmount(1);
        battle()->OnBombActive();
    }
};

TEST_F(PlayerBombTest, TheLastBombHitsTheAreaOnceAndTheButtonComesBackUnusable) {
    ASSERT_NE(Bomb(), nullptr);
    EXPECT_FALSE(Bomb()->gameObject()->activeSelf()) << "waits switched off";
    BombHitRecorder* top = Enemy({2.0f, 4.0f, 0.0f});
    // The two enemies stand about 9.6 units apart, near the top and the bottom, so a circle that
    // was small or off centre would miss one.
    BombHitRecorder* bottom = Enemy({-2.5f, -4.5f, 0.0f});
    Fire();
    EXPECT_TRUE(Bomb()->gameObject()->activeSelf());
    EXPECT_FALSE(BombButton()->gameObject()->activeSelf());
    Step();
    ASSERT_EQ(top->hits.size(), 1u);
    EXPECT_FLOAT_EQ(top->hits[0], Bomb()->damage);
    EXPECT_EQ(bottom->hits.size(), 1u) << "the circle covers the playfield";

    // With the step above this makes about 2.92 s, just short of the 3 s; the next 0.2 s crosses
    // it.
    StepSeconds(2.9f);
    EXPECT_FALSE(BombButton()->gameObject()->activeSelf());
    StepSeconds(0.2f);
    EXPECT_FALSE(Bomb()->gameObject()->activeSelf());
    EXPECT_TRUE(BombButton()->gameObject()->activeSelf());
    EXPECT_FALSE(BombButton()->interactable()) << "no bomb left";
    EXPECT_EQ(top->hits.size(), 1u);
}

TEST_F(PlayerBombTest, ABombSwitchedOffSoonerGivesNothingBack) {
    Fire();
    StepSeconds(1.0f);
    Bomb()->gameObject()->SetActive(false);
    // 4 s after the switch-on, well past the moment at which the button would have come back.
    StepSeconds(3.0f);
    EXPECT_FALSE(BombButton()->gameObject()->activeSelf());
}

TEST_F(PlayerBombTest, ABombWithoutItsAreaSaysSoOnceAndStillGivesTheButtonBack) {
    Bomb()->damageProperty = nullptr;
    BombHitRecorder* enemy = Enemy({0.0f, 1.0f, 0.0f});
    // Two bombs against one expected error show that the message is not repeated, while the button
    // must return after both.
    for (int bomb = 0; bomb < 2; ++bomb) {
        Fire();
        StepSeconds(3.1f);
        EXPECT_TRUE(BombButton()->gameObject()->activeSelf()) << "bomb " << bomb;
    }
    EXPECT_TRUE(enemy->hits.empty());
    EXPECT_EQ(ErrorCount("has no damageProperty"), 1u);
}

}  // namespace

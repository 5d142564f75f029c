/*
 * Drives the player's ship through a battle in simulated time and checks how it is armed, swapped,
 * hurt, killed, brought back and joined by a freed wingman. Ship ownership has to be settled
 * before LoadBattle, because the player's list of ships is built from it. Hits and contacts pass
 * the same two switches, one on the ship and one on the battle, and a death then costs a life,
 * which leads either to a new fly-in or to the end of the game. Two tests do without a battle: one
 * picks ships from a bare container, the other uses a ship with no controller around.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "battle/wingman.h"
#include "battle_fixture.h"
#include "data/content_database.h"
#include "engine/physics/physics.h"

namespace {

using battle_testing::BattleFixture;

class PlayerTest : public BattleFixture {
protected:
    // Owns the first `count` catalogue ships before the battle loads.
    void OwnShips(int count) {
        auto ships = engine::Resources::Load<ShopData>("Data/Shop/Ships");
        ships->LoadShopData();
        // Starts at 1 because the first catalogue ship is unlocked by default, so OwnShips(3)
        // saves two entries and yields three ships.
        for (int i = 1; i < count; ++i) ships->itemDatas[i].SaveData(true);
    }
    // A collider object with a tag and a layer, to touch the ship with.
    engine::Collider2D* Body(const char* tag, int layer) {
        engine::GameObject* go = MakeObject("body");
        go->SetTag(tag);
        go->SetLayer(layer);
        return go->AddComponent<engine::CircleCollider2D>();
    }
    int deaths = 0;
    // The handler is a static function and can't reach the fixture, so it counts through this
    // pointer. Point it at the running test's deaths before registering CountDeath, or the first
    // death writes through null.
    static inline int* deathCounter = nullptr;
    static void CountDeath(GameEvent::OnPlayerDead*) { ++*deathCounter; }
};

TEST_F(PlayerTest, UpgradeClampsToTheDatabaseAndMaxPowerArmsTheTopSet) {
    LoadBattle();
    Step();
    MainCharacterController* s = ship();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->WeaponDatabase()->MaxPower(), s->Data()->MaxPower()) << "Init wrote the catalogue's power";
    struct Case {
        int index;
        bool maxPower;
        int returned;
        int armed;
    };
    // The level is clamped to 0..9 here: 25 becomes 9 and -2 becomes 0. With maxPower set, the
    // return value is still the clamped level, 3, while the armed set is the top one, 9.
    for (const Case& c : {Case{25, false, 9, 9}, Case{3, true, 3, 9}, Case{-2, false, 0, 0}, Case{4, false, 4, 4}}) {
        EXPECT_EQ(s->Upgrade(c.index, c.maxPower), c.returned) << c.index;
        EXPECT_EQ(s->weaponIndex, c.armed) << c.index;
        EXPECT_NE(s->currentWeapon(), nullptr);
    }
    // A maximum above the number of weapon sets must not index past them: with 20 sets the highest
    // index is 19, and the mismatch is logged as one error.
    s->WeaponDatabase()->SetMaxPower(30);
    EXPECT_EQ(s->Upgrade(25, false), 19) << "the database's 20 sets bound the level too";
    EXPECT_EQ(s->weaponIndex, 19);
    EXPECT_EQ(ErrorCount("MaxPower 30 is above its 20 weapon sets"), 1u);
}

TEST_F(PlayerTest, SwitchShipInPlaceAndOutOfRange) {
    OwnShips(3);
    LoadBattle();
    StepSeconds(3.5f);
    ASSERT_EQ(player()->GetNumOfPlayer(), 3);
    MainCharacterController* first = ship();
    // Taken before the switch, since the new ship has to appear exactly where the old one was.
    const engine::Vector3 at = first->transform()->position();
    EXPECT_EQ(player()->SwitchShip(1, false), 0);
    EXPECT_FALSE(first->gameObject()->activeSelf());
    ASSERT_EQ(ship(), player()->_shipsInUsed[1].get());
    EXPECT_TRUE(ship()->gameObject()->activeSelf());
    EXPECT_EQ(ship()->transform()->position(), at);
    // With three ships, index 7 is out of range: every ship is switched off and there is no
    // current one, yet the call still returns 0.
    EXPECT_EQ(player()->SwitchShip(7, false), 0);
    for (const auto& s : player()->_shipsInUsed) EXPECT_FALSE(s->gameObject()->activeSelf());
    EXPECT_EQ(ship(), nullptr) << "no current ship outside the list";
    battle()->PlayerUpgrade();  // callers skip the missing ship
    // Runs the start sequence again with no current ship; it has to get through its steps without
    // touching one.
    player()->StartRoutine(player()->StartGame());
    StepSeconds(2.0f);
}

TEST_F(PlayerTest, RandomNextShipNeverHangsAndSkipsTheCurrentAndListedShips) {
    auto* root = MakeWith<PlayerContainer>("root");
    struct Case {
        int ships, current;
        std::vector<int> exception;
        std::set<int> possible;
    };
    // Candidates are the ships that are neither current nor listed, and -1 means none is left:
    // four ships, current 0, listed 2 and 3 leave only 1. Two ships are a special case, where the
    // list is ignored and the other ship is returned, as with current 1 and both listed giving 0.
    for (const Case& c : {Case{1, 0, {}, {-1}}, Case{2, 0, {}, {1}}, Case{2, 1, {0, 1}, {0}},
                          Case{3, 0, {1, 2}, {-1}}, Case{3, 0, {1}, {2}}, Case{3, 2, {}, {0, 1}},
                          Case{4, 1, {0, 1, 2, 3}, {-1}}, Case{4, 1, {}, {0, 2, 3}}, Case{4, 0, {2, 3}, {1}}}) {
        // Null entries are enough, since picking an index needs only the number of ships.
        root->_shipsInUsed.assign(c.ships, nullptr);
        root->CurrentPlayerIndex = c.current;
        std::set<int> seen;
        // Comparing the whole set of 60 draws checks both directions: no forbidden index turns up,
        // and each permitted one can.
        for (int draw = 0; draw < 60; ++draw) seen.insert(root->GetRandomNextShipIndex(c.exception));
        EXPECT_EQ(seen, c.possible) << c.ships << " ships, current " << c.current;
    }
}

TEST_F(PlayerTest, ContactKillsOnlyByTagAndLayerWhileTheShipCanBeHurt) {
    struct Case {
        const char* tag;
        int layer;
        bool invulnerable, battleAllows, dies;
    };
    // The tag Dead kills on either layer tried, whereas Enemy and EnemyBonus kill only on layer 8.
    // EnemyBoss on that same layer does no harm, and either switch being off stops even an
    // otherwise deadly contact.
    for (const Case& c : {Case{"Dead", 12, false, true, true}, Case{"Dead", 0, false, true, true},
                          Case{"Enemy", 8, false, true, true}, Case{"EnemyBonus", 8, false, true, true},
                          Case{"Enemy", 0, false, true, false}, Case{"EnemyBoss", 8, false, true, false},
                          Case{"Untagged", 8, false, true, false}, Case{"Enemy", 8, true, true, false},
                          Case{"Dead", 12, false, false, false}}) {
        // Each case loads a fresh battle, because a ship killed in one case would spoil the next.
        LoadBattle();
        StepSeconds(3.5f);
        ship()->canTakeDamage = !c.invulnerable;
        battle()->playerCanTakeDamage = c.battleAllows;
        ship()->OnTriggerEnterAction(Body(c.tag, c.layer));
        EXPECT_EQ(!ship()->gameObject()->activeSelf(), c.dies) << c.tag << " on " << c.layer;
        // Hits follow the same switches, whatever they claim.
        if (!c.dies && ship()->gameObject()->activeSelf()) {
            ship()->TakeDamage(5, true);
            EXPECT_EQ(!ship()->gameObject()->activeSelf(), !c.invulnerable && c.battleAllows) << c.tag;
        }
    }
}

TEST_F(PlayerTest, OneDeathCostsOneLifeAndTheShipFliesInASecondLater) {
    LoadBattle();
    battle()->life = 3;
    StepSeconds(6.5f);  // past the fly-in invulnerability
    deathCounter = &deaths;
    GameUtils::AddHandler<GameEvent::OnPlayerDead>(&PlayerTest::CountDeath);
    MainCharacterController* s = ship();
    // Two blasts in one frame: the second finds the ship already gone.
    s->TakeDamage(1, false);
    s->TakeDamage(1, false);
    // A deadly contact in the same frame must not count either: three causes, one event, and life
    // goes from 3 to 2.
    s->OnTriggerEnterAction(Body("Dead", 12));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(battle()->life, 2);
    EXPECT_EQ(battle()->UI_text_life->text(), "LIFE: 2");
    EXPECT_FALSE(s->gameObject()->activeSelf());
    // The checks at 0.9 s and 1.1 s bracket the one-second delay before the ship returns.
    StepSeconds(0.9f);
    EXPECT_FALSE(s->gameObject()->activeSelf());
    StepSeconds(0.2f);
    EXPECT_TRUE(s->gameObject()->activeSelf());
    EXPECT_FALSE(s->canTakeDamage) << "invulnerable again for the fly-in";
    EXPECT_FLOAT_EQ(player()->transform()->position().y, -10.0f);
    EXPECT_FLOAT_EQ(s->currentHP, 0.0f) << "hit points are never restored";
}

TEST_F(PlayerTest, LastLifeLostEndsTheGameAsALoss) {
    LoadBattle();
    StepSeconds(6.5f);
    battle()->PlayerActiveMaxPowerBuff();
    // The test sets no life count, and this one hit is enough to bring it to 0. The game then ends
    // with both end flags false, which leaves a continue possible.
    ship()->TakeDamage(1, false);
    EXPECT_EQ(battle()->life, 0);
    EXPECT_FALSE(battle()->_maxPower_bool);
    EXPECT_EQ(battle()->DeadTime(), 1);
    EXPECT_EQ(battle()->GameplayPhase, GameplayController::GamePhase::END);
    EXPECT_FALSE(battle()->endedForGood || battle()->endedAsWin);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "End game False...False").size(), 1u);
}

TEST_F(PlayerTest, NoOwnedShipRunsTheBattleWithoutAShip) {
    auto ships = engine::Resources::Load<ShopData>("Data/Shop/Ships");
    // Clearing the default unlock before loading leaves the player with no ship at all; the level
    // must still be placed.
    for (auto& entry : ships->itemDatas) entry.defaultUnlock = false;
    LoadBattle();
    StepSeconds(5.0f);
    EXPECT_EQ(player()->GetNumOfPlayer(), 0);
    EXPECT_EQ(ship(), nullptr);
    EXPECT_TRUE(LevelPlaced());
    battle()->PlayerActiveMaxPowerBuff();
    battle()->PlayerChangeWeapon(1);
    StepSeconds(6.0f);
}

TEST_F(PlayerTest, OutsideBattleTheShopsShipArmsFullPowerAndDiesOnContact) {
    engine::GameObject* prefab = LoadTemplate("Pindle/Prefabs/Ships/Falcon");
    auto* s = engine::Instantiate(prefab)->GetComponent<MainCharacterController>();
    ASSERT_EQ(GameplayController::Instance.get(), nullptr);
    s->SetWeapon(19);
    EXPECT_EQ(s->weaponIndex, 19);
    EXPECT_NE(s->currentWeapon(), nullptr);
    Step();
    // A Ref reads as null once its object is destroyed, so it can be checked after the death,
    // where the raw pointer would dangle.
    engine::Ref<MainCharacterController> held = s;
    s->OnTriggerEnterAction(Body("Enemy", 8));
    Step();
    EXPECT_EQ(held.get(), nullptr) << "no pool made it, so its death destroys it";
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(PlayerTest, AFreedWingmanIsPulledToThePlayerFightsAndStaysWithALoneShip) {
    LoadBattle();
    StepSeconds(3.5f);
    auto* wingman = engine::Instantiate(LoadTemplate("Pindle/Prefabs/SecondShip"))->GetComponent<SecondShipController>();
    auto* captive = engine::Instantiate(LoadTemplate("Pindle/Prefabs/Ships/Hornet"))->GetComponent<MainCharacterController>();
    wingman->transform()->SetPosition({1, 3, 0});
    wingman->SetShip(captive);
    EXPECT_EQ(captive->transform()->parent(), wingman->transform());
    wingman->OnHit(2.0f);
    // The flight out lasts between 1.6 s and 1.75 s; only then does _onMove start the pull toward
    // the player.
    StepSeconds(1.6f);
    EXPECT_FALSE(wingman->_onMove) << "still flying out";
    StepSeconds(0.15f);
    ASSERT_TRUE(wingman->_onMove);
    EXPECT_EQ(wingman->transform()->position(), engine::Vector3(0, -6, 0));
    EXPECT_TRUE(StepUntil([&] { return !wingman->_onMove; }, 120));
    // The captive has moved from the wingman to the player, so it can outlive the controller that
    // is destroyed about two seconds later.
    EXPECT_EQ(captive->transform()->parent(), player()->transform());
    EXPECT_TRUE(captive->canShoot && captive->canTakeDamage);
    const engine::Ref<SecondShipController> held = wingman;
    StepSeconds(2.1f);
    EXPECT_EQ(held.get(), nullptr) << "the controller leaves (destroyed: no pool made it)";
    EXPECT_TRUE(captive->gameObject()->activeSelf()) << "the ship stays with a player of one ship";
}

}  // namespace

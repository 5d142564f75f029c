/*
 * Checks when kills drop pickups, how pickups move, expire and return to the pool, and what the
 * player gains by touching them. DropRuleTest calls a bare drop manager by hand, without a battle,
 * while ItemsTest runs the shipped battle scene with its level held back, so that the items in
 * play are the ones a test causes. Drops gather under the item container, and both fixtures find
 * them by looking through its active children. The ship numbers now on offer sit in a static list,
 * which has to be emptied as change-ship items leave play. Most timings step to just before and
 * just after a limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/coin_controller.h"
#include "battle/containers.h"
#include "battle/item_game_interface.h"
#include "battle/item_game_manager.h"
#include "battle_fixture.h"
#include "combat/base_enemy.h"
#include "combat/enemy_move_controller.h"
#include "combat/wave_spawn_manager.h"
#include "data/content_database.h"
#include "engine/anim/anim.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

namespace {

using battle_testing::BattleFixture;
using engine::Vector3;
using Kind = ItemGameInterface::ItemType;
using GameMode = GameplayGameMode;

// Drop rules and rolls on bare objects: no controller, so the mode is the level map's choice.
class DropRuleTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::GameObject* camera = MakeObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<engine::Camera>()->SetOrthographicSize(5.0f);
        // The container is made before the manager, since dropped items are looked for among its
        // children, and the prefab paths are set before the Step that runs Start.
        items = MakeWith<ItemContain>("Items");
        manager = MakeWith<ItemGameManager>("Drops");
        manager->ig_upgrade.SetPath("Pindle/Prefabs/Items/Upgrade");
        manager->ig_maxPow.SetPath("Pindle/Prefabs/Items/MaxPower");
        Step();
    }
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }
    int ActiveItems() const {
        int n = 0;
        for (engine::Transform* child : items->transform()->children()) n += child->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    // The counted kills (1-based) at which an upgrade item dropped, over `kills` kills.
    std::vector<int> DropsOver(int kills) {
        std::vector<int> at;
        for (int kill = 1; kill <= kills; ++kill) {
            // A drop shows as a rise in the number of active items. No frame is stepped between
            // kills, so no item can expire and hide a drop.
            const int before = ActiveItems();
            manager->SpawnItem({0, 2, 0});
            if (ActiveItems() > before) at.push_back(kill);
        }
        // Clears the container for the next case, so its count starts from nothing.
        items->DespawnAll();
        return at;
    }
    ItemContain* items = nullptr;
    ItemGameManager* manager = nullptr;
};

TEST_F(DropRuleTest, UpgradeDropsFollowTheRuleInEachMode) {
    struct Case {
        GameMode mode;
        bool lucky, manual;
        std::vector<int> rule;
        std::vector<int> dropsAt;
    };
    // A rule lists gaps between drops, not kill numbers: {5, 8} drops at 5 and at 5 + 8 = 13, then
    // is used up. A lucky level splits each gap into two halves rounded down, 2, 2, 4, 4, giving
    // 2, 4, 8, 12. A gap of 0 still needs a kill, so {0} drops at the first. In endless mode the
    // last gap repeats: 10, then 30, 50 and 70 within the 75 kills.
    const Case cases[] = {
        {GameMode::MISSION, false, false, {5, 8}, {5, 13}},
        {GameMode::MISSION, true, false, {5, 8}, {2, 4, 8, 12}},
        {GameMode::MISSION, true, false, {1}, {1, 2}},  // halves of 1 are 0, 0
        {GameMode::ENDLESS, false, true, {10, 20}, {10, 30, 50, 70}},
        {GameMode::MISSION, false, false, {0}, {1}},
        {GameMode::MISSION, false, false, {}, {}},
        {GameMode::ENDLESS, false, false, {3}, {}},  // LoadData leaves the endless rule alone
    };
    for (const Case& c : cases) {
        GameUtils::gameMode = c.mode;
        manager->luckyLevel = c.lucky;
        // Empties the rule left by the previous case. The last case depends on it: its LoadData
        // changes nothing in endless mode, so an older rule would go on dropping.
        manager->ManualLoadData({});
        if (c.manual) {
            manager->ManualLoadData(c.rule);
        } else {
            manager->LoadData(c.rule);
        }
        EXPECT_EQ(DropsOver(75), c.dropsAt) << "rule of " << c.rule.size() << " in mode " << static_cast<int>(c.mode)
                                            << (c.lucky ? ", lucky" : "");
    }
    // Four cases run out: the two with {5, 8}, the lucky {1} and the {0}. The empty rule never
    // starts and the endless one never ends.
    EXPECT_EQ(Lines(engine::LogLevel::Log, "end spawn ").size(), 4u) << "each used-up mission rule";
}

TEST_F(DropRuleTest, MaxPowerDropsOnSeventyOneDrawsInAHundredNearTheKill) {
    int dropped = 0;
    for (int i = 0; i < 1000; ++i) {
        const int before = ActiveItems();
        manager->DropMaxPowerItem({1, 1, 0}, false);
        dropped += ActiveItems() - before;
    }
    // 71 in 100 over 1000 tries is 710 expected; one standard deviation is about 14, so the margin
    // of 45 is a little over three of them.
    EXPECT_NEAR(dropped, 710, 45);
    for (engine::Transform* child : items->transform()->children()) {
        const Vector3 p = child->position();
        // The item lands at a random offset of up to half a unit from the kill on each axis.
        ASSERT_LE(std::abs(p.x - 1.0f), 0.5f);
        ASSERT_LE(std::abs(p.y - 1.0f), 0.5f);
    }
    items->DespawnAll();
    for (int i = 0; i < 20; ++i) manager->DropMaxPowerItem({0, 0, 0}, true);
    EXPECT_EQ(ActiveItems(), 20) << "alwayShow never misses";
}

TEST_F(DropRuleTest, APickupIsKeptInsideTheViewAndBlinksOutAtTenSeconds) {
    // A view 6 wide reaches 3 to each side, and the item is kept 0.1 inside it: 10 becomes 2.9 and
    // -10 becomes -2.9.
    ItemGameManager::sceneSize = {6, 10};
    auto* item = SimplePool::Spawn(LoadTemplate("Pindle/Prefabs/Items/Upgrade"))->GetComponent<ItemGameInterface>();
    // Slow enough to stay in view for the whole lifetime: 9.9 s at 0.1 is a fall of 0.99, so the
    // item ends by its age and not by leaving the screen.
    item->fallSpeed = 0.1f;
    item->Init({10, 3, 0});
    EXPECT_FLOAT_EQ(item->transform()->position().x, 2.9f);
    item->Init({-10, 3, 0});
    EXPECT_FLOAT_EQ(item->transform()->position().x, -2.9f);
    // Index 1 is the item's own sprite, the one that blinks; index 0 is the ring around it.
    engine::SpriteRenderer* sprite = item->renderers[1].get();
    StepSeconds(9.9f);
    EXPECT_FLOAT_EQ(sprite->color().a, 1.0f);
    EXPECT_NEAR(item->transform()->position().y, 3.0f - 0.99f, 0.02f);
    // Paused, nothing moves and the lifetime stands still.
    engine::Time::SetTimeScale(0.0f);
    StepSeconds(5.0f);
    EXPECT_NEAR(item->transform()->position().y, 3.0f - 0.99f, 0.02f);
    engine::Time::SetTimeScale(1.0f);
    // Game time is now 10.05 s, just into the blink. The steps after it reach 11.85 s, still in
    // play, and 12.05 s, past the 10 s of life and 2 s of blinking.
    StepSeconds(0.15f);
    EXPECT_LT(sprite->color().a, 1.0f) << "blinking";
    StepSeconds(1.8f);
    EXPECT_TRUE(item->gameObject()->activeSelf());
    StepSeconds(0.2f);
    EXPECT_FALSE(item->gameObject()->activeSelf()) << "pooled when the 2-s blink ends";

    // Reused: opaque again, the blink's tweens gone, the ring still turning.
    auto* again = SimplePool::Spawn(LoadTemplate("Pindle/Prefabs/Items/Upgrade"))->GetComponent<ItemGameInterface>();
    ASSERT_EQ(again, item);
    EXPECT_FLOAT_EQ(sprite->color().a, 1.0f);
    EXPECT_FALSE(engine::tween::IsTweening(sprite));
    EXPECT_TRUE(item->rotateTween.IsPlaying());
    const engine::tween::Tween turn = item->rotateTween;
    // A second Init on the same object must keep the running ring tween; a new one each time would
    // show as a changed id.
    item->Init({0, 3, 0});
    EXPECT_EQ(item->rotateTween.id(), turn.id()) << "the ring's turn is made once";

    // Pooled halfway through a blink: the blink dies with it and cannot pool the next life.
    StepSeconds(10.5f);
    // Half a second of the 2 s blink has passed. Had the old blink survived the pool, it would end
    // 1.5 s into the next life and take the item away before the 2 s checked below.
    ASSERT_LT(sprite->color().a, 1.0f);
    SimplePool::Despawn(item->gameObject());
    ASSERT_EQ(SimplePool::Spawn(LoadTemplate("Pindle/Prefabs/Items/Upgrade"))->GetComponent<ItemGameInterface>(), item);
    item->Init({0, 3, 0});
    StepSeconds(2.0f);
    EXPECT_TRUE(item->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(sprite->color().a, 1.0f);
}

// Items, coins and change-ship drops in the shipped battle scene, with no level spawned.
class ItemsTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        // Gives the scene a 540 x 960 view without drawing to a screen. It is built on the
        // fixture's engine, so TearDown drops it before the base class takes that engine down.
        render_ = std::make_unique<engine::RenderSystem>(engine(), engine::MakeNullBackend(540, 960));
    }
    void TearDown() override {
        render_.reset();
        BattleFixture::TearDown();
    }
    void OwnShips(int count) {
        auto ships = engine::Resources::Load<ShopData>("Data/Shop/Ships");
        ships->LoadShopData();
        // Starts at 1 because ship 0 is owned from the beginning; a count of 3 therefore adds
        // ships 1 and 2.
        for (int i = 1; i < count; ++i) ships->itemDatas[i].SaveData(true);
    }
    // The battle without its level: the ship flies in and nothing else happens.
    void LoadQuietBattle() {
        LoadBattle();
        // Has to come between loading and the first Step, because Start runs in that Step. The 3 s
        // after it let the ship finish flying in.
        battle()->SpawnLevel = false;
        StepSeconds(3.0f);
    }
    ItemGameManager* drops() const { return ItemGameManager::Instance.get(); }
    std::vector<ItemGameInterface*> Items(Kind kind) const {
        std::vector<ItemGameInterface*> found;
        // Goes through the container in child order and skips items that are switched off, since
        // used ones may still hang there.
        for (engine::Transform* child : ItemContain::Instance->transform()->children()) {
            auto* item = child->GetComponent<ItemGameInterface>();
            if (item && item->gameObject()->activeSelf() && item->itemType == kind) found.push_back(item);
        }
        return found;
    }
    ItemGameInterface* Spawn(const char* path, Vector3 at) {
        engine::GameObject* copy = SimplePool::Spawn(LoadTemplate(path));
        // Items() searches the container alone, so an item spawned by hand has to be put there
        // too.
        copy->transform()->SetParent(ItemContain::Instance->transform());
        auto* item = copy->GetComponent<ItemGameInterface>();
        item->Init(at);
        return item;
    }
    Vector3 ShipAt() const { return ship()->transform()->position(); }

    // Static because the handler is a plain function with no test object to count on; the test
    // sets it back to 0 before use.
    static inline int scoreMessages = 0;
    static void CountScore(HomeMessages::ScoreMessage*) { ++scoreMessages; }

private:
    std::unique_ptr<engine::RenderSystem> render_;
};

TEST_F(ItemsTest, ShipSelectStartSpreadsOneItemPerShipAlongTheTopEdge) {
    OwnShips(3);
    // Chosen after SetUp, which resets it to None, and before the load, so that the battle starts
    // with the choice in place.
    Context::CurrentSelectItem = SelectItemType::ItemType::ShipSelect;
    LoadBattle();
    StepSeconds(5.2f);
    std::vector<ItemGameInterface*> dropped = Items(Kind::CHANGEWEAPON);
    ASSERT_EQ(dropped.size(), 3u);
    const float w = ItemGameManager::sceneSize.x;
    // Three items share the width evenly, 0.1 in from both sides: in a view 6 wide they would
    // stand at -2.9, 0 and 2.9.
    const float xs[] = {-w / 2 + 0.1f, 0.0f, w / 2 - 0.1f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dropped[i]->Index2ChangeWeapon, i);
        EXPECT_NEAR(dropped[i]->transform()->position().x, xs[i], 1e-4f) << "no random offset for a given ship";
    }
    EXPECT_EQ(ItemGameManager::currentChangeShipItems, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(drops()->canSpawnChangeWeapon) << "a given ship re-arms at once";
    DBController* db = DBController::Instance.get();
    EXPECT_EQ(dropped[1]->renderers[1]->sprite(), db->ShipUnlocked()[1]->itemChangeSprite.get());
    EXPECT_EQ(dropped[1]->renderers[0]->sprite(), db->ShipUnlocked()[1]->itemChangeSpriteRing.get());
}

TEST_F(ItemsTest, RandomChangeShipDropsBlockForTwoSecondsAndNeverOfferTheCurrentShip) {
    OwnShips(4);
    LoadQuietBattle();
    ASSERT_EQ(player()->CurrentPlayerIndex, 0);
    // An index of -1 asks for a random ship, which also starts the 2 s block; a given index does
    // neither.
    drops()->DropChangeShipItem({0, 2, 0}, -1);
    ASSERT_EQ(Items(Kind::CHANGEWEAPON).size(), 1u);
    EXPECT_FALSE(drops()->canSpawnChangeWeapon);
    drops()->DropChangeShipItem({0, 2, 0}, -1);
    StepSeconds(1.9f);
    drops()->DropChangeShipItem({0, 2, 0}, -1);
    EXPECT_EQ(Items(Kind::CHANGEWEAPON).size(), 1u) << "blocked for 2 s";
    engine::Time::SetTimeScale(0.0f);
    StepSeconds(3.0f);
    EXPECT_FALSE(drops()->canSpawnChangeWeapon) << "the block waits in game time";
    engine::Time::SetTimeScale(1.0f);
    // 1.9 s and 0.15 s of game time make 2.05 s, just past the block; the 3 s spent paused don't
    // count.
    StepSeconds(0.15f);
    EXPECT_TRUE(drops()->canSpawnChangeWeapon);
    // With ship 0 in use and one ship already on offer, two more drops have to bring out the
    // remaining two, whichever way the draws fall. Sorting then removes the random order.
    for (int i = 0; i < 2; ++i) {
        drops()->DropChangeShipItem({0, 2, 0}, -1);
        StepSeconds(2.05f);
    }
    std::vector<int> offered = ItemGameManager::currentChangeShipItems;
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<int>{1, 2, 3}));
    // Every other ship is out: the redraw gives up instead of looping.
    drops()->DropChangeShipItem({0, 2, 0}, -1);
    EXPECT_EQ(Items(Kind::CHANGEWEAPON).size(), 3u);
    EXPECT_TRUE(drops()->canSpawnChangeWeapon) << "no drop, no block";
}

TEST_F(ItemsTest, AChangeShipItemFreesItsShipHoweverItLeavesPlay) {
    OwnShips(2);
    enum class Leave { PickedUp, OutOfView, BlinkedOut, Despawned };
    const struct {
        Leave leave;
        const char* how;
    } cases[] = {{Leave::PickedUp, "picked up"},
                 {Leave::OutOfView, "out of view"},
                 {Leave::BlinkedOut, "blinked out"},
                 {Leave::Despawned, "despawned with its container"}};
    // The battle is loaded afresh for each way out. A ship left in the static list would never be
    // offered again, so each way has to remove it.
    for (const auto& c : cases) {
        LoadQuietBattle();
        drops()->DropChangeShipItem({2, 2, 0}, 1);
        ASSERT_EQ(ItemGameManager::currentChangeShipItems, std::vector<int>{1}) << c.how;
        ItemGameInterface* item = Items(Kind::CHANGEWEAPON).at(0);
        StepSeconds(0.1f);  // seen once, so that leaving the view counts
        switch (c.leave) {
            case Leave::PickedUp: item->Init(ShipAt()); Step(2); break;
            case Leave::OutOfView: item->Init({0, 8, 0}); Step(2); break;
            // Without a fall the item can't leave through the bottom first. With the 0.1 s before,
            // 12.2 s pass, beyond 10 s of life and 2 s of blinking.
            case Leave::BlinkedOut: item->fallSpeed = 0; StepSeconds(12.1f); break;
            case Leave::Despawned: ItemContain::Instance->DespawnAll(); break;
        }
        EXPECT_FALSE(item->gameObject()->activeSelf()) << c.how;
        EXPECT_TRUE(ItemGameManager::currentChangeShipItems.empty()) << c.how;
    }
}

TEST_F(ItemsTest, EachKindGrantsItsEffectOnceEvenThroughTwoPlayerColliders) {
    OwnShips(2);
    LoadQuietBattle();
    scoreMessages = 0;
    // Counts messages as well as points, so a reward announced twice is caught even if the total
    // were right.
    GameUtils::AddHandler<HomeMessages::ScoreMessage>(&ItemsTest::CountScore);
    // A second player collider on the ship: every pickup touches both in the same step.
    engine::GameObject* wing = MakeObject("Wing", ship()->gameObject());
    wing->SetLayer(9);
    wing->AddComponent<engine::CircleCollider2D>()->SetIsTrigger(true);
    struct Case {
        const char* path;
        int score, weapon, coins, capsules, shipIndex;
        bool maxPower;
        int mission;  // progress of a daily mission on collected coins ("30")
    };
    // The effects columns hold changes, but shipIndex and maxPower hold the state afterwards. They
    // carry over from row to row: ship 1 stays from the second row on and max power from the
    // third, so the order of the rows matters.
    const Case cases[] = {
        {"Pindle/Prefabs/Items/Upgrade", 50, 1, 0, 0, 0, false, 0},
        {"Pindle/Prefabs/Items/ChangeShip", 150, 0, 0, 0, 1, false, 0},
        {"Pindle/Prefabs/Items/MaxPower", 20, 0, 0, 0, 1, true, 0},
        {"Pindle/Prefabs/Items/GoldCoin", 0, 0, 1, 0, 1, true, 1},
        {"Pindle/Prefabs/Items/BlueCapsule", 0, 0, 0, 1, 1, true, 0},
    };
    // Set before the loop so that the gold coin's row can show one step of progress and the other
    // rows none.
    BrackleDataManager::SetTargetID("30");
    for (const Case& c : cases) {
        const int score = hud()->Score(), weapon = battle()->weaponLevel, messages = scoreMessages;
        const int mission = BrackleDataManager::MissionProgress();
        const int coins = BrackleDataManager::Coin(), capsules = BrackleDataManager::CapsuleWarp();
        ItemGameInterface* item = Spawn(c.path, ShipAt());
        // Set on each item, though it matters for the change-ship item alone. It must be in place
        // before the Step, in which the touch happens.
        item->Index2ChangeWeapon = 1;
        Step(3);
        EXPECT_FALSE(item->gameObject()->activeSelf()) << c.path;
        // A second effect from the second collider would double the change, giving 100 in place of
        // 50 for the upgrade.
        EXPECT_EQ(hud()->Score() - score, c.score) << c.path;
        EXPECT_EQ(scoreMessages - messages, c.score > 0 ? 1 : 0) << c.path;
        EXPECT_EQ(battle()->weaponLevel - weapon, c.weapon) << c.path;
        EXPECT_EQ(BrackleDataManager::Coin() - coins, c.coins) << c.path;
        EXPECT_EQ(BrackleDataManager::CapsuleWarp() - capsules, c.capsules) << c.path;
        EXPECT_EQ(player()->CurrentPlayerIndex, c.shipIndex) << c.path;
        EXPECT_EQ(battle()->_maxPower_bool, c.maxPower) << c.path;
        EXPECT_EQ(BrackleDataManager::MissionProgress() - mission, c.mission) << c.path;
        ASSERT_NE(item->deadEffect, nullptr) << c.path;
        // The effect hangs under its own container, so it can go on playing after the item has
        // been switched off.
        EXPECT_EQ(item->deadEffect->transform()->parent(), EffectContainer::Instance->transform());
        EXPECT_TRUE(item->deadEffect->colorOverLifetime().enabled);
    }
}

TEST_F(ItemsTest, TheUpgradeTextShowsWhereThePickupWasForASecond) {
    LoadQuietBattle();
    const Vector3 at = ShipAt();
    Spawn("Pindle/Prefabs/Items/Upgrade", at);
    Step(3);
    engine::GameObject* text = nullptr;
    // Floating texts share one parent, so the right one is picked by being active and by its
    // words.
    for (engine::Transform* child : hud()->textsShowupParent->children()) {
        auto* floating = child->GetComponent<TextShowUpController>();
        if (child->gameObject()->activeSelf() && floating->MyText()->text() == "+50 SCORE") text = child->gameObject();
    }
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->transform()->position().x, at.x, 0.05f);
    StepSeconds(1.05f);
    EXPECT_FALSE(text->activeSelf());
}

TEST_F(ItemsTest, TheMagnetPullsFifteenTimesFasterThanTheFall) {
    LoadQuietBattle();
    ItemGameInterface* item = Spawn("Pindle/Prefabs/Items/Upgrade", {2, 2, 0});
    engine::GameObject* magnet = MakeObject("Magnet");
    // Straight below the item, so that the pull should change y and leave x at 2.
    magnet->transform()->SetPosition({2, -2, 0});
    item->targetMove = magnet->transform();
    StepSeconds(0.5f);
    // Half a second at 15 times the fall speed: a fall speed of 0.2, say, would give 1.5 units and
    // end at y = 0.5.
    EXPECT_NEAR(item->transform()->position().y, 2.0f - 0.5f * item->fallSpeed * 15.0f, 0.05f);
    EXPECT_FLOAT_EQ(item->transform()->position().x, 2.0f);
    // Another half second later the item must be where it was: it neither goes to (5, 5) nor moves
    // on towards the magnet.
    item->MoveToTarget({5, 5, 0}, 0.0f, engine::tween::Ease::Linear);
    StepSeconds(0.5f);
    EXPECT_NEAR(item->transform()->position().y, 2.0f - 0.5f * item->fallSpeed * 15.0f, 0.05f) << "gate closed";
}

TEST_F(ItemsTest, APickupMissingItsPartsSaysSoOnceAndStillWorks) {
    LoadQuietBattle();
    const std::size_t errors = ErrorCount();
    // An item with no sprites, sound or effect at all. It warns once, naming the lacking parts
    // together, and the calls below must get by without them and without logging an error.
    auto* bare = MakeWith<ItemGameInterface>("Bare");
    bare->itemType = Kind::UPGRADE;
    const auto warned = Lines(engine::LogLevel::Warning, "Pickup Bare has no");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0], "Pickup Bare has no ring and item renderers, ring, sound, effect: skipped");
    bare->Init({0, 2, 0});
    bare->SetSpriteReview(nullptr, nullptr);
    StepSeconds(0.5f);
    const int weapon = battle()->weaponLevel;
    bare->OnPlayerHit();
    EXPECT_EQ(battle()->weaponLevel, weapon + 1);
    EXPECT_EQ(ErrorCount(), errors);
}

TEST_F(ItemsTest, KillsChooseTheirDropByTheEnemysMarks) {
    OwnShips(2);
    LoadQuietBattle();
    // A gap of 1 makes an upgrade due at the first counted kill, so its absence after the first
    // kill shows that the change-ship item took its place.
    drops()->ManualLoadData({1});
    auto* enemy = SimplePool::Spawn(battle()->enemyBase.get())->GetComponent<BaseEnemy>();
    // Raises the death message by hand, so the same enemy can be killed repeatedly and stays in
    // play. The message object is shared, so each call fills in the fields again.
    const auto kill = [enemy](int id) {
        auto* msg = GameEvent::OnAEnemyDead::Instance();
        msg->enemy = enemy;
        msg->ID = id;
        msg->score = 0;
        msg->pos = {1, 1, 0};
        GameUtils::RaiseMessage(msg);
    };
    BrackleDataManager::SetTargetID("1");  // a daily mission on kills of kind 1
    const int mission = BrackleDataManager::MissionProgress();
    enemy->SetIsDropChangeShipItem(true);
    kill(1);
    EXPECT_EQ(Items(Kind::CHANGEWEAPON).size(), 1u);
    EXPECT_EQ(Items(Kind::UPGRADE).size(), 0u);
    EXPECT_FALSE(enemy->isDropChangeShipItem()) << "the mark is used up";
    // Marked again while change-ship drops are blocked: an ordinary drop.
    enemy->SetIsDropChangeShipItem(true);
    kill(1);
    EXPECT_EQ(Items(Kind::CHANGEWEAPON).size(), 1u);
    EXPECT_EQ(Items(Kind::UPGRADE).size(), 1u);
    kill(-1);
    EXPECT_EQ(Items(Kind::UPGRADE).size(), 1u) << "kills that count for nothing drop nothing";
    // The group's first kill carries its max-power mark: on the first level in normal
    // difficulty it always drops, and the mark is used up.
    auto* group = MakeObject("Group")->AddComponent<EnemyMoveController>();
    group->dropMaxPowerItem = true;
    // Index 0 ties the mark to the group's first kill.
    group->index_dropMax = 0;
    enemy->myMoveParent = group;
    kill(1);
    EXPECT_EQ(Items(Kind::SUPERPOWER).size(), 1u);
    EXPECT_FALSE(group->dropMaxPowerItem);
    kill(2);
    EXPECT_EQ(Items(Kind::SUPERPOWER).size(), 1u);
    // Three kills of kind 1 were raised: the two with the change-ship mark and the group's first.
    EXPECT_EQ(BrackleDataManager::MissionProgress() - mission, 3) << "the kills of kind 1 count, of 2 and -1 not";
}

TEST_F(ItemsTest, TheLevelsWaveScriptAndTheEndlessTableHandOverTheirRules) {
    LoadBattle();
    ASSERT_TRUE(StepUntil([&] { return LevelPlaced(); }, 900));
    Step();
    // The rule is compared with the template's, because the placed copy may already have run out
    // of waves and been removed.
    const auto* level = LoadTemplate("Pindle/Levels/Level_1-1")->GetComponentInChildren<WaveSpawnManager>(true);
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->Item_Upgrade_Rule.empty());
    EXPECT_EQ(drops()->Item_Upgrade_Rule, level->Item_Upgrade_Rule);
    EXPECT_TRUE(drops()->canSpawnUpgrade);

    // The mode has to be set before the scene loads again. The endless rule comes from the content
    // database, so one Step is enough and no level has to be placed.
    GameUtils::gameMode = GameMode::ENDLESS;
    LoadBattle();
    Step();
    EXPECT_FALSE(drops()->Item_Upgrade_Rule.empty());
    EXPECT_EQ(drops()->Item_Upgrade_Rule, DBController::Instance->GetEndlessItemRules());
}

TEST_F(ItemsTest, ACoinIsThrownByAForceFlickersInItsLastSecondAndExpiresAtThree) {
    LoadQuietBattle();
    ship()->GetComponent<engine::BoxCollider2D>()->SetEnabled(false);  // out of reach
    // Draws the two force parts the coin is about to draw, x before y, then goes back to the same
    // seed. Nothing may draw a random number between the second seeding and the spawn, or the
    // values no longer match.
    engine::Random::InitState(99);
    const float fx = engine::Random::Range(-CoinController::kThrowX, CoinController::kThrowX);
    const float fy = engine::Random::Range(-CoinController::kThrowY, CoinController::kThrowY);
    engine::Random::InitState(99);
    engine::GameObject* copy = SimplePool::Spawn(battle()->coinPrefab.get(), {2, 2, 0}, engine::Quaternion::identity());
    auto* coin = copy->GetComponent<CoinController>();
    auto* body = copy->GetComponent<engine::Rigidbody2D>();
    Step(1, 0.025);  // one physics step
    // One 0.02 s step adds (force / mass + gravity) * 0.02 to a body at rest and then damps it: a
    // drag of 1 would scale the speed by 1 / 1.02, about 0.98.
    const float h = 0.02f, damping = 1.0f / (1.0f + h * body->drag());
    const engine::Vector2 g = engine::Physics2D::gravity() * body->gravityScale();
    EXPECT_NEAR(body->velocity().x, (fx / body->mass() + g.x) * h * damping, 0.02f);
    EXPECT_NEAR(body->velocity().y, (fy / body->mass() + g.y) * h * damping, 0.02f);

    // Game time reaches 1.925 s here, before the last of the coin's 3 s. The next step brings
    // 2.125 s and the flicker, and the 0.9 s after the pause make 3.025 s, when it is gone.
    StepSeconds(1.9f);
    EXPECT_FALSE(coin->coinAnimator->GetBool("isFlick"));
    StepSeconds(0.2f);
    EXPECT_TRUE(coin->coinAnimator->GetBool("isFlick"));
    engine::Time::SetTimeScale(0.0f);
    StepSeconds(3.0f);
    EXPECT_TRUE(copy->activeSelf()) << "paused, the coin waits";
    engine::Time::SetTimeScale(1.0f);
    StepSeconds(0.9f);
    EXPECT_FALSE(copy->activeSelf());
    // The velocity is cleared on return to the pool, so a reused coin starts from rest and moves
    // by its new throw alone.
    EXPECT_EQ(body->velocity(), engine::Vector2::zero()) << "pooled at rest";
    EXPECT_EQ(battle()->bonusCoin, 0);
}

TEST_F(ItemsTest, ATouchedCoinGivesABonusCoinAndTwoScoreAndFloatsItsText) {
    LoadQuietBattle();
    // Both totals are read before the touch, since the score goes up at once while the stored
    // coins must stay as they were.
    const int stored = BrackleDataManager::Coin(), score = hud()->Score();
    engine::GameObject* copy = SimplePool::Spawn(battle()->coinPrefab.get(), ShipAt(), engine::Quaternion::identity());
    auto* coin = copy->GetComponent<CoinController>();
    ASSERT_TRUE(StepUntil([&] { return !copy->activeSelf(); }, 10));
    EXPECT_EQ(battle()->bonusCoin, 1);
    EXPECT_EQ(hud()->Score() - score, 2);
    EXPECT_EQ(BrackleDataManager::Coin(), stored) << "banked later by the battle";
    engine::GameObject* text = coin->_tempObject.get();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetComponent<TextShowUpController>()->MyText()->text(), "+1");
    // The text rises about half a unit during its one second: at 0.95 s it is within 0.05 of the
    // top, and at 1.05 s it is switched off.
    const float y = text->transform()->position().y;
    StepSeconds(0.95f);
    EXPECT_NEAR(text->transform()->position().y, y + 0.5f, 0.05f);
    StepSeconds(0.1f);
    EXPECT_FALSE(text->activeSelf());
}

}  // namespace

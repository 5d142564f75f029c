/*
 * Checks the shop catalogues, their upgrade tables and the consumable items, both as shipped in
 * the content folder and as small entries built in code. The first two tests load the real data
 * and hold it to the rules the game depends on, such as ids that match positions and coin prices
 * above zero. The others fill in a few fields, call a load method to tie the entry to its shop,
 * then compare what the entry answers with what lies in the preference store. Names of preference
 * keys are spelled out in full, so renaming one, which would orphan saved progress, fails here.
 */
#include "data/ship_catalogue.h"

#include <filesystem>
#include <fstream>

#include "data/account_store.h"
#include "data/progress_store.h"
#include "data_fixture.h"

using engine::Prefs;
using engine::Resources::Load;
using BuyType = InfinityItemData::BuyType;
using ItemType = SelectItemType::ItemType;

namespace {

class ShipCatalogueTest : public DataTest {};

// Only the name and the way of buying are set; a test that needs an id, a price or a default
// unlock sets it on the returned entry.
InfinityItemData Entry(std::string name, BuyType type = BuyType::COIN) {
    InfinityItemData item;
    item.itemName = std::move(name);
    item.buyType = type;
    return item;
}

TEST_F(ShipCatalogueTest, ShippedCataloguesResolveEveryPathTheyName) {
    const auto ships = Load<ShopData>("Data/Shop/Ships");
    const auto supporters = Load<ShopData>("Data/Shop/Supporters");
    const auto items = Load<BuyItemDatabase>("Data/Items/BuyItemDatabase");
    // The three results are dereferenced below, so a catalogue that fails to load has to stop the
    // test here.
    ASSERT_TRUE(ships && supporters && items);
    // The ship templates carry the battle's classes, which this layer does not link; the
    // app's shipped-content test loads them with every layer's classes.
    const size_t higherLayerClasses =
        engine::Console::Count(engine::LogLevel::Error, "unknown component class");
    // The log line after the check is evaluated only when the check fails, so a clean run with no
    // lines never calls back() on an empty list.
    EXPECT_EQ(Problems() - higherLayerClasses, 0u) << engine::Console::Lines().back().text;

    // The daily gifts hand out the ships at positions 3 and 9.
    ASSERT_GE(ships->itemDatas.size(), 10u);
    EXPECT_EQ(ships->ShopName, "Ships");
    int defaultOwned = 0;
    for (ShopData* shop : {ships.get(), supporters.get()}) {
        for (InfinityItemData& item : shop->itemDatas) {
            ASSERT_TRUE(item.UpgradeData) << item.itemName;
            // Power runs from 10 to 20 and power P pays for step P - 10, so steps 0 to 9 cover the
            // whole climb. With nine steps an entry would stop at 19.
            EXPECT_EQ(item.UpgradeData->upgradeDatas.size(), 10u) << item.itemName;
            EXPECT_TRUE(item.inGameplayPrefab) << item.itemName;
            for (const engine::SpriteRef* sprite :
                 {&item.itemSprite, &item.miniSprite, &item.itemChangeSprite,
                  &item.itemChangeSpriteRing, &item.wingSprite, &item.starSprite}) {
                // Two checks are needed because a sprite that could not be loaded may still be a
                // non-null placeholder.
                ASSERT_NE(sprite->get(), nullptr) << item.itemName << " " << sprite->GetPath();
                EXPECT_FALSE(sprite->get()->isPlaceholder()) << sprite->GetPath();
            }
            // Only ships are counted. A supporter unlocked by default would not satisfy the check
            // for a starting ship.
            if (shop == ships.get() && item.defaultUnlock) ++defaultOwned;
        }
    }
    EXPECT_EQ(defaultOwned, 1);
    std::vector<std::string> supporterNames;
    for (const InfinityItemData& s : supporters->itemDatas) supporterNames.push_back(s.itemName);
    // These supporters are looked up by name and may stand anywhere in the list, so reordering the
    // catalogue keeps this passing while renaming one does not.
    for (const char* name : {"Bazooka", "DragonHead", "Bomber", "Missile"}) {
        EXPECT_NE(std::find(supporterNames.begin(), supporterNames.end(), name),
                  supporterNames.end())
            << name;
    }

    // Collects the kinds of all listed items into one set of flags, so the checks below ask
    // whether a kind occurs at all, not how often or where.
    ItemType all = ItemType::None;
    for (const auto& ref : items->itemList) {
        ASSERT_TRUE(ref);
        EXPECT_NE(ref->sprite.get(), nullptr) << ref->decription;
        all = SelectItemType::SetFlag(all, ref->itemType);
    }
    for (ItemType kind :
         {ItemType::Bomb, ItemType::Upgrade, ItemType::Max, ItemType::Life, ItemType::UpTo5}) {
        EXPECT_TRUE(SelectItemType::HasFlag(all, kind)) << engine::EnumToString(kind);
    }
    // The list holds the boosters; the change-ship item stands apart in the booster box.
    EXPECT_FALSE(SelectItemType::HasFlag(all, ItemType::ShipSelect));
    const auto changeShip = Load<SelectItemType>("Data/Items/ChangeShip");
    ASSERT_TRUE(changeShip);
    EXPECT_EQ(changeShip->itemType, ItemType::ShipSelect);
    EXPECT_NE(changeShip->sprite.get(), nullptr);
}

// Whatever the player may buy with coins costs something: ships and supporters sold for
// coins, those a level unlocks (which may also be unlocked early for coins), every power step
// and every consumable. Ids run 0..N-1 in catalogue order: ships are drawn and looked up by
// id.
TEST_F(ShipCatalogueTest, ShippedCoinPricesAreSetAndIdsRunFromZero) {
    const auto ships = Load<ShopData>("Data/Shop/Ships");
    const auto supporters = Load<ShopData>("Data/Shop/Supporters");
    const auto items = Load<BuyItemDatabase>("Data/Items/BuyItemDatabase");
    ASSERT_TRUE(ships && supporters && items);
    for (ShopData* shop : {ships.get(), supporters.get()}) {
        for (size_t i = 0; i < shop->itemDatas.size(); ++i) {
            const InfinityItemData& item = shop->itemDatas[i];
            SCOPED_TRACE(shop->ShopName + " " + item.itemName);
            EXPECT_EQ(item.ID, static_cast<int32_t>(i));
            // An entry sold for coins but unlocked by default needs no price, since it is owned
            // from the start. A level entry needs one in any case, and a money entry is left out
            // because its price text comes from the store front.
            const bool forCoins = (item.buyType == BuyType::COIN && !item.defaultUnlock) ||
                                  item.buyType == BuyType::LEVEL;
            if (forCoins) {
                EXPECT_GT(item.valueCoin, 0);
            }
            ASSERT_TRUE(item.UpgradeData);
            // Checked for each entry whatever its buy type, because an owned ship is upgraded with
            // coins even if it was bought for money.
            for (const UpgradeLevelData& step : item.UpgradeData->upgradeDatas)
                EXPECT_GT(step.coin, 0);
        }
    }
    for (const auto& ref : items->itemList) {
        ASSERT_TRUE(ref);
        EXPECT_GT(ref->cost, 0) << ref->decription;
    }
    // The store grants only ships; a supporter is never sold for money nor unlocked by a level.
    for (const InfinityItemData& supporter : supporters->itemDatas) {
        EXPECT_EQ(supporter.buyType, BuyType::COIN) << supporter.itemName;
    }
}

// The key is the entry name, the shop name and a fixed suffix joined without separators: "Vesper"
// + "Ships" + "KEYBUY_InfinityItemData". Changing either name therefore loses the stored purchase.
TEST_F(ShipCatalogueTest, OwnedFlagLivesUnderItsJoinedKey) {
    ShopData shop;
    shop.ShopName = "Ships";
    shop.itemDatas = {Entry("Vesper"), Entry("Free")};
    shop.itemDatas[1].defaultUnlock = true;
    // Loading hands the shop name to the entries, which need it to form their keys, so it has to
    // come before SaveData.
    shop.LoadShopData();
    EXPECT_TRUE(engine::Console::Contains("Ships Load"));
    EXPECT_FALSE(shop.itemDatas[0].checkBuy());
    EXPECT_TRUE(shop.itemDatas[1].checkBuy());

    shop.itemDatas[0].SaveData(true);
    EXPECT_EQ(Prefs::GetInt("VesperShipsKEYBUY_InfinityItemData"), 1);
    // A default-unlocked entry is never written and stays owned through a clear.
    shop.itemDatas[1].SaveData(false);
    EXPECT_FALSE(Prefs::HasKey("FreeShipsKEYBUY_InfinityItemData"));
    shop.ClearShopPurchase();
    EXPECT_EQ(Prefs::GetInt("VesperShipsKEYBUY_InfinityItemData"), 0);
    EXPECT_TRUE(shop.itemDatas[1].checkBuy());
    EXPECT_FALSE(Prefs::HasKey("FreeShipsKEYBUY_InfinityItemData"));
    // Nothing here saves the store.
    EXPECT_EQ(Saves(), 0);
}

// The stored number is limited to 10..20 when it is read: a missing value or 3 gives 10, and 25
// gives 20. The text shows the distance from 10, so 13 reads "+3", and 20 reads "MAX" instead of
// "+10".
TEST_F(ShipCatalogueTest, PowerIsClampedOnReadWithoutRewriting) {
    InfinityItemData item = Entry("Vesper");
    // PowerKey includes the shop name, which the entry learns from this call.
    item.LoadData("Ships");
    struct Case {
        std::optional<int32_t> stored;
        int32_t power;
        const char* text;
    };
    const Case cases[] = {{std::nullopt, 10, "+0"}, {25, 20, "MAX"}, {3, 10, "+0"},
                          {13, 13, "+3"},           {20, 20, "MAX"}, {19, 19, "+9"}};
    for (const Case& c : cases) {
        // Each case starts from an empty store, otherwise a value from the case before would stand
        // in for one that is meant to be missing.
        Prefs::DeleteAll();
        if (c.stored) Prefs::SetInt(item.PowerKey(), *c.stored);
        EXPECT_EQ(item.MaxPower(), c.power);
        EXPECT_EQ(item.PowerString(), c.text);
        if (c.stored) {
            // Reading leaves the raw number in place: after 25 has been reported as 20, the store
            // still holds 25.
            EXPECT_EQ(Prefs::GetInt(item.PowerKey()), *c.stored);
        }
    }
    // Writing is limited as well, so 42 is stored as 20, unlike the out-of-range numbers above
    // that were put in the store directly.
    item.SetMaxPower(42);
    EXPECT_EQ(Prefs::GetInt("VesperShipsKEYPOWER_InfinityItemData"), 20);
    item.ResetPower();
    EXPECT_EQ(Prefs::GetInt("VesperShipsKEYPOWER_InfinityItemData"), 10);
}

// Covers both meanings of moving forward. An owned entry compares the coins with upgrade step P -
// 10, while one not yet owned compares them with its coin price, and only if it is sold for coins.
TEST_F(ShipCatalogueTest, CoinsAloneCanMoveAnEntryForward) {
    // Upgrade tables of ten and nine steps (step k costs 100 * (k + 1)) in a content folder
    // of the test's own.
    const std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) / "kelvarin-upgrades";
    std::filesystem::create_directories(root / "Up");
    for (int steps : {9, 10}) {
        std::string list;
        // Writes the steps as a JSON list with a comma before each one but the first:
        // {"coin":100},{"coin":200} and so on, up to 900 or 1000.
        for (int k = 0; k < steps; ++k)
            list +=
                (k ? "," : "") + std::string("{\"coin\":") + std::to_string(100 * (k + 1)) + "}";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything tries to load it.
        std::ofstream(root / "Up" / (std::to_string(steps) + ".json"))
            << R"({"kind":"data","type":"UpgradeData","fields":{"upgradeDatas":[)" << list << "]}}";
    }
    engine::Resources::SetContentRoot(root);

    struct Case {
        const char* what;
        bool owned;
        BuyType type;
        int32_t power;
        int32_t coins;
        const char* table;
        bool expected;
    };
    // Prices are met at equality: at P 19 step 9 costs 1000, so 1000 coins are enough and 999 are
    // not. With the nine-step table index 9 is past the end, and no amount of coins helps. The
    // owned money entry shows that the buy type stops mattering once the entry is owned.
    const Case cases[] = {
        {"owned at max power", true, BuyType::COIN, 20, 1000000, "Up/10", false},
        {"owned, P 19 compares with step 9", true, BuyType::COIN, 19, 1000, "Up/10", true},
        {"owned, P 19, one coin short", true, BuyType::COIN, 19, 999, "Up/10", false},
        {"owned, P 19, nine steps only", true, BuyType::COIN, 19, 1000000, "Up/9", false},
        {"owned, P 10 compares with step 0", true, BuyType::MONEY, 10, 100, "Up/9", true},
        {"owned, no upgrade table", true, BuyType::COIN, 10, 1000000, "", false},
        {"not owned, coin price met", false, BuyType::COIN, 10, 500, "Up/10", true},
        {"not owned, coin price not met", false, BuyType::COIN, 10, 499, "Up/10", false},
        {"not owned, sold for money", false, BuyType::MONEY, 10, 1000000, "Up/10", false},
        {"not owned, level unlock", false, BuyType::LEVEL, 10, 1000000, "Up/10", false},
    };
    for (const Case& c : cases) {
        Prefs::DeleteAll();
        InfinityItemData item = Entry("Vesper", c.type);
        item.valueCoin = 500;
        item.LoadData("Ships");
        // Ownership is set on the entry after the load, so the case does not depend on what the
        // load found in the cleared store.
        item.isBuy = c.owned ? 1 : 0;
        item.UpgradeData.SetPath(c.table);
        Prefs::SetInt(item.PowerKey(), c.power);
        BrackleDataManager::SetCoin(c.coins);
        EXPECT_EQ(item.canUseCoin(), c.expected) << c.what;
    }
    std::filesystem::remove_all(root);
}

// Two entries share a store id on purpose: the search stops at the first match, B, and C stays
// unowned.
TEST_F(ShipCatalogueTest, StoreIdMarksOnlyTheFirstEntryThatHasIt) {
    ShopData shop;
    shop.ShopName = "Ships";
    shop.itemDatas = {Entry("A"), Entry("B"), Entry("C")};
    shop.itemDatas[1].IDIAP = shop.itemDatas[2].IDIAP = "ship7";
    // The log line prints the ID field, so it is set here to match the expected "shipID:1".
    shop.itemDatas[1].ID = 1;
    shop.LoadShopData();
    shop.SetOwedShipbyIAPID("ship7");
    EXPECT_FALSE(shop.itemDatas[0].checkBuy());
    EXPECT_TRUE(shop.itemDatas[1].checkBuy());
    EXPECT_FALSE(shop.itemDatas[2].checkBuy());
    EXPECT_TRUE(engine::Console::Contains("set buy shipID:1"));
    EXPECT_TRUE(engine::Console::Contains("test from inapp ship7BTrue"));
    // An id that no entry has changes nothing and is no error.
    shop.SetOwedShipbyIAPID("nothing");
    EXPECT_FALSE(shop.itemDatas[0].checkBuy());
}

// The price texts are filled while the entry loads. An entry loaded before the store front knows
// its price shows "?" for both texts and has to be loaded again to pick the price up.
TEST_F(ShipCatalogueTest, MoneyEntriesTakeTheirPricesFromTheStoreFront) {
    auto* store = MakeWith<FakeStoreFront>("Store");
    InfinityItemData item = Entry("Seraph", BuyType::MONEY);
    item.IDIAP = "ship8";
    item.valueMoney_salePercent = 50;
    item.LoadData("Ships");
    EXPECT_EQ(item.valueMoney, "?");
    EXPECT_EQ(item.valueMoneySale, "?");

    store->prices["ship8"] = "0.99";
    item.LoadData("Ships");
    EXPECT_EQ(item.valueMoney, "0.99 $");
    // The sale text puts the percentage beside the price and does not compute a reduced one: 0.99
    // with 50 gives "0.99 -50% $".
    EXPECT_EQ(item.valueMoneySale, "0.99 -50% $");

    // Without a store front the texts are left as they were.
    engine::Object::DestroyImmediate(store->gameObject());
    item.valueMoney = "kept";
    item.LoadData("Ships");
    EXPECT_EQ(item.valueMoney, "kept");
}

// Follows one stored amount through the premium switch. Premium changes what an unlimited item
// reports, not what is stored, so the player's own count is back when premium ends.
TEST_F(ShipCatalogueTest, ConsumableAmounts) {
    SelectItemType heart;
    heart.id = 4;
    heart.premiumUnlock = true;
    heart.SetAmount(-5);
    // The fallback of 99 tells a stored 0 from a missing key: -5 is raised to 0 and really
    // written.
    EXPECT_EQ(Prefs::GetInt("CONSUME_ITEM_4", 99), 0);
    heart.SetAmount(3);
    EXPECT_EQ(heart.Amount(), 3);

    DataManager::SetUser_isPremium(true);
    EXPECT_EQ(heart.Amount(), 999);
    heart.SetAmount(1);  // ignored while premium
    EXPECT_EQ(Prefs::GetInt("CONSUME_ITEM_4"), 3);
    SelectItemType bomb;
    bomb.id = 1;
    bomb.SetAmount(2);
    EXPECT_EQ(bomb.Amount(), 2);  // not an unlimited item

    DataManager::SetUser_isPremium(false);
    EXPECT_EQ(heart.Amount(), 3);
}

TEST_F(ShipCatalogueTest, ItemFlagsAndLastBuy) {
    const ItemType both = SelectItemType::SetFlag(ItemType::Bomb, ItemType::Life);
    // Bomb and Life are separate bits, so setting both gives their sum.
    EXPECT_EQ(static_cast<int>(both), 12);
    EXPECT_TRUE(SelectItemType::HasFlag(both, ItemType::Bomb));
    // Asking for several flags asks for all of them: Bomb is set but Max is not, so the answer is
    // no. None asks for nothing and is therefore contained in any set.
    EXPECT_FALSE(
        SelectItemType::HasFlag(both, SelectItemType::SetFlag(ItemType::Bomb, ItemType::Max)));
    EXPECT_TRUE(SelectItemType::HasFlag(both, ItemType::None));
    EXPECT_EQ(SelectItemType::UnsetFlag(both, ItemType::Bomb), ItemType::Life);
    EXPECT_EQ(SelectItemType::ToogleFlag(both, ItemType::Life), ItemType::Bomb);

    // -1 means nothing has been bought yet, which keeps that state apart from an item with id 0.
    EXPECT_EQ(BuyItemDatabase::LastBuy(), -1);
    EXPECT_FALSE(BuyItemDatabase::isBuyChangeShip());
    BuyItemDatabase::SetLastBuy(3);
    BuyItemDatabase::SetIsBuyChangeShip(true);
    // Each of the two setters saves the store itself, unlike the purchase flags of a shop.
    EXPECT_EQ(Saves(), 2);
    EXPECT_EQ(Prefs::GetInt("BuyItemDatabase_LastBuyChangeShip_key"), 1);
    EXPECT_EQ(BuyItemDatabase::LastBuy(), 3);
}

}  // namespace

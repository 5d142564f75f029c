// The booster box: buying with coins, equipping one booster at most and the change-ship item,
// the choice remembered across openings and visits, and what ConfirmBuy commits.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/dialog_boxes.h"
#include "core/messages.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "frontend_fixture.h"

namespace {

using ItemType = SelectItemType::ItemType;

// Records the quest progress raised.
class RecordingQuests : public IQuestService {
public:
    // Keeps each call as a (quest, progress) pair in the order raised, so a test can compare the
    // whole list and notice an extra call as well as a missing one.
    void RaiseQuestProgress(int questId, int progressValue) override { raised.emplace_back(questId, progressValue); }
    bool IsCompleteQuest() override { return false; }
    std::vector<std::pair<int, int>> raised;
};

// Runs the booster box against real stores, with a recording quest service and a counter for the
// shop message. Tests press the buttons through their handlers and then read the box, the stores
// and the log.
class BoxTest : public frontend_testing::FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        GameUtils::EventHandlerIni();
        // The service holds a pointer to this fixture's member, so every test registers its own
        // recorder.
        Vantorel::ServiceFactory::Instance().RegisterSingleton<IQuestService>(&quests);
        GameUtils::AddHandler<HomeMessages::InappMessage>(&OnInapp);
        // The counter is static and would otherwise carry over from the test before.
        inappRaised = 0;
        // Enough for several purchases: a bomb costs 500, as the tests below show.
        BrackleDataManager::SetCoin(2000);
    }
    // Static because the handler is registered as a plain function, with no fixture object to
    // reach. That is also why its counter is static.
    static void OnInapp(HomeMessages::InappMessage&) { ++inappRaised; }

    SelectItemBox* Open(std::string_view level = "1-1") {
        SelectItemBox* box = SelectItemBox::Setup(level);
        // An ASSERT cannot be used in a function that returns a value, so a failed load is
        // reported here and null is still returned.
        EXPECT_NE(box, nullptr);
        return box;
    }
    // The booster button of `type`.
    static SelectItemButton* Button(SelectItemBox* box, ItemType type) {
        // Searches only the boosters. The change-ship item is not in this list, and tests reach it
        // through changeShipButtonObject.
        for (const auto& button : box->selectItemList)
            if (button->ItemType()->itemType == type) return button.get();
        ADD_FAILURE() << "no button";
        return nullptr;
    }
    static SelectItemType* Item(SelectItemBox* box, ItemType type) { return Button(box, type)->ItemType(); }
    // Copies the types in the order of itemList, so a comparison checks the order and the count
    // too.
    static std::vector<ItemType> Equipped(SelectItemBox* box) {
        std::vector<ItemType> types;
        for (SelectItemType* item : box->itemList) types.push_back(item->itemType);
        return types;
    }
    // Gives null when the stack is empty or its top is another kind of box.
    static ConfirmBox* TopConfirm() { return dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox()); }
    // Closes every box and leaves the map scene: the next visit makes a fresh box.
    void NewVisit() {
        while (BaseBox::currentBaseBox() != nullptr) BaseBox::currentBaseBox()->CloseCurrentBox();
        // Closing alone keeps the box object and the choice in it. Destroying it forces the next
        // Open to rebuild the choice from what was stored, and pointers to its buttons and items
        // must then be fetched again.
        engine::DestroyImmediate(SelectItemBox::instance.get());
    }

    RecordingQuests quests;
    static inline int inappRaised = 0;
};

TEST_F(BoxTest, TheBoxListsTheFiveBoostersAndTheChangeShipItemApart) {
    SelectItemBox* box = Open();
    // Fatal on a mismatch, since the next line reads the first entry.
    ASSERT_EQ(box->selectItemList.size(), 5u);
    EXPECT_EQ(box->selectItemList[0]->gameObject()->name(), "Bomb");
    ASSERT_TRUE(box->changeShipButtonObject);
    EXPECT_EQ(box->changeShipButtonObject->ItemType()->itemType, ItemType::ShipSelect);
    EXPECT_EQ(BaseBox::currentBaseBox(), box);
    EXPECT_EQ(Logged("sb start"), 1u);
    EXPECT_EQ(Logged("appear"), 1u);
    // Nothing owned: every button offers to buy; a video item shows its icon, not the cost.
    SelectItemButton* video = Button(box, ItemType::Upgrade);
    EXPECT_TRUE(video->buyButton->gameObject()->activeSelf());
    EXPECT_FALSE(video->costText->gameObject()->activeSelf());
    EXPECT_TRUE(video->iamgeAds->gameObject()->activeSelf());
    // The details of an item not owned are dimmed.
    EXPECT_FLOAT_EQ(video->detailGroup->alpha, 0.3f);
}

TEST_F(BoxTest, TheTitleNamesTheLevelOrTheBossInAnyCase) {
    const struct {
        const char* name;
        bool boss;
    } cases[] = {{"1-4", false}, {"BOSS 2", true}, {"my Boss level", true}};
    // The box stays open between the cases, so each also checks that the title of the one before
    // is gone. The names have the word in capitals, and in the middle of the text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectItemBox* box = Open(c.name);
        EXPECT_EQ(box->bossText->gameObject()->activeSelf(), c.boss);
        EXPECT_EQ(box->levelText->gameObject()->activeSelf(), !c.boss);
        EXPECT_EQ((c.boss ? box->bossText : box->levelText)->text(), c.name);
    }
}

TEST_F(BoxTest, TheFirstUnitBoughtEquipsAndASecondChangesNothing) {
    BrackleDataManager::SetCoin(5000);
    SelectItemBox* box = Open();
    SelectItemButton* bomb = Button(box, ItemType::Bomb);
    bomb->OnClickBuyAction();
    // 5000 - 500: the price is taken once, and the unit bought is equipped without a further
    // click.
    EXPECT_EQ(BrackleDataManager::Coin(), 4500);
    EXPECT_EQ(bomb->ItemType()->Amount(), 1);
    EXPECT_TRUE(bomb->isEquip());
    EXPECT_EQ(bomb->numText->text(), "0");  // what remains after the level
    EXPECT_EQ(bomb->bgImage->sprite(), bomb->alternateBG.get());
    EXPECT_EQ(bomb->itemImage->material(), bomb->whoperMat.get());
    EXPECT_EQ(Equipped(box), std::vector<ItemType>{ItemType::Bomb});

    SelectItemButton* life = Button(box, ItemType::Life);
    life->OnClickBuyAction();
    // The second unit only raises the amount. If a purchase toggled the item, Life would be off
    // again here.
    life->OnClickBuyAction();
    EXPECT_EQ(life->ItemType()->Amount(), 2);
    EXPECT_EQ(Equipped(box), std::vector<ItemType>{ItemType::Life});  // the first unit equipped it
    EXPECT_FALSE(bomb->isEquip());
    // lastSelect is the place in the booster list counted from 0: Bomb is 0, Max 2 and Life 3,
    // with -1 for none.
    EXPECT_EQ(box->lastSelect, 3);
}

TEST_F(BoxTest, EquippingASecondBoosterUnequipsTheFirst) {
    SelectItemBox* box = Open();
    Item(box, ItemType::Bomb)->SetAmount(2);
    Item(box, ItemType::Max)->SetAmount(1);
    // The amounts were set without the buttons knowing, so the box is made to start and appear
    // again before anything is clicked.
    box->OnStart();
    box->DoAppear();
    Button(box, ItemType::Bomb)->OnClickEquipButton();
    Button(box, ItemType::Max)->OnClickEquipButton();
    EXPECT_FALSE(Button(box, ItemType::Bomb)->isEquip());
    EXPECT_EQ(Equipped(box), std::vector<ItemType>{ItemType::Max});
    EXPECT_EQ(box->lastSelect, 2);
}

TEST_F(BoxTest, AChoiceKeptOverAClosingUsesOneUnitOnceAtTheStart) {
    SelectItemBox* box = Open();
    SelectItemType* bomb = Item(box, ItemType::Bomb);
    bomb->SetAmount(3);
    Button(box, ItemType::Bomb)->UpdateUI();
    Button(box, ItemType::Bomb)->OnClickEquipButton();
    // The box is closed but not destroyed, so the item pointer taken above stays good after the
    // next Open.
    box->OnClickCloseButton();
    box = Open();
    EXPECT_TRUE(Button(box, ItemType::Bomb)->isEquip());
    box->ConfirmBuy();
    EXPECT_EQ(Context::CurrentSelectItem, ItemType::Bomb);
    // One unit goes at the confirmation, 3 - 1 = 2. Equipping, closing and opening again took
    // none.
    EXPECT_EQ(bomb->Amount(), 2);
    EXPECT_EQ(BuyItemDatabase::LastBuy(), 0);
    EXPECT_TRUE(quests.raised.empty());  // a bomb counts for no quest
}

TEST_F(BoxTest, UnequippingTheOnlyBoosterForgetsTheChoiceAtOnce) {
    SelectItemBox* box = Open();
    Item(box, ItemType::Life)->SetAmount(1);
    Button(box, ItemType::Life)->UpdateUI();
    Button(box, ItemType::Life)->OnClickEquipButton();
    box->ConfirmBuy();
    EXPECT_EQ(BuyItemDatabase::LastBuy(), 3);
    // ConfirmBuy used the only unit, so another is given before the item is taken off.
    Item(box, ItemType::Life)->SetAmount(1);
    Button(box, ItemType::Life)->OnClickUnEquipButton();
    // The stored choice is cleared by the click itself, with no ConfirmBuy in between. The fresh
    // box below proves that nothing comes back from the store.
    EXPECT_EQ(BuyItemDatabase::LastBuy(), -1);
    EXPECT_EQ(box->lastSelect, -1);
    EXPECT_EQ(Logged("nomal unequip"), 1u);

    NewVisit();
    box = Open();
    EXPECT_TRUE(box->itemList.empty());
}

TEST_F(BoxTest, TheRememberedChoiceIsEquippedOnTheNextVisitWhileUnitsAreLeft) {
    SelectItemBox* box = Open();
    Item(box, ItemType::Max)->SetAmount(2);
    box->changeShipButtonObject->ItemType()->SetAmount(1);
    box->DoAppear();
    Button(box, ItemType::Max)->OnClickEquipButton();
    box->changeShipButtonObject->OnClickEquipButton();
    // The change-ship choice is stored on the click, before ConfirmBuy runs.
    EXPECT_TRUE(BuyItemDatabase::isBuyChangeShip());
    // Leaves one unit of Max and none of the change-ship item. That difference decides what the
    // next visit equips.
    box->ConfirmBuy();
    EXPECT_EQ(Context::CurrentSelectItem, SelectItemType::SetFlag(ItemType::Max, ItemType::ShipSelect));

    NewVisit();
    box = Open();
    EXPECT_TRUE(Button(box, ItemType::Max)->isEquip());
    // No change-ship unit left: shown to buy, the choice kept.
    EXPECT_FALSE(box->changeShipButtonObject->isEquip());
    EXPECT_TRUE(box->changeShipButtonObject->buyButton->gameObject()->activeSelf());
    EXPECT_TRUE(BuyItemDatabase::isBuyChangeShip());
}

TEST_F(BoxTest, ALastBuyOutsideTheListEquipsNothing) {
    // The list has five boosters, places 0 to 4, so 9 matches none. It must be passed over without
    // an error, and the confirmation then writes -1 in its place.
    BuyItemDatabase::SetLastBuy(9);
    SelectItemBox* box = Open();
    EXPECT_TRUE(box->itemList.empty());
    box->ConfirmBuy();
    EXPECT_EQ(BuyItemDatabase::LastBuy(), -1);
    EXPECT_EQ(Context::CurrentSelectItem, ItemType::None);
}

TEST_F(BoxTest, APremiumPlayersUnlimitedItemShowsInfinityAndIsNeverUsedUp) {
    // Set before the box opens, so the buttons are first drawn for a premium player.
    DataManager::SetUser_isPremium(true);
    SelectItemBox* box = Open();
    SelectItemType* item = nullptr;
    for (const auto& button : box->selectItemList)
        if (button->ItemType()->premiumUnlock) item = button->ItemType();
    // If the loaded content unlocks no booster for premium players, Life is made one, so the test
    // does not depend on the content.
    if (item == nullptr) {
        item = Item(box, ItemType::Life);
        item->premiumUnlock = true;
    }
    SelectItemButton* button = Button(box, item->itemType);
    button->UpdateUI();
    EXPECT_EQ(button->numText->text(), "\xE2\x88\x9E");
    button->OnClickEquipButton();
    // An ordinary item shows one unit fewer once equipped, but here the text must not change.
    EXPECT_EQ(button->numText->text(), "\xE2\x88\x9E");
    box->ConfirmBuy();
    EXPECT_EQ(item->Amount(), SelectItemType::kPremiumAmount);
}

TEST_F(BoxTest, NotEnoughCoinsClosesTheBoxAndOffersCoins) {
    // Below the 500 a bomb costs, so the purchase is refused before coins or amount change.
    BrackleDataManager::SetCoin(100);
    SelectItemBox* box = Open();
    Button(box, ItemType::Bomb)->OnClickBuyAction();
    // The box is only hidden, so its items can still be read and OK can bring the same box back.
    EXPECT_FALSE(box->gameObject()->activeSelf());
    ConfirmBox* info = TopConfirm();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->TitleText(), "Info");
    EXPECT_EQ(info->MessageText(), "Not enough coins");
    EXPECT_EQ(info->YesText(), "OK");
    EXPECT_EQ(info->NoText(), "BUY COIN");
    EXPECT_FALSE(info->closeButton->activeSelf());
    EXPECT_EQ(Item(box, ItemType::Bomb)->Amount(), 0);
    EXPECT_EQ(BrackleDataManager::Coin(), 100);

    info->OnClickYesButton();  // OK opens the booster box again
    EXPECT_TRUE(box->gameObject()->activeSelf());
    EXPECT_EQ(BaseBox::currentBaseBox(), box);

    // The coins are still at 100, so the same click is refused again. The dialog is then looked up
    // anew rather than through the old pointer.
    Button(box, ItemType::Bomb)->OnClickBuyAction();
    TopConfirm()->OnClickNoButton();  // BUY COIN
    EXPECT_EQ(inappRaised, 1);
}

TEST_F(BoxTest, ConfirmBuyOrsTheFlagsUsesOneUnitEachAndCountsTheQuests) {
    const struct {
        ItemType type;
        int quest;  // -1: none
    } cases[] = {{ItemType::Upgrade, 5}, {ItemType::Max, 6}, {ItemType::Life, 7},
                 {ItemType::UpTo5, 11}, {ItemType::Bomb, -1}};
    // Each booster is confirmed together with the change-ship item, so the result must hold both
    // flags. The expected list has at most one entry, which also shows that the change-ship item
    // raises no quest.
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.type));
        // The recorder lives through the whole test, so the progress of the case before has to be
        // dropped.
        quests.raised.clear();
        SelectItemBox* box = Open();
        Item(box, c.type)->SetAmount(1);
        box->changeShipButtonObject->ItemType()->SetAmount(1);
        Button(box, c.type)->UpdateUI();
        box->changeShipButtonObject->UpdateUI();
        Button(box, c.type)->OnClickEquipButton();
        box->changeShipButtonObject->OnClickEquipButton();
        box->ConfirmBuy();
        EXPECT_EQ(Context::CurrentSelectItem, SelectItemType::SetFlag(c.type, ItemType::ShipSelect));
        EXPECT_EQ(Item(box, c.type)->Amount(), 0);
        EXPECT_EQ(box->changeShipButtonObject->ItemType()->Amount(), 0);
        std::vector<std::pair<int, int>> expected;
        if (c.quest >= 0) expected.emplace_back(c.quest, 1);
        EXPECT_EQ(quests.raised, expected);
        NewVisit();
        // NewVisit leaves the stored change-ship choice alone. Clearing it makes each case start
        // with that item off.
        BuyItemDatabase::SetIsBuyChangeShip(false);
    }
}

TEST_F(BoxTest, StartAsksToPlayAndTheCoinButtonOpensTheShopOverAnEmptyStack) {
    int ready = 0;
    // The handler must be a plain function, so the lambda captures nothing and reaches the local
    // counter through this static pointer. The plus sign before the lambda turns it into a
    // function pointer.
    static int* readyCount = nullptr;
    readyCount = &ready;
    GameUtils::AddHandler<HomeMessages::ReadyPlayGameMessage>(+[](HomeMessages::ReadyPlayGameMessage&) { ++*readyCount; });
    SelectItemBox* box = Open();
    box->OnClickStartButton();
    EXPECT_EQ(ready, 1);
    box->OnClickInappButton();
    EXPECT_EQ(inappRaised, 1);
    // The box is taken off the stack before the shop opens, so nothing of it is left underneath.
    EXPECT_TRUE(BaseBox::StackBox().empty());
}

TEST_F(BoxTest, ShowFalseHidesTheBoxAndLeavesItOnTheStack) {
    SelectItemBox* box = Open();
    // Hiding is not closing: the object is switched off, yet it is still the current box.
    SelectItemBox::Show(false);
    EXPECT_FALSE(box->gameObject()->activeSelf());
    EXPECT_EQ(BaseBox::currentBaseBox(), box);
    EXPECT_EQ(Logged("showFalse"), 1u);
}

TEST_F(BoxTest, ABoxTemplateThatDoesNotLoadGivesNoBox) {
    // The template is looked for in a folder without the game's content, so loading fails. Setup
    // is called directly because Open would report the null as a failure.
    engine::Resources::SetContentRoot(::testing::TempDir());
    EXPECT_EQ(SelectItemBox::Setup("1-1"), nullptr);
    EXPECT_EQ(ErrorCount("SelectItemBox: the template"), 1u);
    // The content root is shared by all tests and has to be put back. The checks above are
    // EXPECTs, so this line runs even when they fail.
    engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
}

// Remembers the coins and the bomb count at each save, as the disk would hold them.
class SnapshotStore : public engine::MemoryPrefStore {
public:
    bool Save() override {
        // Reads the values as they are at the moment of saving, so a save made halfway through a
        // purchase would show up as a mixed pair.
        saved.emplace_back(GetInt("COIN"), GetInt("CONSUME_ITEM_1"));
        return true;
    }
    std::vector<std::pair<int, int>> saved;
};

TEST_F(BoxTest, ABuyReachesTheDiskInOneSaveWithTheCoinsAndTheUnit) {
    auto store = std::make_unique<SnapshotStore>();
    // Taken before the store is moved into Prefs, which owns it from then on. The pointer is good
    // while that store stays installed.
    SnapshotStore* disk = store.get();
    engine::Prefs::Install(std::move(store));
    // The new store starts empty, so the coins given in SetUp have to be set again.
    BrackleDataManager::SetCoin(2000);
    SelectItemBox* box = Open();
    // Drops the saves made by setting the coins and opening the box, so the first entry left
    // belongs to the purchase.
    disk->saved.clear();
    Button(box, ItemType::Bomb)->OnClickBuyAction();
    ASSERT_FALSE(disk->saved.empty());
    // The very first save must hold both changes, 2000 - 500 coins and one bomb. Saving between
    // the two steps would leave a pair such as (1500, 0) at the front, a state in which a crash
    // would lose the item paid for.
    EXPECT_EQ(disk->saved.front(), std::make_pair(1500, 1));
}

}  // namespace

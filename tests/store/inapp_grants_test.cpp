// What a purchase grants, through the store front on the local purchase service: coins and
// counters, ships, boosters, flags, the box, the messages and the ownership record; and the
// grant's one save, which makes a purchase count once across a crash or a redelivery.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/dialog_boxes.h"
#include "engine/ui/ui.h"
#include "data/account_store.h"
#include "data/progress_store.h"
#include "store_fixture.h"

using store_testing::Full;
namespace Purchasing = engine::Purchasing;

namespace {

// Buys products in a started store front, or grants them by id, and compares the coins, counters,
// ships, boosters, flags, box, messages and record that result with a row of expected values.
// Later tests follow the ownership record, the save behind a grant and restarts over stored
// purchases. The message handlers are free functions and cannot see the fixture, so they write
// through this global, which SetUp points at the fixture's own list before it registers them.
std::vector<std::string>* gMessages = nullptr;

// Cutting 20 characters drops the prefix "com.tamsel.kelvarin.", and substr throws on an id
// shorter than that. The first name is the id that was bought, the second the id of the catalogue
// object, so a twin reads "IAP coin2_sale coin2". A message without an object ends in "-".
void OnPurchased(GameEvent::OnIAPSucsses* m) {
    gMessages->push_back("IAP " + m->googleItemID.substr(20) + " " + (m->IAPObject ? m->IAPObject->ID().substr(20) : "-"));
}
// The ID is written uncut because it already is the short form, as in "ship ship5".
void OnShip(GameEvent::OnIAPShipSucsses* m) { gMessages->push_back("ship " + m->ID); }

class CountingPrefStore final : public engine::MemoryPrefStore {
public:
    bool Save() override {
        // Counted before the refusal, so a refused attempt counts as a save too. On refusal the
        // base store is not asked to save, but values already set stay readable in memory.
        ++saves;
        return refuse ? false : engine::MemoryPrefStore::Save();
    }
    int saves = 0;
    bool refuse = false;
};

class GrantTest : public store_testing::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        auto store = std::make_unique<CountingPrefStore>();
        // The raw pointer is taken before the move hands ownership to Prefs. It is usable only
        // while this store stays installed, so a test that installs another store must not touch
        // prefs_ afterwards.
        prefs_ = store.get();
        engine::Prefs::Install(std::move(store));
        gMessages = &messages_;
        GameUtils::AddHandler<GameEvent::OnIAPSucsses>(&OnPurchased);
        GameUtils::AddHandler<GameEvent::OnIAPShipSucsses>(&OnShip);
    }
    void TearDown() override {
        // OnSale is static and some rows switch it on; left set, it would change the coin amounts
        // of the tests that follow.
        DataManager::OnSale = false;
        StoreFixture::TearDown();
    }

    // Ships unlocked by default are skipped, so the list holds only what a grant added. It keeps
    // catalogue order, and a row that expects several ships must name them in that order.
    static std::vector<std::string> OwnedShips() {
        std::vector<std::string> owned;
        for (const InfinityItemData& ship : engine::Resources::Load<ShopData>("Data/Shop/Ships")->itemDatas) {
            if (ship.isBuy == 1 && !ship.defaultUnlock) owned.push_back(ship.IDIAP);
        }
        return owned;
    }
    // Zero amounts are left out, so a row names only the boosters it grants, and an unexpected
    // booster shows up as an extra key in the comparison.
    static std::map<std::string, int> Boosters() {
        std::map<std::string, int> amounts;
        for (const char* name : {"Bomb", "Booster", "ChangeShip", "Heart", "MaxPower", "UpTo5"}) {
            const int amount = engine::Resources::Load<SelectItemType>(std::string("Data/Items/") + name)->Amount();
            if (amount != 0) amounts[name] = amount;
        }
        return amounts;
    }
    // "title|text|button" of the shared box ("" title while its row is hidden), or "" when
    // nothing was shown.
    static std::string Box() {
        if (!ConfirmBox::instance) return "";
        ConfirmBox* box = ConfirmBox::instance->GetComponent<ConfirmBox>();
        // The title counts only while its row is active, so a text set on a hidden row does not
        // reach the result.
        const bool titled = box->titleMessage->transform()->parent()->gameObject()->activeSelf();
        return (titled ? box->TitleText() : "") + "|" + box->MessageText() + "|" + box->YesText();
    }

    CountingPrefStore* prefs_ = nullptr;
    std::vector<std::string> messages_;
};

// One purchase and its expected end state. A row fills either bought or byId and leaves the other
// null. The expected values are totals after the purchase, including whatever setup put there:
// with the coin counter preset to 1, one more normal coin pack must give 2.
struct GrantRow {
    const char* name;
    const char* bought;  // short id bought in the store, or null
    const char* byId;    // short id granted without a transaction, or null
    // Runs once the front has started and before the purchase. It is called unconditionally, so a
    // row with nothing to prepare passes kNone, since an empty function would throw.
    std::function<void(InappController&)> setup;
    int coins;
    int iapTime;
    // Moves for coin1 but not for the twin coin2_sale, while iapTime rises by one in both cases.
    int iapTimeCoin;
    std::vector<std::string> ships;
    std::map<std::string, int> boosters;
    bool premium;
    bool adsOff;
    std::string box;
    std::vector<std::string> messages;
    // Expected text of the "SaveProductIDCache" pref. A twin is recorded under its base id: buying
    // combo1_sale leaves combo1. Of these rows, only the bought combos leave a record.
    std::string record;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GrantRow. Failures then print the row's name instead of its raw bytes.
void PrintTo(const GrantRow& row, std::ostream* os) { *os << row.name; }

const auto kNone = [](InappController&) {};
// With one normal pack already counted, coin1 gives its plain 1500 instead of 3000, whereas the
// twin coin2_sale goes from 8000 to 16000.
const auto kOneCoinBefore = [](InappController&) { BrackleDataManager::SetIAP_TimeCoin(1); };
// Box texts start with "|" when the title row is hidden. This one is shared by the bought and the
// by-id row, which must show the same box.
const std::string kFirstBuy = "|You have received 1500x2 coin for the <color=red>FIRST BUY</color>|Yes";
const std::string kCombo1Text =
    "|You have received LEVIATHAN, 5 POWER UP, 3 EXTRA LIFE, 15,000 coins and no more ads|Yes";

// For coin1, worth 1500, the first pack gives x2 = 3000 and the first pack on sale x4 = 6000. With
// the catalogue entry duplicated, one purchase grants both entries, 3000 + 1500 = 4500. The coin
// counter then rises by two but the purchase counter by one, and the box keeps the second text.
// Grants by id raise ship messages but no "IAP" message. Without a ship catalogue the ship message
// is still raised, though no ship becomes owned.
const GrantRow kGrantRows[] = {
    {"first coin pack", "coin1", nullptr, kNone, 3000, 1, 1, {}, {}, false, false, kFirstBuy, {"IAP coin1 coin1"}, ""},
    {"second coin pack", "coin1", nullptr, kOneCoinBefore, 1500, 1, 2, {}, {}, false, false,
     "|You have received 1500 coin|Yes", {"IAP coin1 coin1"}, ""},
    {"twin first", "coin2_sale", nullptr, kNone, 8000, 1, 0, {}, {}, false, false, "|You have received 8000 coin|Yes",
     {"IAP coin2_sale coin2"}, ""},
    {"twin after one normal pack", "coin2_sale", nullptr, kOneCoinBefore, 16000, 1, 1, {}, {}, false, false,
     "|You have received 8000x2 coin for the <color=red>FIRST BUY</color>|Yes", {"IAP coin2_sale coin2"}, ""},
    {"first coin pack on sale", "coin1", nullptr, [](InappController&) { DataManager::OnSale = true; }, 6000, 1, 1, {},
     {}, false, false, "Info|You got 1500x4 coins for the FIRST BUY and 200% SALE|OK", {"IAP coin1 coin1"}, ""},
    {"later coin pack on sale", "coin1", nullptr,
     [](InappController&) {
         // The preset counter rules out the first-buy factor, which leaves only the sale's: 1500 x
         // 2 = 3000.
         DataManager::OnSale = true;
         BrackleDataManager::SetIAP_TimeCoin(1);
     },
     3000, 1, 2, {}, {}, false, false, "Info|You got 1500x2 coins|OK", {"IAP coin1 coin1"}, ""},
    {"coin pack by id", nullptr, "coin1", kNone, 3000, 1, 1, {}, {}, false, false, kFirstBuy, {}, ""},
    {"ship", "ship5", nullptr, kNone, 0, 1, 0, {"ship5"}, {}, false, false, "", {"ship ship5"}, ""},
    {"ship twin", "ship5_sale", nullptr, kNone, 0, 1, 0, {"ship5"}, {}, false, false, "", {"ship ship5"}, ""},
    {"ship by id", nullptr, "ship8", kNone, 0, 1, 0, {"ship8"}, {}, false, false, "", {"ship ship8"}, ""},
    {"combo pack", "combo1", nullptr, kNone, 15000, 1, 0, {"ship9"}, {{"Booster", 5}, {"Heart", 3}}, false, true,
     kCombo1Text, {"ship ship9", "IAP combo1 combo1"}, "/ProductID:com.tamsel.kelvarin.combo1"},
    {"combo twin", "combo1_sale", nullptr, kNone, 15000, 1, 0, {"ship9"}, {{"Booster", 5}, {"Heart", 3}}, false, true,
     kCombo1Text, {"ship ship9", "IAP combo1_sale combo1"}, "/ProductID:com.tamsel.kelvarin.combo1"},
    {"combo by id", nullptr, "combo2", kNone, 6000, 1, 0, {"ship5"}, {{"Bomb", 5}, {"UpTo5", 3}}, false, false, "",
     {"ship ship5"}, ""},
    {"premium combo", "combo3", nullptr, kNone, 60000, 1, 0, {"ship5", "ship8", "ship9"},
     {{"Booster", 999}, {"ChangeShip", 3}, {"Heart", 999}, {"MaxPower", 999}}, true, true,
     "|You have received PHANTOM, SERAPH, LEVIATHAN, 5 MAX POWER, 5 EXTRA LIFE, 3 CHANGE SHIP, 60,000 coins, no more "
     "ads and premium|Yes",
     {"ship ship5", "ship ship8", "ship ship9", "IAP combo3 combo3"}, "/ProductID:com.tamsel.kelvarin.combo3"},
    {"item pack", "itempack1", nullptr, kNone, 0, 1, 0, {}, {{"Heart", 5}}, false, false,
     "|You have received \n5 EXTRA LIFE|Yes", {"IAP itempack1 itempack1"}, ""},
    {"ad removal", "remove_ads", nullptr, kNone, 0, 1, 0, {}, {}, false, true, "", {}, ""},
    {"unknown id", nullptr, "nothing", kNone, 0, 1, 0, {}, {}, false, false, "", {}, ""},
    {"duplicate id", "coin1", nullptr,
     [](InappController& front) { front.inAppdatabase->coinInappList.push_back(front.inAppdatabase->coinInappList[0]); },
     4500, 1, 2, {}, {}, false, false, "|You have received 1500 coin|Yes", {"IAP coin1 coin1", "IAP coin1 coin1"}, ""},
    {"no ship catalogue", "ship5", nullptr, [](InappController& front) { front.shipDB = {}; }, 0, 1, 0, {}, {}, false,
     false, "", {"ship ship5"}, ""},
};

// GoogleTest builds a new fixture for every row, so each one starts with its own message list and
// its own counting store.
class GrantTableTest : public GrantTest, public ::testing::WithParamInterface<GrantRow> {};

TEST_P(GrantTableTest, GrantsWhatTheCatalogueSays) {
    const GrantRow& row = GetParam();
    InappController* front = StartedFront();
    row.setup(*front);
    if (row.bought != nullptr) Buy(front, row.bought);
    // Goes straight to the grant and past the purchase service, which is why the stored
    // transactions are checked only for bought rows.
    if (row.byId != nullptr) front->PurchaseSuccess(Full(row.byId));
    EXPECT_EQ(BrackleDataManager::Coin(), row.coins);
    EXPECT_EQ(BrackleDataManager::IAP_Time(), row.iapTime);
    EXPECT_EQ(BrackleDataManager::IAP_TimeCoin(), row.iapTimeCoin);
    EXPECT_EQ(OwnedShips(), row.ships);
    EXPECT_EQ(Boosters(), row.boosters);
    EXPECT_EQ(DataManager::User_isPremium(), row.premium);
    EXPECT_EQ(DataManager::ISRemoveAds(), row.adsOff);
    EXPECT_EQ(Box(), row.box);
    EXPECT_EQ(messages_, row.messages);
    EXPECT_EQ(engine::Prefs::GetString("SaveProductIDCache"), row.record);
    // Compared as string_view because == on two const char* would compare addresses. The row
    // without a catalogue must log exactly one error, the others none.
    EXPECT_EQ(ErrorCount(), std::string_view(row.name) == "no ship catalogue" ? 1u : 0u);
    if (row.bought != nullptr) {
        const auto stored = Purchasing::StoredTransactions();
        // Has to be an ASSERT: the next line indexes the first element. One purchase is one
        // transaction even in the row with the duplicated catalogue entry.
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_TRUE(stored[0].finished);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, GrantTableTest, ::testing::ValuesIn(kGrantRows));

// The ownership status in its four steps, and the record as the progress snapshot restores it.
TEST_F(GrantTest, OwnershipStatusAndRecord) {
    // Made but not yet started, so the first checks see the status before the service is
    // initialized.
    InappController* front = MakeFront();
    EXPECT_EQ(front->CheckProductAvailable(Full("combo2")), InAppStatus::NotAvailable);
    // Both calls append, so the record holds combo2 twice, and the sale id is stored under its
    // base id.
    front->SaveProductIDCache(Full("combo2_sale"), true);
    front->SaveProductIDCache(Full("combo2"), false);
    EXPECT_EQ(engine::Prefs::GetString("SaveProductIDCache"),
              "/ProductID:com.tamsel.kelvarin.combo2/ProductID:com.tamsel.kelvarin.combo2");
    EXPECT_EQ(front->CheckProductAvailable(Full("combo2")), InAppStatus::Owned);  // not started, recorded
    ASSERT_TRUE(FrameUntil([&] { return front->IsInitialized(); }));
    EXPECT_EQ(front->CheckProductAvailable(Full("nothing")), InAppStatus::NotAvailable);
    EXPECT_EQ(front->CheckProductAvailable(Full("combo2")), InAppStatus::Owned);
    EXPECT_EQ(front->CheckProductAvailable(Full("combo3")), InAppStatus::NotOwned);
    Buy(front, "combo3");
    // Removes the ownership key the purchase wrote, so the answer after the restart has to come
    // from another source.
    engine::Prefs::DeleteKey("ProductID:" + Full("combo3"));
    engine::Object::DestroyImmediate(front->gameObject());
    front = StartedFront();
    EXPECT_EQ(front->CheckProductAvailable(Full("combo3")), InAppStatus::Owned);  // by its receipt

    const BrackleDataAll snapshot = BrackleDataManager::GetData();
    // The snapshot is taken before the wipe, and the check after it proves that the keys are gone.
    // The two later answers can therefore come only from SetDataAll.
    engine::Prefs::DeleteAll();
    EXPECT_FALSE(InappController::HaveProductIDCache(Full("combo2")));
    BrackleDataManager::SetDataAll(&snapshot);
    EXPECT_TRUE(InappController::HaveProductIDCache(Full("combo2")));
    EXPECT_TRUE(InappController::HaveProductIDCache(Full("combo3")));
}

// A grant costs one save, written with its transaction's mark; a redelivery of a marked
// transaction grants nothing; a refused save leaves the transaction pending.
TEST_F(GrantTest, OneSavePerGrantAndExactlyOnce) {
    InappController* front = StartedFront();
    // Read after the start, so saves made while starting are not charged to the purchase.
    const int before = prefs_->saves;
    Buy(front, "combo1");
    EXPECT_EQ(prefs_->saves - before, 1);
    const auto stored = Purchasing::StoredTransactions();
    ASSERT_EQ(stored.size(), 1u);
    // The mark is already there after that single save, together with the ship, boosters, coins
    // and record of combo1.
    EXPECT_EQ(engine::Prefs::GetInt("IAPTransaction:" + stored[0].transactionID), 1);

    // A different product under combo1's transaction id: the id alone decides that this is a
    // redelivery. A second grant would raise the coins above 15000 and the purchase counter to 2.
    Purchasing::Product again{.id = Full("coin1"), .transactionID = stored[0].transactionID};
    EXPECT_EQ(front->ProcessPurchase(again), Purchasing::PurchaseProcessingResult::Complete);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "Purchase already granted: " + Full("coin1")).size(), 1u);
    EXPECT_EQ(BrackleDataManager::Coin(), 15000);
    EXPECT_EQ(BrackleDataManager::IAP_Time(), 1);

    // The grant still changes the values in memory, but its save fails, so the transaction must
    // stay unfinished.
    prefs_->refuse = true;
    Buy(front, "coin1");
    auto now = Purchasing::StoredTransactions();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_FALSE(now[1].finished);
    prefs_->refuse = false;
    // Only the front is replaced. The preference store stays installed, so the unsaved values,
    // mark included, are still in memory when the transaction is delivered again.
    engine::Object::DestroyImmediate(front->gameObject());
    front = StartedFront();
    Frame(3);
    now = Purchasing::StoredTransactions();
    EXPECT_TRUE(now[1].finished);
    EXPECT_EQ(BrackleDataManager::IAP_Time(), 2);  // granted in memory once, then marked
    // One line from the hand-made redelivery above and one from the delivery after the restart.
    EXPECT_EQ(Lines(engine::LogLevel::Log, "Purchase already granted: " + Full("coin1")).size(), 2u);
}

// A restart on the same data folder: non-consumables keep their receipts, coin packs do not,
// and a purchase left pending is granted once after the next start.
TEST_F(GrantTest, RestartKeepsReceiptsAndGrantsPendingOnce) {
    const std::string prefsPath = (root_ / "prefs.db").string();
    // Takes the place of the counting store, so that a second store opened on the same path has to
    // read its values from disk.
    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>(prefsPath));
    InappController* front = StartedFront();
    Buy(front, "ship5");
    Buy(front, "combo2");
    Buy(front, "coin1");
    engine::Object::DestroyImmediate(front->gameObject());
    // A purchase stored just before the process died.
    std::string text = *engine::DataFolder::ReadText(Purchasing::kPurchasesFile);
    // The literal begins with a comma, so the list must already hold an entry, which the purchases
    // above provide. It ends with the brackets that the replacement below cuts off.
    const std::string pending = R"(, {"id": "T9", "product": "com.tamsel.kelvarin.coin3", "type": "Consumable", "finished": false}]})";
    // The last ']' closes the transaction list; everything from there on is replaced.
    text.replace(text.rfind(']'), std::string::npos, pending);
    ASSERT_TRUE(engine::DataFolder::WriteText(Purchasing::kPurchasesFile, text));

    engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>(prefsPath));
    front = StartedFront();
    Frame(3);
    // Without its ownership key, combo2 can no longer be reported as owned on the strength of that
    // key.
    engine::Prefs::DeleteKey("ProductID:" + Full("combo2"));
    EXPECT_EQ(front->CheckProductAvailable(Full("ship5")), InAppStatus::Owned);
    EXPECT_EQ(front->CheckProductAvailable(Full("combo2")), InAppStatus::Owned);
    EXPECT_EQ(front->CheckProductAvailable(Full("coin1")), InAppStatus::NotOwned);
    // combo2 6000, coin1 doubled as the first coin pack 3000, coin3 18000
    EXPECT_EQ(BrackleDataManager::Coin(), 27000);
    // ship5, combo2, coin1 and the pending coin3 count once each.
    EXPECT_EQ(BrackleDataManager::IAP_Time(), 4);
    // More frames give a repeated delivery of T9 the chance to show; the coins must not move.
    Frame(10);
    EXPECT_EQ(BrackleDataManager::Coin(), 27000);
    for (const auto& t : Purchasing::StoredTransactions()) EXPECT_TRUE(t.finished) << t.productId;
}

}  // namespace

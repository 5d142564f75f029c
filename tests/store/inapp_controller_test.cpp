// The catalogue and the store front on the local purchase service: what is registered, how
// the service's start and its retries go, price texts, and purchase starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/waiting_box.h"
#include "data/account_store.h"
#include "engine/base/base.h"
#include "store_fixture.h"

using engine::Platform::CallsNamed;
using store_testing::Full;
namespace Purchasing = engine::Purchasing;

namespace {

class StoreFrontTest : public store_testing::StoreFixture {
protected:
    // The overlay as it stands (Context::Waiting() would switch it on).
    static WaitingBox* Overlay() { return engine::FindObjectOfType<WaitingBox>(true); }
};

// Registration order is the service's: ships with twins, the ad-free product, combos, coin
// packs as consumables, item packs; not the order in which the catalogue lists its records.
TEST_F(StoreFrontTest, RegistersTheCatalogueInTheServicesOrder) {
    MakeFront();
    const auto init = CallsNamed("PurchasingInitialize");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].args[0], "StandardUser");
    std::vector<std::string> registered;
    for (const auto& call : CallsNamed("PurchasingProduct")) {
        // Cuts off the 20-character prefix of the full product id, leaving the short name, such as
        // "ship5 NonConsumable".
        registered.push_back(call.args[0].substr(20) + " " + call.args[1]);
        // Both stores get the same id as the product itself, so no store-specific name has to be
        // mapped back.
        EXPECT_EQ(call.args[2], "AppleAppStore=" + call.args[0] + ",GooglePlay=" + call.args[0]);
    }
    // A "_sale" twin comes straight after its base product and exists only for some of the
    // records. The whole sequence is compared, so a new catalogue record has to be entered here at
    // its place.
    const std::vector<std::string> expected = {
        "ship5 NonConsumable",      "ship5_sale NonConsumable", "ship8 NonConsumable",
        "remove_ads NonConsumable", "combo1 NonConsumable",     "combo1_sale NonConsumable",
        "combo2 NonConsumable",     "combo3 NonConsumable",     "combo3_sale NonConsumable",
        "coin1 Consumable",         "coin2 Consumable",         "coin2_sale Consumable",
        "coin3 Consumable",         "coin4 Consumable",         "coin4_sale Consumable",
        "coin5 Consumable",         "itempack1 Consumable",     "itempack2 Consumable",
        "itempack2_sale Consumable", "itempack3 Consumable"};
    EXPECT_EQ(registered, expected);
}

TEST_F(StoreFrontTest, CatalogueLookups) {
    InappPurchaseDatabase db;
    for (const char* id : {"c1", "c2", "c3"}) {
        CoinInappItem coin;
        coin.coinId = id;
        db.coinInappList.push_back(coin);
    }
    db.shipInappList.push_back({});
    db.shipInappList[0].shipId = "s1";
    db.comboItemPackInappList.push_back({});
    db.comboItemPackInappList[0].comboId = "p1";

    // allInApp gives a live view and allIAP a snapshot. The combo "k1" is added after both calls,
    // so the view yields six items and the copy keeps five. The view's order is coins, ships, ship
    // combos, item packs, which is not the order of registration.
    auto view = db.allInApp();
    const std::vector<InappItemObject*> copy = db.allIAP();
    db.comboShipInappList.push_back({});
    db.comboShipInappList[0].comboId = "k1";
    std::vector<std::string> seen;
    for (InappItemObject* item : view) seen.push_back(item->ID().substr(20));
    EXPECT_EQ(seen, (std::vector<std::string>{"c1", "c2", "c3", "s1", "k1", "p1"}));
    EXPECT_EQ(copy.size(), 5u);

    struct Row {
        std::string id;
        const CoinInappItem* found;
    };
    // A sale id finds its base record, but a single "_sale" is taken off, so "c2_sale_sale" finds
    // nothing. The comparison is case-sensitive. The rows hold pointers into coinInappList, which
    // therefore must not grow while they are in use.
    const Row rows[] = {{Full("c2"), &db.coinInappList[1]},
                        {Full("c2_sale"), &db.coinInappList[1]},
                        {Full("c2_sale_sale"), nullptr},
                        {Full("C2"), nullptr}};
    for (const Row& row : rows) EXPECT_EQ(db.GetCoinInappByID(row.id), row.found) << row.id;

    // No record has haveSale set yet, and an empty choice is answered with null.
    EXPECT_EQ(db.GetRandomCanSaleCoin(), nullptr);
    EXPECT_EQ(db.GetRandomCanSaleComboShip(), nullptr);
    db.coinInappList[0].haveSale = true;
    db.coinInappList[2].haveSale = true;
    int picks[3] = {};
    // Subtracting data() turns the returned pointer into an index, which works only because two
    // records are now on sale and null cannot come back. With even picks, the chance that 40 draws
    // miss one of the two is negligible.
    for (int i = 0; i < 40; ++i) ++picks[db.GetRandomCanSaleCoin() - db.coinInappList.data()];
    EXPECT_EQ(picks[1], 0);
    EXPECT_GT(picks[0], 0);
    EXPECT_GT(picks[2], 0);
}

// One row per start mode of the service.
struct StartRow {
    const char* name;
    Purchasing::ServiceSettings settings;
    float timeScale;
    double seconds;                  // game time stepped
    std::vector<int> attemptsAt;     // whole seconds of each start
    // Also decides the expected availability, the price text and whether the success callback is
    // heard.
    bool started;
    std::vector<std::string> logs;   // lines expected, in order
    std::vector<std::string> errors;
};

void PrintTo(const StartRow& row, std::ostream* os) { *os << row.name; }

// A failed start and a silent one are both tried again five seconds later, and the seconds of each
// row are chosen to bound the count: 6 s takes in the try at 5 but not the one at 10, and 16 s
// takes in four tries. With two failures the third try, at 10 s, succeeds. The retry timer follows
// scaled time, so at time scale 0 the same 16 s of frames bring no second try.
const StartRow kStartRows[] = {
    {"up", {}, 1.0f, 1.0, {0}, true, {}, {}},
    {"unavailable",
     {.start = Purchasing::StartMode::Down},
     1.0f, 6.0, {0, 5}, false, {"Billing failed to initialize!", "Billing disabled!"}, {}},
    {"no products",
     {.start = Purchasing::StartMode::Down, .downReason = Purchasing::InitializationFailureReason::NoProductsAvailable},
     1.0f, 1.0, {0}, false, {"Billing failed to initialize!", "No products available for purchase!"}, {}},
    {"app not known",
     {.start = Purchasing::StartMode::Down, .downReason = Purchasing::InitializationFailureReason::AppNotKnown},
     1.0f, 1.0, {0}, false, {"Billing failed to initialize!"},
     {"Is your App correctly uploaded on the relevant publisher console?"}},
    {"down twice then up", {.start = Purchasing::StartMode::DownThenUp, .downTimes = 2}, 1.0f, 12.0, {0, 5, 10}, true, {}, {}},
    {"silent", {.start = Purchasing::StartMode::Silent}, 1.0f, 16.0, {0, 5, 10, 15}, false, {}, {}},
    {"silent at time scale 0", {.start = Purchasing::StartMode::Silent}, 0.0f, 16.0, {0}, false, {}, {}},
};

class StoreStartTest : public store_testing::StoreFixture, public ::testing::WithParamInterface<StartRow> {};

TEST_P(StoreStartTest, StartsAndRetriesEveryFiveSeconds) {
    const StartRow& row = GetParam();
    // Settings and time scale come before MakeFront, because the first start already happens in
    // there and is counted below as the attempt at second 0.
    Purchasing::SetSettings(row.settings);
    engine::Time::SetTimeScale(row.timeScale);
    InappController* front = MakeFront();
    std::vector<std::string> heard;
    front->onInitSuccess = [&] { heard.push_back("first"); };
    // The callback is a single slot: this assignment replaces the first one. The list must end up
    // as exactly one "second", which also shows that a start after retries reports success once.
    front->onInitSuccess = [&] { heard.push_back("second"); };
    EXPECT_EQ(front->GetPrice("coin1"), "?");
    EXPECT_EQ(front->GetFakePrice("coin1", 50), "?");

    std::vector<int> attemptsAt = {0};
    std::size_t attempts = 1;
    const int frames = static_cast<int>(row.seconds * 60);
    double elapsed = 0;
    for (int i = 0; i < frames; ++i) {
        Frame();
        // Counts stepped frames regardless of the time scale, so the row at scale 0 runs as long
        // as the others.
        elapsed += kFrame;
        if (CallsNamed("PurchasingInitialize").size() > attempts) {
            attempts = CallsNamed("PurchasingInitialize").size();
            // Adding 0.5 rounds to the nearest second, so a retry seen a frame early or late, at
            // 4.98 or 5.02, still reads as 5.
            attemptsAt.push_back(static_cast<int>(elapsed + 0.5));
        }
    }
    EXPECT_EQ(attemptsAt, row.attemptsAt);
    EXPECT_EQ(front->IsInitialized(), row.started);
    EXPECT_EQ(front->IsAvaiable(Full("coin1")), row.started);
    EXPECT_EQ(front->GetPrice("coin1"), row.started ? "0.99 $" : "?");
    EXPECT_EQ(heard, row.started ? std::vector<std::string>{"second"} : std::vector<std::string>{});
    // A log line may appear more than once, since a retry can repeat it, while an error line must
    // appear exactly once.
    for (const std::string& line : row.logs) EXPECT_FALSE(Lines(engine::LogLevel::Log, line).empty()) << line;
    for (const std::string& line : row.errors) EXPECT_EQ(ErrorCount(line), 1u) << line;
}

INSTANTIATE_TEST_SUITE_P(Modes, StoreStartTest, ::testing::ValuesIn(kStartRows));

TEST_F(StoreFrontTest, PriceTexts) {
    // The currency code is USD for every entry made here, so the euro sign expected for coin2 can
    // only come from the price text.
    const auto price = [](const char* amount, const char* text) {
        return Purchasing::PriceEntry{amount, text, "USD"};
    };
    Purchasing::SetSettings({.priceOverrides = {
                                 {Full("coin1"), price("1.50", "$1.50")},
                                 {Full("coin2"), price("0.99", "0,99 \xE2\x82\xAC")},
                                 {Full("coin3"), price("1250", "$1250")},
                                 {Full("coin4"), price("1750", "$1750")},
                                 {Full("coin5"), price("125", "$125")},
                                 {Full("ship5"), price("75", "$75")},
                                 {Full("ship8"), price("500", "$500")},
                                 {Full("combo1"), price("50", "$50")},
                                 {Full("combo2"), price("49.998", "$49.998")},
                                 {Full("combo3"), price("23000", "$23000")},
                             }});
    InappController* front = StartedFront();
    EXPECT_EQ(front->GetPrice("itempack1"), "0.99 $");
    EXPECT_EQ(front->GetPrice("coin1"), "1.50 $");
    EXPECT_EQ(front->GetPrice("coin2"), "0.99  \xE2\x82\xAC");
    // The override above is for coin4 alone. The sale price is read from its "_sale" twin, which
    // keeps the price of the table.
    EXPECT_EQ(front->GetSalePrice("coin4"), "11.99 $");
    EXPECT_EQ(front->GetPrice("nothing"), "?");
    // The culture changes the decimal separator of the amount, from 0.99 to 0,99, and leaves the
    // symbol's place alone. The invariant culture is put back below because the rows that follow
    // expect a point.
    engine::CultureInfo::SetCurrentCulture(*engine::CultureInfo::Find("es-ES"));
    EXPECT_EQ(front->GetPrice("coin2"), "0,99  \xE2\x82\xAC");
    EXPECT_EQ(front->GetFakePrice("itempack1", 50), "1,98 $");
    engine::CultureInfo::SetCurrentCulture(engine::CultureInfo::InvariantCulture());

    struct Row {
        const char* id;
        float percent;
        const char* text;
    };
    // The fake price is the price before a discount: 0.99 / (1 - 0.50) = 1.98 and 0.99 / (1 -
    // 0.40) = 1.65. Results in the hundreds are rounded to whole hundreds and those in the
    // thousands to whole thousands, with ties going to the even side: 2500 becomes 2000 but 3500
    // becomes 4000, and 250 becomes 200 as does 150. The 99.996 of combo2 shows as 100. A discount
    // of 100 percent would divide by zero and gives "?", like an unknown id.
    const Row rows[] = {
        {"itempack1", 50, "1.98 $"}, {"combo3", 50, "46000 $"}, {"coin3", 50, "2000 $"},
        {"coin4", 50, "4000 $"},     {"coin5", 50, "200 $"},    {"ship5", 50, "200 $"},
        {"ship8", 50, "1000 $"},     {"combo1", 50, "100 $"},   {"combo2", 50, "100 $"},
        {"itempack1", 40, "1.65 $"}, {"itempack1", 100, "?"},   {"nothing", 50, "?"},
    };
    for (const Row& row : rows) EXPECT_EQ(front->GetFakePrice(row.id, row.percent), row.text) << row.id;

    EXPECT_EQ(front->GetReceive("coin1"), "1500");
    // The sale id is accepted here as well as the base id, whereas a ship has no coin amount and
    // gives an empty text.
    EXPECT_EQ(front->GetReceive("coin2_sale"), "8000");
    EXPECT_EQ(front->GetReceive("ship5"), "");
}

// Ads go off at every start when the store holds a "remove_ads" receipt, or when "combo1" is
// owned by receipt or by the local record alone.
TEST_F(StoreFrontTest, OwnedAdRemovalSwitchesAdsOffAtStart) {
    struct Row {
        const char* name;
        const char* receiptOf;  // a finished transaction, or null
        bool comboRecorded;
        bool adsOff;
    };
    // The last row shows that not every combo removes ads: a receipt for combo2 changes nothing.
    const Row rows[] = {{"nothing owned", nullptr, false, false},
                        {"remove_ads receipt", "remove_ads", false, true},
                        {"combo1 receipt", "combo1", false, true},
                        {"combo1 recorded", nullptr, true, true},
                        {"combo2 receipt", "combo2", false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with empty preferences and no purchases file, or the ad removal of one
        // row would carry over into the next.
        engine::Prefs::DeleteAll();
        ASSERT_TRUE(engine::DataFolder::Delete(Purchasing::kPurchasesFile));
        // The receipt has to be on disk before MakeFront, so that the service already owns the
        // product when it starts.
        if (row.receiptOf != nullptr) {
            ASSERT_TRUE(engine::DataFolder::WriteText(
                Purchasing::kPurchasesFile, R"({"transactions": [{"id": "T1", "product": ")" + Full(row.receiptOf) +
                                                R"(", "type": "NonConsumable", "finished": true}]})"));
        }
        if (row.comboRecorded) engine::Prefs::SetInt("ProductID:" + Full("combo1"), 1);
        engine::GameObject* button = MakeObject("NO ADS");
        InappController* front = MakeFront();
        // Set after the front is made but before any frame is stepped, so it is in place when the
        // start completes and the button is switched.
        front->removeAdsButton = button;
        ASSERT_TRUE(FrameUntil([&] { return front->IsInitialized(); }));
        EXPECT_EQ(DataManager::ISRemoveAds(), row.adsOff);
        EXPECT_EQ(button->activeSelf(), !row.adsOff);
        // DestroyImmediate takes effect at once, so the next row's front does not share the scene
        // with this one.
        engine::Object::DestroyImmediate(front->gameObject());
        engine::Object::DestroyImmediate(button);
    }
}

TEST_F(StoreFrontTest, PurchaseStarts) {
    InappController* early = MakeFront();
    early->BuyCoin("coin1");
    EXPECT_EQ(Lines(engine::LogLevel::Log, "BuyProductID FAIL. Not initialized.").size(), 1u);
    ConfirmBox* box = ConfirmBox::instance->GetComponent<ConfirmBox>();
    EXPECT_EQ(box->MessageText(), "Please check your internet connection then try again later!");
    EXPECT_EQ(box->YesText(), "Yes");
    EXPECT_FALSE(Overlay()->isShown());
    // These frames give the service time to start, which shows that a purchase refused before the
    // start is not made up for afterwards.
    Frame(3);
    EXPECT_TRUE(CallsNamed("PurchaseStart").empty());  // nothing was queued

    Purchasing::SetSettings({.unavailable = {Full("coin3")}});
    // The old front goes first; a new one then starts under the changed settings, in which coin3
    // is known but cannot be bought.
    engine::Object::DestroyImmediate(early->gameObject());
    InappController* front = StartedFront();
    EXPECT_FALSE(front->IsAvaiable(Full("coin3")));
    for (const char* id : {"nothing", "coin3"}) {
        // The overlay is put up on purpose, to prove that a purchase refused on the spot takes it
        // down again. An unknown id and an unavailable product end the same way.
        Context::Waiting()->ShowWaiting();
        front->BuyCoin(id);
        EXPECT_FALSE(Overlay()->isShown()) << id;
    }
    EXPECT_EQ(Lines(engine::LogLevel::Log, "BuyProductID: FAIL. Not purchasing product").size(), 2u);
    EXPECT_TRUE(CallsNamed("PurchaseStart").empty());

    Context::Waiting()->ShowWaiting();
    // Answers are used up in the order they are queued: coin1 is declined and the sale twin of
    // coin2 is cancelled. Both have to be queued before the purchases begin.
    Purchasing::QueueAnswer(Purchasing::Answer::Fail, Purchasing::PurchaseFailureReason::Declined);
    Purchasing::QueueAnswer(Purchasing::Answer::Cancel);
    front->BuyCoin("coin1");
    front->BuySaleProduct("coin2");
    EXPECT_TRUE(Overlay()->isShown());  // left up while the store works
    Frame(3);
    const auto starts = CallsNamed("PurchaseStart");
    ASSERT_EQ(starts.size(), 2u);
    // BuySaleProduct takes the base id and adds the suffix itself, so "coin2" starts a purchase of
    // "coin2_sale".
    EXPECT_EQ(starts[1].args[0], Full("coin2_sale"));
    EXPECT_EQ(Lines(engine::LogLevel::Log, "Purchase failed: ").size(), 2u);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "Declined").size(), 1u);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "Cancelled").size(), 1u);
    EXPECT_TRUE(Overlay()->isShown());  // a failure touches no overlay
    // Neither failed purchase may grant coins or leave a stored transaction behind.
    EXPECT_EQ(engine::Prefs::GetInt("COIN"), 0);
    EXPECT_TRUE(Purchasing::StoredTransactions().empty());

    Buy(front, "remove_ads");
    EXPECT_TRUE(DataManager::ISRemoveAds());
    EXPECT_EQ(CallsNamed("PurchaseStart").back().args[0], Full("remove_ads"));
    // The ad-free product is not consumable, so a second purchase ends in AlreadyOwned instead of
    // being granted again.
    Buy(front, "remove_ads");
    EXPECT_EQ(Lines(engine::LogLevel::Log, "AlreadyOwned").size(), 1u);
}

}  // namespace

// The local purchase service: one answer per start, the live listener that started last,
// transactions kept in the data folder, and files that do not parse.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/platform.h"
#include "temp_data_folder.h"

namespace {

namespace Purchasing = engine::Purchasing;

// Writes each callback down as one line of text, so a test can compare both the order and the
// content of what the service reported.
class Recorder : public Purchasing::StoreListener {
public:
    void OnInitializeFailed(Purchasing::InitializationFailureReason error) override {
        heard.push_back("failed " + engine::EnumToString(error));
    }
    Purchasing::PurchaseProcessingResult ProcessPurchase(const Purchasing::Product& p) override {
        heard.push_back("process " + p.id + " " + p.transactionID);
        return answer;
    }
    void OnPurchaseFailed(const Purchasing::Product& p, Purchasing::PurchaseFailureReason why) override {
        heard.push_back("purchase failed " + p.id + " " + engine::EnumToString(why));
    }
    void OnInitialized(Purchasing::StoreController* c, Purchasing::AppleExtensions*) override {
        controller = c;
        heard.push_back("started " + std::to_string(c->all().size()));
    }
    std::vector<std::string> heard;
    // Null until OnInitialized runs, so a test must pump after Initialize before it buys through
    // this pointer.
    Purchasing::StoreController* controller = nullptr;
    // Returned from ProcessPurchase. Pending leaves the transaction unfinished; a test can change
    // it between purchases.
    Purchasing::PurchaseProcessingResult answer = Purchasing::PurchaseProcessingResult::Complete;
};

class PurchasingTest : public TempDataFolder {
protected:
    void SetUp() override {
        // Runs first because it points the data folder at this test's empty folder, where the
        // purchase service keeps its files.
        TempDataFolder::SetUp();
        // "unpriced" is added to the builder below but has no entry here, which is why a normal
        // start reports two products and not three.
        Purchasing::SetPriceTable({{"gem", {"0.99", "$0.99", "USD"}}, {"crown", {"4.99", "$4.99", "USD"}}});
        builder_.AddProduct("gem", Purchasing::ProductType::Consumable)
            .AddProduct("crown", Purchasing::ProductType::NonConsumable)
            .AddProduct("unpriced", Purchasing::ProductType::Consumable);
    }
    void TearDown() override {
        // The recorders are members of the fixture and die with it, so the service must let go of
        // their addresses before then.
        Purchasing::Forget(&a_);
        Purchasing::Forget(&b_);
        TempDataFolder::TearDown();
    }
    // Answers arrive during Platform::Pump() and not inside the call that asked for them, so tests
    // pump before looking at what was heard.
    static void Pump(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Platform::Pump();
    }
    Purchasing::ConfigurationBuilder builder_{Purchasing::StandardPurchasingModule{}};
    Recorder a_, b_;
};

TEST_F(PurchasingTest, OneAnswerPerStartToTheLiveListenerThatStartedLast) {
    Purchasing::Initialize(&a_, builder_);
    Purchasing::Initialize(&a_, builder_);  // replaces the pending start
    Pump(2);
    // Two starts and two pumps still give one line, since the second Initialize took the place of
    // the first.
    EXPECT_EQ(a_.heard, (std::vector<std::string>{"started 2"}));  // the unpriced product is not listed
    Purchasing::Initialize(&b_, builder_);
    Pump();
    b_.controller->InitiatePurchase("gem");
    Pump();
    EXPECT_EQ(b_.heard, (std::vector<std::string>{"started 2", "process gem T1"}));
    Purchasing::Forget(&b_);
    // With b_ forgotten, a_ is the live listener again and its old controller still works.
    // Transaction numbers run on across listeners: gem was T1, crown becomes T2.
    a_.controller->InitiatePurchase("crown");
    Pump();
    EXPECT_EQ(a_.heard.back(), "process crown T2");
    a_.controller->InitiatePurchase("crown");
    Pump();
    // A non-consumable can be bought once; the second try is refused as AlreadyOwned.
    EXPECT_EQ(a_.heard.back(), "purchase failed crown AlreadyOwned");
}

// Unfinished transactions go again, in order, after the next start; a finished
// non-consumable is a receipt at every start; restore replays it.
TEST_F(PurchasingTest, TransactionsOutliveTheListener) {
    Purchasing::Initialize(&a_, builder_);
    Pump();
    // Answering Pending leaves gem's T1 unfinished in the stored file, while crown's T2 below is
    // answered Complete.
    a_.answer = Purchasing::PurchaseProcessingResult::Pending;
    a_.controller->InitiatePurchase("gem");
    Pump();
    a_.answer = Purchasing::PurchaseProcessingResult::Complete;
    a_.controller->InitiatePurchase("crown");
    Pump();
    Purchasing::Forget(&a_);
    ASSERT_EQ(Purchasing::StoredTransactions().size(), 2u);
    EXPECT_FALSE(Purchasing::StoredTransactions()[0].finished);

    Purchasing::Initialize(&b_, builder_);
    Pump(3);
    // Just the unfinished T1 is processed again. The finished crown shows up as a receipt on its
    // product instead.
    EXPECT_EQ(b_.heard, (std::vector<std::string>{"started 2", "process gem T1"}));
    EXPECT_TRUE(b_.controller->WithID("crown")->hasReceipt);
    EXPECT_FALSE(b_.controller->WithID("gem")->hasReceipt);
    bool restored = false;
    Purchasing::AppleExtensions().RestoreTransactions([&](bool ok) { restored = ok; });
    Pump(2);
    EXPECT_TRUE(restored);
    // The restored purchase keeps its first transaction number, T2, and is not given a new one.
    EXPECT_EQ(b_.heard.back(), "process crown T2");
}

TEST_F(PurchasingTest, WaitingCancelledAndFailedPurchases) {
    Purchasing::Initialize(&a_, builder_);
    Pump();
    // Queued answers are used in order of purchase: gem takes Wait and crown takes Fail with
    // Declined.
    Purchasing::QueueAnswer(Purchasing::Answer::Wait);
    Purchasing::QueueAnswer(Purchasing::Answer::Fail, Purchasing::PurchaseFailureReason::Declined);
    a_.controller->InitiatePurchase("gem");
    a_.controller->InitiatePurchase("crown");
    Pump(2);
    ASSERT_TRUE(Purchasing::OldestWaiting());
    EXPECT_EQ(Purchasing::OldestWaiting()->product.metadata.localizedPriceString, "$0.99");
    EXPECT_TRUE(Purchasing::AnswerOldest(Purchasing::Answer::Cancel));
    // Cancel has already settled the one waiting purchase, so there is nothing left to answer.
    EXPECT_FALSE(Purchasing::AnswerOldest(Purchasing::Answer::Complete));
    Pump(2);
    // Crown's failure is heard before gem's although gem was bought first, because gem waited
    // until AnswerOldest.
    EXPECT_EQ(a_.heard, (std::vector<std::string>{"started 2", "purchase failed crown Declined",
                                                  "purchase failed gem Cancelled"}));
    EXPECT_TRUE(Purchasing::StoredTransactions().empty());
}

TEST_F(PurchasingTest, StartModesAndFilesThatDoNotParse) {
    // The closing brace is missing. A file that does not parse gives one error and the default
    // settings, even though its "start" value could be read.
    ASSERT_TRUE(engine::DataFolder::WriteText(Purchasing::kSettingsFile, "{\"start\": \"down\""));
    Purchasing::LoadSettings();
    EXPECT_EQ(engine::Console::Count(engine::LogLevel::Error, "purchase service settings does not parse"), 1u);
    EXPECT_EQ(Purchasing::Settings().start, Purchasing::StartMode::Up);
    EXPECT_TRUE(Purchasing::Settings().priceOverrides.empty());

    ASSERT_TRUE(engine::DataFolder::WriteText(
        Purchasing::kSettingsFile,
        R"({"start": "downThenUp", "reason": "AppNotKnown", "downTimes": 1, "prices": {"gem": {"price": "cheap"}}})"));
    Purchasing::LoadSettings();
    Purchasing::Initialize(&a_, builder_);
    Pump();
    Purchasing::Initialize(&a_, builder_);
    Pump();
    // With downTimes 1 the first start fails and the second succeeds. It lists one product: gem's
    // override "cheap" is no decimal, so gem drops out instead of falling back to the table's
    // 0.99, and crown remains.
    EXPECT_EQ(a_.heard, (std::vector<std::string>{"failed AppNotKnown", "started 1"}));
    EXPECT_EQ(engine::Console::Count(engine::LogLevel::Error, "the price \"cheap\" of gem is not a decimal"), 1u);

    const auto table = base_ / "table.json";
    std::ofstream(table) << "[1, 2";
    EXPECT_TRUE(Purchasing::ReadPriceTable(table).empty());
    EXPECT_EQ(engine::Console::Count(engine::LogLevel::Error, table.string()), 1u);

    // This is valid JSON, but the entry is a number and not a transaction, so the file counts as
    // damaged and is moved aside.
    ASSERT_TRUE(engine::DataFolder::WriteText(Purchasing::kPurchasesFile, "{\"transactions\": [1]}"));
    EXPECT_TRUE(Purchasing::StoredTransactions().empty());
    EXPECT_TRUE(engine::DataFolder::Exists(std::string(Purchasing::kPurchasesFile) + ".corrupt"));
    EXPECT_EQ(engine::Console::Count(engine::LogLevel::Error, "is damaged"), 1u);
}

}  // namespace

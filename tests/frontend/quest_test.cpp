// Quests: their formulas (parsed on first use, every parameter the claim count, rounded half to
// even, bad tiers logged once and never complete), the quest service's registration and
// raises, and the shipped quest panel's rows (order, claims, go-to).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/messages.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "frontend/quest.h"
#include "frontend/quest_controller.h"
#include "frontend/quest_panel.h"
#include "frontend_fixture.h"

namespace {

using Kind = Quest::QuestEnum;

// Tests edit the returned quest in place and see the effect in the service and the panel, because
// all of them share the one loaded asset. A missing asset is recorded as a failure but null is
// still returned: ASSERT can't be used in a function that returns a value.
Quest* ShippedQuest(std::string_view kind) {
    Quest* quest = engine::Resources::Load<Quest>("Data/Quests/" + std::string(kind)).get();
    EXPECT_NE(quest, nullptr) << kind;
    return quest;
}

// The shared table itself, not a copy, so an entry appended by a test is seen by the running quest
// controller.
QuestDatabase* ShippedDatabase() { return engine::Resources::Load<QuestDatabase>("Data/Quests/QuestDatabase").get(); }

// Remembers the coins and the spin quest's keys at every save.
class QuestSaves : public engine::MemoryPrefStore {
public:
    struct Saved {
        int coin, progress, index;
        // Lets a whole list of saves be compared with one EXPECT_EQ.
        bool operator==(const Saved&) const = default;
    };
    // Reads the values as they stand at the moment of saving. A claim split over several saves
    // would therefore show up as several entries, some with only part of the change.
    bool Save() override {
        saves.push_back({GetInt("COIN"), GetInt("QUEST_ID_SpinTime_PROGRESS"), GetInt("QUEST_ID_SpinTime_INDEX")});
        return true;
    }
    std::vector<Saved> saves;
};

// Sets up the event system with recording handlers and opens the shipped panel on demand. Tests
// change quests through the shared assets, then open or refresh the panel to have its rows painted
// from them.
class QuestFixture : public frontend_testing::FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        // The event tables are set up first, then the handlers are added to them.
        GameUtils::EventHandlerIni();
        GameUtils::AddHandler<HomeMessages::WheelMessage>(&OnWheel);
        GameUtils::AddHandler<HomeMessages::InappMessage>(&OnInapp);
        // The records are static and survive from test to test, so they are emptied here.
        wheelRaised = 0;
        inappTabs.clear();
    }
    static void OnWheel(HomeMessages::WheelMessage&) { ++wheelRaised; }
    static void OnInapp(HomeMessages::InappMessage& m) { inappTabs.push_back(m.tab); }

    // The first call makes the panel and later calls reuse it, so a second call tests reopening
    // and not a fresh build.
    QuestPanel* OpenPanel() {
        if (!panel) {
            engine::GameObject* prefab = LoadTemplate("Quillon2x/Prefabs/Panels/QuestPanel");
            panel = engine::Instantiate(prefab)->GetComponent<QuestPanel>();
        }
        // Switching off and on makes the panel go through its enabling again even when it is
        // already active. The frame then lets the rows settle.
        panel->gameObject()->SetActive(false);
        panel->gameObject()->SetActive(true);
        Step();
        return panel.get();
    }
    // Finds the row by the quest's address, which works because the panel holds the same loaded
    // assets. OpenPanel must have run first. A missing row is reported, but callers use the result
    // unchecked.
    QuestItem* Row(Quest* quest) const {
        for (const auto& row : panel->itemList)
            if (row->_quest == quest) return row.get();
        ADD_FAILURE() << "no row";
        return nullptr;
    }
    // Follows the order of itemList, which the ordering tests take as the order of the rows.
    std::vector<Kind> RowKinds() const {
        std::vector<Kind> kinds;
        for (const auto& row : panel->itemList) kinds.push_back(row->_quest->id);
        return kinds;
    }

    // Static because the handlers are static functions and have no fixture instance to write to.
    static inline int wheelRaised = 0;
    static inline std::vector<HomeMessages::InappMessage::InappTab> inappTabs;
    engine::Ref<QuestPanel> panel;
};

// ---- formulas

struct FormulaCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    const char* formula;
    int count;
    std::optional<int32_t> value;  // none: a bad tier
};

class QuestFormulaTest : public QuestFixture, public ::testing::WithParamInterface<FormulaCase> {};

TEST_P(QuestFormulaTest, EveryParameterIsTheClaimCountAndBadTiersLogOnceAndNeverComplete) {
    const FormulaCase& c = GetParam();
    Quest* quest = ShippedQuest("KillEnemy");
    quest->requirementEqation = c.formula;
    quest->SetQuestIndex(c.count);
    // The largest int meets any valid requirement, so completeness here depends only on whether
    // the formula gives a value.
    quest->SetQuestProgress(2147483647);
    EXPECT_EQ(quest->CalculateRequirementEquation(), c.value);
    // Asked a second time on purpose: the answer must be the same and must not log again.
    EXPECT_EQ(quest->CalculateRequirementEquation(), c.value);
    EXPECT_EQ(quest->IsQuestComplete(), c.value.has_value());
    const std::vector<std::string> errors = Lines(engine::LogLevel::Error, "Quest ");
    if (c.value) {
        EXPECT_EQ(errors, std::vector<std::string>{});
    } else {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("KillEnemy"), std::string::npos) << errors[0];
        // The message has to name the quest, quote the formula and give the claim count, enough to
        // find the bad tier in the data.
        EXPECT_NE(errors[0].find(std::string("\"") + c.formula + "\""), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("claim count " + std::to_string(c.count)), std::string::npos) << errors[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, QuestFormulaTest,
    ::testing::Values(FormulaCase{"LinearAt0", "10 + 5*n", 0, 10}, FormulaCase{"LinearAt1", "10 + 5*n", 1, 15}, FormulaCase{"LinearAt2", "10 + 5*n", 2, 20},
                      FormulaCase{"HalfDownAt0", "2.5", 0, 2}, FormulaCase{"HalfUpAt1", "3.5", 1, 4}, FormulaCase{"TwoNamesAt0", "a + level", 0, 0},
                      FormulaCase{"TwoNamesAt1", "a + level", 1, 2}, FormulaCase{"TwoNamesAt2", "a + level", 2, 4},
                      FormulaCase{"PowerAt0", "50 * 1.5^n", 0, 50}, FormulaCase{"PowerAt1", "50 * 1.5^n", 1, 75},
                      FormulaCase{"PowerAt2", "50 * 1.5^n", 2, 112}, FormulaCase{"PowerAt3", "50 * 1.5^n", 3, 169},
                      FormulaCase{"DivideByCountAt0", "100/n", 0, std::nullopt}, FormulaCase{"DivideByCountAt2", "100/n", 2, 50},
                      FormulaCase{"SquareRootAt0", "sqrt(n - 1)", 0, std::nullopt}, FormulaCase{"SquareRootAt2", "sqrt(n - 1)", 2, 1},
                      FormulaCase{"PastIntAt3", "n^40", 3, std::nullopt}, FormulaCase{"RoundsPastIntAt0", "2147483647.5", 0, std::nullopt},
                      FormulaCase{"RoundsToEvenInsideAt0", "2147483646.5", 0, 2147483646}, FormulaCase{"UnfinishedAt0", "10 +", 0, std::nullopt},
                      FormulaCase{"EmptyAt0", "", 0, std::nullopt}, FormulaCase{"NegativeAt3", "5 - 2*n", 3, std::nullopt},
                      FormulaCase{"ZeroAt0", "0", 0, 0}),
    [](const ::testing::TestParamInfo<FormulaCase>& info) { return std::string(info.param.name); });

TEST_F(QuestFixture, ABadTierLogsOncePerTierAndAChangedFormulaIsParsedAgain) {
    Quest* quest = ShippedQuest("KillEnemy");
    // Two tiers fail for different reasons: at count 0 the value is 100 / -1 = -100, at count 1 it
    // divides by zero. Count 2 gives 100.
    quest->requirementEqation = "100/(n - 1)";
    quest->CalculateRequirementEquation();
    quest->CalculateRequirementEquation();
    EXPECT_EQ(ErrorCount("Quest KillEnemy"), 1u);
    quest->SetQuestIndex(1);
    EXPECT_EQ(quest->CalculateRequirementEquation(), std::nullopt);
    // The once-only rule is per claim count, so moving to another bad tier logs a second line.
    EXPECT_EQ(ErrorCount("Quest KillEnemy"), 2u);
    quest->SetQuestIndex(2);
    EXPECT_EQ(quest->CalculateRequirementEquation(), 100);
    // The count stays at 2 and only the text changes, so 14 proves that the earlier parsed formula
    // isn't reused.
    quest->requirementEqation = "7 * n";
    EXPECT_EQ(quest->CalculateRequirementEquation(), 14);
}

// ---- the quest service

TEST_F(QuestFixture, RaisesBeforeAnyControllerAreDroppedAndTheKeptControllerCountsOnce) {
    Quest* kills = ShippedQuest("KillEnemy");
    // No scene has been loaded, so nothing is listening. The raise is lost and isn't kept for a
    // controller that comes later.
    GameUtils::RaiseQuestProgress(static_cast<int>(Kind::KillEnemy), 1);
    EXPECT_EQ(kills->QuestProgress(), 0);

    ASSERT_NE(LoadScene("MainHome"), nullptr);
    Step();
    // Going through a second scene must not leave two controllers counting: the single raise below
    // would then give 2.
    ASSERT_NE(LoadScene("Choose"), nullptr);
    Step();
    GameUtils::RaiseQuestProgress(static_cast<int>(Kind::KillEnemy), 1);
    EXPECT_EQ(kills->QuestProgress(), 1);
    // The progress is written to the prefs as well, under a key built from the quest's kind.
    EXPECT_EQ(engine::Prefs::GetInt("QUEST_ID_KillEnemy_PROGRESS", 0), 1);
    // Another kind, and a kind nothing in the table counts.
    GameUtils::RaiseQuestProgress(static_cast<int>(Kind::SpinTime), 1);
    GameUtils::RaiseQuestProgress(static_cast<int>(Kind::CompleteZone), 1);
    EXPECT_EQ(kills->QuestProgress(), 1);
    EXPECT_EQ(ShippedQuest("SpinTime")->QuestProgress(), 1);
    // A kind without a quest in the table must not even create its key.
    EXPECT_FALSE(engine::Prefs::HasKey("QUEST_ID_CompleteZone_PROGRESS"));

    // Two quests of one kind share the key, so a raise counts twice.
    ShippedDatabase()->questList.emplace_back("Data/Quests/KillEnemy");
    // Both entries add to the same stored number, so it goes from 1 to 3.
    GameUtils::RaiseQuestProgress(static_cast<int>(Kind::KillEnemy), 1);
    EXPECT_EQ(kills->QuestProgress(), 3);
}

TEST_F(QuestFixture, TheServiceIsCompleteWhenOneQuestReachesItsRequirement) {
    ASSERT_NE(LoadScene("MainHome"), nullptr);
    Step();
    EXPECT_FALSE(GameUtils::CheckQuestComplete());
    // The spin quest needs 2 at claim count 0. One finished quest is enough, with all the others
    // still open.
    ShippedQuest("SpinTime")->SetQuestProgress(2);
    EXPECT_TRUE(GameUtils::CheckQuestComplete());
}

// ---- the panel

TEST_F(QuestFixture, CompleteRowsComeFirstTheLastOnTopAndKeepTheirPlaceOnReopening) {
    // Both quests are complete before the panel is first built, which is when the order of the
    // rows is decided.
    ShippedQuest("WatchVideo")->SetQuestProgress(3);
    ShippedQuest("SpinTime")->SetQuestProgress(2);
    OpenPanel();
    EXPECT_EQ(RowKinds(), (std::vector<Kind>{Kind::WatchVideo, Kind::SpinTime, Kind::KillEnemy, Kind::KillBoss,
                                             Kind::KillMiniBoss, Kind::UpgradeShipMax, Kind::BuyUpgradeItem,
                                             Kind::BuyMaxItem, Kind::BuyLifeItem, Kind::UseItemPlusFive}));
    EXPECT_TRUE(panel->CheckComplete());

    // Completed later: repainted in place.
    Quest* kills = ShippedQuest("KillEnemy");
    // Already third before this change, the row must stay there: on reopening, a newly completed
    // quest doesn't jump to the top.
    kills->SetQuestProgress(60);
    OpenPanel();
    EXPECT_EQ(RowKinds()[2], Kind::KillEnemy);
    QuestItem* row = Row(kills);
    EXPECT_TRUE(row->IsComplete());
    // The shown progress is capped at the requirement, so 60 of 50 reads as full.
    EXPECT_EQ(row->progressText->text(), "50/50");
    EXPECT_EQ(row->rewardText->text(), "200");
    EXPECT_TRUE(row->claimButton->gameObject()->activeSelf());
    EXPECT_FALSE(row->goToButton->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(row->progressSlider->value(), 1.0f);
}

TEST_F(QuestFixture, AClaimPaysTheTierAndSubtractsThePaintedRequirement) {
    Quest* quest = ShippedQuest("KillEnemy");
    // Gives requirements of 10, 15 and 20 for the first three tiers. From 27 the claims leave 27 -
    // 10 = 17, then 17 - 15 = 2.
    quest->requirementEqation = "10 + 5*n";
    quest->SetQuestProgress(27);
    BrackleDataManager::SetCoin(100);
    OpenPanel();
    QuestItem* row = Row(quest);
    ASSERT_TRUE(row->IsComplete());
    row->OnClickClaimButton();
    EXPECT_EQ(BrackleDataManager::Coin(), 300);
    // What exceeds the requirement carries over to the next tier. The amount taken off is the 10
    // the row was painted with, not the 15 that applies once the claim count has risen.
    EXPECT_EQ(quest->QuestProgress(), 17);
    EXPECT_EQ(quest->QuestIndex(), 1);
    EXPECT_TRUE(row->IsComplete());  // 17 of 15
    // The claim repaints the row at once for the new tier, so it can be claimed again without
    // reopening the panel.
    EXPECT_EQ(row->progressText->text(), "15/15");
    EXPECT_EQ(row->rewardText->text(), "300");
    row->OnClickClaimButton();
    // The second tier pays 300, the reward the row showed just before the click.
    EXPECT_EQ(BrackleDataManager::Coin(), 600);
    EXPECT_EQ(quest->QuestProgress(), 2);
    EXPECT_FALSE(row->IsComplete());
    EXPECT_EQ(row->progressText->text(), "2/20");
    EXPECT_FLOAT_EQ(row->progressSlider->value(), 0.1f);
    // The handler is called directly, so it has to check completeness itself and can't rely on the
    // claim button being hidden.
    row->OnClickClaimButton();  // not complete: nothing
    EXPECT_EQ(BrackleDataManager::Coin(), 600);
    EXPECT_EQ(quest->QuestIndex(), 2);
}

TEST_F(QuestFixture, AClaimWritesCoinsProgressAndClaimCountInOneSave) {
    auto owned = std::make_unique<QuestSaves>();
    // Install takes ownership of the store. The raw pointer is kept for reading the record and is
    // good only while that store stays installed.
    QuestSaves* store = owned.get();
    engine::Prefs::Install(std::move(owned));
    Quest* quest = ShippedQuest("SpinTime");
    quest->SetQuestProgress(3);
    OpenPanel();
    // Drops the saves made while setting up and opening, so only those of the claim remain.
    store->saves.clear();
    Row(quest)->OnClickClaimButton();
    // Exactly one save, already holding the 150 coins paid, the progress 3 - 2 = 1 and the claim
    // count 1. No save may show the payment without the spent progress.
    EXPECT_EQ(store->saves, (std::vector<QuestSaves::Saved>{{150, 1, 1}}));
}

TEST_F(QuestFixture, ABadTierOffersNoClaimAndAZeroRequirementReadsFull) {
    Quest* quest = ShippedQuest("KillEnemy");
    quest->SetQuestProgress(500);
    // The progress is far past the requirement of 50, so only the broken reward formula stands in
    // the way. A claim needs both formulas to give a value.
    quest->rewardEqation = "10 +";
    BrackleDataManager::SetCoin(100);
    OpenPanel();
    QuestItem* row = Row(quest);
    EXPECT_FALSE(row->IsComplete());
    EXPECT_FALSE(row->claimButton->gameObject()->activeSelf());
    row->OnClickClaimButton();
    EXPECT_EQ(BrackleDataManager::Coin(), 100);
    EXPECT_EQ(quest->QuestProgress(), 500);
    // Opening the panel and clicking both need the reward, yet the bad formula is logged once.
    EXPECT_EQ(ErrorCount("\"10 +\""), 1u);

    quest->rewardEqation = "100";
    quest->requirementEqation = "0";
    quest->SetQuestProgress(0);
    // The row doesn't follow edits to the quest by itself and has to be repainted.
    row->RefreshUI();
    EXPECT_TRUE(row->IsComplete());
    // Progress over requirement would be 0 / 0 here, so a zero requirement is shown as a full bar
    // instead.
    EXPECT_FLOAT_EQ(row->progressSlider->value(), 1.0f);
    EXPECT_EQ(row->progressText->text(), "0/0");
}

TEST_F(QuestFixture, GoToLeadsWhereTheQuestsEventsHappen) {
    OpenPanel();
    Row(ShippedQuest("SpinTime"))->OnClickGotoButton();
    EXPECT_EQ(wheelRaised, 1);
    Row(ShippedQuest("WatchVideo"))->OnClickGotoButton();
    // The whole list is compared, so the click must raise exactly one message, and with the coin
    // tab.
    EXPECT_EQ(inappTabs, std::vector<HomeMessages::InappMessage::InappTab>{HomeMessages::InappMessage::InappTab::COIN});
    Row(ShippedQuest("KillEnemy"))->OnClickGotoButton();
    // The scene change is checked through its log line.
    EXPECT_EQ(Logged("LoadLevelAsyn Choose"), 1u);
}

}  // namespace

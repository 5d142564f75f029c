// Gift codes against the remote-configuration stand-in on a pinned device clock: which callback
// answers, that exactly one does, the frame after the call, and what the used-codes record
// holds afterwards; and a process killed inside the grants or just after the save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/progress_store.h"
#include "data/ship_catalogue.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "store/advertisements.h"
#include "store/my_playfab_manager.h"
#include "support/engine_fixture.h"

namespace {

using engine::DateTime;
using engine::Prefs;
using Info = MyPlayFabManager::MyGiftCodeInfo;

// The arguments are pasted in without escaping, so they must not contain quotes or backslashes.
// The coin amount is written as a JSON string, "500", and not as a number.
std::string Entry(const std::string& key, const std::string& endDate, const std::string& coins = "500") {
    return R"({"key": ")" + key + R"(", "endDate": ")" + endDate + R"(", "datas": [{"Type": "Coin", "Value": ")" +
           coins + R"("}]})";
}
// The separator goes in front of each entry but the first, so an empty vector still gives valid
// JSON: {"list": []}.
std::string List(const std::vector<std::string>& entries) {
    std::string text = R"({"list": [)";
    for (std::size_t i = 0; i < entries.size(); ++i) text += (i ? ", " : "") + entries[i];
    return text + "]}";
}

class GiftCodeFixture : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A folder per test name keeps cases apart. For a parameterised test the name contains a
        // slash, as in "AnswersOnce.../EndsToday", so the path is nested and create_directories
        // has to make the parent too.
        root_ = std::filesystem::path(::testing::TempDir()) / (std::string("kelvarin-gift-") + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        engine::DataFolder::SetRoot(root_);
        // The end dates in the rows are calendar days, so the time zone is pinned along with the
        // clock; otherwise the machine's own zone could move "today" across midnight.
        engine::TimeZoneInfo::SetLocal(engine::TimeZoneInfo::Utc());
        PinDeviceClock(DateTime(2026, 3, 10, 9, 0, 0));
    }
    void TearDown() override {
        // Workers are joined before the engine and the folder go away, so that none is still
        // running against either.
        engine::RemoteConfig::JoinWorkers();
        EngineFixture::TearDown();
        engine::WallClock::Reset();
        engine::TimeZoneInfo::ResetLocal();
        std::filesystem::remove_all(root_);
    }
    static void PinDeviceClock(DateTime now) {
        // The ticks are captured by value, so the clock stands still however many frames a test
        // steps.
        const int64_t ticks = now.Ticks();
        engine::WallClock::SetSource([ticks] { return ticks; });
    }
    // The ads front serving `remote` (a JSON object text) once its second service is ready;
    // no remote file at all for nullopt.
    void StartFront(const std::optional<std::string>& remote) {
        // A failed ASSERT returns from this helper only; the calling test carries on, with the
        // failure recorded.
        if (remote) {
            ASSERT_TRUE(engine::DataFolder::WriteText(engine::RemoteConfig::kFileName, *remote));
        }
        engine::RemoteConfig::SetTestControls({});
        auto* front = MakeWith<MyAPI::Advertisements>("Ads");
        // The limit of 900 frames turns a front that never becomes ready into a failed assertion
        // instead of a hang.
        for (int i = 0; i < 900 && !front->isInit; ++i) Frame();
        ASSERT_TRUE(front->isInit);
        engine::RemoteConfig::JoinWorkers();
        engine::RemoteConfig::JoinWorkers();
        Frame();
    }
    void Frame() {
        Step();
        engine::Platform::Pump();
    }
    // Created on first use and then reused, so repeated tries of a code go to the same object. In
    // the kill tests the first use is in the child, after it has installed its own store.
    MyPlayFabManager* Account() {
        if (account_ == nullptr) account_ = MakeWith<MyPlayFabManager>("Account");
        return account_;
    }

    // Counts instead of flags, so that a double answer shows. The key stays empty when the check
    // ends in an error.
    struct Answer {
        int successes = 0;
        int errors = 0;
        std::string key;
    };
    // Checks `code`; the callbacks may only come in the frame after the call.
    Answer Check(const std::string& code) {
        // The callbacks hold a reference to this local, so none may arrive after Check returns.
        // The three frames stepped below are the window in which an answer, or a wrong second one,
        // is noticed.
        Answer answer;
        Account()->CheckGiftCode(
            code,
            [&answer](const Info& info) {
                ++answer.successes;
                // The end date is added because two entries can share a key; "A@2026-03-10" says
                // which of them was accepted.
                answer.key = info.key + "@" + info.endDate;
            },
            [&answer] { ++answer.errors; });
        EXPECT_EQ(answer.successes + answer.errors, 0) << "answered in the frame of the call";
        Frame();
        EXPECT_EQ(answer.successes + answer.errors, 1) << "one answer, the frame after";
        Frame(), Frame();
        EXPECT_EQ(answer.successes + answer.errors, 1) << "never a second answer";
        return answer;
    }

    std::filesystem::path root_;
    MyPlayFabManager* account_ = nullptr;
};

// tries and answers run in parallel and are indexed without a check, so a row needs at least as
// many answers as tries.
struct GiftRow {
    const char* name;
    std::optional<std::string> remote;  // the remote file; none: no configuration
    // False skips StartFront altogether. That differs from an empty remote, where the front is
    // made and becomes ready but finds no file.
    bool front = true;
    std::optional<std::string> usedBefore;
    std::vector<std::string> tries;
    std::vector<std::string> answers;  // "error" or the accepted entry's key@endDate, per try
    // Empty means that the key must be absent from the preferences, not merely hold an empty text.
    std::optional<std::string> usedAfter;
    const char* errorLine = nullptr;
};

void PrintTo(const GiftRow& row, std::ostream* os) { *os << row.name; }

// Must stay the day that SetUp pins, or the rows around the expiry boundary change their meaning.
const std::string kToday = "2026-03-10";
const std::string kRecordA = R"({"listUsed":["A"]})";

class GiftCodeTable : public GiftCodeFixture, public ::testing::WithParamInterface<GiftRow> {};

TEST_P(GiftCodeTable, AnswersOnceTheFrameAfterAndRecordsTheCode) {
    const GiftRow& row = GetParam();
    if (row.front) StartFront(row.remote);
    // Written before the first Check, which is what creates the account object, so the record is
    // in place whenever that object reads it.
    if (row.usedBefore) Prefs::SetString(MyPlayFabManager::kUsedCodesKey, *row.usedBefore);
    for (std::size_t i = 0; i < row.tries.size(); ++i) {
        SCOPED_TRACE(row.tries[i]);
        const Answer answer = Check(row.tries[i]);
        EXPECT_EQ(answer.successes ? answer.key : "error", row.answers[i]);
    }
    if (row.usedAfter) {
        EXPECT_EQ(MyPlayFabManager::GetGiftCodeUsed(), *row.usedAfter);
    } else {
        EXPECT_FALSE(Prefs::HasKey(MyPlayFabManager::kUsedCodesKey));
    }
    if (row.errorLine != nullptr) {
        EXPECT_EQ(ErrorCount(row.errorLine), 1u) << row.errorLine;
    }
}

// The list goes in as a nested JSON object. The NotJson row bypasses this helper because it needs
// a string value under the same key.
std::string Remote(const std::string& list) { return R"({"GiftCodeTest": )" + list + "}"; }

// The end date is inclusive: at 09:00 on 2026-03-10 a code ending that day is accepted, and one
// ending on 2026-03-09 is refused. The refused one is still recorded, so extending its date later
// does not revive it. With twins the first entry of that key decides. A code that matches no
// usable entry leaves no record, and a malformed entry is skipped without hiding the ones after
// it. A used record that does not parse refuses the code and stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Rows, GiftCodeTable,
    ::testing::Values(
        GiftRow{"EndsToday", Remote(List({Entry("A", kToday)})), true, {}, {"A"}, {"A@" + kToday}, kRecordA},
        GiftRow{"EndedYesterdayBurnsTheCode", Remote(List({Entry("A", "2026-03-09")})), true, {}, {"A"}, {"error"},
                kRecordA},
        GiftRow{"SecondTryOfAGoodCode", Remote(List({Entry("A", kToday)})), true, {}, {"A", "A"},
                {"A@" + kToday, "error"}, kRecordA},
        GiftRow{"RecordedBeforeTheListExtendedIt", Remote(List({Entry("A", "2030-01-01")})), true, kRecordA, {"A"},
                {"error"}, kRecordA},
        GiftRow{"ExpiredTwinHidesAValidOne", Remote(List({Entry("A", "2026-03-09"), Entry("A", "2030-01-01")})),
                true, {}, {"A"}, {"error"}, kRecordA},
        GiftRow{"CaseAndBlanksCount", Remote(List({Entry("A", kToday)})), true, {}, {"a", "A "}, {"error", "error"},
                {}},
        GiftRow{"EmptyList", Remote(List({})), true, {}, {"A"}, {"error"}, {}},
        GiftRow{"NoConfiguration", {}, true, {}, {"A"}, {"error"}, {}},
        GiftRow{"NoAdsFront", {}, false, {}, {"A"}, {"error"}, {}},
        GiftRow{"NotJson", R"({"GiftCodeTest": "{list: oops"})", true, {}, {"A"}, {"error"}, {},
                "gift code list: not a JSON object"},
        GiftRow{"NoList", Remote(R"({"codes": []})"), true, {}, {"A"}, {"error"}, {},
                "gift code list: no array \"list\""},
        GiftRow{"BadEntryBeforeAGoodOne", Remote(R"({"list": [{"key": "A", "endDate": 5}, )" + Entry("A", kToday) + "]}"),
                true, {}, {"A"}, {"A@" + kToday}, kRecordA, "gift code list: entry 0 skipped"},
        GiftRow{"EndDateThatIsNoDay", Remote(List({Entry("A", "2030-02-30")})), true, {}, {"A"}, {"error"}, {},
                "gift code list: entry 0 skipped: end date is not"},
        GiftRow{"DamagedUsedRecordIsKept", Remote(List({Entry("A", kToday)})), true, std::string("{\"listUsed\": 7"),
                {"A"}, {"error"}, std::string("{\"listUsed\": 7"), "do not parse"}),
    [](const ::testing::TestParamInfo<GiftRow>& info) { return std::string(info.param.name); });

// A child process checks a code whose grants are coins (flushed by their setter) and hearts
// (not flushed), as the settings panel makes them, and is killed inside the grants or just
// after the check's save. The next open of the store has the record and both gifts, or none.
class GiftCodeKill : public GiftCodeFixture {
protected:
    std::string Path() const { return (root_ / "prefs.db").string(); }

    void RunAndKill(bool insideGrants) {
        // Done before the fork: the child inherits the loaded configuration but only the forking
        // thread, so the workers must have finished by then.
        StartFront(Remote(List({Entry("A", kToday)})));
        // Loaded before the fork as well, so the pointer is valid in the child, which grants the
        // hearts, and in the parent, which reads them back.
        SelectItemType* heart = engine::Resources::Load<SelectItemType>("Data/Items/Heart").get();
        ASSERT_NE(heart, nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child opens the database itself, since an SQLite connection must not be carried
            // across a fork.
            Prefs::Install(std::make_unique<engine::SqlitePrefStore>(Path()));
            Account()->CheckGiftCode(
                "A",
                [heart, insideGrants](const Info&) {
                    // This setter flushes, yet the kill inside the grants must still leave 0
                    // coins, so a flush made during the callback must not commit by itself.
                    BrackleDataManager::SetCoin(BrackleDataManager::Coin() + 500);
                    heart->SetAmount(heart->Amount() + 3);
                    if (insideGrants) kill(getpid(), SIGKILL);
                },
                [] { _exit(3); });
            Frame();
            // Reached when the callback did not kill the process. SIGKILL runs no destructors or
            // exit handlers, so nothing but what the check has already saved can survive.
            kill(getpid(), SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The error callback leaves with _exit(3), a normal exit, so a refused code fails here
        // instead of passing for a kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child answered error";
        Prefs::Install(std::make_unique<engine::SqlitePrefStore>(Path()));
        coins = BrackleDataManager::Coin();
        hearts = heart->Amount();
        record = MyPlayFabManager::GetGiftCodeUsed();
    }
    // Starts at -1 so that a return from a failed ASSERT in RunAndKill cannot look like "no
    // gifts", which is 0.
    int coins = -1;
    int hearts = -1;
    std::string record;
};

TEST_F(GiftCodeKill, KilledInsideTheGrantsLeavesNeitherRecordNorGifts) {
    RunAndKill(true);
    EXPECT_EQ(record, "");
    EXPECT_EQ(coins, 0);
    EXPECT_EQ(hearts, 0);
}

TEST_F(GiftCodeKill, KilledAfterTheSaveKeepsRecordAndGifts) {
    RunAndKill(false);
    EXPECT_EQ(record, kRecordA);
    EXPECT_EQ(coins, 500);
    EXPECT_EQ(hearts, 3);
}

}  // namespace

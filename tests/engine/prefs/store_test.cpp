// Rules every store follows, run against each kind of store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

#include "engine/base/log.h"
#include "engine/prefs/prefs.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Runs one set of rules against three kinds of PrefStore, then checks the static Prefs front that
// forwards to whichever store is installed. A StoreKind pairs a printable name with a factory; the
// EveryStore fixture calls that factory with a fresh temporary folder before a test, so its rules
// begin with no keys. The Prefs tests skip the fixture and share one process-wide store, so a test
// that installs a refusing store has to put a memory store back before it ends.
struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<PrefStore>(const fs::path& folder)> make;
};

// gtest finds this by argument-dependent lookup when it prints a parameter; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const StoreKind& kind, std::ostream* out) {
    *out << kind.name;
}

// A name also becomes part of the test's name, so it has to be unique here and hold only letters,
// digits or underscores. "Refusing" is compared by text in SaveReportsOnlyWhatStorageDid, so
// renaming it changes what that test expects.
const StoreKind kKinds[] = {
    {"Memory", [](const fs::path&) { return std::make_unique<MemoryPrefStore>(); }},
    {"Refusing", [](const fs::path&) { return std::make_unique<RefusingPrefStore>(); }},
    {"Sqlite",
     [](const fs::path& folder) {
         return std::make_unique<SqlitePrefStore>((folder / "prefs.db").string());
     }},
};

class EveryStore : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        Console::SetEcho(false);
        Console::ClearLines();
        // mkdtemp writes the final name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/prefs-test-XXXXXX";
        // A fatal failure here leaves SetUp early, and gtest then skips the test body, so no rule
        // runs with a null store_.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        store_ = GetParam().make(folder_);
    }
    void TearDown() override {
        // The store goes before its folder, because the Sqlite kind keeps its database path inside
        // that folder.
        store_.reset();
        fs::remove_all(folder_);
    }

    fs::path folder_;
    std::unique_ptr<PrefStore> store_;
};

// None stands for a key that was not set. The numeric values also build the key names below.
enum class Kind { None, Int, Float, Text };

// What each getter gives for a key holding `stored`: the value for its own kind, the caller's
// default for every other kind (no conversion, not even int to float).
struct MismatchCase {
    Kind stored;
    std::int32_t expectedInt;
    float expectedFloat;
    const char* expectedText;
};

TEST_P(EveryStore, GettersGiveDefaultForMissingKeyOrOtherKind) {
    const MismatchCase cases[] = {
        {Kind::None, -1, -1.5f, "fallback"},
        {Kind::Int, 7, -1.5f, "fallback"},
        {Kind::Float, -1, 2.25f, "fallback"},
        {Kind::Text, -1, -1.5f, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stored));
        // The cases share one store, so the keys differ, KEY_0 to KEY_3, and no case sees a value
        // left by an earlier one.
        const std::string key = "KEY_" + std::to_string(static_cast<int>(c.stored));
        if (c.stored == Kind::Int) store_->SetInt(key, 7);
        if (c.stored == Kind::Float) store_->SetFloat(key, 2.25f);
        // The text looks like a number on purpose: GetInt must still give -1, not 12.
        if (c.stored == Kind::Text) store_->SetString(key, "12");

        EXPECT_EQ(store_->HasKey(key), c.stored != Kind::None);
        EXPECT_EQ(store_->GetInt(key, -1), c.expectedInt);
        // Exact comparison works because 2.25 and -1.5 have exact binary forms, so widening to
        // double and back would not change them.
        EXPECT_EQ(store_->GetFloat(key, -1.5f), c.expectedFloat);
        EXPECT_EQ(store_->GetString(key, "fallback"), c.expectedText);
    }
    // The declared defaults.
    EXPECT_EQ(store_->GetInt("absent"), 0);
    EXPECT_EQ(store_->GetFloat("absent"), 0.0f);
    EXPECT_EQ(store_->GetString("absent"), "");
}

// A key holds one value of one kind. After the string is set the int 3 is gone, so GetInt gives
// -1; after the float is set GetString gives "none".
TEST_P(EveryStore, SettingAnotherKindReplacesTheKind) {
    store_->SetInt("K", 3);
    store_->SetString("K", "three");
    EXPECT_EQ(store_->GetInt("K", -1), -1);
    EXPECT_EQ(store_->GetString("K"), "three");
    store_->SetFloat("K", 3.0f);
    EXPECT_EQ(store_->GetString("K", "none"), "none");
    EXPECT_EQ(store_->GetFloat("K"), 3.0f);
}

TEST_P(EveryStore, KeysAreKeptExactlyWithBlanks) {
    store_->SetInt("CAN_SHOW_RATE ", 1);
    EXPECT_TRUE(store_->HasKey("CAN_SHOW_RATE "));
    EXPECT_FALSE(store_->HasKey("CAN_SHOW_RATE"));
    EXPECT_FALSE(store_->HasKey(" CAN_SHOW_RATE "));
}

TEST_P(EveryStore, DeleteKeyAndDeleteAll) {
    store_->SetInt("a", 1);
    store_->SetFloat("b", 2.0f);
    store_->SetString("c", "3");

    store_->DeleteKey("a");
    // Deleting a key that was not set must do no harm; "b" is checked below to show that the
    // others survive.
    store_->DeleteKey("never-set");
    EXPECT_FALSE(store_->HasKey("a"));
    EXPECT_EQ(store_->GetInt("a", 9), 9);
    EXPECT_TRUE(store_->HasKey("b"));

    store_->DeleteAll();
    EXPECT_FALSE(store_->HasKey("b"));
    EXPECT_FALSE(store_->HasKey("c"));
    store_->SetInt("a", 5);  // the store stays usable
    EXPECT_EQ(store_->GetInt("a"), 5);
}

TEST_P(EveryStore, SaveReportsOnlyWhatStorageDid) {
    store_->SetInt("coins", 10);
    // Wrapping the name in std::string compares characters; two const char pointers would compare
    // addresses.
    const bool refuses = std::string(GetParam().name) == "Refusing";
    EXPECT_EQ(store_->Save(), !refuses);
    // SetUp cleared the console, so the count covers this test alone: one error from the refused
    // save, none from the other kinds.
    EXPECT_EQ(Console::Count(LogLevel::Error), refuses ? 1u : 0u);
    EXPECT_EQ(store_->GetInt("coins"), 10);  // a refused save keeps the values
}

INSTANTIATE_TEST_SUITE_P(PrefStores, EveryStore, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds in any test order, because the other Prefs tests end by installing null, which gives a
// memory store again.
TEST(Prefs, UsesAMemoryStoreBeforeAnyInstall) {
    EXPECT_NE(dynamic_cast<MemoryPrefStore*>(&Prefs::Store()), nullptr);
    Prefs::SetInt("k", 4);
    EXPECT_EQ(Prefs::GetInt("k"), 4);
    EXPECT_TRUE(Prefs::Save());
}

TEST(Prefs, ForwardsToTheInstalledStoreAndHandsBackThePrevious) {
    Console::SetEcho(false);
    Console::ClearLines();
    Prefs::SetInt("before", 1);

    // Install hands ownership of the replaced store to the caller, so "before" can still be read
    // from it while the new store knows nothing of it.
    auto previous = Prefs::Install(std::make_unique<RefusingPrefStore>());
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->GetInt("before"), 1);
    EXPECT_FALSE(Prefs::HasKey("before"));

    Prefs::SetString("name", "x");
    Prefs::SetFloat("volume", -80.0f);
    EXPECT_EQ(Prefs::GetString("name"), "x");
    EXPECT_EQ(Prefs::GetFloat("volume"), -80.0f);
    EXPECT_FALSE(Prefs::Save());
    Prefs::DeleteKey("name");
    EXPECT_FALSE(Prefs::Store().HasKey("name"));
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("volume"));

    auto refusing = Prefs::Install(nullptr);  // null falls back to a fresh memory store
    EXPECT_NE(dynamic_cast<RefusingPrefStore*>(refusing.get()), nullptr);
    EXPECT_EQ(dynamic_cast<RefusingPrefStore*>(&Prefs::Store()), nullptr);
    EXPECT_TRUE(Prefs::Save());
}

// Inside a batch, saves wait and say nothing; the outermost end saves once and reports what
// the disk did; an inner end, or a second end, saves nothing more.
TEST(Prefs, SaveBatchSavesOnceAtTheOutermostEndAndReportsARefusal) {
    Console::SetEcho(false);
    Console::ClearLines();
    Prefs::Install(std::make_unique<RefusingPrefStore>());
    {
        Prefs::SaveBatch grant;
        Prefs::SetInt("COIN", 100);
        // Inside a batch true means only that the save was put off; the refusing store has not
        // been asked yet, as the zero error count below shows.
        EXPECT_TRUE(Prefs::Save());
        {
            Prefs::SaveBatch claim;
            Prefs::SetInt("SHIP", 1);
            EXPECT_TRUE(Prefs::Save());
            // The outer batch is still open, so this end saves nothing and reports true.
            EXPECT_TRUE(claim.End());
        }
        EXPECT_EQ(Console::Count(LogLevel::Error), 0u);
        EXPECT_FALSE(grant.End());
        EXPECT_EQ(Console::Count(LogLevel::Error), 1u);
        // A second end gives the first end's false again without another save, so the error count
        // stays at 1.
        EXPECT_FALSE(grant.End());
        EXPECT_EQ(Console::Count(LogLevel::Error), 1u);
    }
    // Leaving the scope runs the destructors of both batches, and as both were ended by hand they
    // add no save.
    EXPECT_EQ(Console::Count(LogLevel::Error), 1u);
    EXPECT_EQ(Prefs::GetInt("COIN"), 100);  // a refused save keeps the values

    {
        Prefs::SaveBatch unended;  // its scope's end ends it
    }
    EXPECT_EQ(Console::Count(LogLevel::Error), 2u);
    EXPECT_FALSE(Prefs::Save());  // no batch open: straight to the store again
    EXPECT_EQ(Console::Count(LogLevel::Error), 3u);
    // Puts a memory store back so that later tests in this process do not meet the refusing one.
    Prefs::Install(nullptr);
}

}  // namespace

/*
 * Checks how typed values pass through the preference store. A test either writes with a DovrelX
 * setter or plants a raw text through Prefs, then compares the value read back, the stored text
 * and the logged lines. Arrays and dates are kept as text, a long as two integers and a bool as
 * one integer. The store, the console log and the local time zone are shared by the whole process,
 * so the fixture prepares or restores them around each test. Bad stored data has to give an empty
 * array or the caller's default while the stored text stays untouched.
 */
#include "data/dovrelx.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/base/base.h"
#include "engine/prefs/prefs.h"

namespace Console = engine::Console;
using engine::DateTime;
using engine::DateTimeKind;
using engine::LogLevel;
using engine::Prefs;

namespace {

// Gives each test a newly installed store and an empty log. The tests depend on both: several read
// keys they expect to be absent, and others count log lines from zero without clearing first.
class DovrelXTest : public ::testing::Test {
protected:
    void SetUp() override {
        Prefs::Install(nullptr);
        // Many tests provoke error lines on purpose; they are counted through Console::Count and
        // need not be echoed.
        Console::SetEcho(false);
        Console::ClearLines();
    }
    // DatesKeepTheirKindAndBinaryText sets a local zone of its own, which would otherwise shift
    // local dates in later tests of the same process.
    void TearDown() override { engine::TimeZoneInfo::ResetLocal(); }
};

// Stored texts are file formats: each writer must give exactly these characters.
TEST_F(DovrelXTest, ArrayWritersStoreTheFixedTexts) {
    struct Case {
        const char* what;
        std::function<bool()> write;
        // Compared character by character, so a change of layout, padding or byte order fails here
        // even when the reader has been changed to match and round trips still work.
        const char* text;
    };
    const std::vector<Case> cases = {
        {"empty bool array", [] { return DovrelX::SetBoolArray("k", {}); }, "AgAAAAA="},
        {"true false true",
         [] {
             return DovrelX::SetBoolArray("k", {true, false, true});
         },
         "AgMAAAAF"},
        {"ten bools, last true",
         [] {
             std::vector<bool> v(10, false);
             // Ten flags do not fit in the eight bits of one byte, so index 9 lands in a second
             // byte and the case fixes which bit it takes there.
             v[9] = true;
             return DovrelX::SetBoolArray("k", v);
         },
         "AgoAAAAAAg=="},
        {"int array 1, -1",
         [] {
             const int32_t v[] = {1, -1};
             return DovrelX::SetIntArray("k", v);
         },
         "AQEAAAD/////"},
        {"float array 1.5",
         [] {
             const float v[] = {1.5f};
             return DovrelX::SetFloatArray("k", v);
         },
         "AAAAwD8="},
        {"text array with a bar inside an element",
         [] {
             // The elements are joined with nothing between them after the first bar: "ab", "" and
             // "c|d" become "abc|d". Only the first bar divides the header from the text, so an
             // element may hold bars itself and the stored lengths alone mark where elements end.
             const std::string v[] = {"ab", "", "c|d"};
             return DovrelX::SetStringArray("k", v);
         },
         "AwIAAw==|abc|d"},
        {"one 2D vector is a float array",
         [] {
             return DovrelX::SetVector2("k", {1.0f, -2.0f});
         },
         "AAAAgD8AAADA"},
        {"colour array",
         [] {
             const engine::Color v[] = {{1.0f, 0.0f, 0.0f, 1.0f}};
             return DovrelX::SetColorArray("k", v);
         },
         "BwAAgD8AAAAAAAAAAAAAgD8="},
    };
    for (const Case& c : cases) {
        // Clearing the store first means the text compared below can only come from this case's
        // writer.
        Prefs::DeleteAll();
        EXPECT_TRUE(c.write()) << c.what;
        EXPECT_EQ(Prefs::GetString("k"), c.text) << c.what;
    }
}

TEST_F(DovrelXTest, ArraysReadBackWhatWasWritten) {
    DovrelX::SetBoolArray("b", {});
    EXPECT_TRUE(DovrelX::GetBoolArray("b").empty());
    std::vector<bool> bits(13, false);
    // With 13 flags the second byte is only partly used. Indexes 0 and 8 are the first flags of
    // the two bytes and 12 is the very last one, so a slip at a byte border or in the count shows
    // up.
    bits[0] = bits[8] = bits[12] = true;
    DovrelX::SetBoolArray("b", bits);
    EXPECT_EQ(DovrelX::GetBoolArray("b"), bits);

    // Lengths count UTF-16 units: a two-byte letter is one unit, a symbol past U+FFFF two.
    const std::vector<std::string> texts = {"ab", "", "c|d", "\xC3\xA9t\xC3\xA9",
                                            "\xF0\x9F\x9A\x80!"};
    DovrelX::SetStringArray("s", texts);
    EXPECT_EQ(DovrelX::GetStringArray("s"), texts);

    const engine::Quaternion q(0.1f, 0.2f, 0.3f, 0.9f);
    DovrelX::SetQuaternion("q", q);
    const engine::Quaternion back = DovrelX::GetQuaternion("q");
    // Compared without a tolerance: the floats must come back exactly, not rounded by a decimal
    // text. x and w are the first and last components, so a shifted order shows too.
    EXPECT_EQ(back.x, q.x);
    EXPECT_EQ(back.w, q.w);
    const engine::Vector3 v3[] = {{1, 2, 3}, {-4, 5.5f, 0}};
    DovrelX::SetVector3Array("v", v3);
    const auto v3Back = DovrelX::GetVector3Array("v");
    ASSERT_EQ(v3Back.size(), 2u);
    EXPECT_EQ(v3Back[1].y, 5.5f);
}

TEST_F(DovrelXTest, DefaultsOfAbsentKeys) {
    // An absent key gives the default value repeated as often as the size argument says: 7 with
    // size 3 reads as 7, 7, 7. Without these arguments the result is empty, as the text array
    // below shows.
    EXPECT_EQ(DovrelX::GetIntArray("none", 7, 3), (std::vector<int32_t>{7, 7, 7}));
    EXPECT_EQ(DovrelX::GetBoolArray("none", true, 2), (std::vector<bool>{true, true}));
    EXPECT_TRUE(DovrelX::GetStringArray("none").empty());
    const engine::Quaternion q = DovrelX::GetQuaternion("none");
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(DovrelX::GetVector2("none", {3, 4}).y, 4.0f);
    // A present key reads as stored, whatever default is given.
    const int32_t one[] = {5};
    DovrelX::SetIntArray("k", one);
    EXPECT_EQ(DovrelX::GetIntArray("k", 7, 3), (std::vector<int32_t>{5}));
    // Too few components for the asked-for kind.
    DovrelX::SetVector2("v2", {1, 2});
    // Two stored floats cannot fill three components. The result is zero throughout, so the stored
    // 1 and 2 do not leak into x and y as a half-read vector.
    const engine::Vector3 v3 = DovrelX::GetVector3("v2");
    EXPECT_EQ(v3.x, 0.0f);
    EXPECT_EQ(v3.y, 0.0f);
    EXPECT_EQ(DovrelX::GetColor("v2").r, 0.0f);
}

// Foreign or damaged texts read as empty arrays with one error line each, and leave the
// stored text as it is.
TEST_F(DovrelXTest, DamagedArrayTextsReadEmptyWithTheirLogLine) {
    struct Case {
        const char* stored;
        std::function<size_t()> read;
        // A part of the error line, which names the key. Texts holding another kind of array
        // expect "is not a ..." in some cases, while unreadable or cut texts expect "Corrupt
        // preference file".
        const char* logLine;
    };
    const std::vector<Case> cases = {
        {"AAAAwD8=", [] { return DovrelX::GetIntArray("k").size(); }, "k is not a Int32 array"},
        {"AQEAAAD/////", [] { return DovrelX::GetBoolArray("k").size(); },
         "k is not a boolean array"},
        {"AQEAAAD/////", [] { return DovrelX::GetStringArray("k").size(); },
         "Corrupt preference file for k"},
        {"AQEAAA==", [] { return DovrelX::GetIntArray("k").size(); },
         "Corrupt preference file for k"},
        {"", [] { return DovrelX::GetFloatArray("k").size(); }, "Corrupt preference file for k"},
        {"not base64!", [] { return DovrelX::GetFloatArray("k").size(); },
         "Corrupt preference file for k"},
        {"AgMA", [] { return DovrelX::GetBoolArray("k").size(); }, "Corrupt preference file for k"},
        {"AQEAAA==|ab", [] { return DovrelX::GetStringArray("k").size(); },
         "k is not a string array"},
        {"AwI=|x", [] { return DovrelX::GetStringArray("k").size(); },
         "Corrupt preference file for k"},
        {"AwU=|abc", [] { return DovrelX::GetStringArray("k").size(); },
         "Corrupt preference file for k"},
        {"Aw|ab", [] { return DovrelX::GetStringArray("k").size(); },
         "Corrupt preference file for k"},
        {"!!!!|ab", [] { return DovrelX::GetStringArray("k").size(); },
         "Corrupt preference file for k"},
        {"Av////8A", [] { return DovrelX::GetBoolArray("k").size(); },
         "Corrupt preference file for k"},
        {"Av///38A", [] { return DovrelX::GetBoolArray("k").size(); },
         "Corrupt preference file for k"},
    };
    for (const Case& c : cases) {
        Prefs::SetString("k", c.stored);
        // Cleared after the text is planted and right before the read, so the count of one below
        // belongs to this single read. Calling read() twice would log twice and fail.
        Console::ClearLines();
        EXPECT_EQ(c.read(), 0u) << c.stored;
        EXPECT_EQ(Console::Count(LogLevel::Error, c.logLine), 1u) << c.stored;
        EXPECT_EQ(Prefs::GetString("k"), c.stored);
    }
}

TEST_F(DovrelXTest, BoolArrayIsCutOrPaddedToItsCount) {
    // The count here says 3 but no flag bytes follow, and the missing flags read as false. This is
    // a valid array, not a damaged one.
    Prefs::SetString("k", engine::Base64::Encode(std::vector<uint8_t>{2, 3, 0, 0, 0}));
    EXPECT_EQ(DovrelX::GetBoolArray("k"), (std::vector<bool>{false, false, false}));
    // One byte of set bits with a count of 2 gives two flags; the six spare bits are ignored.
    Prefs::SetString("k", engine::Base64::Encode(std::vector<uint8_t>{2, 2, 0, 0, 0, 0xFF}));
    EXPECT_EQ(DovrelX::GetBoolArray("k"), (std::vector<bool>{true, true}));
}

TEST_F(DovrelXTest, TextArrayElementLengthLimit) {
    // 255 is the longest element accepted, and 256 is refused below.
    const std::string ok[] = {std::string(255, 'x')};
    EXPECT_TRUE(DovrelX::SetStringArray("k", ok));
    EXPECT_EQ(DovrelX::GetStringArray("k")[0].size(), 255u);
    const std::string before = Prefs::GetString("k");
    // The first element is short enough and the second is not. The whole call must fail before it
    // writes, since the old text is expected to survive and not be replaced by an array holding
    // just "a".
    const std::string tooLong[] = {"a", std::string(256, 'y')};
    EXPECT_FALSE(DovrelX::SetStringArray("k", tooLong));
    EXPECT_EQ(Console::Count(LogLevel::Error,
                             "Strings cannot be longer than 255 characters when setting k"),
              1u);
    EXPECT_EQ(Prefs::GetString("k"), before);
}

TEST_F(DovrelXTest, BoolReadsOnlyOneAsTrue) {
    struct Case {
        // Empty means the key is left out of the store; this is the only state in which the
        // default counts. A stored 2 or -1 reads false even with a default of true.
        std::optional<int32_t> stored;
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {std::nullopt, true, true}, {std::nullopt, false, false},
        {0, true, false},           {1, false, true},
        {2, true, false},           {-1, true, false},
    };
    for (const Case& c : cases) {
        Prefs::DeleteAll();
        if (c.stored) Prefs::SetInt("b", *c.stored);
        // -99 only labels the absent key in a failure message; it is not stored.
        EXPECT_EQ(DovrelX::GetBool("b", c.defaultValue), c.expected)
            << (c.stored ? *c.stored : -99) << " " << c.defaultValue;
    }
    EXPECT_FALSE(DovrelX::GetBool("absent"));
    DovrelX::SetBool("b", true);
    EXPECT_EQ(Prefs::GetInt("b"), 1);
}

TEST_F(DovrelXTest, LongIsStoredInTwoHalves) {
    DovrelX::SetLong("k", -2);
    // -2 has all its upper 32 bits set, so the high half is -1 and the low half, read as a signed
    // integer, is -2. Nothing is stored under the plain key, so code that looks for a long must
    // ask for the two suffixed keys.
    EXPECT_EQ(Prefs::GetInt("k_lowBits"), -2);
    EXPECT_EQ(Prefs::GetInt("k_highBits"), -1);
    EXPECT_FALSE(Prefs::HasKey("k"));
    EXPECT_EQ(DovrelX::GetLong("k"), -2);

    // The values include those where joining the halves goes wrong easily. In 0x00000001FFFFFFFF
    // the low half is -1 as a signed integer, and extending its sign would wipe out the 1 above
    // it; -4294967296 has a low half of 0 and a high half of -1.
    const int64_t values[] = {0, 1, INT64_MAX, INT64_MIN, 0x00000001FFFFFFFF, -4294967296};
    for (int64_t v : values) {
        DovrelX::SetLong("v", v);
        EXPECT_EQ(DovrelX::GetLong("v"), v);
    }

    // One half present: the other comes from the default's matching half.
    Prefs::DeleteAll();
    Prefs::SetInt("h_lowBits", 5);
    // The default 4294967296 is 2^32, so its high half is 1 and its low half 0. With the stored
    // low half 5 that makes 4294967296 + 5 = 4294967301; with the default of 0 the high half is 0
    // and the result is 5.
    EXPECT_EQ(DovrelX::GetLong("h", 4294967296), 4294967301);
    EXPECT_EQ(DovrelX::GetLong("h"), 5);
}

TEST_F(DovrelXTest, DatesKeepTheirKindAndBinaryText) {
    engine::TimeZoneInfo::SetLocal(
        engine::TimeZoneInfo::CreateCustomTimeZone("T", engine::TimeSpan(7, 0, 0)));
    const DateTime fallback(2001, 2, 3);
    struct Case {
        DateTime date;
        const char* text;
    };
    const Case cases[] = {
        {DateTime(2020, 1, 1, 0, 0, 0, DateTimeKind::Utc), "5248820354427387904"},
        {DateTime(2020, 1, 1, 0, 0, 0, DateTimeKind::Unspecified), "637134336000000000"},
        // Local: the universal ticks (7 hours earlier) with kind bits 10.
        {DateTime(2020, 1, 1, 7, 0, 0, DateTimeKind::Local), "-8586237700854775808"},
    };
    for (const Case& c : cases) {
        DovrelX::SetDateTime("d", c.date);
        EXPECT_EQ(Prefs::GetString("d"), c.text);
        const DateTime back = DovrelX::GetDateTime("d", fallback);
        // Ticks and kind are compared separately, because a local date is stored in universal
        // ticks and must be moved back by the 7 hours of the zone when it is read.
        EXPECT_EQ(back.Ticks(), c.date.Ticks()) << c.text;
        EXPECT_EQ(back.Kind(), c.date.Kind()) << c.text;
    }

    // Absent, "0" and texts that do not decode all give the default; only the bad ones log.
    Prefs::DeleteAll();
    EXPECT_EQ(DovrelX::GetDateTime("d", fallback), fallback);
    Prefs::SetString("d", "0");
    EXPECT_EQ(DovrelX::GetDateTime("d", fallback), fallback);
    EXPECT_EQ(Console::Count(LogLevel::Error), 0u);
    // Besides texts that are no number, the list has one too large for 64 bits and
    // 4611686018427387903, which is 2^62 - 1: it parses, but its tick count lies beyond the last
    // date. The empty text counts as damaged, unlike "0" above.
    for (const char* bad : {"abc", "", "12x", "99999999999999999999", "4611686018427387903"}) {
        Prefs::SetString("d", bad);
        Console::ClearLines();
        EXPECT_EQ(DovrelX::GetDateTime("d", fallback), fallback) << bad;
        EXPECT_EQ(Console::Count(LogLevel::Error), 1u) << bad;
    }
}

TEST_F(DovrelXTest, SetDateTimeReportsARefusedSave) {
    Prefs::Install(std::make_unique<engine::RefusingPrefStore>());
    // The setter returns false because the save failed, yet the date is already in the store's
    // memory and reads back below. False therefore means "not on disk", not "not set".
    EXPECT_FALSE(DovrelX::SetDateTime("d", DateTime(2020, 1, 1)));
    EXPECT_EQ(DovrelX::GetDateTime("d", DateTime()), DateTime(2020, 1, 1));
}

TEST_F(DovrelXTest, ShowArrayTypeNamesTheStoredType) {
    const int32_t v[] = {1};
    DovrelX::SetIntArray("k", v);
    DovrelX::ShowArrayType("k");
    DovrelX::ShowArrayType("absent");
    EXPECT_EQ(Console::Count(LogLevel::Log, "k is a Int32 array"), 1u);
    // Counts all plain log lines, so the call for the absent key must have logged nothing at this
    // level.
    EXPECT_EQ(Console::Count(LogLevel::Log), 1u);
}

// Random stored texts, as they are and as Base64 of random bytes, never crash a reader and
// never change the stored text.
TEST_F(DovrelXTest, RandomStoredTextsNeverCrashTheReaders) {
    // The fixed seed makes a failing round repeat exactly.
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes(rng() % 40);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        // Every second round puts a value from 0 to 7 in the first byte, where a bool array
        // carries its type, so that more of the texts pass the type check and reach the parsing
        // behind it.
        if (!bytes.empty() && round % 2 == 0) bytes[0] = static_cast<uint8_t>(rng() % 8);
        // Three shapes of the same bytes: raw, as Base64, and as a text array with a header made
        // of the first third and the raw bytes after the bar. Ten bytes give a header of three.
        const std::string texts[] = {
            std::string(bytes.begin(), bytes.end()),
            engine::Base64::Encode(bytes),
            engine::Base64::Encode(std::span(bytes).first(bytes.size() / 3)) + "|" +
                std::string(bytes.begin(), bytes.end()),
        };
        for (const std::string& text : texts) {
            Prefs::SetString("k", text);
            (void)DovrelX::GetBoolArray("k");
            (void)DovrelX::GetIntArray("k");
            (void)DovrelX::GetStringArray("k");
            (void)DovrelX::GetVector2Array("k");
            (void)DovrelX::GetColorArray("k");
            (void)DovrelX::GetDateTime("k", DateTime());
            ASSERT_EQ(Prefs::GetString("k"), text);
        }
        // The readers log errors for most of this noise, so the log is emptied each round to keep
        // it from growing over 2000 of them.
        Console::ClearLines();
    }
}

}  // namespace

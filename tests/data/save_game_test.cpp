#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "data/nrbf.h"
#include "data/save_game.h"

namespace {

// Bytes assembled by hand, record by record, independent of the writer under test.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& i32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& str(const std::string& s) {
        size_t n = s.size();
        do {
            uint8_t x = n & 0x7F;
            n >>= 7;
            b.push_back(n ? (x | 0x80) : x);
        } while (n);
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

const std::string kCore =
    "Vendrass, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
const std::string D = "System.Collections.Generic.Dictionary`2[[System.String, " + kCore +
                      "],[System.Int32, " + kCore + "]]";
const std::string E =
    "System.Collections.Generic.IEqualityComparer`1[[System.String, " + kCore + "]]";
const std::string P = "System.Collections.Generic.KeyValuePair`2[[System.String, " + kCore +
                      "],[System.Int32, " + kCore + "]]";
const std::string S = "System.Collections.Generic.InternalStringComparer";

Bytes RootRecords(int32_t level, bool unlock) {
    Bytes x;
    x.u8(0).i32(1).i32(-1).i32(1).i32(0);
    x.u8(12).i32(2).str("Assembly-Quorvel, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    x.u8(5)
        .i32(1)
        .str("LevelSaveGame")
        .i32(4)
        .str("CurrentLevel")
        .str("StarDictionary")
        .str("ScoreDictionary")
        .str("UnlockNextLevel")
        .u8(0)
        .u8(3)
        .u8(3)
        .u8(0)
        .u8(8)
        .str(D)
        .str(D)
        .u8(1)
        .i32(2);
    x.i32(level).u8(9).i32(3).u8(9).i32(4).u8(unlock ? 1 : 0);
    return x;
}

Bytes& MapLayout(Bytes& x, int32_t id, bool withPairs) {
    x.u8(4).i32(id).str(D).i32(withPairs ? 4 : 3).str("Version").str("Comparer").str("HashSize");
    if (withPairs) x.str("KeyValuePairs");
    x.u8(0).u8(3).u8(0);
    if (withPairs) x.u8(3);
    x.u8(8).str(E).u8(8);
    if (withPairs) x.str(P + "[]");
    return x;
}

}  // namespace

TEST(SaveGameStream, NewSaveMatchesTheRecordTable) {
    Bytes x = RootRecords(0, false);
    MapLayout(x, 3, false).i32(0).u8(9).i32(5).i32(0);
    x.u8(1).i32(4).i32(3).i32(0).u8(9).i32(5).i32(0);
    x.u8(4).i32(5).str(S).i32(0);
    x.u8(11);
    EXPECT_EQ(SaveGameStream::Write(LevelSaveGame{}), x.b);
}

TEST(SaveGameStream, SaveWithEntriesSharesKeyStringsAcrossMaps) {
    LevelSaveGame save;
    save.CurrentLevel = 7;
    save.UnlockNextLevel = true;
    save.StarDictionary.Set("1-1", 3);
    save.ScoreDictionary.Set("1-2", 900);
    save.ScoreDictionary.Set("1-1", 1500);

    Bytes x = RootRecords(7, true);
    // star map 3: version 1, comparer 5, hash size 3, pairs array 6
    MapLayout(x, 3, true).i32(1).u8(9).i32(5).i32(3).u8(9).i32(6);
    // score map 4 reuses the layout: version 2, comparer 5, hash size 3, pairs array 7
    x.u8(1).i32(4).i32(3).i32(2).u8(9).i32(5).i32(3).u8(9).i32(7);
    x.u8(4).i32(5).str(S).i32(0);
    // star pairs: pair 8 with key string 9
    x.u8(7).i32(6).u8(0).i32(1).i32(1).u8(3).str(P);
    x.u8(4).i32(8).str(P).i32(2).str("key").str("value").u8(1).u8(0).u8(8);
    x.u8(6).i32(9).str("1-1").i32(3);
    // score pairs: pair 10 with new key 11, pair 12 referring to string 9
    x.u8(7).i32(7).u8(0).i32(1).i32(2).u8(3).str(P);
    x.u8(1).i32(10).i32(8).u8(6).i32(11).str("1-2").i32(900);
    x.u8(1).i32(12).i32(8).u8(9).i32(9).i32(1500);
    x.u8(11);

    const std::vector<uint8_t> written = SaveGameStream::Write(save);
    EXPECT_EQ(written, x.b);
    auto back = SaveGameStream::Read(written);
    auto* level = dynamic_cast<LevelSaveGame*>(back.get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(*level, save);
}

TEST(SaveGameStream, EmptiedMapKeepsBucketCountAndEmptyPairArray) {
    LevelSaveGame save;
    for (int i = 0; i < 4; ++i) save.StarDictionary.Set("L" + std::to_string(i), i);
    save.StarDictionary.Clear();
    EXPECT_EQ(save.StarDictionary.BucketCount(), 7);
    EXPECT_EQ(save.StarDictionary.Version(), 5);

    auto back = SaveGameStream::Read(SaveGameStream::Write(save));
    auto* level = dynamic_cast<LevelSaveGame*>(back.get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->StarDictionary.BucketCount(), 7);
    EXPECT_EQ(level->StarDictionary.Count(), 0);
    EXPECT_EQ(*level, save);
}

TEST(Dictionary, KeepsRuntimeBookkeeping) {
    Dictionary<std::string, int32_t> d;
    EXPECT_EQ(d.BucketCount(), 0);
    d.Set("a", 1);
    EXPECT_EQ(d.BucketCount(), 3);
    d.Set("b", 2);
    d.Set("c", 3);
    d.Set("d", 4);  // fourth entry grows 3 -> 7
    EXPECT_EQ(d.BucketCount(), 7);
    d.Set("a", 10);  // overwrite counts as a change
    EXPECT_EQ(d.Version(), 5);
    d.Remove("b");
    d.Set("e", 5);  // reuses the freed slot, so it enumerates where "b" was
    std::vector<std::string> keys;
    for (auto& [k, v] : d.Entries()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "e", "c", "d"}));
    EXPECT_FALSE(d.Remove("zz"));
    EXPECT_EQ(d.Version(), 7);
}

TEST(SaveGameStream, ReadsOtherRecordChoicesForTheSameGraph) {
    // Records a writer may choose differently: the maps written in place inside the root,
    // a null-run-free array of inline pairs with typed members, the key as an inline
    // object string on first use inside the score map, library records before use.
    Bytes x;
    x.u8(0).i32(1).i32(-1).i32(1).i32(0);
    x.u8(12).i32(2).str("Some.Other.Library");
    x.u8(3)
        .i32(1)
        .str("LevelSaveGame")
        .i32(4)
        .str("UnlockNextLevel")
        .str("CurrentLevel")
        .str("ScoreDictionary")
        .str("StarDictionary")
        .i32(2);
    x.u8(8).u8(1).u8(1);   // UnlockNextLevel as a typed primitive
    x.u8(8).u8(8).i32(4);  // CurrentLevel
    // ScoreDictionary in place, no member types
    x.u8(2)
        .i32(3)
        .str(D)
        .i32(4)
        .str("Version")
        .str("Comparer")
        .str("HashSize")
        .str("KeyValuePairs");
    x.u8(8).u8(8).i32(1).u8(2).i32(5).str(S).i32(0).u8(8).u8(8).i32(3);
    x.u8(16).i32(6).i32(1);  // array of objects
    x.u8(2).i32(7).str(P).i32(2).str("key").str("value");
    x.u8(6).i32(8).str("2-1").u8(8).u8(8).i32(42);
    // StarDictionary refers to a string first written in the score map
    x.u8(9).i32(10);
    x.u8(1).i32(10).i32(3).u8(8).u8(8).i32(1).u8(9).i32(5).u8(8).u8(8).i32(3).u8(9).i32(11);
    x.u8(16).i32(11).i32(1);
    x.u8(1).i32(12).i32(7).u8(9).i32(8).u8(8).u8(8).i32(2);
    x.u8(11);

    auto back = SaveGameStream::Read(x.b);
    auto* level = dynamic_cast<LevelSaveGame*>(back.get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->CurrentLevel, 4);
    EXPECT_TRUE(level->UnlockNextLevel);
    EXPECT_EQ(*level->ScoreDictionary.Find("2-1"), 42);
    EXPECT_EQ(*level->StarDictionary.Find("2-1"), 2);
}

TEST(SaveGameStream, BrokenStreamsReadAsNone) {
    LevelSaveGame save;
    save.StarDictionary.Set("1-1", 3);
    const std::vector<uint8_t> good = SaveGameStream::Write(save);

    // Another root class.
    std::vector<uint8_t> other = good;
    const std::string from = "LevelSaveGame";
    auto at = std::search(other.begin(), other.end(), from.begin(), from.end());
    ASSERT_NE(at, other.end());
    *at = 'X';
    EXPECT_EQ(SaveGameStream::Read(other), nullptr);

    // Every truncation.
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_EQ(SaveGameStream::Read(std::span(good.data(), n)), nullptr) << n;
    }

    // A reference to an id that is never defined.
    Bytes x = RootRecords(0, false);
    MapLayout(x, 3, false).i32(0).u8(9).i32(99).i32(0);
    x.u8(1).i32(4).i32(3).i32(0).u8(9).i32(99).i32(0);
    x.u8(11);
    EXPECT_EQ(SaveGameStream::Read(x.b), nullptr);

    // A string length past the end.
    Bytes y;
    y.u8(0).i32(1).i32(-1).i32(1).i32(0).u8(6).i32(1).u8(0xFF).u8(0x7F);
    EXPECT_EQ(SaveGameStream::Read(y.b), nullptr);

    // A map whose comparer is the map itself, and a root that refers to itself.
    Bytes z = RootRecords(0, false);
    MapLayout(z, 3, false).i32(0).u8(9).i32(3).i32(0);
    z.u8(1).i32(4).i32(3).i32(0).u8(9).i32(1).i32(0);
    z.u8(11);
    EXPECT_EQ(SaveGameStream::Read(z.b), nullptr);
}

// Null runs fill many elements from a few bytes; the elements of all arrays of a stream
// together are bounded, so a short file cannot make the reader allocate without limit.
TEST(NrbfRead, ElementsOfAllArraysTogetherAreBounded) {
    auto stream = [](int arrays) {
        Bytes x;
        x.u8(0).i32(1).i32(-1).i32(1).i32(0);
        for (int a = 1; a <= arrays; ++a) x.u8(16).i32(a).i32(700000).u8(14).i32(700000);
        x.u8(11);
        return x.b;
    };
    const std::optional<nrbf::Graph> one = nrbf::Read(stream(1));
    ASSERT_TRUE(one);
    EXPECT_EQ(std::get<nrbf::ArrayObject>(*one->Find(1)).elements.size(), 700000u);
    EXPECT_FALSE(nrbf::Read(stream(2)));
}

TEST(SaveGameStream, RandomBytesNeverCrash) {
    std::mt19937 rng(1234);
    LevelSaveGame save;
    for (int i = 0; i < 5; ++i) save.ScoreDictionary.Set(std::to_string(i), i);
    const std::vector<uint8_t> good = SaveGameStream::Write(save);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        (void)SaveGameStream::Read(bytes);
        std::vector<uint8_t> noise(rng() % 200);
        for (auto& b : noise) b = static_cast<uint8_t>(rng());
        (void)SaveGameStream::Read(noise);
    }
}

TEST(SaveGameStream, EverySaveTheWriterMakesReadsBackEqual) {
    std::mt19937 rng(99);
    for (int round = 0; round < 200; ++round) {
        LevelSaveGame save;
        save.CurrentLevel = static_cast<int32_t>(rng());
        save.UnlockNextLevel = rng() % 2 == 0;
        const int operations = static_cast<int>(rng() % 40);
        for (int i = 0; i < operations; ++i) {
            // Few distinct names, so keys repeat across both maps and get removed and re-added.
            const std::string key = std::to_string(rng() % 12) + "-" + std::to_string(rng() % 6);
            auto& map = rng() % 2 ? save.StarDictionary : save.ScoreDictionary;
            if (rng() % 4 == 0) {
                map.Remove(key);
            } else {
                map.Set(key, static_cast<int32_t>(rng()));
            }
        }
        if (round % 10 == 0) save.StarDictionary.Clear();
        auto back = SaveGameStream::Read(SaveGameStream::Write(save));
        auto* level = dynamic_cast<LevelSaveGame*>(back.get());
        ASSERT_NE(level, nullptr) << round;
        EXPECT_EQ(*level, save) << round;
    }
}

TEST(SaveGameStream, ReadsNullRunsAndADefaultComparer) {
    // A root with one member more than this build knows, an object array of null runs (both
    // run records) and a string; the maps use the default comparer, written as null.
    Bytes x;
    x.u8(0).i32(1).i32(-1).i32(1).i32(0);
    x.u8(12).i32(2).str("Assembly-Quorvel, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    x.u8(5)
        .i32(1)
        .str("LevelSaveGame")
        .i32(5)
        .str("CurrentLevel")
        .str("StarDictionary")
        .str("ScoreDictionary")
        .str("UnlockNextLevel")
        .str("Extra")
        .u8(0)
        .u8(3)
        .u8(3)
        .u8(0)
        .u8(5)
        .u8(8)
        .str(D)
        .str(D)
        .u8(1)
        .i32(2);
    x.i32(2).u8(9).i32(3).u8(9).i32(4).u8(0).u8(9).i32(5);
    MapLayout(x, 3, false).i32(0).u8(10).i32(0);
    x.u8(1).i32(4).i32(3).i32(0).u8(10).i32(0);
    x.u8(16).i32(5).i32(7);
    x.u8(13).u8(3).u8(6).i32(6).str("x").u8(14).i32(2).u8(10);
    x.u8(11);

    auto back = SaveGameStream::Read(x.b);
    auto* level = dynamic_cast<LevelSaveGame*>(back.get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->CurrentLevel, 2);
    EXPECT_EQ(level->StarDictionary.Count(), 0);

    // A run longer than the array it is in breaks the stream.
    Bytes y = x;
    ASSERT_EQ(y.b[y.b.size() - 15], 3);
    y.b[y.b.size() - 15] = 6;  // the first run now covers 6 of the 7 slots, too many for the rest
    EXPECT_EQ(SaveGameStream::Read(y.b), nullptr);
}

/*
 * Turns a level save into a .NET binary-serialization stream and back, using the nrbf helpers for
 * the raw records. Writing goes through a one-shot writer that numbers objects as it meets them
 * and lets later records refer to earlier layouts and strings by id. Reading parses the bytes into
 * an object graph, follows references from the root, and checks names and value types before a
 * save is built. Reading is all or nothing: a missing or mistyped part yields a null result, not a
 * partly filled save.
 */
#include "data/save_game.h"

#include <map>
#include <optional>

#include "data/nrbf.h"

namespace {

// Written into the stream but not compared on reading; Read goes by class names alone.
constexpr const char* kLibrary =
    "Assembly-Quorvel, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// Written as the root's class name and required to match exactly by Read, so changing it makes
// streams that carry the old name unreadable.
constexpr const char* kRootClass = "LevelSaveGame";
constexpr const char* kMapClass =
    "System.Collections.Generic.Dictionary`2[[System.String, Vendrass, Version=4.0.0.0, "
    "Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089],[System.Int32, Vendrass, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
constexpr const char* kComparerInterface =
    "System.Collections.Generic.IEqualityComparer`1[[System.String, Vendrass, Version=4.0.0.0, "
    "Culture=neutral, PublicKeyToken=b77a5c561934e089]]";
constexpr const char* kPairClass =
    "System.Collections.Generic.KeyValuePair`2[[System.String, Vendrass, Version=4.0.0.0, "
    "Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089],[System.Int32, Vendrass, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
// ReadMap accepts a comparer object only if its class name contains "Comparer", which this name
// does.
constexpr const char* kComparerClass = "System.Collections.Generic.InternalStringComparer";

using nrbf::BinaryType;
using nrbf::PrimitiveType;
using nrbf::RecordType;
using Map = Dictionary<std::string, int32_t>;

// Lays out the records in the order the standard writer emits them: the root, then each
// object in the order it was first referenced. Ids are handed out as objects are met.
class StreamWriter {
public:
    // Example with one star entry and one score entry under the same key: the maps take ids 3 and
    // 4, the comparer 5, the pair arrays 6 and 7, the star pair 8, its key string 9 and the score
    // pair 10, which refers back to string 9. Reordering the calls changes the ids and can break
    // back-references.
    std::vector<uint8_t> Write(const LevelSaveGame& save) {
        w_.Header(1);
        w_.Library(kLibraryId, kLibrary);
        // Both map ids are reserved before the root is written, because the root refers forward to
        // maps whose records come later.
        const int32_t starId = NextId();
        const int32_t scoreId = NextId();
        Root(save, starId, scoreId);

        const std::vector<std::string> starMembers = MapMembers(save.StarDictionary);
        const std::vector<std::string> scoreMembers = MapMembers(save.ScoreDictionary);
        const int32_t starArray = MapRecord(starId, save.StarDictionary, starMembers, std::nullopt);
        // The score map can reuse the star map's layout only when both have the same members. If
        // one map has no buckets and the other has some, the lists differ by "KeyValuePairs" and
        // the score map writes its own full layout.
        const int32_t scoreArray =
            MapRecord(scoreId, save.ScoreDictionary, scoreMembers,
                      scoreMembers == starMembers ? std::optional(starId) : std::nullopt);
        // Must follow the first MapRecord call, which assigns the comparer's id. Both maps point
        // to this one object, so it is written once.
        ComparerRecord();
        // 0 means the map has no pair array; it can't clash with a real id because numbering
        // starts at 3.
        if (starArray != 0) PairArray(starArray, save.StarDictionary);
        if (scoreArray != 0) PairArray(scoreArray, save.ScoreDictionary);
        w_.MessageEnd();
        return w_.Take();
    }

private:
    static constexpr int32_t kLibraryId = 2;

    int32_t NextId() { return nextId_++; }

    void ClassInfo(int32_t id, std::string_view name, const std::vector<std::string>& members) {
        w_.Int32(id);
        w_.String(name);
        w_.Int32(static_cast<int32_t>(members.size()));
        for (const std::string& m : members) w_.String(m);
    }

    void Root(const LevelSaveGame& save, int32_t starId, int32_t scoreId) {
        w_.Record(RecordType::ClassWithMembersAndTypes);
        ClassInfo(1, kRootClass,
                  {"CurrentLevel", "StarDictionary", "ScoreDictionary", "UnlockNextLevel"});
        // The format wants one type byte per member first, then the extra type details in the same
        // member order, then the library id, and only then the values. The four bytes, the four
        // details and the four values must therefore stay in step with the member names above.
        w_.Byte(static_cast<uint8_t>(BinaryType::Primitive));
        w_.Byte(static_cast<uint8_t>(BinaryType::SystemClass));
        w_.Byte(static_cast<uint8_t>(BinaryType::SystemClass));
        w_.Byte(static_cast<uint8_t>(BinaryType::Primitive));
        w_.Byte(static_cast<uint8_t>(PrimitiveType::Int32));
        w_.String(kMapClass);
        w_.String(kMapClass);
        w_.Byte(static_cast<uint8_t>(PrimitiveType::Boolean));
        w_.Int32(kLibraryId);
        w_.Int32(save.CurrentLevel);
        w_.MemberReference(starId);
        w_.MemberReference(scoreId);
        w_.Bool(save.UnlockNextLevel);
    }

    static std::vector<std::string> MapMembers(const Map& map) {
        // The test is on buckets, not entries: a map that has buckets but no entries still gets
        // the fourth member and an array of length 0.
        if (map.BucketCount() == 0) return {"Version", "Comparer", "HashSize"};
        return {"Version", "Comparer", "HashSize", "KeyValuePairs"};
    }

    // Writes one map; returns the id given to its pair array, 0 when it has none.
    int32_t MapRecord(int32_t id, const Map& map, const std::vector<std::string>& members,
                      std::optional<int32_t> sharedLayout) {
        const bool hasPairs = members.size() == 4;
        if (sharedLayout) {
            // This short record carries only its own id and the id of the object whose layout it
            // borrows, so that object must already have been written. The values below follow in
            // the same way for both forms.
            w_.Record(RecordType::ClassWithId);
            w_.Int32(id);
            w_.Int32(*sharedLayout);
        } else {
            w_.Record(RecordType::SystemClassWithMembersAndTypes);
            ClassInfo(id, kMapClass, members);
            w_.Byte(static_cast<uint8_t>(BinaryType::Primitive));
            w_.Byte(static_cast<uint8_t>(BinaryType::SystemClass));
            w_.Byte(static_cast<uint8_t>(BinaryType::Primitive));
            // The optional member adds both a type byte here and a class name at the end of the
            // details; the two conditions must agree or the reader loses its place.
            if (hasPairs) w_.Byte(static_cast<uint8_t>(BinaryType::SystemClass));
            w_.Byte(static_cast<uint8_t>(PrimitiveType::Int32));
            w_.String(kComparerInterface);
            w_.Byte(static_cast<uint8_t>(PrimitiveType::Int32));
            if (hasPairs) w_.String(std::string(kPairClass) + "[]");
        }
        // Whichever map comes first allocates the comparer's id, and the second reuses it.
        if (comparerId_ == 0) comparerId_ = NextId();
        // Values go out in the order given by MapMembers: version, comparer, bucket count, then
        // the pair array if there is one.
        w_.Int32(map.Version());
        w_.MemberReference(comparerId_);
        w_.Int32(map.BucketCount());
        if (!hasPairs) return 0;
        const int32_t arrayId = NextId();
        w_.MemberReference(arrayId);
        return arrayId;
    }

    void ComparerRecord() {
        w_.Record(RecordType::SystemClassWithMembersAndTypes);
        ClassInfo(comparerId_, kComparerClass, {});
    }

    void PairArray(int32_t id, const Map& map) {
        const std::vector<Map::Pair> pairs = map.Entries();
        w_.Record(RecordType::BinaryArray);
        w_.Int32(id);
        w_.Byte(0);  // single-dimensional
        w_.Int32(1);
        w_.Int32(static_cast<int32_t>(pairs.size()));
        w_.Byte(static_cast<uint8_t>(BinaryType::SystemClass));
        w_.String(kPairClass);
        for (const Map::Pair& pair : pairs) {
            const int32_t pairId = NextId();
            // Only the first pair of the whole stream spells out the layout. Later pairs,
            // including those of the second map's array, name that first pair's id instead.
            if (pairLayoutId_ == 0) {
                pairLayoutId_ = pairId;
                w_.Record(RecordType::SystemClassWithMembersAndTypes);
                ClassInfo(pairId, kPairClass, {"key", "value"});
                w_.Byte(static_cast<uint8_t>(BinaryType::String));
                w_.Byte(static_cast<uint8_t>(BinaryType::Primitive));
                w_.Byte(static_cast<uint8_t>(PrimitiveType::Int32));
            } else {
                w_.Record(RecordType::ClassWithId);
                w_.Int32(pairId);
                w_.Int32(pairLayoutId_);
            }
            // Equal texts are one string object: the first writes it, the rest refer to it.
            auto [it, isNew] = strings_.try_emplace(pair.first, 0);
            // The table spans both maps, so a key present in stars and scores is stored once. The
            // 0 placed by try_emplace is a placeholder, replaced at once by the new id.
            if (isNew) {
                it->second = NextId();
                w_.ObjectString(it->second, pair.first);
            } else {
                w_.MemberReference(it->second);
            }
            w_.Int32(pair.second);
        }
    }

    nrbf::Writer w_;
    // Ids, layouts and strings are not reset after a write, so an instance serves for one stream
    // only.
    int32_t nextId_ = 3;  // 1 is the root, 2 the library
    int32_t comparerId_ = 0;
    int32_t pairLayoutId_ = 0;
    std::map<std::string, int32_t> strings_;
};

// Empty for an absent member, a value that isn't an integer, or one outside the 32-bit range, so
// an oversized number is rejected and not truncated.
std::optional<int32_t> AsInt32(const nrbf::Value* v) {
    if (v == nullptr) return std::nullopt;
    if (const auto* i = std::get_if<int64_t>(v); i && *i >= INT32_MIN && *i <= INT32_MAX) {
        return static_cast<int32_t>(*i);
    }
    return std::nullopt;
}

// Follows a reference if there is one. Null covers an absent member, an unresolved value and an
// object of another kind, which lets callers pass the result of Member() straight in.
const nrbf::ClassObject* AsClass(const nrbf::Graph& g, const nrbf::Value* v) {
    if (v == nullptr) return nullptr;
    const nrbf::Object* o = g.Resolve(*v);
    return o ? std::get_if<nrbf::ClassObject>(o) : nullptr;
}

std::optional<Map> ReadMap(const nrbf::Graph& g, const nrbf::Value* v) {
    const nrbf::ClassObject* map = AsClass(g, v);
    // A prefix test: the type arguments in the full name are not compared. Wrong key or value
    // types are caught below, pair by pair.
    if (map == nullptr || map->name().rfind("System.Collections.Generic.Dictionary`2", 0) != 0)
        return std::nullopt;
    const auto version = AsInt32(map->Member("Version"));
    const auto hashSize = AsInt32(map->Member("HashSize"));
    if (!version || !hashSize) return std::nullopt;
    // The comparer must be a comparer (or null, the default one): a stream that puts any
    // other object there, such as the map itself, does not describe a map.
    const nrbf::Value* comparer = map->Member("Comparer");
    if (comparer == nullptr) return std::nullopt;
    if (!std::holds_alternative<nrbf::Null>(*comparer)) {
        const nrbf::ClassObject* c = AsClass(g, comparer);
        if (c == nullptr || c->name().find("Comparer") == std::string::npos) return std::nullopt;
    }
    std::vector<Map::Pair> pairs;
    // With a bucket count of 0 the pairs are not looked at, matching the writer, which omits them
    // in that case.
    if (const nrbf::Value* pairsValue = map->Member("KeyValuePairs");
        pairsValue && *hashSize != 0) {
        const nrbf::Object* o = g.Resolve(*pairsValue);
        const auto* array = o ? std::get_if<nrbf::ArrayObject>(o) : nullptr;
        if (array == nullptr) return std::nullopt;
        for (const nrbf::Value& element : array->elements) {
            const nrbf::ClassObject* pair = AsClass(g, &element);
            if (pair == nullptr) return std::nullopt;
            const nrbf::Value* key = pair->Member("key");
            std::optional<std::string> text = key ? g.Text(*key) : std::nullopt;
            const auto value = AsInt32(pair->Member("value"));
            // One bad pair rejects the whole map; entries are not skipped.
            if (!text || !value) return std::nullopt;
            pairs.emplace_back(std::move(*text), *value);
        }
    }
    Map out;
    // Restore can also refuse the combination of bucket count, version and pairs, and that fails
    // the read as well.
    if (!out.Restore(*hashSize, *version, pairs)) return std::nullopt;
    return out;
}

}  // namespace

namespace SaveGameStream {

std::vector<uint8_t> Write(const LevelSaveGame& save) {
    // A fresh writer per call, so numbering starts over for each save.
    return StreamWriter().Write(save);
}

// Returns null when the bytes don't parse or don't describe a level save; otherwise the caller
// owns the result.
std::unique_ptr<SaveGame> Read(std::span<const uint8_t> bytes) {
    const std::optional<nrbf::Graph> graph = nrbf::Read(bytes);
    if (!graph) return nullptr;
    const nrbf::Object* root = graph->Find(graph->rootId);
    const auto* cls = root ? std::get_if<nrbf::ClassObject>(root) : nullptr;
    if (cls == nullptr || cls->name() != kRootClass) return nullptr;
    const auto level = AsInt32(cls->Member("CurrentLevel"));
    const nrbf::Value* unlock = cls->Member("UnlockNextLevel");
    const bool* unlockFlag = unlock ? std::get_if<bool>(unlock) : nullptr;
    auto stars = ReadMap(*graph, cls->Member("StarDictionary"));
    auto scores = ReadMap(*graph, cls->Member("ScoreDictionary"));
    // Checked before the save is allocated, so the dereferences and moves below always have a
    // value.
    if (!level || unlockFlag == nullptr || !stars || !scores) return nullptr;
    auto save = std::make_unique<LevelSaveGame>();
    save->CurrentLevel = *level;
    save->StarDictionary = std::move(*stars);
    save->ScoreDictionary = std::move(*scores);
    save->UnlockNextLevel = *unlockFlag;
    return save;
}

}  // namespace SaveGameStream

/*
 * Parses a binary object stream into a Graph of objects keyed by id, and writes the same record
 * kinds from separate calls. Read hands the bytes to a Parser, whose Run loop takes one top-level
 * record at a time; ObjectRecord, ClassBody, Elements and ValueRecord then call each other for
 * objects written inside others. All of them advance one shared position and add to one graph, and
 * a false from any of them abandons the whole parse. References stay as bare ids while reading and
 * are checked once the end record is reached, so they may point forwards or in circles. Writer
 * keeps no track of ids or record order, so its callers must do that.
 */
#include "data/nrbf.h"

#include <cstring>
#include <map>

namespace nrbf {
namespace {

// Inline objects can nest (a class whose member is a class written in place); deeper than
// this is taken as a hostile stream rather than followed.
constexpr int kMaxDepth = 64;
// Upper bound on the elements of all arrays of one stream together, so stated lengths (a
// null run fills many elements from a few bytes) cannot exhaust memory, however many arrays
// the stream declares. A land save of a few hundred levels holds a few hundred.
constexpr int64_t kMaxArrayElements = int64_t{1} << 20;

// Two parallel lists with one entry per member, in member order. A member that has no primitive
// type keeps PrimitiveType::Null in the second list.
struct MemberTypes {
    std::vector<BinaryType> types;
    std::vector<PrimitiveType> primitives;  // for Primitive and PrimitiveArray members
};

// A class record's layout; objects written with a class-with-id record share it.
struct ClassLayout {
    // Shared rather than copied: each object laid out by this record points to the same ClassInfo,
    // which therefore outlives the parser inside the returned graph.
    std::shared_ptr<ClassInfo> info = std::make_shared<ClassInfo>();
    // False for the record kinds that state member names only. ClassBody then reads each value as
    // a full record, because nothing says which ones are raw primitives.
    bool hasTypes = false;
    MemberTypes memberTypes;
};

// Single-use reader over a borrowed buffer. The bytes must stay alive until Run returns; the graph
// itself holds copies and does not point into them.
class Parser {
public:
    explicit Parser(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::optional<Graph> Run() {
        uint8_t type;
        if (!U8(type) || type != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
            return {};
        // The header id is read only to move past it, while the version pair must be exactly 1 and
        // 0. Writer::Header writes the same pair, so the two must change together.
        int32_t rootId, headerId, major, minor;
        if (!I32(rootId) || !I32(headerId) || !I32(major) || !I32(minor)) return {};
        if (major != 1 || minor != 0) return {};
        graph_.rootId = rootId;
        for (;;) {
            if (!U8(type)) return {};
            const auto rt = static_cast<RecordType>(type);
            if (rt == RecordType::MessageEnd) break;
            if (rt == RecordType::BinaryLibrary) {
                if (!Library()) return {};
                continue;
            }
            // A top-level object is already registered in the graph under its id, so the Ref
            // handed back here has no further use. Nulls and bare references are refused at this
            // level, since ObjectRecord does not accept them.
            Value ignored;
            if (!ObjectRecord(rt, 0, ignored)) return {};
        }
        // This can only be checked after the last record, because a reference may name an object
        // that is written later. The root follows the same rule: its id comes first in the stream,
        // its object at any point after.
        if (!AllReferencesResolve()) return {};
        if (graph_.Find(graph_.rootId) == nullptr) return {};
        // Moves the graph out of the parser, so Run must not be called a second time on the same
        // instance.
        return std::move(graph_);
    }

private:
    // --- raw reads; each returns false at the end of the buffer ---
    bool Need(size_t n) const { return bytes_.size() - pos_ >= n; }
    bool U8(uint8_t& v) {
        if (!Need(1)) return false;
        v = bytes_[pos_++];
        return true;
    }
    // Builds the value byte by byte, lowest first: 2C 01 00 00 gives 0x2C + (0x01 << 8) = 300. The
    // position moves only when all the bytes are there, and T may be at most eight bytes wide to
    // fit the accumulator.
    template <class T>
    bool LittleEndian(T& v) {
        if (!Need(sizeof(T))) return false;
        uint64_t acc = 0;
        for (size_t i = 0; i < sizeof(T); ++i) acc |= uint64_t{bytes_[pos_ + i]} << (8 * i);
        pos_ += sizeof(T);
        std::memcpy(&v, &acc, sizeof(T));  // little-endian host: the low bytes hold the value
        return true;
    }
    bool I32(int32_t& v) { return LittleEndian(v); }
    // The length comes in groups of seven bits, lowest first, with the top bit of a byte meaning
    // that another follows. AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300. The text bytes are
    // copied as they are, without a check that they form valid UTF-8.
    bool String(std::string& s) {
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            uint8_t b;
            if (i == 5 || !U8(b)) return false;
            // Four bytes have already supplied 28 bits, so the fifth may add only three. The mask
            // also covers the continuation bit, which ends the length here at the latest.
            if (i == 4 && (b & 0xF8) != 0) return false;  // more than 31 bits
            length |= uint32_t{b & 0x7Fu} << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        // Tested before the string is assigned, so a stated length beyond the remaining bytes
        // fails without an allocation of that size.
        if (length > INT32_MAX || !Need(length)) return false;
        s.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return true;
    }
    // Reads one character of one to four bytes and keeps it as text. The lead byte gives the
    // number of bytes that follow: 0xE2 shifted right by four is 0xE, so two more are read. The
    // value 4 marks a byte that cannot start a character.
    bool Utf8Char(std::string& s) {
        uint8_t lead;
        if (!U8(lead)) return false;
        size_t extra = lead < 0x80           ? 0
                       : (lead >> 5) == 0x6  ? 1
                       : (lead >> 4) == 0xE  ? 2
                       : (lead >> 3) == 0x1E ? 3
                                             : 4;
        if (extra == 4 || !Need(extra)) return false;
        s.assign(1, static_cast<char>(lead));
        for (size_t i = 0; i < extra; ++i) {
            const uint8_t b = bytes_[pos_++];
            if ((b & 0xC0) != 0x80) return false;
            s.push_back(static_cast<char>(b));
        }
        return true;
    }

    // Reads one raw value whose type is already known. The exact type assigned matters, since it
    // selects the alternative held by the Value: signed integers must be looked up as int64_t and
    // unsigned ones as uint64_t, so a stored Byte 5 is not found by asking for int64_t.
    bool Primitive(PrimitiveType t, Value& out) {
        switch (t) {
            case PrimitiveType::Boolean: {
                uint8_t b;
                if (!U8(b)) return false;
                out = b != 0;
                return true;
            }
            case PrimitiveType::Byte: {
                uint8_t v;
                if (!LittleEndian(v)) return false;
                out = uint64_t{v};
                return true;
            }
            case PrimitiveType::SByte: {
                int8_t v;
                if (!LittleEndian(v)) return false;
                out = int64_t{v};
                return true;
            }
            case PrimitiveType::Int16: {
                int16_t v;
                if (!LittleEndian(v)) return false;
                out = int64_t{v};
                return true;
            }
            case PrimitiveType::UInt16: {
                uint16_t v;
                if (!LittleEndian(v)) return false;
                out = uint64_t{v};
                return true;
            }
            case PrimitiveType::Int32: {
                int32_t v;
                if (!LittleEndian(v)) return false;
                out = int64_t{v};
                return true;
            }
            case PrimitiveType::UInt32: {
                uint32_t v;
                if (!LittleEndian(v)) return false;
                out = uint64_t{v};
                return true;
            }
            case PrimitiveType::Int64:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime: {
                int64_t v;
                if (!LittleEndian(v)) return false;
                out = v;
                return true;
            }
            case PrimitiveType::UInt64: {
                uint64_t v;
                if (!LittleEndian(v)) return false;
                out = v;
                return true;
            }
            case PrimitiveType::Single: {
                float v;
                if (!LittleEndian(v)) return false;
                out = double{v};
                return true;
            }
            case PrimitiveType::Double: {
                double v;
                if (!LittleEndian(v)) return false;
                out = v;
                return true;
            }
            case PrimitiveType::Char: {
                std::string s;
                if (!Utf8Char(s)) return false;
                out = std::move(s);
                return true;
            }
            // A Decimal is stored in the stream as length-prefixed text, so it is read like a
            // string and never converted to a number, which would lose digits.
            case PrimitiveType::Decimal:
            case PrimitiveType::String: {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case PrimitiveType::Null:
                out = Null{};
                return true;
        }
        return false;
    }

    bool ReadPrimitiveType(PrimitiveType& t) {
        uint8_t b;
        if (!U8(b)) return false;
        // The valid codes run from 1 to 18 with a gap at 4. Checking here means the cast below
        // yields only declared enumerators.
        if (b < 1 || b > 18 || b == 4) return false;
        t = static_cast<PrimitiveType>(b);
        return true;
    }

    // --- records ---
    bool Library() {
        int32_t id;
        std::string name;
        if (!I32(id) || !String(name)) return false;
        // Emplace does not replace an existing entry, so a second library with the same id makes
        // the parse fail instead of changing what earlier classes referred to.
        return libraries_.emplace(id, std::move(name)).second;
    }

    // Ids must be unique across classes, arrays and strings alike, because they share one map. A
    // duplicate fails the parse.
    bool AddObject(int32_t id, Object object) {
        return graph_.objects.emplace(id, std::move(object)).second;
    }

    bool ReadClassInfo(int32_t& id, ClassLayout& layout) {
        int32_t count;
        if (!I32(id) || !String(layout.info->name) || !I32(count)) return false;
        // Each member name takes at least its one length byte, so a count above the remaining
        // bytes cannot be honest. Checking it first keeps the resize below within the size of the
        // input.
        if (count < 0 || !Need(static_cast<size_t>(count))) return false;
        layout.info->memberNames.resize(static_cast<size_t>(count));
        for (std::string& name : layout.info->memberNames) {
            if (!String(name)) return false;
        }
        return true;
    }

    // The stream lists the type bytes of all members first and only then the extra data of those
    // that have some, so two passes are needed. Merging the loops would read the wrong bytes as
    // soon as there are two members.
    bool MemberTypeInfo(size_t count, MemberTypes& mt) {
        mt.types.resize(count);
        mt.primitives.assign(count, PrimitiveType::Null);
        for (BinaryType& t : mt.types) {
            uint8_t b;
            if (!U8(b) || b > 7) return false;
            t = static_cast<BinaryType>(b);
        }
        for (size_t i = 0; i < count; ++i) {
            if (!AdditionalInfo(mt.types[i], mt.primitives[i])) return false;
        }
        return true;
    }

    // Consumes whatever follows a type byte. Class names are read only to move past them, but a
    // class must name a library already seen. String and Null are refused as raw primitives; Null
    // takes no bytes, which would defeat the buffer check in Elements. The remaining types carry
    // nothing extra.
    bool AdditionalInfo(BinaryType t, PrimitiveType& primitive) {
        switch (t) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                return ReadPrimitiveType(primitive) && primitive != PrimitiveType::String &&
                       primitive != PrimitiveType::Null;
            case BinaryType::SystemClass: {
                std::string name;
                return String(name);
            }
            case BinaryType::Class: {
                std::string name;
                int32_t library;
                return String(name) && I32(library) && libraries_.count(library) != 0;
            }
            default:
                return true;
        }
    }

    bool LibraryName(int32_t id, std::string& out) {
        auto it = libraries_.find(id);
        if (it == libraries_.end()) return false;
        out = it->second;
        return true;
    }

    // Reads the member values of a class laid out by `layout` and registers it.
    bool ClassBody(int32_t id, const ClassLayout& layout, int depth) {
        ClassObject object{layout.info, {}};
        const size_t count = layout.info->memberNames.size();
        object.values.resize(count);
        for (size_t i = 0; i < count; ++i) {
            // Only members declared as primitives are written without a record byte in front.
            // Strings, arrays and nested classes arrive as records even when their types are
            // known.
            if (layout.hasTypes && layout.memberTypes.types[i] == BinaryType::Primitive) {
                if (!Primitive(layout.memberTypes.primitives[i], object.values[i])) return false;
            } else {
                // One record must fill exactly one member, so a null run longer than one is
                // refused here, unlike in an array.
                int nulls = 0;
                if (!ValueRecord(depth + 1, object.values[i], nulls) || nulls > 1) return false;
            }
        }
        // Registered after its members, so nested objects enter the graph before the one that
        // contains them.
        return AddObject(id, std::move(object));
    }

    // Either looks up a layout read earlier or reads a new one, then reads the values by it. A
    // layout is keyed by the id of the object that introduced it: if object 5 states a class, a
    // later ClassWithId record with metadata id 5 reuses its names and types.
    bool ClassRecord(RecordType rt, int depth, Value& out) {
        int32_t id;
        // Layouts live in a std::map, so this stays valid while the body's nested records
        // add more of them.
        const ClassLayout* layout = nullptr;
        if (rt == RecordType::ClassWithId) {
            int32_t metadataId;
            if (!I32(id) || !I32(metadataId)) return false;
            auto it = layouts_.find(metadataId);
            if (it == layouts_.end()) return false;
            layout = &it->second;
        } else {
            ClassLayout read;
            if (!ReadClassInfo(id, read)) return false;
            read.hasTypes = rt == RecordType::SystemClassWithMembersAndTypes ||
                            rt == RecordType::ClassWithMembersAndTypes;
            if (read.hasTypes && !MemberTypeInfo(read.info->memberNames.size(), read.memberTypes)) {
                return false;
            }
            if (rt == RecordType::ClassWithMembersAndTypes || rt == RecordType::ClassWithMembers) {
                int32_t library;
                if (!I32(library) || !LibraryName(library, read.info->library)) return false;
            }
            // Stored before the body is read, because a nested object of the same class may
            // already refer to this layout by id.
            auto [it, added] = layouts_.emplace(id, std::move(read));
            if (!added) return false;
            layout = &it->second;
        }
        out = Ref{id};
        return ClassBody(id, *layout, depth);
    }

    // Reads `count` elements; `type` says whether they are raw primitives or records.
    bool Elements(int64_t count, BinaryType type, PrimitiveType primitive, int depth,
                  std::vector<Value>& out) {
        // The budget is shared by the whole stream and charged before any element is read, so
        // nested arrays draw on what is left. After an array of 1,000,000 elements, 48,576 of the
        // 1,048,576 remain.
        if (count < 0 || count > elementBudget_) return false;
        elementBudget_ -= count;
        out.clear();
        if (type == BinaryType::Primitive) {
            // Every primitive but Null takes at least one byte, so the count is bounded by the
            // buffer.
            if (!Need(static_cast<size_t>(count))) return false;
            out.resize(static_cast<size_t>(count));
            for (Value& v : out) {
                if (!Primitive(primitive, v)) return false;
            }
            return true;
        }
        while (static_cast<int64_t>(out.size()) < count) {
            Value v;
            // Must start at zero for every element, since ValueRecord sets it only for nulls. Zero
            // therefore means that the value itself is to be stored.
            int nulls = 0;
            if (!ValueRecord(depth + 1, v, nulls)) return false;
            // A null run must end inside the array: with 5 elements wanted and 2 read, a run of 3
            // completes it and a run of 4 fails.
            if (nulls > count - static_cast<int64_t>(out.size())) return false;
            out.insert(out.end(), static_cast<size_t>(nulls == 0 ? 1 : nulls),
                       nulls == 0 ? v : Value{Null{}});
        }
        return true;
    }

    // Handles arrays of one dimension and of several. The elements of the latter end up in one
    // flat list in stream order, with the dimensions kept in lengths: lengths 2 and 3 give six
    // elements.
    bool ArrayRecord(RecordType rt, int depth, Value& out) {
        int32_t id;
        ArrayObject array;
        BinaryType type = BinaryType::Object;
        PrimitiveType primitive = PrimitiveType::Null;
        if (rt == RecordType::BinaryArray) {
            uint8_t kind;
            int32_t rank;
            if (!I32(id) || !U8(kind) || kind > 5 || !I32(rank) || rank < 1 || rank > 32)
                return false;
            int64_t total = 1;
            array.lengths.resize(static_cast<size_t>(rank));
            for (int32_t& length : array.lengths) {
                if (!I32(length) || length < 0) return false;
                // Checked after each factor, which keeps the product in range: at most 2^20 times
                // a length below 2^31 stays under 2^51. A zero length makes the total zero, but
                // the remaining lengths are still read.
                total *= length;
                if (total > kMaxArrayElements) return false;
            }
            // These kinds carry one lower bound per dimension. The bounds are read to keep the
            // position right and then dropped, so element positions in the graph count from zero.
            if (kind >= 3) {
                for (int32_t i = 0; i < rank; ++i) {
                    int32_t lower;
                    if (!I32(lower)) return false;
                }
            }
            uint8_t t;
            if (!U8(t) || t > 7) return false;
            type = static_cast<BinaryType>(t);
            if (!AdditionalInfo(type, primitive)) return false;
            if (!Elements(total, type, primitive, depth, array.elements)) return false;
        } else {
            int32_t length;
            if (!I32(id) || !I32(length) || length < 0) return false;
            array.lengths = {length};
            if (rt == RecordType::ArraySinglePrimitive) {
                if (!ReadPrimitiveType(primitive) || primitive == PrimitiveType::String ||
                    primitive == PrimitiveType::Null) {
                    return false;
                }
                // The two other single-dimension kinds keep the initial Object type, so their
                // elements are read as records.
                type = BinaryType::Primitive;
            }
            if (!Elements(length, type, primitive, depth, array.elements)) return false;
        }
        out = Ref{id};
        return AddObject(id, std::move(array));
    }

    // An object written as a record of its own: a class, a string or an array.
    bool ObjectRecord(RecordType rt, int depth, Value& out) {
        // Top-level objects have depth 0 and each containing class or array adds one, so depth 64
        // is still read and 65 fails. Nested reading is recursive, and this limit bounds the call
        // stack.
        if (depth > kMaxDepth) return false;
        switch (rt) {
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                return ClassRecord(rt, depth, out);
            case RecordType::BinaryObjectString: {
                int32_t id;
                std::string s;
                if (!I32(id) || !String(s)) return false;
                out = Ref{id};
                return AddObject(id, StringObject{std::move(s)});
            }
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                return ArrayRecord(rt, depth, out);
            default:
                return false;
        }
    }

    // A value written as a record: an object in place, a reference, a typed primitive or
    // null. `nulls` is set to the count of a null run (arrays only accept more than one).
    bool ValueRecord(int depth, Value& out, int& nulls) {
        for (;;) {
            uint8_t type;
            if (!U8(type)) return false;
            const auto rt = static_cast<RecordType>(type);
            switch (rt) {
                case RecordType::BinaryLibrary:
                    if (!Library()) return false;
                    continue;  // a library record may precede the class that names it
                case RecordType::MemberReference: {
                    int32_t id;
                    if (!I32(id)) return false;
                    out = Ref{id};
                    return true;
                }
                case RecordType::ObjectNull:
                    out = Null{};
                    nulls = 1;
                    return true;
                case RecordType::ObjectNullMultiple256: {
                    uint8_t n;
                    if (!U8(n)) return false;
                    out = Null{};
                    nulls = n;
                    // An empty run is refused: a count of zero would look to Elements like an
                    // ordinary value and add an element.
                    return n > 0;
                }
                case RecordType::ObjectNullMultiple: {
                    int32_t n;
                    if (!I32(n) || n <= 0) return false;
                    out = Null{};
                    nulls = n;
                    return true;
                }
                case RecordType::MemberPrimitiveTyped: {
                    PrimitiveType t;
                    return ReadPrimitiveType(t) && t != PrimitiveType::Null && Primitive(t, out);
                }
                default:
                    return ObjectRecord(rt, depth, out);
            }
        }
    }

    // Looks only at classes and arrays, as a string object cannot hold a reference. Once this
    // passes, Resolve finds an object for any Ref in an unmodified graph.
    bool AllReferencesResolve() const {
        auto check = [&](const std::vector<Value>& values) {
            for (const Value& v : values) {
                if (const Ref* r = std::get_if<Ref>(&v); r && graph_.objects.count(r->id) == 0)
                    return false;
            }
            return true;
        };
        for (const auto& [id, object] : graph_.objects) {
            if (const auto* c = std::get_if<ClassObject>(&object); c && !check(c->values))
                return false;
            if (const auto* a = std::get_if<ArrayObject>(&object); a && !check(a->elements))
                return false;
        }
        return true;
    }

    // A view of the caller's buffer, not a copy.
    std::span<const uint8_t> bytes_;
    // Never passes the end of the buffer, which lets Need subtract without wrapping round.
    // Comparing with what is left also avoids an overflow that adding n to the position could
    // cause.
    size_t pos_ = 0;
    Graph graph_;
    int64_t elementBudget_ = kMaxArrayElements;
    std::map<int32_t, ClassLayout> layouts_;
    std::map<int32_t, std::string> libraries_;
};

// The reverse of Parser::LittleEndian: the value's bytes go into the low end of the accumulator
// and leave lowest first, so 300 as an int32_t becomes 2C 01 00 00. The copy assumes a
// little-endian host.
template <class T>
void PutLittleEndian(std::vector<uint8_t>& out, T v) {
    uint64_t acc = 0;
    std::memcpy(&acc, &v, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(acc >> (8 * i)));
}

}  // namespace

// Searches the names in order, so the first of two equal names wins. The second bound covers an
// object built by hand with fewer values than names. The pointer leads into values and is lost
// when that vector changes.
const Value* ClassObject::Member(std::string_view member) const {
    const std::vector<std::string>& names = info->memberNames;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
        if (names[i] == member) return &values[i];
    }
    return nullptr;
}

const Object* Graph::Find(int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

const Object* Graph::Resolve(const Value& v) const {
    const Ref* r = std::get_if<Ref>(&v);
    return r ? Find(r->id) : nullptr;
}

// Returns a copy. Inline Char and Decimal values are held as text too, so they are returned as
// well; null, numbers and references to classes or arrays give nullopt.
std::optional<std::string> Graph::Text(const Value& v) const {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const Object* o = Resolve(v)) {
        if (const auto* s = std::get_if<StringObject>(o)) return s->value;
    }
    return std::nullopt;
}

std::optional<Graph> Read(std::span<const uint8_t> bytes) {
    return Parser(bytes).Run();
}

void Writer::Int32(int32_t v) {
    PutLittleEndian(out_, v);
}
void Writer::Int64(int64_t v) {
    PutLittleEndian(out_, v);
}
void Writer::Double(double v) {
    PutLittleEndian(out_, v);
}

// Uses the length form Parser::String reads: 300 is written as AC 02. The loop body runs at least
// once, so an empty string still gets its single zero length byte.
void Writer::String(std::string_view s) {
    uint32_t length = static_cast<uint32_t>(s.size());
    do {
        uint8_t b = length & 0x7F;
        length >>= 7;
        if (length != 0) b |= 0x80;
        Byte(b);
    } while (length != 0);
    out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::Header(int32_t rootId, int32_t headerId) {
    Record(RecordType::SerializedStreamHeader);
    Int32(rootId);
    Int32(headerId);
    Int32(1);
    Int32(0);
}

// Has to be written before any class record that names this id, because the reader looks the
// library up at once. References to objects are free of that order.
void Writer::Library(int32_t libraryId, std::string_view name) {
    Record(RecordType::BinaryLibrary);
    Int32(libraryId);
    String(name);
}

void Writer::ObjectString(int32_t objectId, std::string_view value) {
    Record(RecordType::BinaryObjectString);
    Int32(objectId);
    String(value);
}

void Writer::MemberReference(int32_t id) {
    Record(RecordType::MemberReference);
    Int32(id);
}

}  // namespace nrbf

#pragma once
// Reader and writer of the .NET binary object stream (MS-NRBF), the format of the land save
// files. The reader accepts every record kind an object graph of classes, strings,
// primitives and arrays can be written with, resolves references by id, and never reads
// past its buffer: a stream that breaks the format gives std::nullopt. The writer is a set
// of record primitives; callers lay out their records in the order they choose.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// A reference to an object of the stream by its id.
struct Ref {
    int32_t id;
    friend bool operator==(Ref, Ref) = default;
};
struct Null {
    friend bool operator==(Null, Null) = default;
};

// A member or element value. Integers of every width widen to int64 or uint64; Char,
// Decimal and string values are text; DateTime and TimeSpan keep their raw 64 bits.
using Value = std::variant<Null, bool, int64_t, uint64_t, double, std::string, Ref>;

// What a class record states once and the objects laid out by it share (a stream writes
// it once and refers to it for every further object of the class).
struct ClassInfo {
    std::string name;
    std::string library;  // empty for system classes
    std::vector<std::string> memberNames;
};

struct ClassObject {
    std::shared_ptr<const ClassInfo> info;  // never null in a graph Read returns
    std::vector<Value> values;              // in the order of info->memberNames

    const std::string& name() const { return info->name; }
    // The value of a member by name, or nullptr.
    const Value* Member(std::string_view member) const;
};

struct ArrayObject {
    std::vector<int32_t> lengths;
    std::vector<Value> elements;
};

struct StringObject {
    std::string value;
};

using Object = std::variant<ClassObject, ArrayObject, StringObject>;

struct Graph {
    int32_t rootId = 0;
    std::unordered_map<int32_t, Object> objects;

    const Object* Find(int32_t id) const;
    // Follows a Ref value to its object; nullptr for anything else or a missing id.
    const Object* Resolve(const Value& v) const;
    // A member that is a string: inline text or a reference to a string object.
    std::optional<std::string> Text(const Value& v) const;
};

// Parses one stream (header to message end). Bytes after the message end are ignored.
std::optional<Graph> Read(std::span<const uint8_t> bytes);

// Record primitives for writers, little-endian as the format requires.
class Writer {
public:
    void Byte(uint8_t b) { out_.push_back(b); }
    void Bool(bool b) { Byte(b ? 1 : 0); }
    void Int32(int32_t v);
    void Int64(int64_t v);
    void Double(double v);
    // Length-prefixed UTF-8 text (7-bit encoded length).
    void String(std::string_view s);
    void Record(RecordType t) { Byte(static_cast<uint8_t>(t)); }

    void Header(int32_t rootId, int32_t headerId = -1);
    void Library(int32_t libraryId, std::string_view name);
    void ObjectString(int32_t objectId, std::string_view value);
    void MemberReference(int32_t id);
    void ObjectNull() { Record(RecordType::ObjectNull); }
    void MessageEnd() { Record(RecordType::MessageEnd); }

    const std::vector<uint8_t>& Bytes() const { return out_; }
    std::vector<uint8_t> Take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
};

}  // namespace nrbf

// Feeds arbitrary text to the run-time JSON record reader (cached downloads, stored records).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene.h"

namespace {

// Serves as a nested record, both on its own and as a list element.
struct Entry {
    std::string id;
    int amount = 0;
    void VisitFields(engine::FieldVisitor& v) {
        v("id", id);
        v("amount", amount);
    }
};

// Mixes scalars, engine types, lists and nested records, so one input can reach the reader's
// handling of each.
struct Record {
    bool flag = false;
    int count = 0;
    int64_t big = 0;
    float ratio = 0.5f;
    double precise = 0.0;
    std::string name;
    engine::Vector3 position;
    engine::Color tint;
    std::vector<int> numbers;
    std::vector<std::string> names;
    std::vector<Entry> entries;
    Entry single;
    // Reading and writing both go through this one visit, so the keys ToJson writes are the ones
    // FromJson looks for.
    void VisitFields(engine::FieldVisitor& v) {
        v("flag", flag);
        v("count", count);
        v("big", big);
        v("ratio", ratio);
        v("precise", precise);
        v("name", name);
        v("position", position);
        v("tint", tint);
        v("numbers", numbers);
        v("names", names);
        v("entries", entries);
        v("single", single);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Console::SetEcho(false);
    engine::Console::SetCaptureCapacity(0);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Record record;
    std::string error;
    // Only accepted text goes on to the round trip. The second read's result is ignored and the
    // two records are not compared, so this exercises the writer and reader without checking that
    // values survive.
    if (engine::FromJson(text, record, &error)) {
        Record again;
        (void)engine::FromJson(engine::ToJson(record), again, &error);
    }
    return 0;
}

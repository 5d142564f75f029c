// The draw order's integer keys sort exactly as the float comparison of layer place, order,
// depth (farther first) and creation does, from any starting order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/render/draw_order.h"

namespace engine::detail {
namespace {

struct Entry {
    int layer, order;
    float z;
    std::uint64_t serial;
};

bool Reference(const Entry& a, const Entry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.serial < b.serial;
}

// Keys standing for `entries`, each renderer pointer naming its entry's index.
std::vector<DrawOrderKey> KeysOf(const std::vector<Entry>& entries) {
    std::vector<DrawOrderKey> keys(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        EXPECT_TRUE(MakeDrawOrderKey(e.layer, e.order, e.z, e.serial,
                                     reinterpret_cast<Renderer*>(i + 1), keys[i]));
    }
    return keys;
}

std::vector<std::size_t> Order(const std::vector<DrawOrderKey>& keys) {
    std::vector<std::size_t> out;
    for (const DrawOrderKey& k : keys) out.push_back(reinterpret_cast<std::size_t>(k.renderer) - 1);
    return out;
}

std::vector<std::size_t> ReferenceOrder(const std::vector<Entry>& entries) {
    std::vector<std::size_t> out(entries.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = i;
    std::sort(out.begin(), out.end(),
              [&](std::size_t a, std::size_t b) { return Reference(entries[a], entries[b]); });
    return out;
}

// Depths that order awkwardly as bits: both zeros, infinities, the smallest and largest
// magnitudes of each sign.
const float kDepths[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, -2.5f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::denorm_min(),
                         -std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};

std::vector<Entry> RandomEntries(std::mt19937& random, std::size_t count) {
    const int orders[] = {std::numeric_limits<int>::min(), -7, -1, 0, 1, 3, std::numeric_limits<int>::max()};
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back({static_cast<int>(random() % 4), orders[random() % std::size(orders)],
                           kDepths[random() % std::size(kDepths)],
                           // serials far apart as well as neighbours
                           (random() % 2 == 0 ? std::uint64_t{1} << 40 : 0) + i});
    }
    return entries;
}

TEST(RenderDrawOrder, IntegerKeysSortAsTheFloatComparison) {
    std::mt19937 random(11);
    for (const std::size_t count : {0u, 1u, 2u, 17u, 600u}) {
        SCOPED_TRACE(count);
        const std::vector<Entry> entries = RandomEntries(random, count);
        std::vector<DrawOrderKey> keys = KeysOf(entries), scratch;
        SortDrawOrder(keys, scratch);
        EXPECT_EQ(Order(keys), ReferenceOrder(entries));
    }
}

// Keys in last frame's order with a few changed or added: the sorted start is kept and the
// rest merged in; keys already in order are left as they are and said to be.
TEST(RenderDrawOrder, NearlySortedKeysSortTheSame) {
    std::mt19937 random(5);
    struct Case {
        const char* what;
        std::size_t changedAt;  // an entry given new values, or none
        std::size_t added;      // entries appended out of order
    };
    const Case cases[] = {
        {"in order", std::size_t(-1), 0},
        {"new ones at the end", std::size_t(-1), 40},
        {"one changed at the start", 0, 0},
        {"one changed in the middle and new ones", 150, 25},
        {"the last one changed", 299, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Entry> entries = RandomEntries(random, 300);
        std::sort(entries.begin(), entries.end(), Reference);
        if (c.changedAt < entries.size()) {
            entries[c.changedAt].order = entries[c.changedAt].order == 3 ? -7 : 3;
            entries[c.changedAt].z = -entries[c.changedAt].z + 1.0f;
        }
        const std::vector<Entry> more = RandomEntries(random, c.added);
        for (Entry e : more) {
            e.serial += 1000000;
            entries.push_back(e);
        }
        std::vector<DrawOrderKey> keys = KeysOf(entries), scratch;
        const bool moved = SortDrawOrder(keys, scratch);
        const std::vector<std::size_t> expected = ReferenceOrder(entries);
        EXPECT_EQ(Order(keys), expected);
        EXPECT_EQ(moved, !std::is_sorted(entries.begin(), entries.end(), Reference));
    }
}

TEST(RenderDrawOrder, NoKeyForADepthThatIsNotANumber) {
    DrawOrderKey key;
    EXPECT_FALSE(MakeDrawOrderKey(0, 0, std::nanf(""), 1, nullptr, key));
    EXPECT_FALSE(MakeDrawOrderKey(0, 0, -std::numeric_limits<float>::quiet_NaN(), 1, nullptr, key));
}

}  // namespace
}  // namespace engine::detail

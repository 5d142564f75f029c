#include "engine/physics/pairs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

using engine::physics_detail::Pair;
using engine::physics_detail::PairKey;
using engine::physics_detail::TouchingPairs;

// Against a plain map as the model, through growth and removals in bulk: every key found or
// not as it should be, pairs kept in the order they were added, the second lookup of a key
// finding the first one's pair.
TEST(TouchingPairsTest, FindsAddsAndDropsLikeAMapInBeginOrder) {
    TouchingPairs pairs;
    std::map<std::uint64_t, std::uint64_t> model;  // key -> stamp
    std::vector<std::uint64_t> order;
    std::mt19937 rng(12345);
    std::uniform_int_distribution<std::uint32_t> serial(1, 300);
    for (std::uint64_t round = 1; round <= 40; ++round) {
        for (int i = 0; i < 200; ++i) {
            const std::uint64_t key = PairKey(serial(rng), serial(rng));
            auto [pair, added] = pairs.FindOrAdd(key);
            ASSERT_EQ(added, model.count(key) == 0) << key;
            ASSERT_EQ(pair->key, key);
            if (added) order.push_back(key);
            pair->stamp = round;
            model[key] = round;
        }
        // Drop what this round did not touch, and every pair of serial 7.
        auto dropped = [&](std::uint64_t key, std::uint64_t stamp) {
            return stamp != round || (key >> 32) == 7 || (key & 0xffffffffu) == 7;
        };
        pairs.RemoveIf([&](const Pair& p) { return dropped(p.key, p.stamp); });
        std::erase_if(model, [&](const auto& kv) { return dropped(kv.first, kv.second); });
        std::erase_if(order, [&](std::uint64_t key) { return model.count(key) == 0; });

        ASSERT_EQ(pairs.size(), model.size());
        std::vector<std::uint64_t> kept;
        for (const Pair& p : pairs) kept.push_back(p.key);
        ASSERT_EQ(kept, order);
        for (std::uint32_t s = 1; s <= 300; s += 13) {
            for (std::uint32_t t = 1; t <= 300; t += 7) {
                const std::uint64_t key = PairKey(s, t);
                const Pair* found = pairs.Find(key);
                ASSERT_EQ(found != nullptr, model.count(key) == 1) << key;
                if (found != nullptr) {
                    EXPECT_EQ(found->stamp, model[key]);
                }
            }
        }
    }
}

}  // namespace

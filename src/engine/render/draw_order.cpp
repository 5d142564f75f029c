#include "engine/render/draw_order.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine::detail {

bool MakeDrawOrderKey(int layer, int order, float z, std::uint64_t serial, Renderer* renderer,
                      DrawOrderKey& key) {
    if (std::isnan(z)) return false;
    if (z == 0.0f) z = 0.0f;  // -0 as +0
    // A float's bits order like the float once negative ones are turned over and positive
    // ones lifted above them; turned over again, the farther (greater) depth comes first.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(z);
    const std::uint32_t ascending = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    // Signed values biased to compare as unsigned ones.
    const std::uint32_t place = static_cast<std::uint32_t>(layer) ^ 0x80000000u;
    const std::uint32_t within = static_cast<std::uint32_t>(order) ^ 0x80000000u;
    key = {std::uint64_t{place} << 32 | within, ~ascending, serial, renderer};
    return true;
}

bool SortDrawOrder(std::vector<DrawOrderKey>& keys, std::vector<DrawOrderKey>& scratch) {
    std::size_t start = 1;
    while (start < keys.size() && DrawsBefore(keys[start - 1], keys[start])) ++start;
    if (start >= keys.size()) return false;
    const auto middle = keys.begin() + static_cast<std::ptrdiff_t>(start);
    std::sort(middle, keys.end(), DrawsBefore);
    scratch.resize(keys.size());
    std::merge(keys.begin(), middle, middle, keys.end(), scratch.begin(), DrawsBefore);
    keys.swap(scratch);
    return true;
}

}  // namespace engine::detail

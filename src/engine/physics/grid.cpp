#include "engine/physics/grid.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

std::uint32_t BoxGrid::HashBucket(Cell c) const {
    const std::uint32_t h = static_cast<std::uint32_t>(c.x) * 73856093u ^
                            static_cast<std::uint32_t>(c.y) * 19349663u;
    return (h ^ (h >> 15)) & mask_;
}

void BoxGrid::Build(const std::vector<b2AABB>& boxes, const std::vector<std::uint8_t>& kinds) {
    boxes_ = &boxes;
    kinds_ = &kinds;
    // Cells twice the mean box size: a box then covers one to four cells.
    double size = 0.0;
    std::size_t counted = 0;
    for (const b2AABB& b : boxes) {
        if (!Finite(b)) continue;
        const double w = double{b.upperBound.x} - b.lowerBound.x;
        const double h = double{b.upperBound.y} - b.lowerBound.y;
        size += std::max(w, h);
        ++counted;
    }
    const double cell = counted > 0 ? std::max(2.0 * size / static_cast<double>(counted), 1e-3) : 1.0;
    inverseCell_ = static_cast<float>(1.0 / cell);

    // Each box's cell range, in box order (the order of placed_ and big_), with the number of
    // items of each kind, so the items are then written straight into kind order.
    first_.resize(boxes.size());
    last_.resize(boxes.size());
    placed_.clear();
    big_.clear();
    std::array<std::uint32_t, kKinds + 1> kindStarts{};
    for (std::uint32_t i = 0; i < boxes.size(); ++i) {
        if (!Finite(boxes[i])) continue;
        Cell lo{}, hi{};
        if (!Range(boxes[i], lo, hi)) {
            big_.push_back(i);
            continue;
        }
        first_[i] = lo;
        last_[i] = hi;
        placed_.push_back(i);
        kindStarts[kinds[i] + 1u] += static_cast<std::uint32_t>((hi.x - lo.x + 1) * (hi.y - lo.y + 1));
    }
    for (std::size_t k = 0; k < kKinds; ++k) kindStarts[k + 1] += kindStarts[k];
    const std::uint32_t count = kindStarts[kKinds];

    // Buckets: the span's cells when it is small, else a power of two at least twice the
    // items; filled by counting.
    Cell lo{0, 0}, hi{-1, -1};
    if (!placed_.empty()) {
        lo = first_[placed_.front()];
        hi = last_[placed_.front()];
        for (const std::uint32_t i : placed_) {
            lo = {std::min(lo.x, first_[i].x), std::min(lo.y, first_[i].y)};
            hi = {std::max(hi.x, last_[i].x), std::max(hi.y, last_[i].y)};
        }
    }
    const std::int64_t span = (std::int64_t{hi.x} - lo.x + 1) * (std::int64_t{hi.y} - lo.y + 1);
    dense_ = span > 0 && span <= std::max<std::int64_t>(2 * std::int64_t{count}, 64);
    std::uint32_t buckets = 16;
    if (dense_) {
        spanLo_ = lo;
        spanHi_ = hi;
        spanWidth_ = hi.x - lo.x + 1;
        buckets = static_cast<std::uint32_t>(span);
    } else {
        while (buckets < 2 * count) buckets *= 2;
        mask_ = buckets - 1;
    }
    starts_.assign(buckets + 1, 0);
    // In kind order, each kind's items by box: scattered into buckets in that order, a bucket
    // holds its items by kind and box; a bucket shared by several cells (a hash collision) is
    // sorted by cell too.
    byKind_.resize(count);
    bucketOf_.resize(count);
    for (const std::uint32_t i : placed_) {
        const std::uint8_t kind = kinds[i];
        std::uint32_t at = kindStarts[kind];
        for (std::int32_t y = first_[i].y; y <= last_[i].y; ++y) {
            for (std::int32_t x = first_[i].x; x <= last_[i].x; ++x, ++at) {
                const Cell cell{x, y};
                const std::uint32_t bucket = Bucket(cell);
                byKind_[at] = {i, cell, kind};
                bucketOf_[at] = bucket;
                ++starts_[bucket + 1];
            }
        }
        kindStarts[kind] = at;
    }
    for (std::uint32_t b = 0; b < buckets; ++b) starts_[b + 1] += starts_[b];
    items_.resize(count);
    fill_.assign(starts_.begin(), starts_.end() - 1);
    for (std::uint32_t k = 0; k < count; ++k) items_[fill_[bucketOf_[k]]++] = byKind_[k];
    // The order within a bucket: by cell, then kind, then box (a box is in a cell once, so the
    // order is total and the same on every run). A dense grid's buckets are single cells, whose
    // items arrived in that order.
    if (dense_) return;
    auto before = [](const Item& a, const Item& b) {
        if (a.cell.y != b.cell.y) return a.cell.y < b.cell.y;
        if (a.cell.x != b.cell.x) return a.cell.x < b.cell.x;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.box < b.box;
    };
    for (std::uint32_t b = 0; b < buckets; ++b) {
        const auto from = items_.begin() + starts_[b], to = items_.begin() + starts_[b + 1];
        if (to - from > 1 && !std::is_sorted(from, to, before))
            std::sort(from, to, before);
    }
}

}  // namespace engine::physics_detail

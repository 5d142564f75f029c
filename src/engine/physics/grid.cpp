#include "engine/physics/grid.h"

#include "engine/physics/grid_wide.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics_detail {

std::uint32_t BoxGrid::HashBucket(Cell c) const {
    const std::uint32_t h = static_cast<std::uint32_t>(c.x) * 73856093u ^
                            static_cast<std::uint32_t>(c.y) * 19349663u;
    return (h ^ (h >> 15)) & mask_;
}

void BoxGrid::CellIndices(const float* coords, std::size_t boxes, double inverse,
                          std::int32_t* cells, std::uint8_t* finite, std::uint8_t* inside) {
    for (std::size_t b = 0; b < boxes; ++b) {
        unsigned finiteBits = 0, insideBits = 0;
        for (unsigned k = 0; k < 4; ++k) {
            const float v = coords[4 * b + k];
            finiteBits |= (std::isfinite(v) ? 1u : 0u) << k;
            insideBits |= (CellIndex(v, inverse, cells[4 * b + k]) ? 1u : 0u) << k;
        }
        finite[b] = static_cast<std::uint8_t>(finiteBits);
        inside[b] = static_cast<std::uint8_t>(insideBits);
    }
}

void BoxGrid::Build(const std::vector<b2AABB>& boxes, const std::vector<std::uint8_t>& kinds) {
    Sizes sizes;
    for (const b2AABB& b : boxes) sizes.Add(b);
    Build(boxes, kinds, sizes);
}

void BoxGrid::Build(const std::vector<b2AABB>& boxes, const std::vector<std::uint8_t>& kinds, const Sizes& sizes) {
    boxes_ = &boxes;
    kinds_ = &kinds;
    // Cells twice the mean box size: a box then covers one to four cells.
    const std::size_t counted = sizes.counted;
    const double cell = counted > 0 ? std::max(2.0 * sizes.sum / static_cast<double>(counted), 1e-3) : 1.0;
    inverseCell_ = static_cast<float>(1.0 / cell);

    // Each box's cell range (the indices of many boxes at once where the CPU can), then in
    // box order (the order of placed_ and big_) what it covers, with the number of boxes of
    // each kind and the span of the cells.
    static const std::optional<CellLanes> lanes = WidestCellLanes();
    static_assert(sizeof(b2AABB) == 4 * sizeof(float));
    const auto* coords = reinterpret_cast<const float*>(boxes.data());
    const std::size_t n = boxes.size();
    // The last build's cells and boxes in cells, which a dense grid whose boxes mostly stayed
    // in their cells patches instead of filling its buckets again.
    cellIndex_.swap(lastCellIndex_);
    placed_.swap(lastPlaced_);
    cellIndex_.resize(4 * n);
    finite_.resize(n);
    inside_.resize(n);
    const std::size_t done =
        lanes ? WideCellIndices(*lanes, coords, n, inverseCell_, kMaxIndex, cellIndex_.data(), finite_.data(),
                                inside_.data())
              : 0;
    CellIndices(coords + 4 * done, n - done, inverseCell_, cellIndex_.data() + 4 * done,
                finite_.data() + done, inside_.data() + done);
    // Passes with little enough state to stay in registers (a value kept in memory from one
    // box to the next makes each box wait for the last): the boxes placed in cells and their
    // items, then the span of their cells, and, unless the last build is patched, whether they
    // are in kind order already (a field of one kind is).
    placed_.resize(n);
    big_.clear();
    std::uint32_t* const placed = placed_.data();
    const std::int32_t* const indices = cellIndex_.data();
    const std::uint8_t* const finite = finite_.data();
    const std::uint8_t* const inside = inside_.data();
    std::uint32_t placedCount = 0;
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (finite[i] != 0xfu) continue;
        const std::int32_t* c = indices + 4 * i;
        const std::int64_t cells = (std::int64_t{c[2]} - c[0] + 1) * (std::int64_t{c[3]} - c[1] + 1);
        if (inside[i] != 0xfu || cells > kMaxCells) {
            big_.push_back(i);
            continue;
        }
        placed[placedCount++] = i;
        count += static_cast<std::uint32_t>(cells);
    }
    placed_.resize(placedCount);
    Cell lo{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()};
    Cell hi{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
    for (const std::uint32_t i : placed_) {
        const std::int32_t* c = indices + 4 * i;
        lo = {std::min(lo.x, c[0]), std::min(lo.y, c[1])};
        hi = {std::max(hi.x, c[2]), std::max(hi.y, c[3])};
    }

    // Buckets: the span's cells when it is small, else a power of two at least twice the
    // items; filled by counting.
    if (placed_.empty()) {
        lo = {0, 0};
        hi = {-1, -1};
    }
    const std::int64_t span = (std::int64_t{hi.x} - lo.x + 1) * (std::int64_t{hi.y} - lo.y + 1);
    dense_ = span > 0 && span <= std::max<std::int64_t>(2 * std::int64_t{count}, 64);
    const bool patch = dense_ && lastDense_ && lo.x == spanLo_.x && lo.y == spanLo_.y && hi.x == spanHi_.x &&
                       hi.y == spanHi_.y && placed_ == lastPlaced_ && kinds.size() == lastKinds_.size() &&
                       std::equal(kinds.begin(), kinds.end(), lastKinds_.begin());
    lastDense_ = dense_;
    lastKinds_.assign(kinds.begin(), kinds.end());
    if (patch && Patch(count)) return;
    const std::uint8_t* const kindOf = kinds.data();
    const bool inKindOrder = std::is_sorted(placed_.begin(), placed_.end(), [kindOf](std::uint32_t a, std::uint32_t b) {
        return kindOf[a] < kindOf[b];
    });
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
    // The boxes in kind order, each kind's by box: items counted and written in that order
    // reach every bucket by kind and box. (Ordering the boxes moves one index per box, where
    // ordering the items would move each item twice.)
    const std::vector<std::uint32_t>* order = &placed_;
    if (!inKindOrder) {
        std::array<std::uint32_t, kKinds + 1> kindStarts{};  // per kind, one past its index
        for (const std::uint32_t i : placed_) ++kindStarts[kinds[i] + 1u];
        for (std::size_t k = 0; k < kKinds; ++k) kindStarts[k + 1] += kindStarts[k];
        byKind_.resize(placed_.size());
        for (const std::uint32_t i : placed_) byKind_[kindStarts[kinds[i]]++] = i;
        order = &byKind_;
    }
    // Counted one place up (starts_[b + 2]), so that after the sums starts_[b + 1] is where
    // bucket b begins, and writing each item at starts_[b + 1]++ leaves starts_[b + 1] where
    // bucket b + 1 begins: the starts, with one entry to spare.
    starts_.assign(buckets + 2, 0);
    items_.resize(count);
    auto sums = [&] {
        for (std::uint32_t b = 2; b <= buckets; ++b) starts_[b] += starts_[b - 1];
    };
    auto scatter = [&](auto bucket) {
        for (const std::uint32_t i : *order) {
            const Cell first = First(i), last = Last(i);
            for (std::int32_t y = first.y; y <= last.y; ++y)
                for (std::int32_t x = first.x; x <= last.x; ++x) ++starts_[bucket(x, y) + 2];
        }
        sums();
        for (const std::uint32_t i : *order) {
            const std::uint8_t kind = kinds[i];
            const Cell first = First(i), last = Last(i);
            for (std::int32_t y = first.y; y <= last.y; ++y)
                for (std::int32_t x = first.x; x <= last.x; ++x) items_[starts_[bucket(x, y) + 1]++] = {i, {x, y}, kind};
        }
        starts_.pop_back();
    };
    if (dense_) {
        // Most boxes cover one to four cells, as many as the loops' turns, which differ from box
        // to box: such a box's cells are counted and written without a branch on their number.
        // A cell the box does not cover adds nothing and writes its item past the end.
        const std::int32_t width = spanWidth_;
        auto bucket = [lo, width](std::int32_t x, std::int32_t y) {
            return static_cast<std::uint32_t>((y - lo.y) * width + (x - lo.x));
        };
        items_.resize(count + 1);
        std::uint32_t* const counts = starts_.data() + 2;
        for (const std::uint32_t i : *order) {
            const Cell first = First(i), last = Last(i);
            const auto dx = static_cast<std::uint32_t>(last.x - first.x), dy = static_cast<std::uint32_t>(last.y - first.y);
            if ((dx | dy) > 1u) {
                for (std::int32_t y = first.y; y <= last.y; ++y)
                    for (std::int32_t x = first.x; x <= last.x; ++x) ++counts[bucket(x, y)];
                continue;
            }
            const std::uint32_t b = bucket(first.x, first.y), up = dy * static_cast<std::uint32_t>(width);
            counts[b] += 1;
            counts[b + dx] += dx;
            counts[b + up] += dy;
            counts[b + up + dx] += dx & dy;
        }
        sums();
        std::uint32_t* const fill = starts_.data() + 1;
        Item* const items = items_.data();
        for (const std::uint32_t i : *order) {
            const std::uint8_t kind = kinds[i];
            const Cell first = First(i), last = Last(i);
            const auto dx = static_cast<std::uint32_t>(last.x - first.x), dy = static_cast<std::uint32_t>(last.y - first.y);
            if ((dx | dy) > 1u) {
                for (std::int32_t y = first.y; y <= last.y; ++y)
                    for (std::int32_t x = first.x; x <= last.x; ++x) items[fill[bucket(x, y)]++] = {i, {x, y}, kind};
                continue;
            }
            const std::uint32_t b = bucket(first.x, first.y), up = dy * static_cast<std::uint32_t>(width);
            const std::int32_t x1 = first.x + static_cast<std::int32_t>(dx), y1 = first.y + static_cast<std::int32_t>(dy);
            auto put = [&](std::uint32_t at, bool covered, Cell cell) {
                items[covered ? fill[at] : count] = {i, cell, kind};
                fill[at] += covered ? 1u : 0u;
            };
            put(b, true, first);
            put(b + dx, dx != 0, {x1, first.y});
            put(b + up, dy != 0, {first.x, y1});
            put(b + up + dx, (dx & dy) != 0, {x1, y1});
        }
        starts_.pop_back();
        items_.pop_back();
        // A dense grid's buckets are single cells, whose items arrived in kind and box order.
        return;
    }
    scatter([this](std::int32_t x, std::int32_t y) { return HashBucket({x, y}); });
    // The order within a bucket: by cell, then kind, then box (a box is in a cell once, so the
    // order is total and the same on every run).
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

bool BoxGrid::Patch(std::uint32_t count) {
    // The boxes whose cells changed, each giving up the cells it left and taking the ones it
    // entered. Past a small share of the boxes a fresh fill costs less.
    edits_.clear();
    const std::size_t limit = placed_.size() / 8;
    std::size_t moved = 0;
    const std::int32_t* const now = cellIndex_.data();
    const std::int32_t* const was = lastCellIndex_.data();
    auto bucket = [this](std::int32_t x, std::int32_t y) {
        return static_cast<std::uint32_t>((y - spanLo_.y) * spanWidth_ + (x - spanLo_.x));
    };
    // A bucket holds its cell's items by kind, then box.
    auto before = [](const Item& a, std::uint8_t kind, std::uint32_t box) {
        return a.kind != kind ? a.kind < kind : a.box < box;
    };
    auto within = [](Cell c, const std::int32_t* range) {
        return c.x >= range[0] && c.y >= range[1] && c.x <= range[2] && c.y <= range[3];
    };
    const std::vector<std::uint8_t>& kinds = *kinds_;
    for (const std::uint32_t i : placed_) {
        const std::int32_t* c = now + 4 * i;
        const std::int32_t* o = was + 4 * i;
        if (c[0] == o[0] && c[1] == o[1] && c[2] == o[2] && c[3] == o[3]) continue;
        if (++moved > limit) return false;
        const std::uint8_t kind = kinds[i];
        // The cells of `range` outside `other`: the box's item there is removed (the cells it
        // left) or entered (the cells it came to), at its place in the bucket's order.
        auto edit = [&](const std::int32_t* range, const std::int32_t* other, bool removal) {
            for (std::int32_t y = range[1]; y <= range[3]; ++y) {
                for (std::int32_t x = range[0]; x <= range[2]; ++x) {
                    if (within({x, y}, other)) continue;
                    const std::uint32_t b = bucket(x, y);
                    const auto from = items_.begin() + starts_[b], to = items_.begin() + starts_[b + 1];
                    const auto found = std::lower_bound(from, to, 0, [&](const Item& a, int) { return before(a, kind, i); });
                    edits_.push_back({static_cast<std::uint32_t>(found - items_.begin()), removal, b,
                                      removal ? *found : Item{i, {x, y}, kind}});
                }
            }
        };
        edit(o, c, true);
        edit(c, o, false);
    }
    // An entry goes before the item at its place, a removal of that item after it; entries at
    // one place (the end of one bucket and the start of the next) in bucket, kind and box order.
    std::sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) {
        if (a.at != b.at) return a.at < b.at;
        if (a.removal != b.removal) return b.removal;
        if (a.bucket != b.bucket) return a.bucket < b.bucket;
        if (a.item.kind != b.item.kind) return a.item.kind < b.item.kind;
        return a.item.box < b.item.box;
    });
    spare_.resize(count);
    Item* out = spare_.data();
    std::uint32_t from = 0;
    for (const Edit& e : edits_) {
        out = std::copy(items_.begin() + from, items_.begin() + e.at, out);
        from = e.at;
        if (e.removal) {
            ++from;
        } else {
            *out++ = e.item;
        }
    }
    out = std::copy(items_.begin() + from, items_.end(), out);
    items_.swap(spare_);
    // Each bucket starts later by the entries before it and earlier by the removals (counted
    // modulo 2^32, where a removal adds -1).
    shifts_.assign(starts_.size(), 0);
    for (const Edit& e : edits_) shifts_[e.bucket + 1] += e.removal ? ~0u : 1u;
    std::uint32_t shift = 0;
    for (std::size_t b = 0; b < starts_.size(); ++b) {
        shift += shifts_[b];
        starts_[b] += shift;
    }
    return true;
}

}  // namespace engine::physics_detail

#include "engine/physics/grid.h"

#include "engine/physics/grid_wide.h"

#include <algorithm>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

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
    Layout(boxes, kinds, sizes);
    Fill();
}

void BoxGrid::Layout(const std::vector<b2AABB>& boxes, const std::vector<std::uint8_t>& kinds, const Sizes& sizes) {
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
    // The last fill's cells and boxes in cells, which a dense grid whose boxes mostly stayed
    // in their cells patches instead of filling its buckets again (layouts never filled leave
    // them as they are).
    if (filled_) {
        cellIndex_.swap(lastCellIndex_);
        placed_.swap(lastPlaced_);
    }
    filled_ = false;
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
    if (placedCount == n) {
        // Every box in cells (a crowd of small boxes): the cells read in a row, four lanes at
        // once, with no index to follow.
        std::int32_t span[4] = {lo.x, lo.y, hi.x, hi.y};
        for (std::size_t k = 0; k < 4 * n; k += 4) {
            span[0] = std::min(span[0], indices[k]);
            span[1] = std::min(span[1], indices[k + 1]);
            span[2] = std::max(span[2], indices[k + 2]);
            span[3] = std::max(span[3], indices[k + 3]);
        }
        lo = {span[0], span[1]};
        hi = {span[2], span[3]};
    } else {
        for (const std::uint32_t i : placed_) {
            const std::int32_t* c = indices + 4 * i;
            lo = {std::min(lo.x, c[0]), std::min(lo.y, c[1])};
            hi = {std::max(hi.x, c[2]), std::max(hi.y, c[3])};
        }
    }

    // Buckets: the span's cells when it is small, else a power of two at least twice the
    // items.
    if (placed_.empty()) {
        lo = {0, 0};
        hi = {-1, -1};
    }
    const std::int64_t span = (std::int64_t{hi.x} - lo.x + 1) * (std::int64_t{hi.y} - lo.y + 1);
    dense_ = span > 0 && span <= std::max<std::int64_t>(2 * std::int64_t{count}, 64);
    if (!dense_) {
        std::uint32_t buckets = 16;
        while (buckets < 2 * count) buckets *= 2;
        mask_ = buckets - 1;
    }
    layoutLo_ = lo;
    layoutHi_ = hi;
    count_ = count;
}

void BoxGrid::Fill() {
    filled_ = true;
    const std::vector<std::uint8_t>& kinds = *kinds_;
    const Cell lo = layoutLo_, hi = layoutHi_;
    const std::uint32_t count = count_;
    const std::int64_t span = (std::int64_t{hi.x} - lo.x + 1) * (std::int64_t{hi.y} - lo.y + 1);
    // Filled by counting, or patched from the last fill.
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
    std::uint32_t buckets = mask_ + 1;
    if (dense_) {
        spanLo_ = lo;
        spanHi_ = hi;
        spanWidth_ = hi.x - lo.x + 1;
        buckets = static_cast<std::uint32_t>(span);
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

bool BoxGrid::PairsWith(const PairTable& table, std::uint64_t few, std::size_t most) {
    const std::vector<b2AABB>& boxes = *boxes_;
    const std::vector<std::uint8_t>& kinds = *kinds_;
    const std::uint8_t* const kindOf = kinds.data();
    auto isFew = [kindOf, few](std::uint32_t box) { return ((few >> kindOf[box]) & 1u) != 0; };
    found_.clear();
    foundPairs_.clear();

    // The few kinds' boxes in cells, and the box around them.
    fewPlaced_.clear();
    for (const std::uint32_t i : placed_) {
        if (isFew(i)) fewPlaced_.push_back(i);
    }
    constexpr float kInf = std::numeric_limits<float>::infinity();
    b2AABB around{{kInf, kInf}, {-kInf, -kInf}};  // meets nothing while there are none
    if (!fewPlaced_.empty()) around = boxes[fewPlaced_.front()];
    for (const std::uint32_t i : fewPlaced_) {
        around.lowerBound = b2Min(around.lowerBound, boxes[i].lowerBound);
        around.upperBound = b2Max(around.upperBound, boxes[i].upperBound);
    }
    // The other boxes in cells that may meet them: of a kind that pairs with a few kind, and
    // within the box around them (in one pass with no branch: most of a crowd lies outside).
    std::uint64_t meetsFew = 0;
    for (std::size_t k = 0; k < kKinds; ++k) meetsFew |= std::uint64_t{(table[k] & few) != 0} << k;
    meetsFew &= ~few;
    // (near_ keeps its size, the most boxes it has held, so that growing it back fills nothing.)
    if (near_.size() < placed_.size()) near_.resize(placed_.size());
    std::uint32_t* const near = near_.data();
    std::size_t nearCount = 0;
    const b2AABB* const boxOf = boxes.data();
#if defined(__SSE2__)
    // Overlap's four comparisons in one: a box's upper corner and the around box's lower one
    // negated turn each into "at most" (negation is exact, so each lane decides as Overlap's).
    static_assert(sizeof(b2AABB) == 4 * sizeof(float));
    const __m128 flipUpper = _mm_setr_ps(0.0f, 0.0f, -0.0f, -0.0f);
    const __m128 reach = _mm_setr_ps(around.upperBound.x, around.upperBound.y, -around.lowerBound.x,
                                     -around.lowerBound.y);
    for (const std::uint32_t i : placed_) {
        near[nearCount] = i;
        const __m128 box = _mm_xor_ps(_mm_loadu_ps(&boxOf[i].lowerBound.x), flipUpper);
        const auto meets = static_cast<std::uint64_t>(_mm_movemask_ps(_mm_cmple_ps(box, reach)) == 0xf);
        nearCount += static_cast<std::size_t>((meetsFew >> kindOf[i]) & meets);
    }
#else
    for (const std::uint32_t i : placed_) {
        near[nearCount] = i;
        const b2AABB& b = boxOf[i];
        const bool meets = (b.lowerBound.x <= around.upperBound.x) & (around.lowerBound.x <= b.upperBound.x) &
                           (b.lowerBound.y <= around.upperBound.y) & (around.lowerBound.y <= b.upperBound.y);
        nearCount += static_cast<std::size_t>((meetsFew >> kindOf[i]) & std::uint64_t{meets});
    }
#endif
    // When many are near the few (shields around a ship in a swarm), their lookups and the many
    // pairs to sort cost more than the full walk.
    if (nearCount > most) return false;

    // The few kinds' items, sorted as a bucket holds its cells' items (by cell, then kind and
    // box), with a bit set for each cell they cover (hashed, so a bit may stand for several).
    fewItems_.clear();
    for (const std::uint32_t i : fewPlaced_) {
        const Cell first = First(i), last = Last(i);
        for (std::int32_t y = first.y; y <= last.y; ++y)
            for (std::int32_t x = first.x; x <= last.x; ++x) fewItems_.push_back({i, {x, y}, kinds[i]});
    }
    auto cellBefore = [](const Item& a, const Item& b) {
        return a.cell.y != b.cell.y ? a.cell.y < b.cell.y : a.cell.x < b.cell.x;
    };
    std::sort(fewItems_.begin(), fewItems_.end(), [&](const Item& a, const Item& b) {
        if (a.cell.y != b.cell.y || a.cell.x != b.cell.x) return cellBefore(a, b);
        return a.kind != b.kind ? a.kind < b.kind : a.box < b.box;
    });
    std::size_t bits = 64;
    while (bits < 8 * fewItems_.size()) bits *= 2;
    fewCells_.assign(bits / 64, 0);
    const auto bitMask = static_cast<std::uint32_t>(bits - 1);
    auto bitOf = [bitMask](std::int32_t x, std::int32_t y) {
        const std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
        return (h ^ (h >> 15)) & bitMask;
    };
    for (const Item& item : fewItems_) {
        const std::uint32_t bit = bitOf(item.cell.x, item.cell.y);
        fewCells_[bit >> 6] |= std::uint64_t{1} << (bit & 63u);
    }

    // Where ForEachPair's walk meets two boxes of one cell: a dense grid walks its cells row by
    // row, a hashed one its buckets in turn and each bucket's cells row by row; in a cell, an
    // item meets the items after it in the cell's order. Pairs with a big box come after
    // every cell's.
    auto biased = [](std::int32_t v) { return static_cast<std::uint32_t>(v) ^ 0x80000000u; };
    const std::int64_t width = std::int64_t{layoutHi_.x} - layoutLo_.x + 1;
    auto meet = [&](const Item& p, const Item& q, Cell cell) {
        const Cell fp = First(p.box), fq = First(q.box);
        if (std::max(fp.x, fq.x) != cell.x || std::max(fp.y, fq.y) != cell.y) return;
        if (!Overlap(boxes[p.box], boxes[q.box])) return;
        const bool pFirst = p.kind != q.kind ? p.kind < q.kind : p.box < q.box;
        const Item& a = pFirst ? p : q;
        const Item& b = pFirst ? q : p;
        const std::uint64_t where =
            dense_ ? static_cast<std::uint64_t>((std::int64_t{cell.y} - layoutLo_.y) * width + (cell.x - layoutLo_.x))
                   : HashBucket(cell);
        found_.push_back({where, (std::uint64_t{biased(cell.y)} << 32) | biased(cell.x),
                          (std::uint64_t{a.kind} << 16) | (std::uint64_t{a.kind != b.kind} << 8) | b.kind,
                          (std::uint64_t{a.box} << 32) | b.box});
    };

    // Each of those in the cells it shares with them.
    for (std::size_t k = 0; k < nearCount; ++k) {
        const std::uint32_t i = near[k];
        const std::uint8_t kind = kinds[i];
        const Cell first = First(i), last = Last(i);
        for (std::int32_t y = first.y; y <= last.y; ++y) {
            for (std::int32_t x = first.x; x <= last.x; ++x) {
                const std::uint32_t bit = bitOf(x, y);
                if ((fewCells_[bit >> 6] >> (bit & 63u) & 1u) == 0) continue;
                const Item self{i, {x, y}, kind};
                const auto [from, to] = std::equal_range(fewItems_.begin(), fewItems_.end(), self, cellBefore);
                for (auto q = from; q != to; ++q) {
                    if (Pairs(table, kind, q->kind)) meet(self, *q, self.cell);
                }
            }
        }
    }
    // The few kinds among themselves.
    for (std::size_t from = 0; from < fewItems_.size();) {
        std::size_t to = from + 1;
        while (to < fewItems_.size() && !cellBefore(fewItems_[from], fewItems_[to])) ++to;
        for (std::size_t i = from; i < to; ++i)
            for (std::size_t j = i + 1; j < to; ++j)
                if (Pairs(table, fewItems_[i].kind, fewItems_[j].kind)) meet(fewItems_[i], fewItems_[j], fewItems_[i].cell);
        from = to;
    }
    // Big boxes as ForEachPair tests them: each against every box in cells, then the big ones
    // after it; a big box of another kind meets only the few kinds' boxes.
    for (std::size_t k = 0; k < big_.size(); ++k) {
        const std::uint32_t a = big_[k];
        const std::uint64_t where = (std::uint64_t{1} << 32) | k;
        for (const std::uint32_t o : isFew(a) ? placed_ : fewPlaced_) {
            if (Pairs(table, kinds[a], kinds[o]) && Overlap(boxes[a], boxes[o])) found_.push_back({where, 0, 0, o});
        }
        for (std::size_t m = k + 1; m < big_.size(); ++m) {
            const std::uint32_t b = big_[m];
            if (Pairs(table, kinds[a], kinds[b]) && Overlap(boxes[a], boxes[b])) found_.push_back({where, 0, 1, b});
        }
    }

    std::sort(found_.begin(), found_.end());
    foundPairs_.reserve(found_.size());
    for (const Found& f : found_) {
        if (f.where >> 32 != 0) {
            foundPairs_.emplace_back(big_[f.where & 0xffffffffu], static_cast<std::uint32_t>(f.boxes));
        } else {
            foundPairs_.emplace_back(static_cast<std::uint32_t>(f.boxes >> 32), static_cast<std::uint32_t>(f.boxes));
        }
    }
    return true;
}

}  // namespace engine::physics_detail

#pragma once
// Private to the physics module: a uniform hash grid over boxes held in flat arrays, rebuilt in
// one pass whenever the boxes move. It pairs and finds the colliders of bodies that are not
// dynamic, most of which code moves every step (bullets, enemies, ships): rebuilding costs a
// few passes over the boxes, where a tree pays a removal and an insertion for every box that
// leaves its margin.
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine::physics_detail {

class BoxGrid {
public:
    // The kinds of box two can pair: bit k of row j says kind j pairs with kind k (the rows
    // are symmetric). Crowds of one kind that never pair with itself (a hail of bullets) then
    // cost nothing.
    static constexpr std::size_t kKinds = 64;
    using PairTable = std::array<std::uint64_t, kKinds>;

    // The boxes' sizes, which set the cells': the sum of the larger sides of the finite boxes,
    // added in box order.
    struct Sizes {
        double sum = 0.0;
        std::size_t counted = 0;
        void Add(const b2AABB& b) {
            if (!Finite(b)) return;
            const double w = double{b.upperBound.x} - b.lowerBound.x;
            const double h = double{b.upperBound.y} - b.lowerBound.y;
            sum += std::max(w, h);
            ++counted;
        }
    };

    // Rebuilds over `boxes`, of kinds `kinds` (each below kKinds, one per box); a box's index
    // is its id in the callbacks. Boxes that are not finite are left out (they overlap
    // nothing).
    void Build(const std::vector<b2AABB>& boxes, const std::vector<std::uint8_t>& kinds);
    // The same with the boxes' sizes added up by the caller, while it made them (the sum is a
    // chain of additions, which costs little beside other work).
    void Build(const std::vector<b2AABB>& boxes, const std::vector<std::uint8_t>& kinds, const Sizes& sizes);

    // Build in its two halves. Layout works out each box's cells (where the pairs come from,
    // and so their order); Fill puts the boxes in their buckets, which ForEachPair and the
    // queries read. A layout not filled yet is filled by the next Fill.
    void Layout(const std::vector<b2AABB>& boxes, const std::vector<std::uint8_t>& kinds, const Sizes& sizes);
    void Fill();
    bool filled() const { return filled_; }

    // Calls fn(i, j) once for every two boxes that overlap (edges included), i != j, whose
    // kinds pair in `table`.
    template <class F>
    void ForEachPair(const PairTable& table, F&& fn) const;

    // ForEachPair's calls, in its order, from a layout alone, for a table under which no two
    // boxes outside the kinds of `few` (a bit set) pair: only the boxes of those kinds go in
    // cells, and every other box near them looks its own cells up among theirs. When those
    // boxes are few (a ship and its bullets in a shower of rocks), this skips filling buckets
    // for the many. False, with no call made, when more than `most` other boxes are near them.
    template <class F>
    bool ForEachPairWith(const PairTable& table, std::uint64_t few, std::size_t most, F&& fn);

    // Calls fn(i) once for every box that overlaps `box`.
    template <class F>
    void Query(const b2AABB& box, F&& fn) const;
    // Query's boxes in an order of its own, for callers that order what they find: a box
    // covering every cell in use (a blast over a crowd) tests each box once, in box order,
    // instead of walking the cells and each box in every cell it covers.
    template <class F>
    void QueryAnyOrder(const b2AABB& box, F&& fn) const;

    // The scalar form of WideCellIndices (grid_wide.h), which Build uses where the CPU lacks
    // the wide one: the same indices and bits.
    static void CellIndices(const float* coords, std::size_t boxes, double inverse,
                            std::int32_t* cells, std::uint8_t* finite, std::uint8_t* inside);
    // Cell indices stay well inside 32 bits, so ranges and products never overflow.
    static constexpr std::int32_t kMaxIndex = 1 << 28;

private:
    struct Cell {
        std::int32_t x, y;
    };
    struct Item {
        std::uint32_t box;
        Cell cell;
        std::uint8_t kind;
    };
    // One item a patch adds or takes out of items_.
    struct Edit {
        std::uint32_t at;  // the place in items_ it goes before, or of the item it takes out
        bool removal;
        std::uint32_t bucket;
        Item item;
    };
    // ForEachPairWith's pairs into foundPairs_, each two boxes as ForEachPair passes them, in
    // its order (false: too many near).
    bool PairsWith(const PairTable& table, std::uint64_t few, std::size_t most);
    // Brings a dense grid's buckets from the last build's cells to the boxes' cells now, the
    // span, kinds and placed boxes being the last build's and `count` the items now; false
    // (nothing done) when so many boxes changed cells that filling the buckets again costs less.
    bool Patch(std::uint32_t count);
    // The cell range a box covers, or false when it covers too many cells (a huge box, kept
    // in `big_` and tested against everything).
    bool Range(const b2AABB& box, Cell& lo, Cell& hi) const;
    // A dense grid's cell, or a hashed one's bucket (dense grids take only cells in their span).
    std::uint32_t Bucket(Cell c) const {
        if (dense_)
            return static_cast<std::uint32_t>((c.y - spanLo_.y) * spanWidth_ + (c.x - spanLo_.x));
        return HashBucket(c);
    }
    std::uint32_t HashBucket(Cell c) const;
    static bool Overlap(const b2AABB& a, const b2AABB& b) {
        return a.lowerBound.x <= b.upperBound.x && b.lowerBound.x <= a.upperBound.x &&
               a.lowerBound.y <= b.upperBound.y && b.lowerBound.y <= a.upperBound.y;
    }
    static bool Finite(const b2AABB& b) {
        return std::isfinite(b.lowerBound.x) && std::isfinite(b.lowerBound.y) &&
               std::isfinite(b.upperBound.x) && std::isfinite(b.upperBound.y);
    }
    // floor(v * inverse), or false when its size passes kMaxIndex.
    static bool CellIndex(float v, double inverse, std::int32_t& index);
    bool CellIndex(float v, std::int32_t& index) const { return CellIndex(v, inverseCell_, index); }
    Cell First(std::uint32_t box) const { return {cellIndex_[4 * box], cellIndex_[4 * box + 1]}; }
    Cell Last(std::uint32_t box) const { return {cellIndex_[4 * box + 2], cellIndex_[4 * box + 3]}; }

    // A box covering more cells than this is tested against every other box instead.
    static constexpr std::int64_t kMaxCells = 64;
    static bool Pairs(const PairTable& table, std::uint8_t a, std::uint8_t b) {
        return (table[a] >> b) & 1u;
    }

    const std::vector<b2AABB>* boxes_ = nullptr;
    const std::vector<std::uint8_t>* kinds_ = nullptr;
    float inverseCell_ = 1.0f;
    std::uint32_t mask_ = 0;
    // When the cells the boxes cover span few more than there are items (a screen full of
    // bullets), each cell of that span is its own bucket: no hashing, no bucket shared by two
    // cells, so nothing to sort. Otherwise cells are hashed into mask_ + 1 buckets.
    bool dense_ = false;
    Cell spanLo_{0, 0}, spanHi_{-1, -1};
    std::int32_t spanWidth_ = 0;
    // Per box: its lowest cell (a pair's owner cell test) and its highest, as four indices,
    // with a bit per index in finite_ and inside_ (see WideCellIndices).
    std::vector<std::int32_t> cellIndex_;
    std::vector<std::uint8_t> finite_, inside_;
    std::vector<std::uint32_t> placed_;   // the boxes in cells, in no list of big ones
    std::vector<std::uint32_t> big_;
    // The latest layout's span of cells and number of items, and whether it was filled.
    Cell layoutLo_{0, 0}, layoutHi_{-1, -1};
    std::uint32_t count_ = 0;
    bool filled_ = false;
    std::vector<std::uint32_t> starts_;   // per bucket, into items_ (one past the end last)
    std::vector<Item> items_;             // grouped by bucket, each bucket by cell, then kind
    std::vector<std::uint32_t> byKind_;   // placed_ in kind order, when it is not in that order
    // The last build's, for a patch: its cells, boxes in cells and kinds, and whether it was dense.
    std::vector<std::int32_t> lastCellIndex_;
    std::vector<std::uint32_t> lastPlaced_;
    std::vector<std::uint8_t> lastKinds_;
    bool lastDense_ = false;
    std::vector<Edit> edits_;
    std::vector<Item> spare_;
    std::vector<std::uint32_t> shifts_;
    // PairsWith's: the few kinds' items in bucket order, a bit per hashed cell they cover, and
    // the pairs found with the place in ForEachPair's walk that orders them.
    struct Found {
        std::uint64_t where, cell, kinds, boxes;
        auto operator<=>(const Found&) const = default;  // by where, then cell, kinds, boxes
    };
    std::vector<Item> fewItems_;
    std::vector<std::uint32_t> fewPlaced_;
    std::vector<std::uint32_t> near_;  // the other boxes in cells near theirs, at its front
    std::vector<std::uint64_t> fewCells_;
    std::vector<Found> found_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> foundPairs_;
};

inline bool BoxGrid::CellIndex(float v, double inverse, std::int32_t& index) {
    // A float times a float is exact in a double, so this is the floor of the true product.
    // Rounding toward zero and stepping down below it floors without the library's floor.
    const double p = double{v} * inverse;
    if (!(std::fabs(p) <= 2.0 * kMaxIndex)) return false;
    const auto t = static_cast<std::int32_t>(p);
    index = t - (p < t ? 1 : 0);
    return index >= -kMaxIndex && index <= kMaxIndex;
}

// A query's cells (a build works out its boxes' indices many at a time).
inline bool BoxGrid::Range(const b2AABB& box, Cell& lo, Cell& hi) const {
    if (!Finite(box)) return false;
    const bool inside = CellIndex(box.lowerBound.x, lo.x) & CellIndex(box.lowerBound.y, lo.y) &
                        CellIndex(box.upperBound.x, hi.x) & CellIndex(box.upperBound.y, hi.y);
    return inside && (std::int64_t{hi.x} - lo.x + 1) * (std::int64_t{hi.y} - lo.y + 1) <= kMaxCells;
}

template <class F>
void BoxGrid::ForEachPair(const PairTable& table, F&& fn) const {
    const std::vector<b2AABB>& boxes = *boxes_;
    const std::vector<std::uint8_t>& kinds = *kinds_;
    // Two boxes share every cell their overlap covers; the pair is reported from the cell
    // holding the overlap's lowest corner only.
    auto visit = [&](const Item& p, const Item& q) {
        const Cell fp = First(p.box);
        const Cell fq = First(q.box);
        if (std::max(fp.x, fq.x) != p.cell.x || std::max(fp.y, fq.y) != p.cell.y) return;
        if (Overlap(boxes[p.box], boxes[q.box])) fn(p.box, q.box);
    };
    // A cell holds its kinds one after another: runs of one kind meet other runs of the cell
    // only where the table lets them pair.
    auto inCell = [&](std::uint32_t from, std::uint32_t to) {
        if (to - from < 2) return;
        // A cell of one kind (most cells of a crowd) is passed over at once when the kind
        // does not pair with itself.
        if (items_[from].kind == items_[to - 1].kind && !Pairs(table, items_[from].kind, items_[from].kind)) return;
        for (std::uint32_t runStart = from; runStart < to;) {
            const std::uint8_t kind = items_[runStart].kind;
            std::uint32_t runEnd = runStart + 1;
            while (runEnd < to && items_[runEnd].kind == kind) ++runEnd;
            if (Pairs(table, kind, kind)) {
                for (std::uint32_t i = runStart; i < runEnd; ++i)
                    for (std::uint32_t j = i + 1; j < runEnd; ++j) visit(items_[i], items_[j]);
            }
            for (std::uint32_t otherStart = runEnd; otherStart < to;) {
                const std::uint8_t other = items_[otherStart].kind;
                std::uint32_t otherEnd = otherStart + 1;
                while (otherEnd < to && items_[otherEnd].kind == other) ++otherEnd;
                if (Pairs(table, kind, other)) {
                    for (std::uint32_t i = runStart; i < runEnd; ++i)
                        for (std::uint32_t j = otherStart; j < otherEnd; ++j) visit(items_[i], items_[j]);
                }
                otherStart = otherEnd;
            }
            runStart = runEnd;
        }
    };
    if (dense_) {
        // Each bucket is one cell.
        const std::size_t buckets = starts_.size() - 1;
        for (std::size_t b = 0; b < buckets; ++b) inCell(starts_[b], starts_[b + 1]);
    } else {
        // A bucket holds its cells one after another.
        const std::uint32_t end = static_cast<std::uint32_t>(items_.size());
        for (std::uint32_t from = 0; from < end;) {
            const Cell cell = items_[from].cell;
            std::uint32_t to = from + 1;
            while (to < end && items_[to].cell.x == cell.x && items_[to].cell.y == cell.y) ++to;
            inCell(from, to);
            from = to;
        }
    }
    for (std::size_t k = 0; k < big_.size(); ++k) {
        const std::uint32_t a = big_[k];
        for (const std::uint32_t o : placed_) {
            if (Pairs(table, kinds[a], kinds[o]) && Overlap(boxes[a], boxes[o])) fn(a, o);
        }
        for (std::size_t m = k + 1; m < big_.size(); ++m) {
            const std::uint32_t b = big_[m];
            if (Pairs(table, kinds[a], kinds[b]) && Overlap(boxes[a], boxes[b])) fn(a, b);
        }
    }
}

template <class F>
bool BoxGrid::ForEachPairWith(const PairTable& table, std::uint64_t few, std::size_t most, F&& fn) {
    if (!PairsWith(table, few, most)) return false;
    for (const auto& [i, j] : foundPairs_) fn(i, j);
    return true;
}

template <class F>
void BoxGrid::Query(const b2AABB& box, F&& fn) const {
    if (boxes_ == nullptr) return;
    const std::vector<b2AABB>& boxes = *boxes_;
    Cell lo{}, hi{};
    const bool few = Range(box, lo, hi) &&
                     (std::int64_t{hi.x} - lo.x + 1) * (std::int64_t{hi.y} - lo.y + 1) <=
                         static_cast<std::int64_t>(placed_.size());
    if (!few) {
        for (const std::uint32_t o : placed_) {
            if (Overlap(box, boxes[o])) fn(o);
        }
    } else {
        if (dense_) {  // cells outside the span hold nothing
            lo = {std::max(lo.x, spanLo_.x), std::max(lo.y, spanLo_.y)};
            hi = {std::min(hi.x, spanHi_.x), std::min(hi.y, spanHi_.y)};
        }
        for (std::int32_t y = lo.y; y <= hi.y; ++y) {
            for (std::int32_t x = lo.x; x <= hi.x; ++x) {
                const std::uint32_t b = Bucket({x, y});
                for (std::uint32_t i = starts_[b]; i < starts_[b + 1]; ++i) {
                    const Item& p = items_[i];
                    if (p.cell.x != x || p.cell.y != y) continue;
                    // Once per box: from the first cell the box and the query share.
                    const Cell f = First(p.box);
                    if (std::max(f.x, lo.x) != x || std::max(f.y, lo.y) != y) continue;
                    if (Overlap(box, boxes[p.box])) fn(p.box);
                }
            }
        }
    }
    for (const std::uint32_t o : big_) {
        if (Overlap(box, boxes[o])) fn(o);
    }
}

template <class F>
void BoxGrid::QueryAnyOrder(const b2AABB& box, F&& fn) const {
    Cell lo{}, hi{};
    if (boxes_ == nullptr || !dense_ || !Range(box, lo, hi) || lo.x > spanLo_.x || lo.y > spanLo_.y ||
        hi.x < spanHi_.x || hi.y < spanHi_.y) {
        return Query(box, fn);
    }
    const std::vector<b2AABB>& boxes = *boxes_;
    for (const std::uint32_t o : placed_) {
        if (Overlap(box, boxes[o])) fn(o);
    }
    for (const std::uint32_t o : big_) {
        if (Overlap(box, boxes[o])) fn(o);
    }
}

}  // namespace engine::physics_detail

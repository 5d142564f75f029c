#pragma once
// Private to the physics module: a uniform hash grid over boxes held in flat arrays, rebuilt in
// one pass whenever the boxes move. It pairs and finds the colliders of bodies that are not
// dynamic, most of which code moves every step (bullets, enemies, ships): rebuilding costs a
// few passes over the boxes, where a tree pays a removal and an insertion for every box that
// leaves its margin.
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine::physics_detail {

class BoxGrid {
public:
    // Rebuilds over `boxes`; a box's index is its id in the callbacks. Boxes that are not
    // finite are left out (they overlap nothing).
    void Build(const std::vector<b2AABB>& boxes);

    // Calls fn(i, j) once for every two boxes that overlap (edges included), i != j.
    template <class F>
    void ForEachPair(F&& fn) const;

    // Calls fn(i) once for every box that overlaps `box`.
    template <class F>
    void Query(const b2AABB& box, F&& fn) const;

private:
    struct Cell {
        std::int32_t x, y;
    };
    struct Item {
        std::uint32_t box;
        Cell cell;
    };
    // The cell range a box covers, or false when it covers too many cells (a huge box, kept
    // in `big_` and tested against everything).
    bool Range(const b2AABB& box, Cell& lo, Cell& hi) const;
    std::uint32_t Bucket(Cell c) const;
    static bool Overlap(const b2AABB& a, const b2AABB& b);

    const std::vector<b2AABB>* boxes_ = nullptr;
    float inverseCell_ = 1.0f;
    std::uint32_t mask_ = 0;
    std::vector<Cell> first_;             // per box: its lowest cell (a pair's owner cell test)
    std::vector<std::uint32_t> placed_;   // the boxes in cells, in no list of big ones
    std::vector<std::uint32_t> big_;
    std::vector<std::uint32_t> starts_;   // per bucket, into items_ (one past the end last)
    std::vector<Item> items_;             // grouped by bucket
    std::vector<Item> scratch_;
    std::vector<std::uint32_t> fill_;
};

template <class F>
void BoxGrid::ForEachPair(F&& fn) const {
    const std::vector<b2AABB>& boxes = *boxes_;
    // Two boxes share every cell their overlap covers; the pair is reported from the cell
    // holding the overlap's lowest corner only.
    for (std::size_t b = 0; b + 1 < starts_.size(); ++b) {
        for (std::uint32_t i = starts_[b]; i < starts_[b + 1]; ++i) {
            const Item& p = items_[i];
            const Cell& fp = first_[p.box];
            for (std::uint32_t j = i + 1; j < starts_[b + 1]; ++j) {
                const Item& q = items_[j];
                if (q.cell.x != p.cell.x || q.cell.y != p.cell.y) continue;  // another cell
                const Cell& fq = first_[q.box];
                if (std::max(fp.x, fq.x) != p.cell.x || std::max(fp.y, fq.y) != p.cell.y) continue;
                if (Overlap(boxes[p.box], boxes[q.box])) fn(p.box, q.box);
            }
        }
    }
    for (std::size_t k = 0; k < big_.size(); ++k) {
        const std::uint32_t a = big_[k];
        for (const std::uint32_t o : placed_) {
            if (Overlap(boxes[a], boxes[o])) fn(a, o);
        }
        for (std::size_t m = k + 1; m < big_.size(); ++m) {
            if (Overlap(boxes[a], boxes[big_[m]])) fn(a, big_[m]);
        }
    }
}

template <class F>
void BoxGrid::Query(const b2AABB& box, F&& fn) const {
    if (boxes_ == nullptr) return;
    const std::vector<b2AABB>& boxes = *boxes_;
    Cell lo, hi;
    const bool few = Range(box, lo, hi) &&
                     (std::int64_t{hi.x} - lo.x + 1) * (std::int64_t{hi.y} - lo.y + 1) <=
                         static_cast<std::int64_t>(placed_.size());
    if (!few) {
        for (const std::uint32_t o : placed_) {
            if (Overlap(box, boxes[o])) fn(o);
        }
    } else {
        for (std::int32_t y = lo.y; y <= hi.y; ++y) {
            for (std::int32_t x = lo.x; x <= hi.x; ++x) {
                const std::uint32_t b = Bucket({x, y});
                for (std::uint32_t i = starts_[b]; i < starts_[b + 1]; ++i) {
                    const Item& p = items_[i];
                    if (p.cell.x != x || p.cell.y != y) continue;
                    // Once per box: from the first cell the box and the query share.
                    const Cell& f = first_[p.box];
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

}  // namespace engine::physics_detail

#include "engine/physics/grid.h"
#include "engine/physics/grid_wide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using engine::physics_detail::BoxGrid;

bool Overlaps(const b2AABB& a, const b2AABB& b) {
    return a.lowerBound.x <= b.upperBound.x && b.lowerBound.x <= a.upperBound.x &&
           a.lowerBound.y <= b.upperBound.y && b.lowerBound.y <= a.upperBound.y;
}

bool Finite(const b2AABB& b) {
    return std::isfinite(b.lowerBound.x) && std::isfinite(b.upperBound.x) &&
           std::isfinite(b.lowerBound.y) && std::isfinite(b.upperBound.y);
}

// A crowd of small boxes of three kinds, some sharing cells, some on cell edges, with one box
// too big for the cells and one that is not finite. Packed, its cells are few enough to get a
// bucket each; one box far out makes the grid hash its cells instead.
struct Crowd {
    std::vector<b2AABB> boxes;
    std::vector<std::uint8_t> kinds;
    BoxGrid::PairTable table{};

    explicit Crowd(bool farBox = false) {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> at(-5.0f, 5.0f), size(0.05f, 0.6f);
        for (int i = 0; i < 600; ++i) {
            const float x = at(random), y = at(random), w = size(random), h = size(random);
            boxes.push_back({{x, y}, {x + w, y + h}});
            kinds.push_back(static_cast<std::uint8_t>(i % 3));
        }
        boxes.push_back({{-1.0f, -1.0f}, {1.0f, 1.0f}});  // touches edge to edge with the next
        kinds.push_back(1);
        boxes.push_back({{1.0f, -0.5f}, {1.2f, 0.5f}});
        kinds.push_back(0);
        boxes.push_back({{-4.0f, -4.0f}, {4.0f, 4.0f}});  // covers far more cells than allowed
        kinds.push_back(2);
        // Two points past the grid's cell indices (no size, so the cells stay as they are),
        // which still meet each other and the queries.
        boxes.push_back({{3.0e9f, 3.0e9f}, {3.0e9f, 3.0e9f}});
        kinds.push_back(0);
        boxes.push_back({{3.0e9f, 3.0e9f}, {3.0e9f, 3.0e9f}});
        kinds.push_back(2);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        boxes.push_back({{nan, 0.0f}, {1.0f, 1.0f}});
        kinds.push_back(1);
        if (farBox) {
            boxes.push_back({{900.0f, 900.0f}, {900.3f, 900.3f}});
            kinds.push_back(0);
        }
        // Kind 0 pairs with 1 and 2, kind 2 with itself; kind 1 never with itself.
        table[0] = 0b110;
        table[1] = 0b001;
        table[2] = 0b101;
    }
    bool Pairs(std::uint32_t i, std::uint32_t j) const {
        return (table[kinds[i]] >> kinds[j]) & 1u;
    }
};

TEST(BoxGridPairs, FindsEveryOverlapOfPairingKindsOnce) {
    for (const bool farBox : {false, true}) {
        SCOPED_TRACE(farBox ? "hashed" : "packed");
        const Crowd crowd(farBox);
        BoxGrid grid;
        grid.Build(crowd.boxes, crowd.kinds);
        std::set<std::pair<std::uint32_t, std::uint32_t>> found;
        grid.ForEachPair(crowd.table, [&](std::uint32_t i, std::uint32_t j) {
            EXPECT_NE(i, j);
            EXPECT_TRUE(found.insert({std::min(i, j), std::max(i, j)}).second) << i << " " << j;
        });
        std::set<std::pair<std::uint32_t, std::uint32_t>> expected;
        for (std::uint32_t i = 0; i < crowd.boxes.size(); ++i) {
            for (std::uint32_t j = i + 1; j < crowd.boxes.size(); ++j) {
                if (Finite(crowd.boxes[i]) && Finite(crowd.boxes[j]) && crowd.Pairs(i, j) &&
                    Overlaps(crowd.boxes[i], crowd.boxes[j])) {
                    expected.insert({i, j});
                }
            }
        }
        EXPECT_EQ(found, expected);
        EXPECT_TRUE(found.count({600, 601}));  // boxes that only share an edge overlap
        EXPECT_TRUE(found.count({603, 604}));
    }
}

TEST(BoxGridPairs, SameBoxesGiveTheSameOrderAfterARebuild) {
    Crowd crowd;
    BoxGrid grid;
    auto order = [&] {
        grid.Build(crowd.boxes, crowd.kinds);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
        grid.ForEachPair(crowd.table, [&](std::uint32_t i, std::uint32_t j) {
            pairs.push_back({i, j});
        });
        return pairs;
    };
    const auto first = order();
    // A rebuild over other boxes in between leaves nothing behind.
    std::swap(crowd.boxes[3], crowd.boxes[400]);
    order();
    std::swap(crowd.boxes[3], crowd.boxes[400]);
    EXPECT_EQ(order(), first);
}

// A grid built again and again over boxes that move keeps the buckets of the boxes that stayed in
// their cells: each build must still answer exactly as a grid built afresh over the same boxes,
// pairs and queries in the same order. The crowd drifts a little each build (a few boxes change
// cells), now and then a box changes size (so every cell changes size a little), leaves the
// span, jumps far, changes kind, or every box moves at once.
TEST(BoxGridPairs, ARebuildOverMovedBoxesAnswersAsAFreshGrid) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> at(-4.0f, 4.0f), size(0.2f, 0.5f), drift(-0.03f, 0.03f);
    std::vector<b2AABB> boxes;
    std::vector<std::uint8_t> kinds;
    for (int i = 0; i < 300; ++i) {
        const float x = at(random), y = at(random), s = size(random);
        boxes.push_back({{x, y}, {x + s, y + s}});
        kinds.push_back(static_cast<std::uint8_t>(i % 5 == 0 ? 1 : i % 7 == 0 ? 2 : 0));
    }
    BoxGrid::PairTable table{};
    table[0] = 0b110;
    table[1] = 0b011;
    table[2] = 0b101;
    auto answers = [&](const BoxGrid& grid) {
        std::vector<std::uint32_t> out;
        grid.ForEachPair(table, [&](std::uint32_t i, std::uint32_t j) { out.insert(out.end(), {i, j}); });
        for (const b2AABB& q : {b2AABB{{-1.0f, -1.0f}, {0.5f, 0.7f}}, b2AABB{{2.0f, -3.5f}, {2.1f, -3.4f}}}) {
            out.push_back(~0u);
            grid.Query(q, [&](std::uint32_t i) { out.push_back(i); });
        }
        return out;
    };
    auto move = [&](std::size_t i, float dx, float dy) {
        boxes[i].lowerBound += b2Vec2(dx, dy);
        boxes[i].upperBound += b2Vec2(dx, dy);
    };
    BoxGrid kept;
    for (int build = 0; build < 120; ++build) {
        SCOPED_TRACE(build);
        for (std::size_t i = 0; i < boxes.size(); ++i) move(i, drift(random), drift(random));
        const std::size_t one = static_cast<std::size_t>(build * 37) % boxes.size();
        switch (build % 10) {
            case 3: boxes[one].upperBound.x += 0.1f; break;  // every box's cells a little larger
            case 5: move(one, 0.0f, -5.0f); break;          // out of the span
            case 6: move(one, 0.0f, 5.0f); break;           // back in
            case 7: kinds[one] = static_cast<std::uint8_t>((kinds[one] + 1) % 3); break;
            case 8: if (build % 40 == 8) for (std::size_t i = 0; i < boxes.size(); ++i) move(i, 0.3f, 0.2f); break;
            case 9: std::swap(boxes[one], boxes[(one + 150) % boxes.size()]); break;  // far jumps
            default: break;
        }
        kept.Build(boxes, kinds);
        BoxGrid fresh;
        fresh.Build(boxes, kinds);
        ASSERT_EQ(answers(kept), answers(fresh));
    }
}

// Pairs found through the boxes of a few kinds alone are ForEachPair's, in its order, for each
// set of kinds that holds a side of every pair the table allows: packed and hashed cells, a box
// too big for the cells, points beyond the cell indices, boxes that only share an edge.
TEST(BoxGridPairs, PairsThroughAFewKindsComeInTheWalksOrder) {
    using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    for (const bool farBox : {false, true}) {
        SCOPED_TRACE(farBox ? "hashed" : "packed");
        const Crowd crowd(farBox);
        BoxGrid full;
        full.Build(crowd.boxes, crowd.kinds);
        Pairs expected;
        full.ForEachPair(crowd.table, [&](std::uint32_t i, std::uint32_t j) { expected.push_back({i, j}); });
        BoxGrid::Sizes sizes;
        for (const b2AABB& b : crowd.boxes) sizes.Add(b);
        // Kind 2 pairs with itself, so every such set holds it, and kind 0 or 1.
        for (const std::uint64_t few : {0b101u, 0b110u, 0b111u}) {
            SCOPED_TRACE(few);
            BoxGrid laid;
            laid.Layout(crowd.boxes, crowd.kinds, sizes);
            Pairs found;
            auto keep = [&](std::uint32_t i, std::uint32_t j) { found.push_back({i, j}); };
            // Refused, with nothing found, while more boxes of other kinds are near the few
            // than allowed (with every kind among the few, there are none).
            if (few != 0b111u) {
                EXPECT_FALSE(laid.ForEachPairWith(crowd.table, few, 10, keep));
                EXPECT_TRUE(found.empty());
            }
            EXPECT_TRUE(laid.ForEachPairWith(crowd.table, few, crowd.boxes.size(), keep));
            EXPECT_EQ(found, expected);
            EXPECT_FALSE(laid.filled());
        }
    }
}

// A grid laid out at every step but filled only now and then (the steps between find their
// pairs through a few kinds) still patches its last fill into exactly a fresh grid, and the
// steps between find a fresh grid's pairs in its order, as the boxes drift, one jumps out of
// the span and back, and one changes kind.
TEST(BoxGridPairs, LayoutsBetweenFillsAnswerAsAFreshGrid) {
    std::mt19937 random(13);
    std::uniform_real_distribution<float> at(-4.0f, 4.0f), size(0.2f, 0.5f), drift(-0.02f, 0.02f);
    std::vector<b2AABB> boxes;
    std::vector<std::uint8_t> kinds;
    for (int i = 0; i < 400; ++i) {
        const float x = at(random), y = at(random), s = size(random);
        boxes.push_back({{x, y}, {x + s, y + s}});
        kinds.push_back(static_cast<std::uint8_t>(i % 40 == 0 ? 1 : i % 50 == 0 ? 2 : 0));
    }
    // The crowd (kind 0) pairs with the others, never with itself; kind 2 pairs with itself.
    BoxGrid::PairTable table{};
    table[0] = 0b110;
    table[1] = 0b101;
    table[2] = 0b111;
    auto pairsOf = [&](BoxGrid& grid, bool few) {
        std::vector<std::uint32_t> out;
        auto keep = [&](std::uint32_t i, std::uint32_t j) { out.insert(out.end(), {i, j}); };
        if (few) {
            EXPECT_TRUE(grid.ForEachPairWith(table, 0b110u, boxes.size(), keep));
        } else {
            grid.ForEachPair(table, keep);
        }
        return out;
    };
    BoxGrid kept;
    for (int build = 0; build < 90; ++build) {
        SCOPED_TRACE(build);
        for (b2AABB& b : boxes) {
            const b2Vec2 d(drift(random), drift(random));
            b.lowerBound += d;
            b.upperBound += d;
        }
        const std::size_t one = static_cast<std::size_t>(build / 15 * 37) % boxes.size();
        const float jump = build % 15 == 4 ? -6.0f : build % 15 == 9 ? 6.0f : 0.0f;
        boxes[one].lowerBound.y += jump;
        boxes[one].upperBound.y += jump;
        if (build % 30 == 20) kinds[one] = kinds[one] == 0 ? 1 : 0;
        BoxGrid::Sizes sizes;
        for (const b2AABB& b : boxes) sizes.Add(b);
        kept.Layout(boxes, kinds, sizes);
        BoxGrid fresh;
        fresh.Build(boxes, kinds);
        if (build % 4 == 3) {
            kept.Fill();
            ASSERT_EQ(pairsOf(kept, false), pairsOf(fresh, false));
            std::vector<std::uint32_t> keptFound, freshFound;
            const b2AABB q{{-1.0f, -1.0f}, {0.5f, 0.7f}};
            kept.Query(q, [&](std::uint32_t i) { keptFound.push_back(i); });
            fresh.Query(q, [&](std::uint32_t i) { freshFound.push_back(i); });
            ASSERT_EQ(keptFound, freshFound);
        } else {
            ASSERT_EQ(pairsOf(kept, true), pairsOf(fresh, false));
        }
    }
}

// Every wide form the CPU runs agrees with the scalar cell indices on every coordinate, both
// floor the exact product, and both say alike which coordinates are finite and which stay
// within the indices: cell edges, either side of zero, tiny and huge values, infinities and
// NaN. An odd number of boxes leaves each form a tail for the scalar form.
TEST(BoxGridCells, WideAndScalarIndicesAgree) {
    using engine::physics_detail::CellLanes;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min();
    std::vector<float> coords = {0.0f, -0.0f, 1.0f, -1.0f, 0.7299f, -0.7299f, 2.74f, -2.74f,
                                 denormal, -denormal, 1e-30f, -1e-30f, 3.0e8f, -3.0e8f, 1.0e9f,
                                 -1.0e9f, inf, -inf, nan, 5.0f, 123.456f, -99.99f, 0.5f, -0.5f,
                                 -nan, 2.0e5f, -2.0e5f, 268435455.0f};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> any(-50.0f, 50.0f);
    while (coords.size() < 4 * 67) coords.push_back(any(random));
    const std::size_t boxes = coords.size() / 4;
    for (const float cell : {1.37f, 0.5f, 3.0f, 1e-3f}) {
        SCOPED_TRACE(cell);
        const double inverse = static_cast<float>(1.0 / cell);
        std::vector<std::int32_t> cells(coords.size());
        std::vector<std::uint8_t> finite(boxes), inside(boxes);
        BoxGrid::CellIndices(coords.data(), boxes, inverse, cells.data(), finite.data(), inside.data());
        for (std::size_t i = 0; i < coords.size(); ++i) {
            const bool isFinite = (finite[i / 4] >> (i % 4)) & 1u;
            const bool isInside = (inside[i / 4] >> (i % 4)) & 1u;
            EXPECT_EQ(isFinite, std::isfinite(coords[i])) << coords[i];
            const long double exact = std::floor(static_cast<long double>(coords[i]) * inverse);
            const bool within = std::isfinite(coords[i]) && std::fabs(exact) <= BoxGrid::kMaxIndex;
            EXPECT_EQ(isInside, within) << coords[i];
            if (isInside) {
                EXPECT_EQ(cells[i], static_cast<std::int32_t>(exact)) << coords[i];
            }
        }
        for (const CellLanes lanes : {CellLanes::Sixteen, CellLanes::Eight}) {
            if (!engine::physics_detail::CellLanesAvailable(lanes)) continue;
            SCOPED_TRACE(lanes == CellLanes::Sixteen ? "sixteen lanes" : "eight lanes");
            std::vector<std::int32_t> wideCells(coords.size());
            std::vector<std::uint8_t> wideFinite(boxes), wideInside(boxes);
            const std::size_t done = engine::physics_detail::WideCellIndices(
                lanes, coords.data(), boxes, inverse, BoxGrid::kMaxIndex, wideCells.data(), wideFinite.data(),
                wideInside.data());
            ASSERT_GT(done, boxes - 4);
            ASSERT_LE(done, boxes);
            BoxGrid::CellIndices(coords.data() + 4 * done, boxes - done, inverse, wideCells.data() + 4 * done,
                                 wideFinite.data() + done, wideInside.data() + done);
            EXPECT_EQ(wideFinite, finite);
            EXPECT_EQ(wideInside, inside);
            for (std::size_t i = 0; i < coords.size(); ++i) {
                if ((inside[i / 4] >> (i % 4)) & 1u) {
                    EXPECT_EQ(wideCells[i], cells[i]) << coords[i];
                }
            }
        }
    }
}

TEST(BoxGridQuery, FindsEveryOverlappingBoxOnce) {
    for (const bool farBox : {false, true}) {
        SCOPED_TRACE(farBox ? "hashed" : "packed");
        const Crowd crowd(farBox);
        BoxGrid grid;
        grid.Build(crowd.boxes, crowd.kinds);
        const b2AABB queries[] = {{{0.2f, 0.2f}, {0.3f, 0.3f}},
                                  {{-3.0f, -2.0f}, {2.5f, 1.0f}},      // many cells
                                  {{-60.0f, -60.0f}, {60.0f, 60.0f}},  // more cells than boxes
                                  {{40.0f, 40.0f}, {41.0f, 41.0f}},    // far from every box
                                  {{2.9e9f, 2.9e9f}, {3.1e9f, 3.1e9f}}};  // beyond the cell indices
        for (const b2AABB& q : queries) {
            std::multiset<std::uint32_t> found;
            grid.Query(q, [&](std::uint32_t i) { found.insert(i); });
            std::multiset<std::uint32_t> expected;
            for (std::uint32_t i = 0; i < crowd.boxes.size(); ++i) {
                if (Finite(crowd.boxes[i]) && Overlaps(q, crowd.boxes[i])) expected.insert(i);
            }
            EXPECT_EQ(found, expected) << q.lowerBound.x;
        }
    }
}

}  // namespace

#pragma once
// Private to the render module: the one draw order (see renderer.h) as integer keys, so the
// renderers of a frame sort without float comparisons, and mostly in one pass.
#include <cstdint>
#include <vector>

namespace engine {
class Renderer;
}

namespace engine::detail {

// Compared in turn: `rank` (the sorting layer's place, then the order), `depth` (farther
// first), then `serial` (creation).
struct DrawOrderKey {
    std::uint64_t rank;
    std::uint32_t depth;
    std::uint64_t serial;
    Renderer* renderer;
};

inline bool DrawsBefore(const DrawOrderKey& a, const DrawOrderKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.serial < b.serial;
}

// The key of a renderer whose sorting layer has place `layer`, at depth `z`. Depths equal as
// floats (-0 and +0) get equal keys. False for a depth that is not a number: it compares
// with nothing, so no integer stands for it.
bool MakeDrawOrderKey(int layer, int order, float z, std::uint64_t serial, Renderer* renderer,
                      DrawOrderKey& key);

// Sorts keys of distinct serials into the draw order; false when they were in it already.
// Keys made in the latest frame's draw order mostly are, but for the renderers switched on
// since, at the end: the longest sorted start is kept and the rest sorted and merged into it
// (through `scratch`, which keeps its capacity for the next frame).
bool SortDrawOrder(std::vector<DrawOrderKey>& keys, std::vector<DrawOrderKey>& scratch);

}  // namespace engine::detail

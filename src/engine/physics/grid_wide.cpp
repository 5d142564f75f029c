// Picks the wide cell-index form; the forms live in files compiled for their instructions.
#include "engine/physics/grid_wide.h"

namespace engine::physics_detail {

// Maps each form to its own run-time check and kernel; the choice is not stored here, so the
// caller passes it back with each batch.
bool CellLanesAvailable(CellLanes lanes) {
    switch (lanes) {
        case CellLanes::Sixteen: return SixteenLanesRun();
        case CellLanes::Eight: return EightLanesRun();
    }
    return false;
}

std::optional<CellLanes> WidestCellLanes() {
    // Tried widest first, since the first available form wins.
    for (const CellLanes lanes : {CellLanes::Sixteen, CellLanes::Eight}) {
        if (CellLanesAvailable(lanes)) return lanes;
    }
    return std::nullopt;
}

// Availability is not checked again here. Of 7 boxes, the sixteen-lane form does 4 and the
// eight-lane form 6.
std::size_t WideCellIndices(CellLanes lanes, const float* coords, std::size_t boxes, double inverse,
                            std::int32_t maxIndex, std::int32_t* cells, std::uint8_t* finite,
                            std::uint8_t* inside) {
    switch (lanes) {
        case CellLanes::Sixteen:
            return SixteenLaneCellIndices(coords, boxes, inverse, maxIndex, cells, finite, inside);
        case CellLanes::Eight:
            return EightLaneCellIndices(coords, boxes, inverse, maxIndex, cells, finite, inside);
    }
    // Zero boxes done leaves them all to the caller.
    return 0;
}

}  // namespace engine::physics_detail

#pragma once
// Private to the physics module: the grid's cell indices, many box coordinates at a time, in
// the widest form the CPU runs (picked at run time). Box2D's types stay out of here (see
// grid_wide16.cpp).
#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine::physics_detail {

// The wide forms, by the coordinates one instruction works on: AVX-512 and AVX2.
enum class CellLanes : std::uint8_t { Sixteen, Eight };

// Whether this CPU runs the form.
bool CellLanesAvailable(CellLanes lanes);
// The widest form this CPU runs; none leaves every box to the scalar form.
std::optional<CellLanes> WidestCellLanes();

// For boxes given as four floats each (lower x, lower y, upper x, upper y), from the first:
// each coordinate's cell index, the floor of v * inverse, into `cells` (four per box, in the
// same order), and per box a bit per coordinate (bit k for the box's k-th float) in `finite`
// (the coordinate is finite) and in `inside` (v * inverse lies within 2 * maxIndex of 0 and
// its floor within maxIndex). Each form works whole groups of its own size (the sixteen-lane
// one four boxes, the eight-lane one two) and returns how many boxes it did; the rest is the
// caller's. `lanes` must be available.
std::size_t WideCellIndices(CellLanes lanes, const float* coords, std::size_t boxes, double inverse,
                            std::int32_t maxIndex, std::int32_t* cells, std::uint8_t* finite,
                            std::uint8_t* inside);

// The forms themselves, each in a file compiled for its instructions (never available where
// the target is not x86-64).
bool SixteenLanesRun();
bool EightLanesRun();
std::size_t SixteenLaneCellIndices(const float* coords, std::size_t boxes, double inverse,
                                   std::int32_t maxIndex, std::int32_t* cells, std::uint8_t* finite,
                                   std::uint8_t* inside);
std::size_t EightLaneCellIndices(const float* coords, std::size_t boxes, double inverse,
                                 std::int32_t maxIndex, std::int32_t* cells, std::uint8_t* finite,
                                 std::uint8_t* inside);

}  // namespace engine::physics_detail

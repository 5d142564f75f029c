#pragma once
// Private to the physics module: the grid's cell indices, sixteen box coordinates at a time
// with AVX-512 where the CPU has it. Box2D's types stay out of here (see grid_wide.cpp).
#include <cstddef>
#include <cstdint>

namespace engine::physics_detail {

// Whether this CPU runs WideCellIndices.
bool WideCellIndicesAvailable();

// For boxes given as four floats each (lower x, lower y, upper x, upper y), from the first:
// each coordinate's cell index, the floor of v * inverse, into `cells` (four per box, in the
// same order), and per box a bit per coordinate (bit k for the box's k-th float) in `finite`
// (the coordinate is finite) and in `inside` (v * inverse lies within 2 * maxIndex of 0 and
// its floor within maxIndex). Works whole groups of four boxes and returns how many boxes it
// did; the rest is the caller's.
std::size_t WideCellIndices(const float* coords, std::size_t boxes, double inverse,
                            std::int32_t maxIndex, std::int32_t* cells, std::uint8_t* finite,
                            std::uint8_t* inside);

}  // namespace engine::physics_detail

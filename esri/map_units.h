#pragma once

#include "geometry.h"

#include <cstddef>
#include <cstdint>

namespace quenby {

// A file coordinate in map units: x * 1,000,000 formed with a 64-bit significand, rounded
// once to nearest (ties to even) as a 64-bit integer, of which the low 32 bits are kept.
// Throws EInvalidOp for NaN, infinities and products outside the 64-bit range.
std::int32_t ToMapUnits(double x);

// Converts count points given as little-endian (x, y) double pairs, as the main file stores
// them, into out. Same rule and errors as ToMapUnits; results are identical.
void PointsToMapUnits(const std::byte* xy, std::size_t count, TPoint* out);

} // namespace quenby

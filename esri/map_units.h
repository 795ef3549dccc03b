#pragma once

#include <cstdint>

namespace quenby {

// A file coordinate in map units: x * 1,000,000 formed with a 64-bit significand, rounded
// once to nearest (ties to even) as a 64-bit integer, of which the low 32 bits are kept.
// Throws EInvalidOp for NaN, infinities and products outside the 64-bit range.
std::int32_t ToMapUnits(double x);

} // namespace quenby

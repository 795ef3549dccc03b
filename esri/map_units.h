#pragma once

#include "geometry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace quenby {

namespace map_units_detail {

// Throws EInvalidOp unless x's product is exactly -2^63, the one valid result that looks
// like the "integer indefinite" value.
void CheckIndefinite(double x);

} // namespace map_units_detail

// A file coordinate in map units: x * 1,000,000 formed with a 64-bit significand, rounded
// once to nearest (ties to even) as a 64-bit integer, of which the low 32 bits are kept.
// Throws EInvalidOp for NaN, infinities and products outside the 64-bit range.
// Inline because loading converts every coordinate of a file through it.
inline std::int32_t ToMapUnits(double x)
{
    constexpr std::int64_t indefinite = std::numeric_limits<std::int64_t>::min();
    // The product needs the x87 64-bit significand: a double product would round twice.
    const long double product = static_cast<long double>(x) * 1000000.0L;
    std::int64_t rounded;
#if defined(__x86_64__) || defined(__i386__)
    // fistp rounds with the FPU's mode, round-to-nearest-even. NaN, infinities and results
    // outside the 64-bit range all come out as the "integer indefinite" value, the minimum.
    __asm__("fistpll %0" : "=m"(rounded) : "t"(product) : "st");
#else
    const long double whole = std::nearbyintl(product);
    rounded = whole >= -0x1p63L && whole < 0x1p63L ? static_cast<std::int64_t>(whole) : indefinite;
#endif
    if (rounded == indefinite) [[unlikely]]
        map_units_detail::CheckIndefinite(x);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(rounded)));
}

// Converts count points given as little-endian (x, y) double pairs, as the main file stores
// them, into out. Same rule and errors as ToMapUnits.
void PointsToMapUnits(const std::byte* xy, std::size_t count, TPoint* out);

} // namespace quenby

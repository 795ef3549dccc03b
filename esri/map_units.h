#pragma once

#include "geometry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace quenby {

namespace map_units_detail {

constexpr std::int64_t Indefinite = std::numeric_limits<std::int64_t>::min();

// x * factor formed with a 64-bit significand and rounded once to nearest (ties to even) as a
// 64-bit integer; Indefinite for NaN, infinities and products outside the 64-bit range. The
// factors, powers of ten up to 10^6, are exact in a float, which the x87 multiplies by straight
// from memory.
inline std::int64_t RoundedProduct(double x, float factor)
{
    // The product needs the x87 64-bit significand: a double product would round twice.
    const long double product = static_cast<long double>(x) * static_cast<long double>(factor);
    std::int64_t rounded;
#if defined(__x86_64__) || defined(__i386__)
    // fistp rounds with the FPU's mode, round-to-nearest-even. NaN, infinities and results
    // outside the 64-bit range all come out as the "integer indefinite" value, the minimum.
    __asm__("fistpll %0" : "=m"(rounded) : "t"(product) : "st");
#else
    const long double whole = std::nearbyintl(product);
    rounded = whole >= -0x1p63L && whole < 0x1p63L ? static_cast<std::int64_t>(whole) : Indefinite;
#endif
    return rounded;
}

#if defined(__x86_64__) || defined(__i386__)
// x * factor as RoundedProduct forms it, rounded straight to a 32-bit integer. A value that does
// not fit (or no number) raises the x87 "invalid" flag and gives rubbish.
inline std::int32_t Rounded32(double x, float factor)
{
    const long double product = static_cast<long double>(x) * static_cast<long double>(factor);
    std::int32_t rounded;
    __asm__("fistpl %0" : "=m"(rounded) : "t"(product) : "st");
    return rounded;
}

// Whether the x87 "invalid" flag is up, clearing it when it is. It stays up once raised, so a
// run of roundings raises it at most once and is read once, after all of them: after the
// stores of their results (the "memory" clobber), or after a value made from every one of them.
inline bool TakeInvalidFlag()
{
    std::uint16_t status;
    __asm__ volatile("fnstsw %0" : "=a"(status) : : "memory");
    if ((status & 1) == 0) [[likely]]
        return false;
    __asm__ volatile("fnclex");
    return true;
}

inline bool TakeInvalidFlag(std::uint64_t& after)
{
    std::uint16_t status;
    __asm__ volatile("fnstsw %0" : "=a"(status), "+r"(after) : : "memory");
    if ((status & 1) == 0) [[likely]]
        return false;
    __asm__ volatile("fnclex");
    return true;
}

// Lowers the x87 "invalid" flag.
inline void ClearInvalidFlag()
{
    __asm__ volatile("fnclex");
}
#endif

// Throws EInvalidOp unless x's product with factor is exactly -2^63, the one valid result that
// looks like the "integer indefinite" value.
void CheckIndefinite(double x, float factor);

inline std::int32_t LowBits(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

} // namespace map_units_detail

// The exponent k of the factor 10^k that turns file coordinates into map units by default: a
// map unit is a millionth of the file's unit.
constexpr int DefaultCoordinateExponent = 6;

// 10^exponent, exactly, for exponent 0..6.
float CoordinateFactor(int exponent);

// A file coordinate in map units: x * 1,000,000 formed with a 64-bit significand, rounded
// once to nearest (ties to even) as a 64-bit integer, of which the low 32 bits are kept.
// Throws EInvalidOp for NaN, infinities and products outside the 64-bit range.
// Inline because loading converts every coordinate of a file through it.
inline std::int32_t ToMapUnits(double x)
{
    const std::int64_t rounded = map_units_detail::RoundedProduct(x, 1e6f);
    if (rounded == map_units_detail::Indefinite) [[unlikely]]
        map_units_detail::CheckIndefinite(x, 1e6f);
    return map_units_detail::LowBits(rounded);
}

} // namespace quenby

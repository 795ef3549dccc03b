#pragma once

#include "geometry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The conversion of one load: the rule of ToMapUnits with the factor 10^exponent, noting on the
// way whether any rounded value fell outside the 32-bit range (and so wrapped).
//
// A load that is to fit its coordinates to the map units converts once with the default factor
// while also noting the least and greatest coordinate (measuring). If nothing wrapped, that
// conversion stands; otherwise FittingExponent() gives the factor to convert again with. While
// measuring, a product outside the 64-bit range is noted as wrapping instead of refused: the
// conversion that stands refuses it if it is still out of range at its own factor.
class MapUnitConversion {
public:
    explicit MapUnitConversion(int exponent = DefaultCoordinateExponent, bool measuring = false);

    int Exponent() const { return exponent_; }
    bool Measuring() const { return measuring_; }

    // One value. Throws EInvalidOp as ToMapUnits does (but for products outside the 64-bit
    // range while measuring).
    std::int32_t Convert(double x)
    {
        if (measuring_) [[unlikely]]
            Measure(x, least_, greatest_);
        const std::int64_t rounded = map_units_detail::RoundedProduct(x, factor_);
        if (rounded == map_units_detail::Indefinite) [[unlikely]]
            return ConvertIndefinite(x);
        outside_ |= Offset(rounded);
        return map_units_detail::LowBits(rounded);
    }

    // count (x, y) pairs of little-endian doubles, as the main file stores them, into out.
    // Inline: loading converts every point of a file here. The loop calls nothing, so that the
    // factor stays on the FPU's stack and the checks in registers; the rare values that need
    // more care (errors, -2^63, measuring) send the whole run through Convert afterwards.
    void ConvertPoints(const std::byte* xy, std::size_t count, TPoint* out)
    {
        if (measuring_) [[unlikely]] {
            ConvertPointsCarefully(xy, count, out);
            return;
        }
        const float factor = factor_;
        std::uint64_t outside = 0;
        bool indefinite = false;
        for (std::size_t i = 0; i < count; ++i) {
            double pair[2];
            std::memcpy(pair, xy + 16 * i, sizeof pair);
            const std::int64_t x = map_units_detail::RoundedProduct(pair[0], factor);
            const std::int64_t y = map_units_detail::RoundedProduct(pair[1], factor);
            indefinite |= (x == map_units_detail::Indefinite) | (y == map_units_detail::Indefinite);
            outside |= Offset(x) | Offset(y);
            out[i] = {map_units_detail::LowBits(x), map_units_detail::LowBits(y)};
        }
        if (indefinite) [[unlikely]]
            ConvertPointsCarefully(xy, count, out);
        outside_ |= outside;
    }

    // Some value converted so far lies outside the 32-bit range: the map wraps.
    bool Wrapped() const { return (outside_ >> 32) != 0 || outOfRange_; }
    // The largest exponent from 6 down to 0 at which every coordinate measured so far becomes a
    // value inside the 32-bit range; 0 when none does.
    int FittingExponent() const;

private:
    // Rounded values inside the 32-bit range, offset by 2^31, lie below 2^32: OR-ing the offset
    // values together leaves the high half zero exactly when every value fits. An addition and
    // an OR per coordinate keep the check out of the load's way.
    static std::uint64_t Offset(std::int64_t rounded)
    {
        return static_cast<std::uint64_t>(rounded) + (std::uint64_t{1} << 31);
    }
    static void Measure(double x, double& least, double& greatest)
    {
        least = x < least ? x : least;
        greatest = x > greatest ? x : greatest;
    }
    // x whose product came out as the integer indefinite value: throws, or notes it as
    // wrapping (exactly -2^63, or out of range while measuring) and gives its low bits.
    std::int32_t ConvertIndefinite(double x);
    bool FitsAt(int exponent) const;

    // Every value through Convert.
    void ConvertPointsCarefully(const std::byte* xy, std::size_t count, TPoint* out);

    int exponent_;
    float factor_;
    bool measuring_;
    std::uint64_t outside_ = 0; // offset values OR-ed together
    bool outOfRange_ = false;   // a product outside the 64-bit range, while measuring
    double least_ = std::numeric_limits<double>::infinity();
    double greatest_ = -std::numeric_limits<double>::infinity();
};

} // namespace quenby

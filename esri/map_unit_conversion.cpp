/*
 * Handles the conversion's rare cases and the questions asked once values have been converted.
 * Careful runs go value by value through ConvertOnAxis, which also notes the period that Folded
 * later compares. FittingExponent works only from the least and greatest values gathered while
 * measuring.
 */
#include "map_unit_conversion.h"

#include "load_errors.h"

#include <cmath>

namespace quenby {

// factor_ is computed from the clamped exponent_, so exponent_ must stay declared before it.
MapUnitConversion::MapUnitConversion(int exponent, bool measuring)
    : exponent_(exponent < 0 ? 0 : exponent > DefaultCoordinateExponent ? DefaultCoordinateExponent : exponent),
      factor_(CoordinateFactor(exponent_)),
      measuring_(measuring)
{
#if defined(__x86_64__) || defined(__i386__)
    map_units_detail::ClearInvalidFlag(); // whatever raised it before is none of this conversion's
#endif
}

std::int32_t MapUnitConversion::ConvertIndefinite(double x)
{
    const long double product = static_cast<long double>(x) * static_cast<long double>(factor_);
    if (product == -0x1p63L) {
        outside_ |= Offset(map_units_detail::Indefinite);
        return map_units_detail::LowBits(map_units_detail::Indefinite);
    }
    if (!measuring_ || !std::isfinite(x))
        throw EInvalidOp();
    outOfRange_ = true;
#if defined(__x86_64__) || defined(__i386__)
    // Left up, the flag would make the next ConvertNarrow reject a run that fits.
    map_units_detail::ClearInvalidFlag();
#endif
    return 0;
}

std::int32_t MapUnitConversion::ConvertOnAxis(int axis, double v)
{
    const std::int32_t converted = Convert(v);
    // Rounded again because Convert returns only the low 32 bits, which no longer tell the period.
    const std::int64_t rounded = map_units_detail::RoundedProduct(v, factor_);
    if (rounded == map_units_detail::Indefinite) {
#if defined(__x86_64__) || defined(__i386__)
        map_units_detail::ClearInvalidFlag(); // Convert has dealt with it
#endif
        return converted;
    }
    NotePeriods(axis, Offset(rounded), Offset(rounded));
    return converted;
}

bool MapUnitConversion::Folded() const
{
    if (outOfRange_)
        return true;
    for (int axis = 0; axis < 2; ++axis) {
        if (!periodsSeen_[axis])
            continue;
        // At 10^6, 3000 and 5000 both have the high half 1, so OR and AND agree; adding 7000, with
        // high half 2, makes them 3 and 0: folded.
        const std::uint64_t highest = periodsOr_[axis] >> 32;
        const std::uint64_t common = periodZeroSeen_ ? 0 : periodsAnd_[axis] >> 32;
        if (highest != common)
            return true;
    }
    return false;
}

void MapUnitConversion::ConvertPointsCarefully(const std::byte* xy, std::size_t count, TPoint* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        double pair[2];
        std::memcpy(pair, xy + 16 * i, sizeof pair);
        const std::int32_t x = ConvertOnAxis(0, pair[0]);
        out[i] = {x, ConvertOnAxis(1, pair[1])};
    }
#if defined(__x86_64__) || defined(__i386__)
    map_units_detail::ClearInvalidFlag(); // raised by values taken care of, such as -2^63
#endif
}

bool MapUnitConversion::FitsAt(int exponent) const
{
    // A NaN alone leaves both at their starting infinities, since its comparisons are false.
    if (least_ > greatest_)
        return true; // nothing measured
    // Rounding the product is monotonic: the least and greatest coordinates give the least
    // and greatest values.
    const float factor = CoordinateFactor(exponent);
    const std::int64_t low = map_units_detail::RoundedProduct(least_, factor);
    const std::int64_t high = map_units_detail::RoundedProduct(greatest_, factor);
    const auto fits = [](std::int64_t v) {
        return v != map_units_detail::Indefinite && v >= std::numeric_limits<std::int32_t>::min() &&
               v <= std::numeric_limits<std::int32_t>::max();
    };
    return fits(low) && fits(high);
}

int MapUnitConversion::FittingExponent() const
{
    // With 5000 as the greatest coordinate and 0 as the least, 10^6 gives 5,000,000,000, which is
    // too large, while 10^5 gives 500,000,000, so the result is 5.
    for (int exponent = DefaultCoordinateExponent; exponent > 0; --exponent)
        if (FitsAt(exponent))
            return exponent;
    return 0;
}

} // namespace quenby

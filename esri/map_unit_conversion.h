#pragma once

#include "geometry.h"
#include "map_units.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace quenby {

// The conversion of one load: the rule of ToMapUnits with the factor 10^exponent, noting on the
// way whether any rounded value fell outside the 32-bit range (and so wrapped).
//
// A load that is to fit its coordinates to the map units converts once with the default factor
// while also noting the least and greatest coordinate (measuring). If nothing wrapped, that
// conversion stands; otherwise FittingExponent() gives the factor to convert again with. While
// measuring, a product outside the 64-bit range is noted as wrapping instead of refused: the
// conversion that stands refuses it if it is still out of range at its own factor. A value that
// fits at 10^6 fits at every smaller factor, so only what does not fit needs measuring: runs of
// points that fit are not measured. Once the map is known to wrap, the values measured will be
// converted again and are only measured, not converted: they come out as rubbish (0).
//
// The x87 "invalid" exception must stay masked, as it is by default: the roundings rely on it
// raising its flag instead of a signal.
class MapUnitConversion {
public:
    explicit MapUnitConversion(int exponent = DefaultCoordinateExponent, bool measuring = false);

    int Exponent() const { return exponent_; }
    bool Measuring() const { return measuring_; }

    // One value. Throws EInvalidOp as ToMapUnits does (but for products outside the 64-bit
    // range while measuring). As cheap as ToMapUnits while the value fits: one test covers both
    // the value that wraps and the one that cannot be rounded.
    std::int32_t Convert(double x)
    {
        if (measuring_) [[unlikely]] {
            Measure(x, least_, greatest_);
            if (Wrapped())
                return 0; // only measured (class comment)
        }
        const std::int64_t rounded = map_units_detail::RoundedProduct(x, factor_);
        if ((Offset(rounded) >> 32) != 0) [[unlikely]] {
            if (rounded == map_units_detail::Indefinite) [[unlikely]]
                return ConvertIndefinite(x);
            outside_ |= Offset(rounded);
        }
        return map_units_detail::LowBits(rounded);
    }

    // One (x, y) pair of little-endian doubles, as the main file stores it: point files convert
    // every point here, with one test for the pair while it fits.
    TPoint ConvertPair(const std::byte* xy)
    {
        double pair[2];
        std::memcpy(pair, xy, sizeof pair);
        if (!measuring_) [[likely]] {
            const std::int64_t x = map_units_detail::RoundedProduct(pair[0], factor_);
            const std::int64_t y = map_units_detail::RoundedProduct(pair[1], factor_);
            if (((Offset(x) | Offset(y)) >> 32) == 0) [[likely]] {
                periodZeroSeen_ = true;
                return {map_units_detail::LowBits(x), map_units_detail::LowBits(y)};
            }
        }
        const std::int32_t x = ConvertOnAxis(0, pair[0]);
        return {x, ConvertOnAxis(1, pair[1])};
    }

    // count (x, y) pairs of little-endian doubles, as the main file stores them, into out.
    // Inline: loading converts every point of a file here.
    //
    // A run is first rounded straight to 32-bit integers, the x87 raising its "invalid" flag
    // for any value that does not fit: the map units are then those integers, nothing wraps and
    // nothing needs checking value by value. A run with a value that does not fit (and every
    // run once one has wrapped) is rounded to 64-bit integers, checked for wrapping and measured;
    // a run with a value that cannot be rounded at all goes through Convert value by value.
    // Reading the flag costs as much as converting a few values one by one: runs of fewer points
    // are converted value by value.
    void ConvertPoints(const std::byte* xy, std::size_t count, TPoint* out)
    {
        if (measuring_ && wide_) [[unlikely]] {
            MeasureOnly(xy, count, out);
            return;
        }
        if (count < ShortRun) {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = ConvertPair(xy + 16 * i);
            return;
        }
        if (!wide_ && ConvertNarrow(xy, count, out)) [[likely]]
            return;
        if (measuring_)
            ConvertWide<true>(xy, count, out);
        else
            ConvertWide<false>(xy, count, out);
    }

    // Some value converted so far lies outside the 32-bit range: the map wraps.
    bool Wrapped() const { return (outside_ >> 32) != 0 || outOfRange_; }
    // The points' X values, or their Y values, fall into more than one period of 2^32 map
    // units: the picture is folded. A map whose X values all wrap by one multiple of 2^32, and
    // its Y values by one multiple too, wraps but is shown whole, moved. (Record boxes do not
    // count: the points make the picture.)
    bool Folded() const;
    // The largest exponent from 6 down to 0 at which every coordinate measured so far becomes a
    // value inside the 32-bit range; 0 when none does.
    int FittingExponent() const;

private:
    static constexpr std::size_t ShortRun = 4;

    // Rounded values inside the 32-bit range, offset by 2^31, lie below 2^32: OR-ing the offset
    // values together leaves the high half zero exactly when every value fits.
    static std::uint64_t Offset(std::int64_t rounded)
    {
        return static_cast<std::uint64_t>(rounded) + (std::uint64_t{1} << 31);
    }
    static void Measure(double x, double& least, double& greatest)
    {
        least = x < least ? x : least;
        greatest = x > greatest ? x : greatest;
    }
    // x whose product came out as the integer indefinite value, as NaN, infinities and products
    // outside the 64-bit range do: throws, but for exactly -2^63 and, while measuring, products
    // outside the 64-bit range, which it notes as wrapping.
    std::int32_t ConvertIndefinite(double x);
    bool FitsAt(int exponent) const;

    // Rounds the run to 32-bit integers; false when a value did not fit (out then holds
    // rubbish for the wider conversion to overwrite).
    bool ConvertNarrow(const std::byte* xy, std::size_t count, TPoint* out)
    {
#if defined(__x86_64__) || defined(__i386__)
        // The loop calls nothing, so that the factor stays on the FPU's stack.
        const float factor = factor_;
        for (std::size_t i = 0; i < count; ++i) {
            double pair[2];
            std::memcpy(pair, xy + 16 * i, sizeof pair);
            out[i] = {map_units_detail::Rounded32(pair[0], factor), map_units_detail::Rounded32(pair[1], factor)};
        }
        // The stores above depend on every rounding, and the flag is read after them.
        const bool fitted = !map_units_detail::TakeInvalidFlag();
        periodZeroSeen_ |= fitted;
        return fitted;
#else
        (void)xy, (void)count, (void)out;
        return false;
#endif
    }

    // Rounds the run to 64-bit integers, notes whether any value wraps, and measures the run
    // when Measuring.
    template <bool Measuring>
    void ConvertWide(const std::byte* xy, std::size_t count, TPoint* out)
    {
        // Locals, not members, in the loop: the compiler keeps them in registers.
        const float factor = factor_;
        std::uint64_t outsideX = 0, outsideY = 0;
        std::uint64_t insideX = ~std::uint64_t{0}, insideY = ~std::uint64_t{0}; // AND of the offsets
        bool indefinite = false;
        // X and Y measured apart: two short chains of comparisons instead of one long one.
        double leastX = least_, greatestX = greatest_, leastY = least_, greatestY = greatest_;
        for (std::size_t i = 0; i < count; ++i) {
            double pair[2];
            std::memcpy(pair, xy + 16 * i, sizeof pair);
            if constexpr (Measuring) {
                Measure(pair[0], leastX, greatestX);
                Measure(pair[1], leastY, greatestY);
            }
            const std::int64_t x = map_units_detail::RoundedProduct(pair[0], factor);
            const std::int64_t y = map_units_detail::RoundedProduct(pair[1], factor);
#if !defined(__x86_64__) && !defined(__i386__)
            indefinite |= (x == map_units_detail::Indefinite) | (y == map_units_detail::Indefinite);
#endif
            outsideX |= Offset(x);
            outsideY |= Offset(y);
            insideX &= Offset(x);
            insideY &= Offset(y);
            out[i] = {map_units_detail::LowBits(x), map_units_detail::LowBits(y)};
        }
        std::uint64_t outside = outsideX | outsideY; // the flag is read after it
#if defined(__x86_64__) || defined(__i386__)
        // Only NaN, infinities and products outside the 64-bit range raise it here.
        indefinite = map_units_detail::TakeInvalidFlag(outside);
#endif
        least_ = leastX < leastY ? leastX : leastY;
        greatest_ = greatestX > greatestY ? greatestX : greatestY;
        if (indefinite) [[unlikely]] {
            ConvertPointsCarefully(xy, count, out); // notes for itself what wraps
        } else {
            outside_ |= outside;
            NotePeriods(0, outsideX, insideX);
            NotePeriods(1, outsideY, insideY);
        }
        wide_ = Wrapped();
    }

    // Convert, noting the period of a value of axis (0: X, 1: Y).
    std::int32_t ConvertOnAxis(int axis, double v);
    void NotePeriods(int axis, std::uint64_t orOfOffsets, std::uint64_t andOfOffsets)
    {
        periodsOr_[axis] |= orOfOffsets;
        periodsAnd_[axis] &= andOfOffsets;
        periodsSeen_[axis] = true;
    }

    // Every value through ConvertOnAxis.
    void ConvertPointsCarefully(const std::byte* xy, std::size_t count, TPoint* out);

    // Measures the run and fills out with zeros.
    void MeasureOnly(const std::byte* xy, std::size_t count, TPoint* out)
    {
        double leastX = least_, greatestX = greatest_, leastY = least_, greatestY = greatest_;
        for (std::size_t i = 0; i < count; ++i) {
            double pair[2];
            std::memcpy(pair, xy + 16 * i, sizeof pair);
            Measure(pair[0], leastX, greatestX);
            Measure(pair[1], leastY, greatestY);
            out[i] = {};
        }
        least_ = leastX < leastY ? leastX : leastY;
        greatest_ = greatestX > greatestY ? greatestX : greatestY;
    }

    int exponent_;
    float factor_;
    bool measuring_;
    std::uint64_t outside_ = 0; // offset values OR-ed together
    bool outOfRange_ = false;   // a product outside the 64-bit range, while measuring
    // The periods of the points' values, per axis: the offset values OR-ed and AND-ed together
    // (their high halves are equal exactly when every value lies in one period), and whether
    // any was noted; values that fit are in period 0 and only noted as seen.
    std::uint64_t periodsOr_[2] = {0, 0};
    std::uint64_t periodsAnd_[2] = {~std::uint64_t{0}, ~std::uint64_t{0}};
    bool periodsSeen_[2] = {false, false};
    bool periodZeroSeen_ = false;
    bool wide_ = false;         // runs go straight to the 64-bit rounding: the map wraps
    double least_ = std::numeric_limits<double>::infinity();
    double greatest_ = -std::numeric_limits<double>::infinity();
};

} // namespace quenby

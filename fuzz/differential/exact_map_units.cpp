/*
 * Multiplies a double by a million in integers: the value is split into a whole significand and a
 * power of two, the product is formed in 128 bits, and a shift applies the power. ExtendedMapUnits
 * first cuts the product to 64 bits, so it may round twice where ExactMapUnits rounds once. Both
 * report non-finite input as not valid.
 */
#include "exact_map_units.h"

#include <cmath>

namespace quenby::differential {

namespace {

using U128 = unsigned __int128;

int BitLength(U128 v)
{
    int n = 0;
    for (; v != 0; v >>= 1)
        ++n;
    return n;
}

// v / 2^shift rounded to nearest, ties to even; shift > 0.
U128 ShiftRoundedEven(U128 v, int shift)
{
    // Shifting a 128-bit value by 128 or more is undefined, so very small inputs must leave here.
    if (shift >= 128)
        return 0; // v < 2^127 here, below half of 2^shift
    const U128 quotient = v >> shift;
    const U128 remainder = v - (quotient << shift);
    const U128 half = U128{1} << (shift - 1);
    // With shift 1, 5 is a tie with even quotient 2 and stays 2, while 7 ties at 3 and becomes 4.
    if (remainder > half || (remainder == half && (quotient & 1) != 0))
        return quotient + 1;
    return quotient;
}

// sign * significand * 2^exponent rounded to an integer, checked against the 64-bit range.
ExactMapUnit RoundToMapUnit(bool negative, U128 significand, int exponent)
{
    U128 magnitude;
    if (exponent >= 0) {
        // Tested before shifting, since a large exponent would push bits out of the 128 and slip
        // past the limit check.
        if (significand != 0 && BitLength(significand) + exponent > 64)
            return {};
        magnitude = significand << exponent;
    } else {
        magnitude = ShiftRoundedEven(significand, -exponent);
    }
    // Negative values reach one further, to 2^63 itself.
    const U128 limit = (U128{1} << 63) - (negative ? 0 : 1);
    if (magnitude > limit)
        return {};
    const auto bits = static_cast<std::uint64_t>(magnitude);
    // Negated as unsigned, because 2^63 has no positive signed counterpart.
    const std::uint64_t signedBits = negative ? ~bits + 1 : bits;
    return {true, static_cast<std::int32_t>(static_cast<std::uint32_t>(signedBits))};
}

struct Product {
    bool negative = false;
    U128 significand = 0; // below 2^73
    int exponent = 0;
};

// x * 10^6 exactly as significand * 2^exponent; x finite.
Product ExactProduct(double x)
{
    int binaryExponent = 0;
    const double fraction = std::frexp(std::fabs(x), &binaryExponent);
    // The fraction is 0 or in [0.5, 1), so this is a whole number below 2^53; 1.0 gives 2^52 with
    // exponent -52.
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53)); // exact
    return {std::signbit(x), U128{significand} * 1000000u, binaryExponent - 53};
}

} // namespace

ExactMapUnit ExactMapUnits(double x)
{
    if (!std::isfinite(x))
        return {};
    const Product p = ExactProduct(x);
    return RoundToMapUnit(p.negative, p.significand, p.exponent);
}

ExactMapUnit ExtendedMapUnits(double x)
{
    if (!std::isfinite(x))
        return {};
    Product p = ExactProduct(x);
    const int excess = BitLength(p.significand) - 64;
    if (excess > 0) {
        p.significand = ShiftRoundedEven(p.significand, excess);
        p.exponent += excess;
        if (BitLength(p.significand) > 64) { // rounded up to 2^64
            p.significand >>= 1;
            p.exponent += 1;
        }
    }
    return RoundToMapUnit(p.negative, p.significand, p.exponent);
}

} // namespace quenby::differential

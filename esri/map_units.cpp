/*
 * Backs the inline conversion with its compile-time demands on the platform, its factor table and
 * its check of doubtful results.
 */
#include "map_units.h"

#include "load_errors.h"

#include <bit>

namespace quenby {

static_assert(std::endian::native == std::endian::little, "the main file's doubles are read in place");
static_assert(std::numeric_limits<long double>::digits >= 64, "map units need the 64-bit significand");

namespace map_units_detail {

void CheckIndefinite(double x, float factor)
{
    // NaN compares unequal to everything, so it throws here as well.
    if (static_cast<long double>(x) * static_cast<long double>(factor) != -0x1p63L)
        throw EInvalidOp();
}

} // namespace map_units_detail

float CoordinateFactor(int exponent)
{
    constexpr float factors[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f};
    // Clamping keeps the index inside the table: 8 reads 1e6f.
    return factors[exponent < 0 ? 0 : exponent > 6 ? 6 : exponent];
}

} // namespace quenby

#include "map_units.h"

#include "errors.h"

#include <bit>
#include <cstring>

namespace quenby {

static_assert(std::endian::native == std::endian::little, "the main file's doubles are read in place");
static_assert(std::numeric_limits<long double>::digits >= 64, "map units need the 64-bit significand");

namespace map_units_detail {

void CheckIndefinite(double x)
{
    if (static_cast<long double>(x) * 1000000.0L != -0x1p63L)
        throw EInvalidOp();
}

} // namespace map_units_detail

void PointsToMapUnits(const std::byte* xy, std::size_t count, TPoint* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        double pair[2];
        std::memcpy(pair, xy + 16 * i, sizeof pair);
        out[i].X = ToMapUnits(pair[0]);
        out[i].Y = ToMapUnits(pair[1]);
    }
}

} // namespace quenby

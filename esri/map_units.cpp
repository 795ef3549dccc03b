#include "map_units.h"

#include "errors.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace quenby {

static_assert(std::endian::native == std::endian::little, "the main file's doubles are read in place");
static_assert(std::numeric_limits<long double>::digits >= 64, "map units need the 64-bit significand");

namespace {

constexpr std::int64_t Indefinite = std::numeric_limits<std::int64_t>::min();

inline long double Product(double x)
{
    // The product needs the x87 64-bit significand: a double product would round twice.
    return static_cast<long double>(x) * 1000000.0L;
}

// The minimum is also the true result of exactly -2^63; anything else that gives it is invalid.
[[gnu::noinline, gnu::cold]] void CheckIndefinite(double x)
{
    if (Product(x) != -0x1p63L)
        throw EInvalidOp();
}

inline std::int32_t Convert(double x)
{
    std::int64_t rounded;
#if defined(__x86_64__) || defined(__i386__)
    // fistp rounds with the FPU's mode, round-to-nearest-even. NaN, infinities and results
    // outside the 64-bit range all come out as the "integer indefinite" value, the minimum.
    __asm__("fistpll %0" : "=m"(rounded) : "t"(Product(x)) : "st");
#else
    const long double whole = std::nearbyintl(Product(x));
    rounded = whole >= -0x1p63L && whole < 0x1p63L ? static_cast<std::int64_t>(whole) : Indefinite;
#endif
    if (rounded == Indefinite) [[unlikely]]
        CheckIndefinite(x);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(rounded)));
}

} // namespace

std::int32_t ToMapUnits(double x)
{
    return Convert(x);
}

void PointsToMapUnits(const std::byte* xy, std::size_t count, TPoint* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        double pair[2];
        std::memcpy(pair, xy + 16 * i, sizeof pair);
        out[i].X = Convert(pair[0]);
        out[i].Y = Convert(pair[1]);
    }
}

} // namespace quenby

#include "map_units.h"

#include "errors.h"

#include <cmath>

namespace quenby {

std::int32_t ToMapUnits(double x)
{
    // The product needs the x87 64-bit significand: a double product would round twice.
    const long double product = static_cast<long double>(x) * 1000000.0L;
    constexpr long double limit = 9223372036854775808.0L; // 2^63
    if (!(product >= -limit && product < limit))
        throw EInvalidOp();
    std::int64_t rounded;
#if defined(__x86_64__) || defined(__i386__)
    // fistp rounds with the FPU's mode, which is round-to-nearest-even.
    __asm__("fistpll %0" : "=m"(rounded) : "t"(product) : "st");
#else
    rounded = std::llrintl(product);
#endif
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(rounded)));
}

} // namespace quenby

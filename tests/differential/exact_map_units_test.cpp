// The exact map units the differential checks hold Quenby's reader to, against the reader's own
// conversion: they agree on every coordinate but where the product's 64-bit significand rounds.
#include "differential/exact_map_units.h"

#include "esri/load_errors.h"
#include "esri/map_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quenby::differential {
namespace {

TEST(ExactMapUnits, AgreeWithTheReaderOnConvertibleCoordinates)
{
    struct Case {
        double x;
        std::int32_t units;
    };
    const Case cases[] = {
        {0.0078125, 7812},         // a tie, rounded to even
        {0.0234375, 23438},        // a tie, rounded to even
        {-0.0078125, -7812},
        {-0.0, 0},
        {180, 180000000},
        {2147.483647, 2147483647},
        {2147.483648, -2147483647 - 1}, // wrapped
        {500000, 1783793664},           // the low 32 bits of 500000000000
        {1e-300, 0},
        {4.9406564584124654e-324, 0}, // the least subnormal
        {-9223372036854.0, 775808},     // -9223372036854000000, near the bottom of the 64-bit range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(ExactMapUnits(c.x), (ExactMapUnit{true, c.units}));
        EXPECT_EQ(ExtendedMapUnits(c.x), (ExactMapUnit{true, c.units}));
        EXPECT_EQ(ToMapUnits(c.x), c.units);
    }
}

TEST(ExactMapUnits, RefuseWhatTheReaderRefuses)
{
    const double cases[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1e13, -1e13, 9223372036854.777};
    for (const double x : cases) {
        SCOPED_TRACE(x);
        EXPECT_FALSE(ExactMapUnits(x).valid);
        EXPECT_FALSE(ExtendedMapUnits(x).valid);
        EXPECT_THROW(ToMapUnits(x), EInvalidOp);
    }
}

TEST(ExactMapUnits, TheExtendedProductRoundsTwiceWhereItNeedsMoreThan64Bits)
{
    // x * 10^6 = 1118650745009433105.4999...: exactly below the tie, but 64 significant bits
    // hold it as ...105.5, which rounds to even.
    const double x = 1118650745009.433;
    EXPECT_EQ(ExactMapUnits(x).value, -66885103);
    EXPECT_EQ(ExtendedMapUnits(x).value, -66885102);
    EXPECT_EQ(ToMapUnits(x), -66885102);
}

} // namespace
} // namespace quenby::differential

#include "esri/map_units.h"

#include "esri/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace quenby {
namespace {

struct Conversion {
    double coordinate;
    std::int32_t mapUnits;
};

const Conversion Conversions[] = {
    {0.0, 0},
    {0.0078125, 7812},      // a tie, to even
    {0.0234375, 23438},     // a tie, to even
    {-0.0078125, -7812},
    {180.0, 180000000},
    {-180.0, -180000000},
    {2147.483647, 2147483647},
    {2147.483648, std::numeric_limits<std::int32_t>::min()}, // wraps
    {500000.0, 1783793664},  // low 32 bits of 500000000000
    {9.2e12, -1650982912},   // near the 64-bit limit, still inside it
    {-9.2e12, 1650982912},
};

TEST(MapUnits, ConvertsByTheRoundingRule)
{
    for (const auto& c : Conversions) {
        SCOPED_TRACE(c.coordinate);
        EXPECT_EQ(ToMapUnits(c.coordinate), c.mapUnits);

        // The main file's byte path gives the same results.
        unsigned char xy[16];
        std::memcpy(xy, &c.coordinate, 8);
        std::memcpy(xy + 8, &c.coordinate, 8);
        TPoint point;
        PointsToMapUnits(reinterpret_cast<const std::byte*>(xy), 1, &point);
        EXPECT_EQ(point, (TPoint{c.mapUnits, c.mapUnits}));
    }
}

TEST(MapUnits, RefusesWhatCannotBeRounded)
{
    const double invalid[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              1e13,
                              -1e13,
                              9.3e12,
                              -9.3e12,
                              std::numeric_limits<double>::max()};
    for (double x : invalid) {
        SCOPED_TRACE(x);
        try {
            ToMapUnits(x);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidOp& e) {
            EXPECT_STREQ(e.what(), "Invalid floating point operation");
        }
        const double pair[2] = {1.0, x};
        TPoint point;
        EXPECT_THROW(PointsToMapUnits(reinterpret_cast<const std::byte*>(pair), 1, &point), EInvalidOp);
    }
}

} // namespace
} // namespace quenby

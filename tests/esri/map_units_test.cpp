#include "esri/map_unit_conversion.h"
#include "esri/map_units.h"

#include "esri/load_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace quenby {
namespace {

struct Conversion {
    double coordinate;
    std::int32_t mapUnits;
    bool wraps; // the rounded product lies outside the 32-bit range
};

const Conversion Conversions[] = {
    {0.0, 0, false},
    {0.0078125, 7812, false},  // a tie, to even
    {0.0234375, 23438, false}, // a tie, to even
    {-0.0078125, -7812, false},
    {180.0, 180000000, false},
    {-180.0, -180000000, false},
    {2147.483647, 2147483647, false},
    {-2147.483648, std::numeric_limits<std::int32_t>::min(), false},
    {2147.483648, std::numeric_limits<std::int32_t>::min(), true},
    {-2147.483649, std::numeric_limits<std::int32_t>::max(), true},
    {500000.0, 1783793664, true}, // low 32 bits of 500000000000
    {9.2e12, -1650982912, true},  // near the 64-bit limit, still inside it
    {-9.2e12, 1650982912, true},
};

// The points as the main file stores them: little-endian (x, y) pairs of doubles.
std::vector<std::byte> PairsOf(const std::vector<double>& values)
{
    std::vector<std::byte> bytes(values.size() * 8);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

TEST(MapUnits, ConvertsByTheRoundingRule)
{
    for (const auto& c : Conversions) {
        SCOPED_TRACE(c.coordinate);
        EXPECT_EQ(ToMapUnits(c.coordinate), c.mapUnits);

        MapUnitConversion one;
        EXPECT_EQ(one.Convert(c.coordinate), c.mapUnits);
        EXPECT_EQ(one.Wrapped(), c.wraps);

        // The loader's paths: a long run of points with this value among values that fit, and
        // a short one, converted value by value.
        const std::vector<std::byte> xy = PairsOf({1, 2, c.coordinate, -3, 4, c.coordinate, 5, 6, 7, 8});
        TPoint points[5];
        MapUnitConversion run;
        run.ConvertPoints(xy.data(), 5, points);
        EXPECT_EQ(points[0], (TPoint{1000000, 2000000}));
        EXPECT_EQ(points[1], (TPoint{c.mapUnits, -3000000}));
        EXPECT_EQ(points[2], (TPoint{4000000, c.mapUnits}));
        EXPECT_EQ(points[4], (TPoint{7000000, 8000000}));
        EXPECT_EQ(run.Wrapped(), c.wraps);
        MapUnitConversion shortRun;
        shortRun.ConvertPoints(xy.data() + 16, 1, points);
        EXPECT_EQ(points[0], (TPoint{c.mapUnits, -3000000}));
        EXPECT_EQ(shortRun.Wrapped(), c.wraps);
    }
}

TEST(MapUnits, OtherFactorsFollowTheSameRule)
{
    struct Case {
        int exponent;
        double coordinate;
        std::int32_t mapUnits;
        bool wraps;
    };
    const Case cases[] = {
        {2, 4500000.125, 450000012, false},       // 450000012.5, a tie, to even
        {2, 4500000.375, 450000038, false},       // 450000037.5, to even
        {0, 2147483646.5, 2147483646, false},     // a tie at the top, to even, inside
        {0, 2147483647.5, std::numeric_limits<std::int32_t>::min(), true}, // to even, outside
        {0, -0x1p63, 0, true},                    // exactly the least 64-bit value: valid
        {3, 3e9, 2112827392, true},               // low 32 bits of 3e12
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coordinate);
        MapUnitConversion conversion(c.exponent);
        EXPECT_EQ(conversion.Convert(c.coordinate), c.mapUnits);
        EXPECT_EQ(conversion.Wrapped(), c.wraps);
        const std::vector<std::byte> xy = PairsOf({0, 0, 0, 0, c.coordinate, 0, 0, 0});
        TPoint points[4];
        MapUnitConversion run(c.exponent);
        run.ConvertPoints(xy.data(), 4, points);
        EXPECT_EQ(points[2], (TPoint{c.mapUnits, 0}));
        EXPECT_EQ(run.Wrapped(), c.wraps);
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
        const std::vector<std::byte> xy = PairsOf({1, 1, 1, 1, 1, x, 1, 1});
        for (const std::size_t count : {std::size_t{4}, std::size_t{3}}) { // a long run, a short one
            SCOPED_TRACE(count);
            TPoint points[4];
            MapUnitConversion conversion;
            EXPECT_THROW(conversion.ConvertPoints(xy.data(), count, points), EInvalidOp);

            // While measuring for a fit, only what no factor converts is refused; the rest wraps.
            MapUnitConversion measuring(DefaultCoordinateExponent, true);
            if (std::isfinite(x)) {
                EXPECT_NO_THROW(measuring.ConvertPoints(xy.data(), count, points));
                EXPECT_TRUE(measuring.Wrapped());
            } else {
                EXPECT_THROW(measuring.ConvertPoints(xy.data(), count, points), EInvalidOp);
            }
        }
    }
}

// Runs are rounded to 32 bits while they fit, to 64 bits once one does not: runs after a
// wrapping one, after a refused one and after an error raised elsewhere convert alike.
TEST(MapUnits, EveryRunConvertsByTheRuleWhateverCameBefore)
{
    // Runs of four points, long enough to be converted as runs.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::byte> fits = PairsOf({1, -2, 2147.483647, -2147.483648, 0, 0, 0, 0});
    const std::vector<std::byte> wraps = PairsOf({2147.483648, 0, 3, 4, 0, 0, 0, 0});
    const std::vector<std::byte> refused = PairsOf({1, nan, 0, 0, 0, 0, 0, 0});
    const TPoint fitted[2] = {{1000000, -2000000}, {2147483647, std::numeric_limits<std::int32_t>::min()}};
    const TPoint wrapped[2] = {{std::numeric_limits<std::int32_t>::min(), 0}, {3000000, 4000000}};
    TPoint out[4];

    MapUnitConversion conversion;
    conversion.ConvertPoints(fits.data(), 4, out);
    EXPECT_EQ(out[0], fitted[0]);
    EXPECT_EQ(out[1], fitted[1]);
    EXPECT_FALSE(conversion.Wrapped());
    EXPECT_THROW(conversion.ConvertPoints(refused.data(), 4, out), EInvalidOp);
    EXPECT_THROW(ToMapUnits(std::numeric_limits<double>::infinity()), EInvalidOp);
    conversion.ConvertPoints(fits.data(), 4, out);
    EXPECT_EQ(out[1], fitted[1]);
    EXPECT_FALSE(conversion.Wrapped()) << "errors are no wrapping";
    conversion.ConvertPoints(wraps.data(), 4, out);
    EXPECT_EQ(out[0], wrapped[0]);
    EXPECT_EQ(out[1], wrapped[1]);
    EXPECT_TRUE(conversion.Wrapped());
    conversion.ConvertPoints(fits.data(), 4, out);
    EXPECT_EQ(out[0], fitted[0]);
    EXPECT_EQ(out[1], fitted[1]);
    EXPECT_THROW(conversion.ConvertPoints(refused.data(), 4, out), EInvalidOp);

    // A conversion made after an error elsewhere.
    EXPECT_THROW(ToMapUnits(1e300), EInvalidOp);
    MapUnitConversion next;
    next.ConvertPoints(fits.data(), 4, out);
    EXPECT_EQ(out[1], fitted[1]);
    EXPECT_FALSE(next.Wrapped());
}

TEST(MapUnits, MeasuringFindsTheLargestFactorThatFits)
{
    struct Case {
        std::vector<double> coordinates;
        int exponent;
    };
    const Case cases[] = {
        {{}, 6},
        {{-180, 180, 0.0078125}, 6},
        {{2147.483647, -2147.483648}, 6},
        {{2147.483648}, 5},
        {{-2147.483649}, 5},
        {{500000, 4500000}, 2},
        {{-20037508.34, 20037508.34}, 2},
        {{214748364.75}, 0}, // 2147483647.5 at 10^1 rounds to even, outside
        {{214748364.65}, 1},
        {{3e9}, 0},
        {{1e13, 1}, 0},
    };
    for (const auto& c : cases) {
        MapUnitConversion measuring(DefaultCoordinateExponent, true);
        for (double x : c.coordinates)
            measuring.Convert(x);
        EXPECT_EQ(measuring.FittingExponent(), c.exponent) << ::testing::PrintToString(c.coordinates);
        EXPECT_EQ(measuring.Wrapped(), c.exponent < 6);
    }
}

} // namespace
} // namespace quenby

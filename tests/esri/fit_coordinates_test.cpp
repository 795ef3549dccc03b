// Loads with the coordinates fitted to the map units: the factor 10^k, k the largest from 6
// down to 0 at which every converted value lies inside the 32-bit range.
#include "support/shapefile_writer.h"

#include "esri/dataset.h"
#include "esri/load_errors.h"
#include "esri/shapefile_sources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>

namespace quenby {
namespace {

using test::Bytes;
using test::XY;

std::unique_ptr<TESRIDataSet> Load(const std::vector<std::uint8_t>& main, bool fitCoordinates)
{
    const ShapefileBytes files(std::as_bytes(std::span(main)));
    return std::make_unique<TESRIDataSet>("fit.shp", files, LoadOptions{fitCoordinates});
}

// The first value of what a data set shows: a polygon's or polyline's first point and box, or
// the first point.
struct Shown {
    TPoint first;
    std::optional<TRect> bounds;
};

Shown ShownOf(const TESRIDataSet& dataSet)
{
    const TPolyRec* poly = nullptr;
    if (dataSet.ShownList() == TESRIDataSet::Shown::Polygons)
        poly = dataSet.ShapeList()->GetShape(0);
    if (dataSet.ShownList() == TESRIDataSet::Shown::Lines)
        poly = dataSet.LineList()->GetLine(0);
    if (poly)
        return {poly->Points.front(), poly->Bounds};
    const TPointRec& point = *dataSet.PointList()->GetPoint(0);
    return {{point.X, point.Y}, std::nullopt};
}

TEST(FitCoordinates, TakesTheLargestFactorAtWhichEveryValueFits)
{
    // What the same file gives without fitting.
    enum class Plain { Fits, Wraps, Fails };
    struct Case {
        const char* name;
        Bytes file;
        int exponent;                // with fitting
        bool wrapsFitted;            // still wrapping with fitting
        TPoint first;                // the first point with fitting
        std::optional<TRect> bounds; // and the first box
        Plain plain;
    };
    const auto fileOf = [](const test::MainFileBuilder& builder) {
        Bytes b;
        return b.Append(builder.Bytes());
    };
    const auto fileOfRecords = [](std::initializer_list<Bytes> records) {
        Bytes b = test::ShpHeader();
        for (const Bytes& r : records)
            b.Append(r);
        return b;
    };
    constexpr double Mercator = 20037508.34; // the edge of the web-mercator world, in metres
    const Case cases[] = {
        {"degrees", fileOf(test::MainFileBuilder().Polygon({0}, {{-179.5, -89.25}, {179.5, 89.25}, {0, 0}})), 6,
         false, {-179500000, -89250000}, TRect{-179500000, 89250000, 179500000, -89250000}, Plain::Fits},
        {"the largest value of the default range",
         fileOf(test::MainFileBuilder().Point({2147.483647, -2147.483648})), 6, false,
         {2147483647, std::numeric_limits<std::int32_t>::min()}, std::nullopt, Plain::Fits},
        {"UTM metres", fileOf(test::MainFileBuilder().Polyline({0}, {{500000.25, 4000000}, {700000, 4500000.5}})),
         2, false, {50000025, 400000000}, TRect{50000025, 450000050, 70000000, 400000000}, Plain::Wraps},
        {"web-mercator metres",
         fileOf(test::MainFileBuilder().Polygon({0}, {{-Mercator, -Mercator}, {Mercator, Mercator}})), 2, false,
         {-2003750834, -2003750834}, TRect{-2003750834, 2003750834, 2003750834, -2003750834}, Plain::Wraps},
        {"3e9 does not fit even as it is", fileOf(test::MainFileBuilder().Point({3e9, 1})), 0, true,
         {-1294967296, 1}, std::nullopt, Plain::Wraps},
        {"beyond the 64-bit range in millionths, not as it is",
         fileOf(test::MainFileBuilder().Point({1e13, 0})), 0, true, {1316134912, 0}, std::nullopt, Plain::Fails},
        {"a tie at the top of the range rounds to even, past it",
         fileOf(test::MainFileBuilder().Point({214748364.75, 0})), 0, false, {214748365, 0}, std::nullopt,
         Plain::Wraps},
        {"a box alone far out", fileOf(test::MainFileBuilder().Polygon({0}, {{1, 2}, {3, 4}}, {{1, 2, 1e5, 4}})), 4,
         false, {10000, 20000}, TRect{10000, 40000, 1000000000, 20000}, Plain::Wraps},
        {"a multipoint box far out, never converted",
         fileOfRecords({[] {
             Bytes r = test::RecordHeader(1, 40 + 16);
             r.I32LE(8).F64LE(-1e9).F64LE(-1e9).F64LE(1e9).F64LE(1e9).I32LE(1).F64LE(1.5).F64LE(-2.5);
             return r;
         }()}),
         6, false, {1500000, -2500000}, std::nullopt, Plain::Fits},
        {"a far point in a list not shown",
         fileOfRecords({test::PolygonRecord(1, {{1, 1}, {2, 2}}), test::PointRecord(2, {-40000, 0})}), 4, false,
         {10000, 10000}, TRect{0, 10000, 10000, 0}, Plain::Wraps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fitted = Load(c.file, true);
        EXPECT_EQ(fitted->CoordinateExponent(), c.exponent);
        EXPECT_EQ(fitted->CoordinatesWrap(), c.wrapsFitted);
        const Shown shown = ShownOf(*fitted);
        EXPECT_EQ(shown.first, c.first);
        EXPECT_EQ(shown.bounds, c.bounds);

        if (c.plain == Plain::Fails) {
            EXPECT_THROW(Load(c.file, false), EInvalidOp);
            continue;
        }
        const auto plain = Load(c.file, false);
        EXPECT_EQ(plain->CoordinateExponent(), 6);
        EXPECT_EQ(plain->CoordinatesWrap(), c.plain == Plain::Wraps);
        if (c.exponent == 6) {
            EXPECT_EQ(ShownOf(*plain).first, c.first);
        }
        // Read twice or not, every list holds its records once.
        const auto count = [](const auto* list) { return list ? list->Count() : -1; };
        EXPECT_EQ(count(fitted->ShapeList()), count(plain->ShapeList()));
        EXPECT_EQ(count(fitted->LineList()), count(plain->LineList()));
        EXPECT_EQ(count(fitted->PointList()), count(plain->PointList()));
    }
}

TEST(FitCoordinates, CoordinatesThatCannotBeConvertedFailAsWithout)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::uint8_t> files[] = {
        test::MainFileBuilder().Polygon({0}, {{500000, 4000000}, {nan, 1}}).Bytes(),
        test::MainFileBuilder().Point({1, 2}).Point({INFINITY, 0}).Bytes(),
        test::MainFileBuilder().Polyline({0}, {{1, 1}}, {{0, 0, nan, 1}}).Bytes(), // the box
        test::MainFileBuilder().Point({500000, 0}).Point({1e19, 0}).Bytes(),       // beyond 64 bits as it is
    };
    for (const auto& file : files) {
        for (const bool fit : {false, true}) {
            try {
                Load(file, fit);
                ADD_FAILURE() << "loaded without an error, fitting " << fit;
            } catch (const EInvalidOp& e) {
                EXPECT_STREQ(e.what(), "Invalid floating point operation");
            }
        }
    }
}

} // namespace
} // namespace quenby

namespace quenby {
namespace {

// A map wraps when a value lies outside the 32-bit range of map units (±2147.483647 file units);
// its picture is folded only when the X values, or the Y values, fall into more than one period
// of 2^32 map units (4294.967296 file units, period k holding k * 4294.967296 ± 2147.48...).
TEST(FoldedCoordinates, OnlyValuesOfOneAxisInSeveralPeriodsFoldThePicture)
{
    struct Case {
        const char* name;
        std::vector<test::XY> points;
        bool wraps;
        bool folds;
    };
    const Case cases[] = {
        {"inside the range", {{-180, -90}, {180, 90}, {2147.4, -2147.4}}, false, false},
        {"Y in km of UTM, all in period 1 (Irish counties)", {{500, 5768}, {650, 6119}, {420, 5900}}, true, false},
        {"X and Y each in a period of their own", {{5000, -3000}, {6000, -2500}, {5500, -2200}}, true, false},
        {"X in period 2, Y inside", {{8700, 10}, {10000, 20}, {9000, 30}}, true, false},
        {"X across the range's end", {{2000, 0}, {2200, 1}, {2100, 2}}, true, true},
        {"Y spread over periods 0 and 1", {{1, 1000}, {2, 3000}, {3, 2000}}, true, true},
        {"negative X across -2147.48", {{-3000, 0}, {-1000, 1}, {-2000, 2}}, true, true},
        {"metres of UTM", {{300000, 5700000}, {700000, 6100000}, {500000, 5900000}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As points, converted pair by pair, and as one polyline, converted as a run.
        test::MainFileBuilder points;
        for (const test::XY& p : c.points)
            points.Point(p);
        std::vector<test::XY> line;
        for (int i = 0; i < 4; ++i)
            line.insert(line.end(), c.points.begin(), c.points.end());
        test::MainFileBuilder lines;
        lines.Polyline({0}, line);
        for (const auto& file : {points.Bytes(), lines.Bytes()}) {
            const std::unique_ptr<TESRIDataSet> plain = Load(file, false);
            EXPECT_EQ(plain->CoordinatesWrap(), c.wraps);
            EXPECT_EQ(plain->CoordinatesFold(), c.folds);
        }
    }
}

} // namespace
} // namespace quenby

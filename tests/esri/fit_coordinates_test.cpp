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

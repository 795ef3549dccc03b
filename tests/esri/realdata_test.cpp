// Real shapefiles written by other programs; counts and coordinates cross-checked with GDAL.
#include "esri/dataset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quenby {
namespace {

using Shown = TESRIDataSet::Shown;

// The std::string around the macro makes both plus signs string concatenation. A name may carry a
// subdirectory, as "sf/nc.shp" does.
std::string RealFile(const std::string& name)
{
    return std::string(QUENBY_REALDATA) + "/" + name;
}

// The const auto* parameter makes this a template, so one function serves the polygon, line and
// point lists alike. A null list gives -1 and an empty one 0, which lets the table below tell a
// kind that did not occur in the file from one that occurred without any points.
int CountOf(const auto* list)
{
    return list ? list->Count() : -1;
}

TEST(RealData, EveryFileLoadsWithTheShapesOfItsKind)
{
    // The check has to come before the first load: TESRIDataSet throws EFOpenError for a file it
    // cannot open, so without it a machine that lacks the data would report a failure instead of a
    // skipped test.
    if (!std::filesystem::is_directory(QUENBY_REALDATA))
        GTEST_SKIP() << "no real data at " << QUENBY_REALDATA;
    struct Case {
        const char* file;
        int polygons, lines, points; // -1: no list
        Shown shown;
    };
    // Shapes with Z or M values join the lists of their plain kinds; multipatches the polygons.
    const Case cases[] = {
        {"sf/nc.shp", 100, -1, -1, Shown::Polygons},
        {"sf/olinda1.shp", 470, -1, -1, Shown::Polygons},
        {"sf/storms_xyz.shp", -1, 71, -1, Shown::Lines},
        {"sf/storms_xyz_feature.shp", -1, 71, -1, Shown::Lines},
        {"sf/storms_xyzm.shp", -1, 71, -1, Shown::Lines},
        {"sf/storms_xyzm_feature.shp", -1, 71, -1, Shown::Lines},
        {"goshp/point.shp", -1, -1, 3, Shown::Points},
        {"goshp/multipoint.shp", -1, -1, 3, Shown::Points},
        {"goshp/polyline.shp", -1, 2, -1, Shown::Lines},
        {"goshp/polygon.shp", 1, -1, -1, Shown::Polygons},
        {"goshp/pointm.shp", -1, -1, 3, Shown::Points},
        {"goshp/pointz.shp", -1, -1, 3, Shown::Points},
        {"goshp/multipointm.shp", -1, -1, 3, Shown::Points},
        {"goshp/multipointz.shp", -1, -1, 3, Shown::Points},
        {"goshp/polylinem.shp", -1, 2, -1, Shown::Lines},
        {"goshp/polylinez.shp", -1, 2, -1, Shown::Lines},
        {"goshp/polygonm.shp", 1, -1, -1, Shown::Polygons},
        {"goshp/polygonz.shp", 1, -1, -1, Shown::Polygons},
        {"goshp/multipatch.shp", 1, -1, -1, Shown::Polygons},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const TESRIDataSet dataSet(RealFile(c.file));
        // The three counts are compared even where -1 is expected, so a list that should not
        // exist, such as a point list after reading nc.shp, fails the test too.
        EXPECT_EQ(CountOf(dataSet.ShapeList()), c.polygons);
        EXPECT_EQ(CountOf(dataSet.LineList()), c.lines);
        EXPECT_EQ(CountOf(dataSet.PointList()), c.points);
        EXPECT_EQ(dataSet.ShownList(), c.shown);
    }
}

TEST(RealData, CoordinatesMatchGdal)
{
    if (!std::filesystem::is_directory(QUENBY_REALDATA))
        GTEST_SKIP() << "no real data at " << QUENBY_REALDATA;

    const TESRIDataSet nc(RealFile("sf/nc.shp"));
    // A reference into nc, so nc has to outlive it. GetShape counts from 0 while RecNo is the
    // number stored in the file, here starting at 1: index 0 goes with RecNo 1, and index 99
    // further down with RecNo 100.
    const TPolyRec& first = *nc.ShapeList()->GetShape(0);
    EXPECT_EQ(first.RecNo, 1);
    ASSERT_EQ(first.Points.size(), 27u);
    // Map units are millionths of a file unit, rounded to the nearest: 36.2343559265137 gives
    // 36234355.93 and so 36234356, where cutting off the fraction would give 36234355.
    EXPECT_EQ(first.Points.front(), (TPoint{-81472755, 36234356})); // -81.4727554321289, 36.2343559265137
    EXPECT_EQ(first.Points.back(), first.Points.front());
    const TPolyRec& fourth = *nc.ShapeList()->GetShape(3); // three rings of 26, 7 and 5 points
    // Parts holds the index at which each ring begins, so the ring sizes follow by subtraction: 26
    // - 0 = 26, 33 - 26 = 7, and 38 - 33 = 5 for the last one, which ends with the points.
    EXPECT_EQ(std::vector<std::int32_t>(fourth.Parts.begin(), fourth.Parts.end()),
              (std::vector<std::int32_t>{0, 26, 33}));
    ASSERT_EQ(fourth.Points.size(), 38u);
    EXPECT_EQ(fourth.Points.front(), (TPoint{-76008972, 36319595}));
    EXPECT_EQ(fourth.Points.back(), (TPoint{-75901985, 36556198}));
    EXPECT_EQ(nc.ShapeList()->GetShape(99)->Points.front(), (TPoint{-78655716, 33948673}));
    EXPECT_EQ(nc.ShapeList()->GetShape(99)->RecNo, 100);

    const TESRIDataSet points(RealFile("goshp/multipoint.shp"));
    const TPoint expected[] = {{10000000, 10000000}, {5000000, 5000000}, {0, 10000000}};
    // The three points lie in one multipoint record, so the list holds three entries that share
    // record number 1.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(points.PointList()->GetPoint(i)->X, expected[i].X);
        EXPECT_EQ(points.PointList()->GetPoint(i)->Y, expected[i].Y);
        EXPECT_EQ(points.PointList()->GetPoint(i)->RecNo, 1);
    }
    const TESRIDataSet lines(RealFile("goshp/polyline.shp"));
    const TPolyRec& line = *lines.LineList()->GetLine(1);
    EXPECT_EQ(std::vector<TPoint>(line.Points.begin(), line.Points.end()),
              (std::vector<TPoint>{{15000000, 15000000}, {20000000, 20000000}, {25000000, 25000000}}));
}

// What GDAL (ogrinfo, the Python bindings) reads from the files with Z or M values: X and Y
// alone, in map units.
TEST(RealData, ZAndMFilesHoldThePointsGdalReads)
{
    if (!std::filesystem::is_directory(QUENBY_REALDATA))
        GTEST_SKIP() << "no real data at " << QUENBY_REALDATA;
    using Points = std::vector<TPoint>;
    // Copies the record's points into a vector, which gtest can compare with == and print point by
    // point on a mismatch.
    const auto pointsOf = [](const TPolyRec& r) { return Points(r.Points.begin(), r.Points.end()); };

    // POINT Z (10 10 100), (5 5 50), (0 10 75); the M files hold the same points, as do the
    // multipoint files in one record.
    const Points goPoints = {{10000000, 10000000}, {5000000, 5000000}, {0, 10000000}};
    for (const char* file :
         {"goshp/pointz.shp", "goshp/pointm.shp", "goshp/multipointz.shp", "goshp/multipointm.shp"}) {
        SCOPED_TRACE(file);
        const TESRIDataSet dataSet(RealFile(file));
        // The point files hold three records of one point, so RecNo runs 1, 2, 3; the multipoint
        // files hold one record of three points, so RecNo stays 1.
        const bool multi = std::string(file).find("multi") != std::string::npos;
        // Has to stop the test on a wrong count, because GetPoint gives nullptr outside the list
        // and the loop dereferences what it gets.
        ASSERT_EQ(dataSet.PointList()->Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const TPointRec& p = *dataSet.PointList()->GetPoint(i);
            EXPECT_EQ((TPoint{p.X, p.Y}), goPoints[static_cast<std::size_t>(i)]);
            EXPECT_EQ(p.RecNo, multi ? 1 : i + 1);
        }
    }
    // LINESTRING Z (0 0 0,5 5 5,10 10 10), (15 15 15,20 20 20,25 25 25)
    for (const char* file : {"goshp/polylinez.shp", "goshp/polylinem.shp"}) {
        SCOPED_TRACE(file);
        const TESRIDataSet dataSet(RealFile(file));
        EXPECT_EQ(pointsOf(*dataSet.LineList()->GetLine(0)),
                  (Points{{0, 0}, {5000000, 5000000}, {10000000, 10000000}}));
        EXPECT_EQ(pointsOf(*dataSet.LineList()->GetLine(1)),
                  (Points{{15000000, 15000000}, {20000000, 20000000}, {25000000, 25000000}}));
        EXPECT_EQ(dataSet.LineList()->GetLine(1)->RecNo, 2);
    }
    // POLYGON Z ((0 0 0,0 5 5,5 5 10,5 0 15,0 0 0))
    for (const char* file : {"goshp/polygonz.shp", "goshp/polygonm.shp"}) {
        SCOPED_TRACE(file);
        const TESRIDataSet dataSet(RealFile(file));
        const TPolyRec& polygon = *dataSet.ShapeList()->GetShape(0);
        EXPECT_EQ(pointsOf(polygon), (Points{{0, 0}, {0, 5000000}, {5000000, 5000000}, {5000000, 0}, {0, 0}}));
        // TRect takes its values as Xmin, Ymax, Xmax, Ymin, so a box from 0 to 5 both ways reads
        // 0, 5000000, 5000000, 0.
        EXPECT_EQ(polygon.Bounds, (TRect{0, 5000000, 5000000, 0}));
    }
    // 71 tracks of 2135 points; PolyLineZ without M values, and PolyLineM.
    for (const char* file : {"sf/storms_xyz.shp", "sf/storms_xyzm.shp"}) {
        SCOPED_TRACE(file);
        const TESRIDataSet dataSet(RealFile(file));
        const TESRILineList& lines = *dataSet.LineList();
        // The sum over the tracks shows a point lost or doubled in one of the middle tracks, which
        // the checks of the first and last track would not notice.
        std::size_t points = 0;
        for (int i = 0; i < lines.Count(); ++i)
            points += lines.GetLine(i)->Points.size();
        EXPECT_EQ(points, 2135u);
        const TPolyRec& first = *lines.GetLine(0); // (-50.8 20.1) .. (-28.6 30.9), envelope -51.8 -28.6 20.1 31.3
        EXPECT_EQ(first.Points.size(), 20u);
        EXPECT_EQ(first.Points.front(), (TPoint{-50800000, 20100000}));
        EXPECT_EQ(first.Points.back(), (TPoint{-28600000, 30900000}));
        // The envelope is not that of the end points: its left edge, -51.8, lies west of both the
        // first X, -50.8, and the last, -28.6.
        EXPECT_EQ(first.Bounds, (TRect{-51800000, 31300000, -28600000, 20100000}));
        const TPolyRec& last = *lines.GetLine(70); // (-75.4 30.6) .. (-58.6 41.0)
        EXPECT_EQ(last.RecNo, 71);
        EXPECT_EQ(last.Points.size(), 15u);
        EXPECT_EQ(last.Points.front(), (TPoint{-75400000, 30600000}));
        EXPECT_EQ(last.Points.back(), (TPoint{-58600000, 41000000}));
    }
}

} // namespace
} // namespace quenby

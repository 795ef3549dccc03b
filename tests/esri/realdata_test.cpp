// Real shapefiles written by other programs; counts and coordinates cross-checked with GDAL.
#include "esri/dataset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quenby {
namespace {

using Shown = TESRIDataSet::Shown;

std::string RealFile(const std::string& name)
{
    return std::string(QUENBY_REALDATA) + "/" + name;
}

int CountOf(const auto* list)
{
    return list ? list->Count() : -1;
}

TEST(RealData, EveryFileLoadsWithTheShapesOfItsKind)
{
    if (!std::filesystem::is_directory(QUENBY_REALDATA))
        GTEST_SKIP() << "no real data at " << QUENBY_REALDATA;
    struct Case {
        const char* file;
        int polygons, lines, points; // -1: no list
        Shown shown;
    };
    // Shapes with Z or M values and multipatches are passed over: those files show nothing.
    const Case cases[] = {
        {"sf/nc.shp", 100, -1, -1, Shown::Polygons},
        {"sf/olinda1.shp", 470, -1, -1, Shown::Polygons},
        {"sf/storms_xyz.shp", -1, -1, -1, Shown::None},
        {"sf/storms_xyz_feature.shp", -1, -1, -1, Shown::None},
        {"sf/storms_xyzm.shp", -1, -1, -1, Shown::None},
        {"sf/storms_xyzm_feature.shp", -1, -1, -1, Shown::None},
        {"goshp/point.shp", -1, -1, 3, Shown::Points},
        {"goshp/multipoint.shp", -1, -1, 3, Shown::Points},
        {"goshp/polyline.shp", -1, 2, -1, Shown::Lines},
        {"goshp/polygon.shp", 1, -1, -1, Shown::Polygons},
        {"goshp/pointm.shp", -1, -1, -1, Shown::None},
        {"goshp/pointz.shp", -1, -1, -1, Shown::None},
        {"goshp/multipointm.shp", -1, -1, -1, Shown::None},
        {"goshp/multipointz.shp", -1, -1, -1, Shown::None},
        {"goshp/polylinem.shp", -1, -1, -1, Shown::None},
        {"goshp/polylinez.shp", -1, -1, -1, Shown::None},
        {"goshp/polygonm.shp", -1, -1, -1, Shown::None},
        {"goshp/polygonz.shp", -1, -1, -1, Shown::None},
        {"goshp/multipatch.shp", -1, -1, -1, Shown::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const TESRIDataSet dataSet(RealFile(c.file));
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
    const TPolyRec& first = *nc.ShapeList()->GetShape(0);
    EXPECT_EQ(first.RecNo, 1);
    ASSERT_EQ(first.Points.size(), 27u);
    EXPECT_EQ(first.Points.front(), (TPoint{-81472755, 36234356})); // -81.4727554321289, 36.2343559265137
    EXPECT_EQ(first.Points.back(), first.Points.front());
    const TPolyRec& fourth = *nc.ShapeList()->GetShape(3); // three rings of 26, 7 and 5 points
    EXPECT_EQ(std::vector<std::int32_t>(fourth.Parts.begin(), fourth.Parts.end()),
              (std::vector<std::int32_t>{0, 26, 33}));
    ASSERT_EQ(fourth.Points.size(), 38u);
    EXPECT_EQ(fourth.Points.front(), (TPoint{-76008972, 36319595}));
    EXPECT_EQ(fourth.Points.back(), (TPoint{-75901985, 36556198}));
    EXPECT_EQ(nc.ShapeList()->GetShape(99)->Points.front(), (TPoint{-78655716, 33948673}));
    EXPECT_EQ(nc.ShapeList()->GetShape(99)->RecNo, 100);

    const TESRIDataSet points(RealFile("goshp/multipoint.shp"));
    const TPoint expected[] = {{10000000, 10000000}, {5000000, 5000000}, {0, 10000000}};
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

} // namespace
} // namespace quenby

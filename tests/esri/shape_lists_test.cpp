#include "esri/shape_lists.h"

#include "esri/errors.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace quenby {
namespace {

TEST(ShapeLists, AddShapeAndAddLineBuildRecordsFromDoubles)
{
    const double box[4] = {1, 2, 3, 4}; // Xmin, Ymin, Xmax, Ymax
    const std::int32_t parts[2] = {0, 2};
    const double points[6] = {0.5, 1.5, -2, 0.0234375, 180, -90};
    TESRIShapeList shapes;
    shapes.AddShape(9, 2, 3, box, parts, points);
    TESRILineList lines;
    lines.AddLine(10, 0, 0, box, nullptr, nullptr);

    ASSERT_EQ(shapes.Count(), 1);
    const TPolyRec& shape = *shapes.GetShape(0);
    EXPECT_EQ(shape.Bounds, (TRect{1000000, 4000000, 3000000, 2000000}));
    EXPECT_EQ(shape.RecNo, 9);
    EXPECT_EQ(std::vector<std::int32_t>(shape.Parts.begin(), shape.Parts.end()), (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(std::vector<TPoint>(shape.Points.begin(), shape.Points.end()),
              (std::vector<TPoint>{{500000, 1500000}, {-2000000, 23438}, {180000000, -90000000}}));

    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines.GetLine(0)->RecNo, 10);
    EXPECT_TRUE(lines.GetLine(0)->Parts.empty());
    EXPECT_TRUE(lines.GetLine(0)->Points.empty());

    const double badBox[4] = {0, std::numeric_limits<double>::quiet_NaN(), 0, 0};
    EXPECT_THROW(shapes.AddShape(11, 0, 0, badBox, nullptr, nullptr), EInvalidOp);
}

TEST(ShapeLists, AddPointsGivesOneRecordPerPair)
{
    TESRIPointList list;
    const double xy[6] = {1, 2, 3, 4, 5, 6};
    list.AddPoints(7, 3, xy);
    list.AddPoints(8, 0, xy);
    list.AddPoints(8, -1, xy);
    list.AddPoint(9, -1, -2);
    ASSERT_EQ(list.Count(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.GetPoint(i)->RecNo, 7);
        EXPECT_EQ(list.GetPoint(i)->X, (2 * i + 1) * 1000000);
        EXPECT_EQ(list.GetPoint(i)->Y, (2 * i + 2) * 1000000);
    }
    EXPECT_EQ(list.GetPoint(3)->RecNo, 9);
    EXPECT_EQ(list.GetPoint(3)->Y, -2000000);
}

TEST(ShapeLists, IndexOutsideTheListGivesNone)
{
    const double box[4] = {0, 0, 0, 0};
    TESRIShapeList shapes;
    TESRILineList lines;
    TESRIPointList points;
    for (int round = 0; round < 2; ++round) {
        for (int index : {-1, shapes.Count(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
            EXPECT_EQ(shapes.GetShape(index), nullptr);
            EXPECT_EQ(lines.GetLine(index), nullptr);
            EXPECT_EQ(points.GetPoint(index), nullptr);
        }
        shapes.AddShape(1, 0, 0, box, nullptr, nullptr);
        lines.AddLine(1, 0, 0, box, nullptr, nullptr);
        points.AddPoint(1, 0, 0);
    }
    shapes.Clear();
    points.Clear();
    EXPECT_EQ(shapes.Count(), 0);
    EXPECT_EQ(points.Count(), 0);
    EXPECT_EQ(shapes.GetShape(0), nullptr);
}

// Runs handed out earlier keep their place and contents while later ones are added,
// whether they share a block or need one of their own.
TEST(ChunkedStorage, RunsNeverMove)
{
    ChunkedStorage<std::uint32_t> storage;
    std::vector<std::pair<std::uint32_t*, std::size_t>> runs;
    // 20000 elements are more than the first block holds, 1 Mi more than the next ones.
    const std::size_t sizes[] = {1, 5000, 3, 20000, 300000, 7, 1 << 20, 2, 11, 40000};
    std::uint32_t next = 0;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t n : sizes) {
            std::uint32_t* run = storage.Allocate(n);
            ASSERT_NE(run, nullptr);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_EQ(run[i], 0); // fresh memory is zero
                run[i] = next++;
            }
            runs.emplace_back(run, n);
        }
    }
    EXPECT_EQ(storage.Allocate(0), nullptr);
    std::uint32_t expected = 0;
    for (const auto& [run, n] : runs)
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(run[i], expected++);
}

} // namespace
} // namespace quenby

#include "esri/shape_lists.h"

#include "support/memory_shapefile.h"
#include "support/shapefile_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace quenby {
namespace {

// Which runs of points a record's part starts give, as (first index, count) pairs.
std::vector<std::pair<std::size_t, std::size_t>> RunsOf(const std::vector<std::int32_t>& parts, std::size_t pointCount)
{
    const std::vector<TPoint> points(pointCount);
    TPolyRec record;
    record.Parts = parts;
    record.Points = points;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (const std::span<const TPoint> part : record.ValidParts())
        runs.emplace_back(static_cast<std::size_t>(part.data() - points.data()), part.size());
    return runs;
}

TEST(TPolyRec, ValidPartsBoundEveryPartStartFromTheFile)
{
    using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
    struct Case {
        const char* what;
        std::vector<std::int32_t> parts;
        std::size_t points;
        Runs runs;
    };
    const Case cases[] = {
        {"one part", {0}, 5, {{0, 5}}},
        {"two parts", {0, 2}, 5, {{0, 2}, {2, 3}}},
        {"no parts", {}, 5, {}},
        {"no points", {0}, 0, {}},
        {"first part starts later", {2}, 5, {{2, 3}}},
        {"negative start", {-5}, 5, {}},
        {"start past the points", {7}, 5, {}},
        {"largest starts", {INT32_MAX, INT32_MIN}, 5, {}},
        {"end past the points is cut", {0, 100}, 5, {{0, 5}}},
        {"next start below its own: that part left out", {3, 0}, 5, {{0, 5}}},
        {"empty part between two", {0, 2, 2}, 5, {{0, 2}, {2, 3}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunsOf(c.parts, c.points), c.runs) << c.what;
}

TEST(ShapeLists, IndexOutsideTheListGivesNone)
{
    test::MainFileBuilder file;
    file.Polygon({0}, {{0, 0}, {1, 1}}).Polyline({0}, {{0, 0}, {1, 1}}).Point({1, 2});
    const std::unique_ptr<TESRIDataSet> dataSet = test::DataSetFromBytes(file.Bytes());
    const TESRIShapeList& shapes = *dataSet->ShapeList();
    const TESRILineList& lines = *dataSet->LineList();
    const TESRIPointList& points = *dataSet->PointList();
    ASSERT_EQ(shapes.Count(), 1);
    EXPECT_NE(shapes.GetShape(0), nullptr);
    EXPECT_NE(lines.GetLine(0), nullptr);
    EXPECT_NE(points.GetPoint(0), nullptr);
    for (int index : {-1, 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        EXPECT_EQ(shapes.GetShape(index), nullptr);
        EXPECT_EQ(lines.GetLine(index), nullptr);
        EXPECT_EQ(points.GetPoint(index), nullptr);
    }
}

// Each record notes whether its points keep to its box from the file, which is read unchecked.
TEST(ShapeLists, RecordsNoteWhetherTheirPointsKeepToTheirBox)
{
    struct Case {
        const char* what;
        std::vector<double> box; // Xmin, Ymin, Xmax, Ymax
        bool within;
    };
    const std::vector<test::XY> points{{2, 3}, {10, 3}, {2, 8}, {10, 8}, {5, 5}};
    const Case cases[] = {
        {"the box of the points", {2, 3, 10, 8}, true},
        {"a larger box", {-100, -100, 100, 100}, true},
        {"left edge inside the points", {3, 3, 10, 8}, false},
        {"right edge inside the points", {2, 3, 9, 8}, false},
        {"bottom edge inside the points", {2, 4, 10, 8}, false},
        {"top edge inside the points", {2, 3, 10, 7}, false},
        {"a point for a box", {2, 3, 2, 3}, false},
        {"box upside down", {10, 8, 2, 3}, false},
    };
    for (const Case& c : cases) {
        test::MainFileBuilder file;
        file.Polyline({0}, points, c.box).Polygon({0, 2}, points, c.box);
        const std::unique_ptr<TESRIDataSet> dataSet = test::DataSetFromBytes(file.Bytes());
        EXPECT_EQ(dataSet->LineList()->GetLine(0)->PointsWithinBounds, c.within) << c.what;
        EXPECT_EQ(dataSet->ShapeList()->GetShape(0)->PointsWithinBounds, c.within) << c.what;
    }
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

// A second reading of a file asks for the same runs again: after Rewind they come from the same
// memory, whatever the earlier runs left there is overwritten, and runs beyond go on as before.
TEST(ChunkedStorage, RewoundStorageHandsOutTheSameMemoryAgain)
{
    ChunkedStorage<std::uint32_t> storage;
    const std::size_t sizes[] = {1, 5000, 3, 20000, 300000, 7, 1 << 20, 2};
    std::vector<std::uint32_t*> first;
    for (std::size_t n : sizes) {
        first.push_back(storage.Allocate(n));
        std::fill_n(first.back(), n, 0xDEADBEEF);
    }
    storage.Rewind();
    std::uint32_t next = 0;
    std::vector<std::pair<std::uint32_t*, std::size_t>> runs;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        std::uint32_t* run = storage.Allocate(sizes[i]);
        EXPECT_EQ(run, first[i]) << i;
        for (std::size_t k = 0; k < sizes[i]; ++k)
            run[k] = next++;
        runs.emplace_back(run, sizes[i]);
    }
    for (std::size_t n : {std::size_t{3} << 20, std::size_t{5}}) { // more than the earlier reading asked for
        std::uint32_t* run = storage.Allocate(n);
        for (std::size_t k = 0; k < n; ++k)
            run[k] = next++;
        runs.emplace_back(run, n);
    }
    std::uint32_t expected = 0;
    for (const auto& [run, n] : runs)
        for (std::size_t k = 0; k < n; ++k)
            ASSERT_EQ(run[k], expected++);

    // Runs other than the earlier ones: fresh memory where the kept blocks do not fit.
    storage.Rewind();
    std::uint32_t* big = storage.Allocate(std::size_t{4} << 20);
    big[(std::size_t{4} << 20) - 1] = 1;
    EXPECT_EQ(big[(std::size_t{4} << 20) - 1], 1u);
}

TEST(ChunkedArray, RewoundArrayHoldsWhatIsAddedAnew)
{
    ChunkedArray<std::uint64_t> array;
    for (std::uint64_t i = 0; i < 5000; ++i)
        array.PushBack(i * 3);
    const std::uint64_t* firstElement = &array[0];
    array.Rewind();
    EXPECT_EQ(array.Size(), 0u);
    for (std::uint64_t i = 0; i < 9000; ++i)
        array.PushBack(i * 7);
    ASSERT_EQ(array.Size(), 9000u);
    EXPECT_EQ(&array[0], firstElement) << "the same memory";
    for (std::size_t i = 0; i < 9000; ++i)
        ASSERT_EQ(array[i], i * 7) << i;
}

} // namespace
} // namespace quenby

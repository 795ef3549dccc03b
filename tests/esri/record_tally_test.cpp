// The record counts and the extent in file units a data set notes while it loads.
#include "esri/dataset.h"

#include "support/memory_shapefile.h"
#include "support/shapefile_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace quenby {
namespace {

using test::Bytes;

TEST(RecordTally, CountsEveryRecordByTypeAndThosePassedOver)
{
    Bytes shp = test::ShpHeader(5);
    shp.Append(test::PolyRecord(1, 5, {10, 20, 11, 21}, {0}, {{10, 20}, {11, 21}, {10, 21}}));
    shp.Append(test::NullRecord(2));
    shp.Append(test::PointRecord(3, {-5, 30}));
    shp.Append(test::OtherRecord(4, 33, 40)); // no type this reader knows
    shp.Append(test::OtherRecord(5, 77, 8));  // nor this one
    shp.Append(test::RecordHeader(6, 0)); // a header with no content
    shp.Append(test::ZMRecord(test::PolyRecord(7, 3, {0, -1, 2, 1}, {0}, {{0, -1}, {2, 1}}), 13,
                              {0, 0, 0, 0}));
    shp.Append(test::MultiPointRecord(8, {{100, 0}, {101, 1}}));
    shp.Append(test::PolyRecord(9, 5, {0, 0, 0, 0}, {}, {})); // empty: its zero box counts for nothing
    const auto dataSet = test::DataSetFromBytes(shp.Data());
    const RecordTally& tally = dataSet->Tally();
    const struct {
        int type;
        std::int64_t count;
    } expected[] = {{0, 1}, {1, 1}, {3, 0}, {5, 2}, {8, 1}, {13, 1}, {31, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(tally.ByType[static_cast<std::size_t>(e.type)], e.count) << "type " << e.type;
    EXPECT_EQ(tally.OtherTypes, 2);
    EXPECT_EQ(tally.HeaderOnly, 1);
    EXPECT_EQ(tally.MinX, -5);
    EXPECT_EQ(tally.MinY, -1);
    EXPECT_EQ(tally.MaxX, 101);
    EXPECT_EQ(tally.MaxY, 30);
}

// Metres of UTM wrap around as map units; the extent in file units does not, and a second
// reading with fitted coordinates counts each record once.
TEST(RecordTally, ExtentInFileUnitsOfAMapThatWrapsAndOfItsFittedReading)
{
    Bytes shp = test::ShpHeader(1);
    shp.Append(test::PointRecord(1, {500000.25, 4000000.5}));
    shp.Append(test::PointRecord(2, {612345.75, 4100000}));
    for (const bool fit : {false, true}) {
        SCOPED_TRACE(fit);
        const ShapefileBytes files(std::as_bytes(std::span(shp.Data())));
        const TESRIDataSet dataSet("utm.shp", files, LoadOptions{fit});
        EXPECT_EQ(dataSet.CoordinatesWrap(), !fit);
        EXPECT_EQ(dataSet.Tally().ByType[1], 2);
        EXPECT_EQ(dataSet.Tally().MinX, 500000.25);
        EXPECT_EQ(dataSet.Tally().MinY, 4000000.5);
        EXPECT_EQ(dataSet.Tally().MaxX, 612345.75);
        EXPECT_EQ(dataSet.Tally().MaxY, 4100000);
    }
}

TEST(RecordTally, AFileOfNullRecordsHasNoExtent)
{
    Bytes shp = test::ShpHeader(1);
    shp.Append(test::NullRecord(1));
    const auto dataSet = test::DataSetFromBytes(shp.Data());
    EXPECT_FALSE(dataSet->Tally().HasExtent());
    EXPECT_EQ(dataSet->Tally().ByType[0], 1);
}

} // namespace
} // namespace quenby

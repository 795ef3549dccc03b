// A record of millions of points: the window's painter gives its drawing up within a few
// thousand points when told to stop, and draws it whole, pixel for pixel as the reference
// painter does, when not.
#include "view/parallel_map_painter.h"

#include "support/memory_shapefile.h"

#include "view/map_painter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace quenby::test {
namespace {

void PutBig(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (24 - 8 * i));
}

void PutLittle(std::vector<std::uint8_t>& bytes, std::size_t at, auto value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A main file of one polyline of count points zigzagging across 0..10 x 0..5 degrees, written
// straight into bytes: ten million points would take three copies through a builder.
std::unique_ptr<TESRIDataSet> OnePolyline(std::int32_t count)
{
    const std::size_t content = 44 + 4 + 16 * static_cast<std::size_t>(count);
    std::vector<std::uint8_t> bytes(100 + 8 + content);
    const double box[4] = {0, 0, 10, 5};
    PutBig(bytes, 0, 9994);
    PutBig(bytes, 24, static_cast<std::int32_t>(bytes.size() / 2));
    PutLittle(bytes, 28, std::int32_t{1000});
    PutLittle(bytes, 32, std::int32_t{3});
    std::memcpy(bytes.data() + 36, box, sizeof box);
    PutBig(bytes, 100, 1);
    PutBig(bytes, 104, static_cast<std::int32_t>(content / 2));
    std::size_t at = 108;
    PutLittle(bytes, at, std::int32_t{3});
    std::memcpy(bytes.data() + at + 4, box, sizeof box);
    PutLittle(bytes, at + 36, std::int32_t{1});
    PutLittle(bytes, at + 40, count);
    PutLittle(bytes, at + 44, std::int32_t{0});
    at += 48;
    for (std::int32_t i = 0; i < count; ++i, at += 16) {
        const double xy[2] = {10.0 * i / count, (i % 200) / 40.0};
        std::memcpy(bytes.data() + at, xy, sizeof xy);
    }
    return DataSetFromBytes(bytes);
}

MapView Fitted(const MapLayers& layers)
{
    return FitToExtent(*ExtentOf(layers), 643, 344, 0);
}

TEST(LongRecord, AStopWithinARecordOfTenMillionPointsIsHeededWithinAFewThousand)
{
    const auto dataSet = OnePolyline(10'000'000);
    const MapLayers layers = MapLayers::Of(dataSet.get());
    QImage image(643, 344, QImage::Format_RGB32);
    struct Case {
        const char* name;
        bool raiseFlag;   // a newer view comes: the flag goes up at the first look at the clock
        bool passClock;   // the deadline passes at the first look at the clock
    };
    const Case cases[] = {{"newer view", true, false}, {"deadline", false, true}};
    for (const Case& c : cases)
        for (int threads : {1, 2}) {
            ParallelMapPainter painter(threads);
            std::atomic<bool> flag{false};
            int looks = 0;
            const auto start = PaintStop::Clock::time_point();
            PaintStop stop{&flag, start + std::chrono::hours(1)};
            // The clock is read at every look at the stop within the record, one per few
            // thousand points: how often it was read says how far the painter got.
            stop.Now = [&] {
                ++looks;
                flag = flag || c.raiseFlag;
                return c.passClock ? stop.Deadline : start;
            };
            EXPECT_FALSE(painter.Paint(image, layers, Fitted(layers), stop)) << c.name << ", " << threads;
            EXPECT_GE(looks, 1) << c.name << ": the record's first points are converted";
            EXPECT_LE(looks, 2) << c.name << ", " << threads << ": given up within two looks of 10 M points";
        }
}

// Long polylines are drawn in pieces, between which the stop is asked: the pieces join into
// the same pixels as one stroke.
TEST(LongRecord, ALongPolylineDrawnInPiecesIsTheReferencePicture)
{
    const auto dataSet = OnePolyline(300'000);
    const MapLayers layers = MapLayers::Of(dataSet.get());
    for (const double zoom : {1.0, 3.0, 40.0}) {
        MapView view = Fitted(layers);
        view.Scale *= zoom;
        QImage expected(643, 344, QImage::Format_RGB32);
        MapPainter().Paint(expected, layers, view);
        QImage got(643, 344, QImage::Format_RGB32);
        ASSERT_TRUE(ParallelMapPainter().Paint(got, layers, view));
        EXPECT_TRUE(got == expected) << "zoom " << zoom;
    }
}

} // namespace
} // namespace quenby::test

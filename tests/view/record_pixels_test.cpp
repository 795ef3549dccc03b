#include "view/record_pixels.h"

#include "view/screen_part.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace quenby {
namespace {

QPoint Expected(const ScreenMapping& mapping, TPoint p)
{
    const TPoint s = mapping.ToScreen(p);
    return QPoint(s.X, s.Y);
}

// A record within 2 × 2 pixels, or 2 × 1 and 1 × 2, of two parts (never drawn from its box
// alone), is placed by comparing its points with where its columns and rows part: every map unit
// near where they part, and units spread over the rest of its box, land where the view
// transform puts them, and a walk through the box keeps the pixels the transform gives it. At
// scales whose products land on whole numbers or a hair beside them, where a pixel is a few map
// units wide or millions.
TEST(SquarePixels, PlaceEveryPointOfTheirBoxWhereTheViewTransformDoes)
{
    std::mt19937_64 random(11);
    const double scales[] = {0.3, 0.1, 1.0 / 3, 0.5, 0.25, 0.099, 0.000643, 0.000643 * 1.25, 1e-6, 2.5e-6};
    const TRect views[] = {{0, 1000, 1000, 0}, {-777, 517496, 999222, -17496}};
    int squares = 0, columns = 0, rows = 0;
    for (const double scale : scales)
        for (const TRect& view : views) {
            ScreenMapping mapping;
            mapping.View = view;
            mapping.Scale = scale;
            mapping.Width = 643;
            mapping.Height = 344;
            // Each record's edges found for it, and looked up in those found for the picture.
            const PixelConverter pixels(mapping);
            const PixelEdges edges = pixels.Edges(mapping.Width, mapping.Height);
            const PixelConverter withEdges(mapping, &edges);
            const auto unitsPerPixel = static_cast<std::int32_t>(1 / scale);
            std::uniform_int_distribution<std::int32_t> offset(-3 * unitsPerPixel, 3 * unitsPerPixel);
            for (int round = 0; round < 30; ++round) {
                // Where two columns and two rows part, found by walking the units.
                std::int32_t partX = view.Left + offset(random);
                const int column = pixels({partX, 0}).x() + 1;
                while (pixels({partX, 0}).x() < column)
                    ++partX;
                std::int32_t partY = view.Bottom + offset(random);
                const int row = pixels({0, partY}).y() + 1;
                while (pixels({0, partY}).y() < row)
                    --partY;
                // A box reaching up to half a pixel beyond, or keeping to one column or row.
                std::uniform_int_distribution<std::int32_t> reach(1, std::max(1, unitsPerPixel / 2));
                TRect box{partX - reach(random), partY + reach(random), partX + reach(random) - 1, partY - reach(random) + 1};
                if (round % 5 == 3)
                    box.Left = box.Right = partX;
                if (round % 5 == 4)
                    box.Top = box.Bottom = partY;

                std::vector<TPoint> points;
                std::uniform_int_distribution<std::int32_t> x(box.Left, box.Right), y(box.Bottom, box.Top);
                for (int i = 0; i < 40; ++i)
                    points.push_back({x(random), y(random)});
                const std::int32_t parts[] = {0, 20};
                TPolyRec record;
                record.Bounds = box;
                record.PointsWithinBounds = true;
                record.PointsReachLeftAndRight = record.PointsReachBottomAndTop = true;
                record.Parts = parts;
                record.Points = points;

                QPoint a, b;
                ASSERT_EQ(PixelsOf(record, pixels, SmallPolylines::WithinTwoByTwo, a, b), RecordPixels::Square)
                    << "scale " << scale << ", box " << box.Left << " " << box.Top << " " << box.Right << " " << box.Bottom;
                squares += a.x() != b.x() && a.y() != b.y();
                columns += a.x() == b.x();
                rows += a.y() == b.y();
                const SquarePixels square(box, a, b, pixels);
                const SquarePixels looked(box, a, b, withEdges);
                const auto place = [&](TPoint p) {
                    ASSERT_EQ(square(p), Expected(mapping, p)) << "scale " << scale << " at " << p.X << ", " << p.Y;
                    ASSERT_EQ(looked(p), Expected(mapping, p)) << "scale " << scale << " at " << p.X << ", " << p.Y;
                };
                const auto walk = [&](std::int32_t from, std::int32_t to, std::int32_t near, auto pointAt) {
                    const std::int64_t step = std::max<std::int64_t>(1, (std::int64_t{to} - from) / 500);
                    for (std::int64_t v = from; v <= to; v += step)
                        place(pointAt(static_cast<std::int32_t>(v)));
                    for (std::int32_t v = std::max(from, near - 40); v <= std::min(to, near + 40); ++v)
                        place(pointAt(v));
                };
                walk(box.Left, box.Right, partX, [&](std::int32_t v) { return TPoint{v, y(random)}; });
                walk(box.Bottom, box.Top, partY, [&](std::int32_t v) { return TPoint{x(random), v}; });

                for (const std::span<const TPoint> part : record.ValidParts()) {
                    std::vector<QPoint> expected;
                    ScreenPart(part, mapping, expected);
                    std::vector<QPoint> got(part.size());
                    got.resize(square.ConvertPart(part, got.data()));
                    ASSERT_EQ(got, expected) << "scale " << scale;
                }
            }
        }
    EXPECT_GT(squares, 100);
    EXPECT_GT(columns, 50);
    EXPECT_GT(rows, 50);
}

// A record whose box reaches beyond the 32-bit range of pixels on both sides, as seen zoomed far
// in, has corners on the range's two ends: far more than two pixels apart, it is converted, not
// taken for one within 2 × 2 pixels.
TEST(PixelsOf, ABoxAcrossTheWholePixelRangeIsNoSmallOne)
{
    ScreenMapping mapping;
    mapping.View = {-1000, 1000, 1000, -1000};
    mapping.Scale = 4;
    mapping.Width = 643;
    mapping.Height = 344;
    const PixelConverter pixels(mapping);
    const TPoint points[] = {{-2000000000, -2000000000}, {2000000000, 2000000000}};
    const std::int32_t parts[] = {0};
    TPolyRec record;
    record.Bounds = {-2000000000, 2000000000, 2000000000, -2000000000};
    record.PointsWithinBounds = record.PointsReachLeftAndRight = record.PointsReachBottomAndTop = true;
    record.Parts = parts;
    record.Points = points;
    for (const SmallPolylines small : {SmallPolylines::OnTwoPixels, SmallPolylines::WithinTwoByTwo}) {
        QPoint a, b;
        EXPECT_EQ(PixelsOf(record, pixels, small, a, b), RecordPixels::Unknown);
        EXPECT_EQ(a.x(), std::numeric_limits<std::int32_t>::min());
        EXPECT_EQ(b.x(), std::numeric_limits<std::int32_t>::max());
        EXPECT_FALSE(DrawnAsBox(record, a, b, small));
    }
}

} // namespace
} // namespace quenby

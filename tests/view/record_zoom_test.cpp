/*
 * Checks how a map view is moved or scaled to show one record. ZoomToBounds centres the view on
 * the record's box and fits the scale to it, PanToBounds centres only if the box is not wholly in
 * view, and RecordBounds yields the box for a record index. Boxes are written left, top, right,
 * bottom in map units, with y growing upwards, and their edges may be swapped.
 */
#include "view/record_zoom.h"

#include "support/map_file.h"

#include <gtest/gtest.h>

#include <climits>

namespace quenby {
namespace {

using test::MapFile;

// The box of the worked example: 643 x 344 pixels.
MapView Box(double scale = 0.000643)
{
    return {scale, 500000, 250000, 643, 344};
}

TEST(ZoomToBounds, CentresAndFitsWithAMargin)
{
    struct Case {
        const char* what;
        TRect bounds;
        std::int32_t centerX, centerY;
        double scale;
    };
    // The scale is 0.8 times the smaller of the two ratios of pixels to map units. In the first
    // case the width gives 0.8 * 643 / 100000 = 0.005144 and the height 0.8 * 344 / 50000 =
    // 0.005504, so the width decides. A side of length zero has no say, and the limits are applied
    // last. In the last case the edges add up to -1, which integer division halves to 0, and they
    // lie 4294967295 apart, too far for a signed 32-bit difference.
    const Case cases[] = {
        {"wider than the box: the width decides", {100000, 60000, 200000, 10000}, 150000, 35000, 0.8 * 643 / 100000},
        {"taller than the box: the height decides", {0, 100000, 1000, 0}, 500, 50000, 0.8 * 344 / 100000},
        {"upside down: the same size", {0, 0, 1000, 100000}, 500, 50000, 0.8 * 344 / 100000},
        {"a horizontal line: its width alone", {-3, 7, 99997, 7}, 49997, 7, 0.8 * 643 / 100000},
        {"a vertical line: its height alone", {5, 10000, 5, 0}, 5, 5000, 0.8 * 344 / 10000},
        {"a point keeps the scale", {-7, 9, -7, 9}, -7, 9, 0.000643},
        {"tiny: held at the upper limit", {0, 10, 10, 0}, 5, 5, static_cast<double>(UpperScaleLimit)},
        {"everything: held at the lower limit", {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN}, 0, 0,
         static_cast<double>(LowerScaleLimit)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapView zoomed = ZoomToBounds(Box(), c.bounds);
        EXPECT_EQ(zoomed.CenterX, c.centerX);
        EXPECT_EQ(zoomed.CenterY, c.centerY);
        EXPECT_DOUBLE_EQ(zoomed.Scale, c.scale);
        EXPECT_EQ(zoomed.Width, 643);
        EXPECT_EQ(zoomed.Height, 344);
    }
}

TEST(ZoomToBounds, TheRecordLiesInsideTheBoxWithATenthFreeOnTheDecidingSide)
{
    const TRect bounds{100000, 60000, 200000, 10000};
    const MapView zoomed = ZoomToBounds(Box(), bounds);
    const TRect v = GetViewRect(zoomed);
    const TPoint topLeft = MapToScreen({bounds.Left, bounds.Top}, v, zoomed.Scale, zoomed.Height);
    const TPoint bottomRight = MapToScreen({bounds.Right, bounds.Bottom}, v, zoomed.Scale, zoomed.Height);
    // 0.8 of 643 pixels is 514.4, which leaves 64.3 on each side; the tolerance of 1 covers
    // rounding to whole pixels.
    EXPECT_NEAR(topLeft.X, 64, 1);
    EXPECT_NEAR(bottomRight.X, 643 - 64, 1);
    // The height has room to spare: 50000 units at 0.005144 take about 257 of the 344 pixels,
    // leaving some 43 above and below.
    EXPECT_GT(topLeft.Y, 34);
    EXPECT_LT(bottomRight.Y, 344 - 34);
}

TEST(ZoomToBounds, TheWheelLimitsStillHold)
{
    // The scale now sits exactly on the upper limit, so a positive step gives no new view while a
    // negative one does.
    const MapView in = ZoomToBounds(Box(), {0, 10, 10, 0});
    EXPECT_FALSE(ZoomAt(in, {321, 172}, 120)) << "no further in";
    EXPECT_TRUE(ZoomAt(in, {321, 172}, -120));
    const MapView out = ZoomToBounds(Box(), {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN});
    EXPECT_FALSE(ZoomAt(out, {321, 172}, -120)) << "no further out";
    EXPECT_TRUE(ZoomAt(out, {321, 172}, 120));
}

TEST(ZoomToBounds, WithoutABoxOrAFitOnlyTheCentreMoves)
{
    // A height of 0 would make the fitted scale 0, so the old scale has to be kept.
    MapView collapsed = Box();
    collapsed.Height = 0;
    const MapView a = ZoomToBounds(collapsed, {0, 100000, 1000, 0});
    EXPECT_EQ(a.Scale, 0.000643);
    EXPECT_EQ(a.CenterY, 50000);
    const MapView b = ZoomToBounds(Box(0), {0, 100000, 1000, 0});
    EXPECT_EQ(b.Scale, 0);
    EXPECT_EQ(b.CenterX, 500);
}

TEST(PanToBounds, MovesOnlyWhenTheRecordIsNotWhollyInViewAndKeepsTheScale)
{
    // Box() shows x from about 778 to 999222 and y from about -17496 to 517496.
    struct Case {
        const char* what;
        TRect bounds;
        bool moves;
    } cases[] = {
        {"inside", {100000, 200000, 300000, 100000}, false},
        {"a point inside", {5000, 5000, 5000, 5000}, false},
        {"upside down inside", {300000, 100000, 100000, 200000}, false},
        {"crossing the right edge", {900000, 200000, 1100000, 100000}, true},
        {"wholly above", {100000, 900000, 200000, 800000}, true},
        {"a point left of it", {-5000, 0, -5000, 0}, true},
        {"larger than the view", {-2000000, 2000000, 2000000, -2000000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapView panned = PanToBounds(Box(), c.bounds);
        EXPECT_EQ(panned.Scale, Box().Scale);
        EXPECT_EQ(panned.Width, 643);
        if (!c.moves) {
            // The whole view is compared, so a box already in view must not shift the centre even
            // slightly.
            EXPECT_EQ(panned, Box());
            continue;
        }
        // Added in 64 bits, since two 32-bit edges can exceed the 32-bit range. The box crossing
        // the right edge gives (900000 + 1100000) / 2 = 1000000.
        EXPECT_EQ(panned.CenterX, (static_cast<std::int64_t>(c.bounds.Left) + c.bounds.Right) / 2);
        EXPECT_EQ(panned.CenterY, (static_cast<std::int64_t>(c.bounds.Top) + c.bounds.Bottom) / 2);
    }
    // Not fitted yet: the centre moves, the scale stays 0.
    const MapView unfitted = PanToBounds(Box(0), {10, 20, 30, 0});
    EXPECT_EQ(unfitted.Scale, 0);
    EXPECT_EQ(unfitted.CenterX, 20);
    EXPECT_EQ(unfitted.CenterY, 10);
}

TEST(RecordBounds, OfEachKindOfList)
{
    MapFile shapes;
    shapes.Polygon({0}, test::Square(10, 40)).Polygon({0}, test::Square(-5, 5));
    EXPECT_EQ(RecordBounds(shapes.Layers(), 1), (TRect{-5, 5, 5, -5}));
    // Indexes start at 0, so 2 is one past the last of two records and yields no box.
    EXPECT_EQ(RecordBounds(shapes.Layers(), 2), std::nullopt);

    MapFile points;
    points.Point({3, 4}).Point({-8, 9});
    EXPECT_EQ(RecordBounds(points.Layers(), 1), (TRect{-8, 9, -8, 9}));
    EXPECT_EQ(RecordBounds(points.Layers(), -1), std::nullopt);
    EXPECT_EQ(RecordBounds(MapLayers(), 0), std::nullopt);
}

} // namespace
} // namespace quenby

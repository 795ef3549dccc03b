/*
 * Pins the arithmetic between map and screen with numbers that can be checked by hand. FitToExtent
 * makes a view from an extent and a box, GetViewRect turns the view into the visible map
 * rectangle, and MapToScreen and ScreenToMap convert points by means of that rectangle. DragBy and
 * ZoomAt derive a new view from an old one. On the map y grows upwards, on the screen downwards.
 */
#include "view/view_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quenby {
namespace {

// A paint box of 643 x 344 fitted to one polygon from (0, 0) to (1000000, 500000).
MapView WorkedExample()
{
    // A rectangle lists left, top, right and bottom, with top the larger y. The last argument is
    // the previous scale, and 0 stands for none.
    return FitToExtent({0, 500000, 1000000, 0}, 643, 344, 0);
}

TEST(ViewTransform, WorkedExampleOfTheFitToTheLastDigit)
{
    const MapView view = WorkedExample();
    EXPECT_EQ(view.CenterX, 500000);
    EXPECT_EQ(view.CenterY, 250000);
    EXPECT_EQ(view.Scale, 0.000643); // the horizontal quotient; the vertical one is 0.000688

    // Half the box is taken in whole pixels, 321 and 172. 321 / 0.000643 = 499222.4 puts the sides
    // at 777.6 and 999222.4, cut to 777 and 999222; 172 / 0.000643 = 267496.1 leads to 517496 and
    // -17496.
    const TRect v = GetViewRect(view);
    EXPECT_EQ(v, (TRect{777, 517496, 999222, -17496}));

    // Products are cut, not rounded, and y is measured from the lower edge. For the far corner
    // 999223 x 0.000643 = 642.5 becomes 642, and 517496 x 0.000643 = 332.7 becomes 332, so y = 344
    // - 332 = 12. At the centre 171.99993 becomes 171, hence 173.
    EXPECT_EQ(MapToScreen({0, 0}, v, view.Scale, 344), (TPoint{0, 333}));
    EXPECT_EQ(MapToScreen({1000000, 500000}, v, view.Scale, 344), (TPoint{642, 12}));
    EXPECT_EQ(MapToScreen({500000, 250000}, v, view.Scale, 344), (TPoint{321, 173}));
    EXPECT_EQ(ScreenToMap({0, 0}, v, 643, 344), (TPoint{777, 517496}));
    EXPECT_EQ(ScreenToMap({643, 344}, v, 643, 344), (TPoint{999222, -17496}));
    // Odd widths leave the view narrower than the extent: x = 0 is not in it.
    EXPECT_FALSE(PointInView({0, 250000}, v));
    // Overlap is enough for a rectangle: this one is wider than the view and still counts.
    EXPECT_TRUE(RectInView({0, 500000, 1000000, 0}, v));
}

TEST(ViewTransform, FitCases)
{
    struct Case {
        const char* what;
        TRect extent;
        int width, height;
        double previousScale;
        std::int32_t centerX, centerY;
        double scale;
    };
    // The smaller quotient of box and extent wins, so that the whole extent fits: in the first
    // case 30 / 3 = 10 and 10 / 10 = 1 give 1, and the centre -1.5 becomes -1. In the second the
    // sum 3500000000 would not fit in 32 bits.
    const Case cases[] = {
        {"halving truncates toward zero", {-3, 10, 0, 0}, 30, 10, 0, -1, 5, 1.0},
        {"sum formed in 64 bits", {1500000000, 10, 2000000000, 0}, 500, 10, 0, 1750000000, 5, 1e-6},
        {"equal quotients", {0, 200, 100, 0}, 50, 100, 0, 50, 100, 0.5},
        {"zero width: vertical quotient alone", {7, 100, 7, 0}, 50, 20, 0, 7, 50, 0.2},
        {"zero height: horizontal quotient alone", {0, 9, 100, 9}, 20, 50, 0, 50, 9, 0.2},
        {"one point", {5, 6, 5, 6}, 20, 50, 0, 5, 6, 0.001},
        {"empty box keeps a positive scale", {0, 100, 100, 0}, 0, 50, 0.25, 50, 50, 0.25},
        {"empty box without one", {0, 100, 100, 0}, 40, 0, 0, 50, 50, 0.001},
        {"extent given upside down", {100, 0, 0, 100}, 50, 50, 0, 50, 50, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapView view = FitToExtent(c.extent, c.width, c.height, c.previousScale);
        EXPECT_EQ(view.CenterX, c.centerX);
        EXPECT_EQ(view.CenterY, c.centerY);
        EXPECT_DOUBLE_EQ(view.Scale, c.scale);
        EXPECT_TRUE(view.Scale > 0 && std::isfinite(view.Scale));
    }
}

TEST(ViewTransform, RectAndPointTestsIncludeTheEdges)
{
    const TRect v{100, 200, 300, 50};
    struct Case {
        TRect a;
        bool inView;
    };
    // In each pair the first rectangle just touches an edge of the view and the second misses it
    // by one unit.
    const Case rects[] = {
        {{300, 120, 400, 80}, true},  {{301, 120, 400, 80}, false}, // A.Left against V.Right
        {{0, 120, 100, 80}, true},    {{0, 120, 99, 80}, false},    // A.Right against V.Left
        {{150, 50, 160, 0}, true},    {{150, 49, 160, 0}, false},   // A.Top against V.Bottom
        {{150, 300, 160, 200}, true}, {{150, 300, 160, 201}, false}, // A.Bottom against V.Top
    };
    for (const Case& c : rects) {
        EXPECT_EQ(RectInView(c.a, v), c.inView) << c.a.Left << "," << c.a.Top << "," << c.a.Right << "," << c.a.Bottom;
        EXPECT_EQ(RectInView(v, c.a), c.inView);
    }
    for (TPoint corner : {TPoint{100, 200}, TPoint{300, 200}, TPoint{100, 50}, TPoint{300, 50}})
        EXPECT_TRUE(PointInView(corner, v));
    for (TPoint outside : {TPoint{99, 100}, TPoint{301, 100}, TPoint{200, 49}, TPoint{200, 201}})
        EXPECT_FALSE(PointInView(outside, v));
}

TEST(ViewTransform, WorkedExampleOfTheDrag)
{
    const MapView view = WorkedExample();
    const TRect v = GetViewRect(view);
    EXPECT_EQ(ScreenToMap({100, 50}, v, 643, 344), (TPoint{156056, 439735}));
    EXPECT_EQ(ScreenToMap(150, 80, v, 643, 344), (TPoint{233695, 393079}));
    // The map point taken hold of must end up under the pointer, so the centre moves by the
    // difference of the two points: 500000 + 156056 - 233695 = 422361 and 250000 + 439735 - 393079
    // = 296656.
    const MapView dragged = DragBy(view, {100, 50}, {150, 80});
    EXPECT_EQ(dragged.CenterX, 422361);
    EXPECT_EQ(dragged.CenterY, 296656);
    EXPECT_EQ(dragged.Scale, view.Scale);
}

TEST(ViewTransform, WorkedExampleOfTheWheel)
{
    const std::optional<MapView> zoomed = ZoomAt(WorkedExample(), {100, 50}, 120);
    ASSERT_TRUE(zoomed);
    // The centre keeps 0.7 of its distance from the map point under the pointer, (156056, 439735):
    // 156056 + 0.7 x 343944 = 396816.8 and 439735 - 0.7 x 189735 = 306920.5, both cut.
    EXPECT_EQ(zoomed->CenterX, 396816);
    EXPECT_EQ(zoomed->CenterY, 306920);
    EXPECT_EQ(zoomed->Scale, static_cast<double>(0.000643L / static_cast<long double>(0.7)));
    EXPECT_NEAR(zoomed->Scale, 0.000918571, 1e-9);

    // In then out at the same place: about 0.1 % smaller, 1 / (0.7 x 1.43).
    const std::optional<MapView> back = ZoomAt(*zoomed, {100, 50}, -120);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->Scale / 0.000643, 1 / (0.7 * 1.43), 1e-12);
}

TEST(ViewTransform, WheelLimits)
{
    struct Case {
        const char* what;
        double scale;
        int delta;
        bool zooms;
    };
    const double nearestPoint1 = 0.1;
    const double nearest2e6 = 2e-6;
    const Case cases[] = {
        {"below the lower limit, out", 1.9e-6, -1, false},
        {"below the lower limit, in", 1.9e-6, +1, true},
        {"above the upper limit, in", 0.11, +1, false},
        {"above the upper limit, out", 0.11, -1, true},
        {"double nearest 0.1 lies above 0.1L", nearestPoint1, +1, false},
        {"double nearest 2e-6 lies below 2e-6L", nearest2e6, -1, false},
        {"just below 0.1", std::nextafter(nearestPoint1, 0.0), +1, true},
        {"just above 2e-6", std::nextafter(nearest2e6, 1.0), -1, true},
        {"delta 0 zooms out", 1.9e-6, 0, true},
        {"no fitted view yet", 0.0, +1, false},
        {"no fitted view yet, out", 0.0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapView view;
        view.Scale = c.scale;
        view.Width = 100;
        view.Height = 100;
        EXPECT_EQ(ZoomAt(view, {50, 50}, c.delta).has_value(), c.zooms);
    }

    MapView view = WorkedExample();
    // Delta 0 takes the outward factor 1.43, yet the lower limit does not hold it back: at 1.9e-6
    // it zooms where -1 does not. Apart from its sign the size of delta has no effect, so 1 and
    // 120 agree.
    const double out = ZoomAt(view, {10, 10}, 0)->Scale;
    EXPECT_EQ(out, static_cast<double>(0.000643L / static_cast<long double>(1.43)));
    EXPECT_EQ(ZoomAt(view, {10, 10}, 1)->Scale, ZoomAt(view, {10, 10}, 120)->Scale);
}

TEST(ViewTransform, ValuesBeyondTheIntegerRangeAreClamped)
{
    MapView farOut;
    farOut.Scale = 1e-7;
    farOut.CenterX = 2147000000;
    farOut.CenterY = -2147000000;
    farOut.Width = 1000;
    farOut.Height = 1000;
    // Half the box is 500 / 1e-7 = 5e9 map units, so all four edges pass the 32-bit range.
    const TRect v = GetViewRect(farOut);
    EXPECT_EQ(v, (TRect{INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN}));

    const TRect tight{0, 10, 10, 0};
    EXPECT_EQ(MapToScreen({INT32_MAX, INT32_MIN}, tight, 1000.0, 10), (TPoint{INT32_MAX, INT32_MAX}));
    // The height above the lower edge is clamped before it is subtracted from 10, which gives 10 -
    // INT32_MAX and not INT32_MIN.
    EXPECT_EQ(MapToScreen({INT32_MIN, INT32_MAX}, tight, 1000.0, 10), (TPoint{INT32_MIN, 10 - INT32_MAX}));

    MapView panned = FitToExtent({0, 10, 10, 0}, 10, 10, 0);
    // One short of the limit, so dragging by the whole width of the box must pass it.
    panned.CenterX = INT32_MAX - 1;
    EXPECT_EQ(DragBy(panned, {10, 0}, {0, 0}).CenterX, INT32_MAX);
    // A box without width or height takes the view's left and top edges.
    EXPECT_EQ(ScreenToMap({5, 5}, tight, 0, 0), (TPoint{0, 10}));
}

} // namespace
} // namespace quenby

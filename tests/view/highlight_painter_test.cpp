/*
 * Paints small maps twice, once plain and once with one record highlighted, and compares the two
 * images pixel by pixel. Both images come from the same layers and view, so a difference can only
 * come from the highlight. Where a highlight is expected, a distance rule says which pixels may
 * take its colour and a minimum count proves that enough did; where none is expected, the images
 * must be equal.
 */
#include "view/highlight_painter.h"

#include "support/map_file.h"

#include "view/map_painter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace quenby {
namespace {

using test::MapFile;
using test::OneToOne;
using test::Square;

QImage Painted(const MapLayers& layers, const MapView& view)
{
    // QImage leaves its pixels uninitialised, so the comparisons rely on Paint writing the whole
    // box.
    QImage image(view.Width, view.Height, QImage::Format_RGB32);
    MapPainter().Paint(image, layers, view);
    return image;
}

QImage Highlighted(const MapLayers& layers, const MapView& view, int record)
{
    QImage image = Painted(layers, view);
    DrawHighlight(image, layers, ScreenMapping(view), record);
    return image;
}

// Checks that the highlight colour lies only where near(x, y) says and that every other pixel
// is the plain paint's; returns how many pixels took the colour.
int CountHighlight(const QImage& plain, const QImage& marked, const std::function<bool(int, int)>& near)
{
    int count = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            if (marked.pixel(x, y) == HighlightColor) {
                ++count;
                // EXPECT rather than ASSERT: the loop goes on to report every stray pixel, and
                // ASSERT cannot be used in a function returning a value.
                EXPECT_TRUE(near(x, y)) << "highlight at " << x << "," << y;
            } else {
                EXPECT_EQ(marked.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
            }
        }
    return count;
}

// Distance in pixels from (x, y) to the outline of the square of box pixels from..to.
double FromSquareOutline(int x, int y, int from, int to)
{
    // Each is 0 while the coordinate lies within from..to. For 30..70, the pixel (27, 26) gives 3
    // and 4, so a distance of 5.
    const double dx = std::max({from - x, x - to, 0}), dy = std::max({from - y, y - to, 0});
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    // The nearest side decides: (50, 35) in 30..70 gives 5.
    return std::min({x - from, to - x, y - from, to - y}); // inside
}

TEST(Highlight, OnTheSelectedPolygonsOutlineOnly)
{
    MapFile shapes;
    shapes.Polygon({0}, Square(10, 40)).Polygon({0}, Square(30, 70)).Polygon({0}, Square(75, 90));
    const MapLayers& layers = shapes.Layers();
    const QImage plain = Painted(layers, OneToOne());
    // Record 1 covers box pixels 30..70 both ways.
    const QImage marked = Highlighted(layers, OneToOne(), 1);
    const int count = CountHighlight(plain, marked, [](int x, int y) { return FromSquareOutline(x, y, 30, 70) <= 1.5; });
    // A closed outline one pixel wide over 30..70 has 4 * 40 = 160 pixels, so a missing side fails
    // here.
    EXPECT_GE(count, 4 * 40) << "all round";
    for (const QPoint side : {QPoint(30, 50), QPoint(70, 50), QPoint(50, 30), QPoint(50, 70)})
        EXPECT_EQ(marked.pixel(side), HighlightColor);
    EXPECT_EQ(marked.pixel(50, 50), plain.pixel(50, 50)) << "the inside stays white";
}

TEST(Highlight, PolylineAndPoint)
{
    MapFile lines;
    lines.Polyline({0}, {{10, 50}, {90, 50}}).Polyline({0}, {{50, 10}, {50, 90}});
    const QImage plainLines = Painted(lines.Layers(), OneToOne());
    const int line = CountHighlight(plainLines, Highlighted(lines.Layers(), OneToOne(), 0), [](int x, int y) {
        return x >= 9 && x <= 91 && std::abs(y - 50) <= 1;
    });
    // Columns 10 to 90 inclusive make 81 pixels, so the line has no gap even where the other
    // record crosses it.
    EXPECT_GE(line, 81);

    MapFile points;
    points.Point({20, 20}).Point({70, 70});
    const QImage plainPoints = Painted(points.Layers(), OneToOne());
    // The marker covers about two pixels round its centre (70, 30); the highlight about four.
    const int marker = CountHighlight(plainPoints, Highlighted(points.Layers(), OneToOne(), 1), [](int x, int y) {
        return std::hypot(x - 70, y - 30) <= 4.5;
    });
    // More than a 5 by 5 square, the reach of two pixels round the centre.
    EXPECT_GT(marker, 25);
}

TEST(Highlight, NothingForARecordOutOfViewOrAnIndexOutsideTheList)
{
    MapFile shapes;
    shapes.Polygon({0}, Square(10, 40)).Polygon({0}, Square(300, 400));
    const MapLayers& layers = shapes.Layers();
    const QImage plain = Painted(layers, OneToOne());
    // Record 1 exists but lies outside the box; 2 is one past the last index.
    for (const int record : {1, 2, -1})
        EXPECT_EQ(Highlighted(layers, OneToOne(), record), plain) << record;
}

TEST(Highlight, HugePolygonSeenFromInsideHasNoOutlineInView)
{
    MapFile shapes;
    // The side of 4000000000 exceeds a 32-bit int, though each corner fits.
    shapes.Polygon({0}, Square(-2000000000, 2000000000));
    const QImage plain = Painted(shapes.Layers(), OneToOne());
    EXPECT_EQ(Highlighted(shapes.Layers(), OneToOne(), 0), plain);
}

} // namespace
} // namespace quenby

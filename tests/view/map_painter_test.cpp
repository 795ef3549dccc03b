/*
 * Paints hand-made maps into small pictures, most of them 100 by 100, and checks single pixels or
 * counts of a colour. A test builds records with MapFile and hands their layers and a view to
 * Paint, which makes a fresh image and painter for each call, so no picture depends on an earlier
 * one. Map y grows upward but pixel rows grow downward: under OneToOne() map point (x, y) shows at
 * pixel (x, 100 - y), so (60, 25) is looked for at (60, 75).
 */
#include "view/map_painter.h"

#include "support/map_file.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <climits>
#include <optional>
#include <vector>

namespace quenby {
namespace {

using test::MapFile;
using test::MapXY;
using test::OneToOne;
using test::Square;

// QImage::pixel() reports alpha 0xFF for a Format_RGB32 image, so these constants need that top
// byte too, or no pixel would ever equal them.
constexpr QRgb Background = 0xFFA6CAF0; // red 166, green 202, blue 240
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;

QImage Paint(const MapLayers& layers, const MapView& view)
{
    QImage image(view.Width, view.Height, QImage::Format_RGB32);
    image.fill(Qt::red); // anything the painter leaves shows up
    MapPainter painter;
    painter.Paint(image, layers, view);
    return image;
}

int Count(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

bool AllBackground(const QImage& image)
{
    return Count(image, Background) == image.width() * image.height();
}

TEST(MapPainter, BackgroundOnlyWithoutShapesOrBeforeAFit)
{
    EXPECT_TRUE(AllBackground(Paint({}, OneToOne())));

    MapFile shapes;
    shapes.Polygon({0}, Square(20, 80));
    MapView unfitted = OneToOne();
    // Scale 0 marks a view that has not been fitted. The same square at scale 1 would turn the
    // middle white, so an all-background picture shows that the shapes were passed over.
    unfitted.Scale = 0;
    EXPECT_TRUE(AllBackground(Paint(shapes.Layers(), unfitted)));
}

TEST(MapPainter, PolygonIsWhiteInsideABlackOutline)
{
    MapFile shapes;
    shapes.Polygon({0}, Square(20, 80));
    const QImage image = Paint(shapes.Layers(), OneToOne());
    EXPECT_EQ(image.pixel(50, 50), White);
    EXPECT_EQ(image.pixel(20, 50), Black);
    EXPECT_EQ(image.pixel(80, 50), Black);
    EXPECT_EQ(image.pixel(50, 20), Black);
    EXPECT_EQ(image.pixel(50, 80), Black);
    EXPECT_EQ(image.pixel(10, 50), Background);
    EXPECT_EQ(image.pixel(90, 90), Background);
}

TEST(MapPainter, EachPartIsAPolygonOfItsOwn)
{
    // An inner ring is no hole: it is a second white polygon with its own outline.
    std::vector<MapXY> points = Square(10, 90);
    const std::vector<MapXY> inner = Square(30, 70);
    points.insert(points.end(), inner.begin(), inner.end());
    MapFile shapes;
    // The outer ring takes points 0 to 4, so the inner one starts at index 5.
    shapes.Polygon({0, 5}, points);
    const QImage image = Paint(shapes.Layers(), OneToOne());
    // Filling both rings as one even-odd shape would leave the centre in the background colour.
    // The inner outline at x 30 also depends on the order: the outer ring's white would cover it
    // if that part were drawn last.
    EXPECT_EQ(image.pixel(50, 50), White);
    EXPECT_EQ(image.pixel(30, 50), Black);
    EXPECT_EQ(image.pixel(20, 50), White);
    EXPECT_EQ(image.pixel(10, 50), Black);
}

TEST(MapPainter, PolylinesAreBlackAndNotFilled)
{
    MapFile lines;
    // Two parts, the second starting where the first ends.
    lines.Polyline({0, 2}, {{10, 50}, {50, 50}, {50, 50}, {50, 90}});
    const QImage image = Paint(lines.Layers(), OneToOne());
    EXPECT_EQ(image.pixel(10, 50), Black);
    EXPECT_EQ(image.pixel(49, 50), Black);
    EXPECT_EQ(image.pixel(50, 30), Black);
    // Pixel (30, 30) lies on the straight line from the last point, pixel (50, 10), back to the
    // first, (10, 50). It would turn black if the path were closed.
    EXPECT_EQ(image.pixel(30, 30), Background);
    EXPECT_EQ(Count(image, White), 0);
}

TEST(MapPainter, PointMarkersInsideAndOnTheViewsEdge)
{
    MapFile points;
    points.Point({50, 50});
    points.Point({0, 20});  // on the left edge: drawn
    points.Point({-1, 80}); // just outside: skipped
    const QImage image = Paint(points.Layers(), OneToOne());

    // A circle of about four pixels around (50, 50): white inside, black around.
    EXPECT_EQ(image.pixel(50, 50), White);
    EXPECT_EQ(image.pixel(48, 50), Black);
    EXPECT_EQ(image.pixel(50, 48), Black);
    EXPECT_EQ(image.pixel(54, 50), Background);
    EXPECT_EQ(image.pixel(50, 54), Background);

    // Columns 0 to 2 are enough to catch either marker. One drawn around x -1 would reach into
    // column 0, so the lower count shows that a point outside the view is dropped whole, not
    // clipped.
    int markedAtEdge = 0, markedOutside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 3; ++x) {
            const bool marked = image.pixel(x, y) != Background;
            (y >= 50 ? markedAtEdge : markedOutside) += marked; // edge point at y 80, outside one at 20
        }
    EXPECT_GT(markedAtEdge, 0);
    EXPECT_EQ(markedOutside, 0);
}

TEST(MapPainter, PartsThatFallOnOnePixelDrawNothing)
{
    // At 0.1 pixels per map unit these all land on pixel (50, 50).
    const MapView tenPerPixel{0.1, 500, 500, 100, 100};
    MapFile shapes;
    // The corners span 5 by 8 map units, which is 0.5 by 0.8 pixels here. Not even a black dot may
    // remain.
    shapes.Polygon({0}, {{500, 500}, {503, 502}, {505, 508}, {500, 500}});
    EXPECT_TRUE(AllBackground(Paint(shapes.Layers(), tenPerPixel)));

    MapFile lines;
    lines.Polyline({0}, {{501, 501}, {509, 509}});
    EXPECT_TRUE(AllBackground(Paint(lines.Layers(), tenPerPixel)));
}

TEST(MapPainter, OnlyTheHighestRankedListIsDrawn)
{
    MapFile all;
    // The records are added in the reverse of their rank, so the order of adding cannot explain
    // why the polygon wins.
    all.Point({80, 80}).Polyline({0}, {{60, 10}, {60, 40}}).Polygon({0}, Square(10, 30));
    const QImage polygonsFirst = Paint(all.Layers(), OneToOne());
    EXPECT_EQ(polygonsFirst.pixel(20, 80), White);
    EXPECT_EQ(polygonsFirst.pixel(60, 75), Background);
    EXPECT_EQ(polygonsFirst.pixel(80, 20), Background);

    MapFile noShapes;
    noShapes.Point({80, 80}).Polyline({0}, {{60, 10}, {60, 40}});
    const QImage linesNext = Paint(noShapes.Layers(), OneToOne());
    EXPECT_EQ(linesNext.pixel(60, 75), Black);
    EXPECT_EQ(linesNext.pixel(80, 20), Background);
}

TEST(MapPainter, RecordsWhoseBoundsMissTheViewAreSkipped)
{
    MapFile shapes;
    // The points lie well inside the view and only the stored bounds, 200 to 300 both ways, miss
    // it. A blank picture therefore shows that the bounds decide, before any point is looked at.
    shapes.Polygon({0}, Square(20, 80), TRect{200, 300, 300, 200});
    EXPECT_TRUE(AllBackground(Paint(shapes.Layers(), OneToOne())));
}

TEST(MapPainter, PartStartsFromTheFileAreNotTrusted)
{
    struct Case {
        const char* what;
        std::vector<std::int32_t> parts;
        bool drawn;
    };
    // A part runs from its own start to the next part's start, or to the last point. With {3, 0}
    // the first part would run from 3 back to 0 and is skipped, while the second runs from 0 to
    // the end and draws the whole square.
    const Case cases[] = {
        {"negative start", {-5}, false},
        {"start past the points", {7}, false},
        {"largest starts", {INT32_MAX, INT32_MIN}, false},
        {"end past the points is cut", {0, 100}, true},
        {"next start below its own: that part skipped", {3, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapFile shapes;
        shapes.Polygon(c.parts, Square(20, 80));
        const QImage image = Paint(shapes.Layers(), OneToOne());
        EXPECT_EQ(image.pixel(50, 50), c.drawn ? White : Background);
        // The centre pixel alone would miss a stray outline, so a case that draws nothing is
        // checked over the whole picture.
        if (!c.drawn) {
            EXPECT_TRUE(AllBackground(image));
        }
    }
}

TEST(MapPainter, PointsFarOutsideTheBoxStillFillIt)
{
    // Zoomed in on a huge polygon: its corners lie billions of pixels away.
    MapFile shapes;
    // The square is 4,000,000,000 units wide, more than a 32-bit int can hold, and its outline
    // lies far outside the picture. All 10,000 pixels must be white.
    shapes.Polygon({0}, Square(-2000000000, 2000000000));
    const QImage image = Paint(shapes.Layers(), OneToOne());
    EXPECT_EQ(Count(image, White), 100 * 100);
}

} // namespace
} // namespace quenby

#include "view/identify.h"

#include "support/map_file.h"

#include "view/map_painter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quenby {
namespace {

using test::MapFile;
using test::MapXY;
using test::OneToOne;
using test::Square;

struct Case {
    const char* what;
    QPoint pixel;
    std::optional<int> record;
};

void ExpectCases(const MapLayers& layers, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IdentifyAt(layers, ScreenMapping(OneToOne()), c.pixel), c.record);
    }
}

// Concatenated rings, the way a part's points run.
std::vector<MapXY> Joined(std::vector<MapXY> a, const std::vector<MapXY>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Identify, PolygonsAsPainted)
{
    MapFile shapes;
    shapes.Polygon({0}, Square(10, 40));                              // 0
    shapes.Polygon({0}, Square(30, 60));                              // 1, over 0
    shapes.Polygon({0, 5}, Joined(Square(62, 95), Square(70, 85)));   // 2: outer ring and an inner ring
    shapes.Polygon({0}, {{78, 18}, {82, 18}, {82, 22}, {78, 22}, {78, 18}}); // 3, under the next one's gap
    // 4: one part running around twice, outer then inner: by the even-odd rule the inside of
    // the inner ring is left unfilled.
    shapes.Polygon({0}, {{65, 5}, {95, 5}, {95, 35}, {65, 35}, {65, 5},
                         {72, 12}, {72, 28}, {88, 28}, {88, 12}, {72, 12}, {65, 5}});
    ExpectCases(shapes.Layers(), {
        {"inside the first square", {15, 85}, 0},
        {"where the squares overlap: the last painted", {35, 65}, 1},
        {"the second square alone", {55, 45}, 1},
        {"between the rings of the two-part polygon", {66, 10}, 2},
        {"inside the inner ring: a hole by the even-odd rule over the parts", {77, 23}, std::nullopt},
        {"on the inner ring's outline", {70, 23}, 2},
        {"in the even-odd gap of a single part", {75, 75}, std::nullopt},
        {"through the gap: the polygon below it", {80, 80}, 3},
        {"on the outline", {10, 75}, 0},
        {"a pixel left of the outline", {9, 75}, std::nullopt},
        {"empty map", {5, 5}, std::nullopt},
    });
}

TEST(Identify, PolylinesWithinThreePixels)
{
    MapFile lines;
    lines.Polyline({0}, {{10, 50}, {90, 50}}); // 0: box row 50, columns 10..90
    lines.Polyline({0}, {{50, 10}, {50, 90}}); // 1: box column 50
    ExpectCases(lines.Layers(), {
        {"on the line", {30, 50}, 0},
        {"three pixels above", {30, 47}, 0},
        {"four pixels below", {30, 54}, std::nullopt},
        {"where they cross: the last painted", {50, 50}, 1},
        {"two pixels beside the second", {52, 30}, 1},
        {"diagonally 2.8 pixels past an end", {92, 52}, 0},
        {"diagonally 3.6 pixels past an end", {93, 52}, std::nullopt},
        {"empty map", {20, 20}, std::nullopt},
    });
}

TEST(Identify, PointMarkers)
{
    MapFile points;
    points.Point({20, 20}).Point({22, 20}).Point({70, 70});
    ExpectCases(points.Layers(), {
        {"the first marker alone", {18, 80}, 0},
        {"both markers: the last painted", {21, 80}, 1},
        {"centre of the third", {70, 30}, 2},
        {"three pixels from a centre", {73, 30}, std::nullopt},
    });
}

TEST(Identify, NothingOutsideTheBoxOrBeforeAFit)
{
    MapFile shapes;
    shapes.Polygon({0}, Square(-50, 150)); // covers the whole box
    const MapLayers& layers = shapes.Layers();
    EXPECT_EQ(IdentifyAt(layers, ScreenMapping(OneToOne()), {50, 50}), 0);
    EXPECT_EQ(IdentifyAt(layers, ScreenMapping(OneToOne()), {-1, 50}), std::nullopt);
    EXPECT_EQ(IdentifyAt(layers, ScreenMapping(OneToOne()), {50, 100}), std::nullopt);
    MapView unfitted = OneToOne();
    unfitted.Scale = 0;
    EXPECT_EQ(IdentifyAt(layers, ScreenMapping(unfitted), {50, 50}), std::nullopt);
}

TEST(Identify, HugePolygonSeenFromInside)
{
    MapFile shapes;
    shapes.Polygon({0}, Square(-2000000000, 2000000000));
    const MapLayers& layers = shapes.Layers();
    for (const QPoint pixel : {QPoint(0, 0), QPoint(50, 50), QPoint(99, 99)})
        EXPECT_EQ(IdentifyAt(layers, ScreenMapping(OneToOne()), pixel), 0);
}

// Every pixel of the box: a record is found exactly where the painter drew one (records with
// one part each, where painting and the even-odd rule over the parts agree).
void ExpectFoundWherePainted(const MapLayers& layers, const MapView& view)
{
    QImage image(view.Width, view.Height, QImage::Format_RGB32);
    MapPainter().Paint(image, layers, view);
    int painted = 0;
    for (int y = 0; y < view.Height; ++y)
        for (int x = 0; x < view.Width; ++x) {
            const bool drawn = image.pixel(x, y) != MapBackgroundColor;
            painted += drawn;
            ASSERT_EQ(IdentifyAt(layers, ScreenMapping(view), {x, y}).has_value(), drawn) << "pixel " << x << "," << y;
        }
    EXPECT_GT(painted, 0);
}

TEST(Identify, FindsARecordExactlyWhereOneIsPainted)
{
    MapFile shapes;
    shapes.Polygon({0}, {{3, 3}, {61, 22}, {17, 71}, {3, 3}});                   // slanted edges
    shapes.Polygon({0}, {{50, 40}, {97, 60}, {55, 95}, {90, 45}, {60, 90}, {50, 40}}); // a star crossing itself
    shapes.Polygon({0}, Joined(Square(5, 45), Square(15, 35)));                 // a gap by even-odd
    ExpectFoundWherePainted(shapes.Layers(), OneToOne());
    // Off the one-to-one grid: points fall between pixels and several share one.
    ExpectFoundWherePainted(shapes.Layers(), {0.37, 40, 60, 100, 100});

    MapFile points;
    points.Point({10, 10}).Point({0, 50}).Point({50, 99}).Point({73, 41});
    ExpectFoundWherePainted(points.Layers(), OneToOne());
}

} // namespace
} // namespace quenby

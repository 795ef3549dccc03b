/*
 * Checks the picture made for saving: the view chosen for its size, and its pixels. The view keeps
 * the box's centre and takes the smaller of the two size ratios as its scale, so nothing shown in
 * the box is cut off. The pixels are compared with the map and highlight painted directly, apart
 * from a black frame.
 */
#include "view/saved_picture.h"

#include "support/map_file.h"

#include "view/highlight_painter.h"
#include "view/map_painter.h"

#include <gtest/gtest.h>

namespace quenby {
namespace {

using test::MapFile;
using test::OneToOne;
using test::Square;

TEST(SavedPicture, OtherSizesShowAtLeastTheBoxsPartOfTheMap)
{
    struct Case {
        const char* what;
        QSize size;
        double scale; // of the picture, for a box at 1.0
    };
    // For 400 x 150 the ratios to the 100 x 100 box are 4 and 1.5; at 1.5 the height still spans
    // 100 map units and the width about 267.
    const Case cases[] = {
        {"the box's size", {100, 100}, 1.0},
        {"twice as big", {200, 200}, 2.0},
        {"wider: the height decides", {400, 150}, 1.5},
        {"taller: the width decides", {50, 300}, 0.5},
        {"a single pixel", {1, 1}, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapView sized = ViewForPictureSize(OneToOne(), c.size);
        EXPECT_EQ(sized.Width, c.size.width());
        EXPECT_EQ(sized.Height, c.size.height());
        EXPECT_DOUBLE_EQ(sized.Scale, c.scale);
        EXPECT_EQ(sized.CenterX, 50);
        EXPECT_EQ(sized.CenterY, 50);
    }
}

TEST(SavedPicture, TheMapWithItsHighlightAndFrame)
{
    MapFile shapes;
    shapes.Polygon({0}, Square(10, 40)).Polygon({0}, Square(30, 70));
    const MapLayers& layers = shapes.Layers();

    // QImage leaves new pixels uninitialised, so the comparison below relies on Paint covering the
    // image before the highlight goes on top.
    QImage shown(100, 100, QImage::Format_RGB32);
    MapPainter().Paint(shown, layers, OneToOne());
    DrawHighlight(shown, layers, ScreenMapping(OneToOne()), 1);
    const QImage saved = SavedMapPicture(layers, OneToOne(), 1, {100, 100});
    ASSERT_EQ(saved.size(), QSize(100, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool frame = x == 0 || y == 0 || x == 99 || y == 99;
            ASSERT_EQ(saved.pixel(x, y), frame ? qRgb(0, 0, 0) : shown.pixel(x, y)) << x << "," << y;
        }

    // Twice the size: the same map, every length doubled.
    const QImage big = SavedMapPicture(layers, OneToOne(), std::nullopt, {200, 200});
    // Checked before pixels are read, as QImage gives no meaningful colour outside its area. At
    // scale 2 the second square covers pixels 60 to 140, and pixel (40, 160) is map point (20,
    // 20).
    ASSERT_EQ(big.size(), QSize(200, 200));
    EXPECT_EQ(big.pixel(100, 100), qRgb(255, 255, 255)) << "inside the second square";
    EXPECT_EQ(big.pixel(40, 160), qRgb(255, 255, 255)) << "inside the first";
    EXPECT_NE(big.pixel(180, 20), qRgb(255, 255, 255)) << "outside both";
    EXPECT_EQ(big.pixel(199, 100), qRgb(0, 0, 0)) << "framed";
}

} // namespace
} // namespace quenby

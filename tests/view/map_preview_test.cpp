#include "view/map_preview.h"

#include "view/map_painter.h"

#include "support/memory_shapefile.h"
#include "support/shapefile_writer.h"
#include "view/document.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace quenby::test {
namespace {

constexpr QRgb Background = MapBackgroundColor;

// A picture whose every pixel tells where it lies.
QImage Coordinates(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 7));
    return image;
}

QImage Preview(const QImage& picture, const MapView& shown, const MapView& wanted, QPoint offset = {})
{
    QImage box(wanted.Width, wanted.Height, QImage::Format_RGB32);
    QPainter painter(&box);
    DrawMapPreview(painter, picture, shown, wanted, offset);
    return box;
}

// One map unit per pixel: box pixel (x, 100 - y) shows map point (x, y).
constexpr MapView OneToOne{1.0, 50, 50, 100, 100};

TEST(MapPreview, TheSameViewShowsThePictureAsItIs)
{
    const QImage picture = Coordinates(100, 100);
    EXPECT_TRUE(Preview(picture, OneToOne, OneToOne) == picture);
}

TEST(MapPreview, AMovedViewShiftsThePictureOnTheBackground)
{
    const QImage picture = Coordinates(100, 100);
    MapView moved = OneToOne;
    moved.CenterX -= 30; // the map goes 30 pixels right
    moved.CenterY += 20; // and 20 down
    for (const QPoint offset : {QPoint(0, 0), QPoint(-5, 8)}) {
        const QImage preview = Preview(picture, OneToOne, moved, offset);
        const QPoint shift = QPoint(30, 20) + offset;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const QPoint from = QPoint(x, y) - shift;
                const QRgb expected = picture.rect().contains(from) ? picture.pixel(from) : Background;
                ASSERT_EQ(preview.pixel(x, y), expected) << x << "," << y << " offset " << offset.x();
            }
    }
}

TEST(MapPreview, AZoomedViewScalesThePictureAboutTheSameMapPoints)
{
    const QImage picture = Coordinates(100, 100);
    MapView zoomed = OneToOne;
    zoomed.Scale = 2; // view 25..75: picture pixel p lands on 2p - 50 across, 2p - 51 down
    const QImage preview = Preview(picture, OneToOne, zoomed);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const QPoint from((x + 50) / 2, (y + 51) / 2);
            ASSERT_EQ(preview.pixel(x, y), picture.pixel(from)) << x << "," << y;
        }

    MapView out = OneToOne;
    out.Scale = 0.5; // the picture shrinks to the middle half, background around it
    const QImage small = Preview(picture, OneToOne, out);
    EXPECT_EQ(small.pixel(10, 10), Background);
    EXPECT_EQ(small.pixel(90, 90), Background);
    EXPECT_EQ(qRed(small.pixel(50, 50)), 50);
}

TEST(MapPreview, AWheelStepKeepsTheMapUnderTheCursorWhereTheNewPictureHasIt)
{
    // A white square over the middle of a map: the preview of a step in about the cursor has
    // the square where the exact picture of the new view has it, give or take a pixel.
    MainFileBuilder file;
    file.Polygon({0}, {{20, 10}, {60, 10}, {60, 30}, {20, 30}, {20, 10}});
    file.Polygon({0}, {{0, 0}, {0.001, 0}, {0.001, 0.001}, {0, 0}}); // stretches the extent
    file.Polygon({0}, {{80, 40}, {80.001, 40}, {80.001, 40.001}, {80, 40}});
    const Document document(DataSetFromBytes(file.Bytes()));
    const MapView fitted = FitToExtent(*document.Extent(), 643, 344, 0);
    MapPainter painter;
    QImage before(643, 344, QImage::Format_RGB32);
    painter.Paint(before, document.Layers(), fitted);

    const auto whiteBounds = [](const QImage& image) {
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == 0xFFFFFFFF)
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    };
    MapView view = fitted;
    for (const int delta : {120, 120, -120, 120}) {
        view = *ZoomAt(view, {250, 150}, delta);
        QImage exact(643, 344, QImage::Format_RGB32);
        painter.Paint(exact, document.Layers(), view);
        const QRect expected = whiteBounds(exact);
        const QRect got = whiteBounds(Preview(before, fitted, view));
        const int tolerance = 1 + static_cast<int>(view.Scale / fitted.Scale);
        EXPECT_NEAR(got.left(), expected.left(), tolerance);
        EXPECT_NEAR(got.right(), expected.right(), tolerance);
        EXPECT_NEAR(got.top(), expected.top(), tolerance);
        EXPECT_NEAR(got.bottom(), expected.bottom(), tolerance);
    }
}

} // namespace
} // namespace quenby::test

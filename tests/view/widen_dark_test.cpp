#include "view/map_style.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace quenby {
namespace {

// Each channel of every pixel becomes the least of its own and those of the pixels right, below
// and below right of it, where the image has them.
QImage WidenedOneByOne(const QImage& image)
{
    QImage widened = image.copy();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            int red = 255, green = 255, blue = 255;
            for (int dy = 0; dy <= 1 && y + dy < image.height(); ++dy)
                for (int dx = 0; dx <= 1 && x + dx < image.width(); ++dx) {
                    const QRgb pixel = image.pixel(x + dx, y + dy);
                    red = std::min(red, qRed(pixel));
                    green = std::min(green, qGreen(pixel));
                    blue = std::min(blue, qBlue(pixel));
                }
            widened.setPixel(x, y, qRgb(red, green, blue));
        }
    return widened;
}

TEST(WidenDark, EveryPixelTakesTheDarkestOfItsSquareChannelByChannel)
{
    std::mt19937 random(7);
    const QSize sizes[] = {{1, 1}, {1, 6}, {6, 1}, {4, 3}, {5, 2}, {8, 3}, {9, 4}, {17, 5}, {643, 3}};
    for (const QSize size : sizes) {
        QImage image(size, QImage::Format_RGB32);
        // Dark lines over a light background, some channels dark on their own.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const unsigned draw = random() % 4;
                image.setPixel(x, y, draw == 0   ? qRgb(0, 0, 0)
                                     : draw == 1 ? qRgb(random() % 256, random() % 256, random() % 256)
                                                 : MapBackgroundColor);
            }
        const QImage expected = WidenedOneByOne(image);
        WidenDark(image);
        EXPECT_TRUE(image == expected) << size.width() << " x " << size.height();
    }
}

} // namespace
} // namespace quenby

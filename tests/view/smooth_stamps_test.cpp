#include "view/smooth_stamps.h"

#include "view/map_style.h"

#include "short_polylines.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace quenby {
namespace {

// Short polylines of two and three points, thousands of shapes, placed all over the image and
// over one another (so that the order of blending shows): some lie too near an edge to be
// stamped, every fourteenth is too tall, and those with a bend are left to Qt. Some go to and
// fro between two neighbouring pixels, as far-off dense lines do, or along a longer segment;
// where Qt blends a pixel of those twice, the check on other backgrounds leaves them to Qt.
std::vector<std::vector<QPoint>> ManyShapes(int count, QPoint shift)
{
    std::vector<std::vector<QPoint>> lines;
    for (int i = 0; i < count; ++i) {
        const auto [first, second, third] = test::ShortPolyline(i, shift);
        const QPoint step(i / 4 % 3 - 1, i / 12 % 2 == 0 ? 1 : -1);
        if (i % 4 == 0)
            lines.push_back({first, second, third});
        else if (i % 4 == 1)
            lines.push_back({first, second});
        else if (i % 4 == 2)
            lines.push_back({first, first + step, first, first + step, first});
        else
            lines.push_back({first, second, first, second});
    }
    return lines;
}

TEST(SmoothStamps, BlendWhatQtBlendsForThousandsOfShapesInDrawingOrder)
{
    SmoothStamps stamps;
    // Each style twice: the second round finds the shapes learnt in the first, after the table
    // of shapes grew; a new style learns its shapes anew.
    for (const PictureStyle style : {PictureStyle{1, true}, PictureStyle{1.25, true}, PictureStyle{2, true}})
        for (const QPoint shift : {QPoint(0, 0), QPoint(3, -1)}) {
            const std::vector<std::vector<QPoint>> lines = ManyShapes(6000, shift);
            QImage expected = test::BlankMapPicture();
            {
                QPainter painter(&expected);
                UseMapStyle(painter, style, MapShapes::Polylines);
                for (const std::vector<QPoint>& line : lines)
                    DrawPart(painter, line.data(), static_cast<int>(line.size()), false, style);
            }
            QImage got = test::BlankMapPicture();
            int stamped = 0;
            {
                QPainter painter(&got);
                UseMapStyle(painter, style, MapShapes::Polylines);
                stamps.Begin(got, style);
                for (const std::vector<QPoint>& line : lines) {
                    if (stamps.Draw(line.data(), static_cast<int>(line.size())))
                        ++stamped;
                    else
                        DrawPart(painter, line.data(), static_cast<int>(line.size()), false, style);
                }
                stamps.End();
            }
            EXPECT_GT(stamped, 1500) << style.Ratio;
            EXPECT_LT(stamped, 6000) << "lines over the edges are Qt's";
            EXPECT_TRUE(got == expected) << "ratio " << style.Ratio << " shift " << shift.x() << "," << shift.y();
        }
}

} // namespace
} // namespace quenby

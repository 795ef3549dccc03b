#include "view/smooth_stamps.h"

#include "view/map_style.h"

#include "short_polylines.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace quenby {
namespace {

// The i-th line going to and fro between two neighbouring pixels (of the eight about first),
// of 3 to 16 points.
std::vector<QPoint> ToAndFro(int i, QPoint first)
{
    const QPoint steps[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    const QPoint step = steps[i / 4 % 8];
    std::vector<QPoint> line;
    for (int k = 0; k < 3 + i / 32 % 14; ++k)
        line.push_back(k % 2 == 0 ? first : first + step);
    return line;
}

// Short polylines of two and three points, thousands of shapes, placed all over the image and
// over one another (so that the order of blending shows): some lie too near an edge to be
// stamped, every fourteenth is too tall, and those with a bend are left to Qt. Some go to and
// fro between two neighbouring pixels, as far-off dense lines do, where Qt blends some pixels
// more than once, or along a longer segment, where the check on other backgrounds leaves those
// with a pixel blended twice to Qt. Some are the closed outline of 2 × 2 pixels, as polylines
// smaller than a box pixel are drawn, whose corners Qt blends twice.
std::vector<std::vector<QPoint>> ManyShapes(int count, QPoint shift)
{
    std::vector<std::vector<QPoint>> lines;
    for (int i = 0; i < count; ++i) {
        const auto [first, second, third] = test::ShortPolyline(i, shift);
        if (i % 4 == 0)
            lines.push_back({first, second, third});
        else if (i % 4 == 1)
            lines.push_back({first, second});
        else if (i % 4 == 2)
            lines.push_back(ToAndFro(i, first));
        else if (i / 4 % 2 == 0)
            lines.push_back({first, second, first, second});
        else
            lines.push_back({first, first + QPoint(1, 0), first + QPoint(1, 1), first + QPoint(0, 1), first});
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
            int toAndFroLeft = 0; // between neighbours or round 2 × 2, away from the edges, yet drawn by Qt
            {
                QPainter painter(&got);
                UseMapStyle(painter, style, MapShapes::Polylines);
                stamps.Begin(got, style);
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const std::vector<QPoint>& line = lines[i];
                    const int n = static_cast<int>(line.size());
                    if (stamps.Draw(line.data(), n)) {
                        ++stamped;
                        continue;
                    }
                    DrawPart(painter, line.data(), n, false, style);
                    const bool round = i % 4 == 3 && i / 4 % 2 == 1;
                    if ((i % 4 == 2 || round) && StampableBox(line.data(), n, 16, 3, got.width(), got.height()))
                        ++toAndFroLeft;
                }
                stamps.End();
            }
            EXPECT_GT(stamped, 2500) << style.Ratio;
            EXPECT_EQ(toAndFroLeft, 0) << style.Ratio;
            EXPECT_LT(stamped, 6000) << "lines over the edges are Qt's";
            EXPECT_TRUE(got == expected) << "ratio " << style.Ratio << " shift " << shift.x() << "," << shift.y();
        }
}

} // namespace
} // namespace quenby

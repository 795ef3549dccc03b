#include "view/line_stamps.h"

#include "view/map_style.h"

#include "short_polylines.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace quenby {
namespace {

// Short polylines of three points, thousands of shapes, placed all over the image: some lie too
// near an edge to be stamped, and every fourteenth is too tall.
std::vector<std::vector<QPoint>> ManyShapes(int count, QPoint shift)
{
    std::vector<std::vector<QPoint>> lines;
    for (int i = 0; i < count; ++i) {
        const auto [first, second, third] = test::ShortPolyline(i, shift);
        lines.push_back({first, second, third});
    }
    return lines;
}

TEST(LineStamps, StampThePixelsQtDrawsForThousandsOfShapes)
{
    LineStamps stamps;
    // The second round finds the shapes learnt in the first, after the table of shapes grew.
    for (const QPoint shift : {QPoint(0, 0), QPoint(3, -1)}) {
        const std::vector<std::vector<QPoint>> lines = ManyShapes(6000, shift);
        QImage expected = test::BlankMapPicture();
        {
            QPainter painter(&expected);
            UseMapStyle(painter, {}, MapShapes::Polylines);
            for (const std::vector<QPoint>& line : lines)
                DrawPart(painter, line.data(), static_cast<int>(line.size()), false);
        }
        QImage got = test::BlankMapPicture();
        int stamped = 0;
        {
            QPainter painter(&got);
            UseMapStyle(painter, {}, MapShapes::Polylines);
            stamps.Begin(got);
            for (const std::vector<QPoint>& line : lines) {
                if (stamps.Draw(line.data(), static_cast<int>(line.size())))
                    ++stamped;
                else
                    DrawPart(painter, line.data(), static_cast<int>(line.size()), false);
            }
            stamps.End();
        }
        EXPECT_GT(stamped, 5000);
        EXPECT_LT(stamped, 6000) << "lines over the edges are Qt's";
        EXPECT_TRUE(got == expected) << "shift " << shift.x() << "," << shift.y();
    }
}

} // namespace
} // namespace quenby

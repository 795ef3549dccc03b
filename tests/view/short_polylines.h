#pragma once

#include "view/map_style.h"

#include <QImage>
#include <QPoint>

#include <array>

namespace quenby::test {

// The i-th of thousands of short polylines of three points, placed all over a 643 × 344 picture
// moved by shift: up to 16 pixels across, some near an edge, every fourteenth 12 pixels taller.
inline std::array<QPoint, 3> ShortPolyline(int i, QPoint shift)
{
    const QPoint first(2 + (i * 37) % 639 + shift.x(), 2 + (i * 53) % 340 + shift.y());
    const QPoint second = first + QPoint(i % 17 - 8, i / 17 % 17 - 8);
    const QPoint third = second + QPoint(i / 289 % 17 - 8, (i % 14 == 0 ? 12 : 0));
    return {first, second, third};
}

// The 643 × 344 map picture before anything is drawn.
inline QImage BlankMapPicture()
{
    QImage image(643, 344, QImage::Format_RGB32);
    image.fill(MapBackgroundColor);
    return image;
}

} // namespace quenby::test

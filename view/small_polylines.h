#pragma once

#include "map_style.h"

#include "esri/shape_lists.h"

#include <QPoint>

#include <array>
#include <cstdint>

namespace quenby {

// Seen from far away most polylines of a big file lie within a few device pixels, and reading
// the points of hundreds of thousands of them costs more than drawing all the rest. Take a
// polyline of one part whose points reach the sides of its box (both ends of each way the box
// spans more than one pixel). When its box falls on two neighbouring device pixels it goes to
// and fro between them, and the one-pixel pen draws it as the segment between the two, as Qt
// draws its points too. In a picture of more device pixels than box pixels, or with smooth
// edges, one whose box falls on 2 × 2 device pixels is drawn as the outline of its box, and a
// smoothed one on two pixels as the segment: smaller than a box pixel, what its points do inside
// the box is not told apart, so such records are drawn without reading their points (as map
// viewers draw features smaller than a pixel). The sharp pictures of ratio 1 keep every record
// as its points draw it.
enum class SmallPolylines {
    FromPoints,     // polylines drawn with a pen wider than one pixel
    OnTwoPixels,    // those on two neighbouring pixels drawn as their segment
    WithinTwoByTwo, // and those on 2 × 2 pixels as their box's outline
};

inline SmallPolylines SmallPolylinesOf(PictureStyle style)
{
    if (OutlinePen(style).widthF() != 0)
        return SmallPolylines::FromPoints;
    return style.Ratio == 1 && !style.Smooth ? SmallPolylines::OnTwoPixels : SmallPolylines::WithinTwoByTwo;
}

// Whether the pixels a (top left) and b (bottom right) lie within 2 × 2 pixels. In 64 bits: the
// corners of a box far beyond the view take the ends of the 32-bit range.
inline bool WithinTwoByTwoPixels(QPoint a, QPoint b)
{
    return std::int64_t{b.x()} - a.x() <= 1 && std::int64_t{b.y()} - a.y() <= 1;
}

// True when the polyline record, whose box's corners fall on the pixels a (left, top) and
// b (right, bottom), is drawn as CourseOfBox gives it.
bool DrawnAsBox(const TPolyRec& record, QPoint a, QPoint b, SmallPolylines small);

// The course drawn for a record DrawnAsBox: the segment from a to b, or the closed outline of the
// 2 × 2 pixels from a to b (an open one leaves a pixel out); its number of points.
using BoxCourse = std::array<QPoint, 5>;
int CourseOfBox(QPoint a, QPoint b, BoxCourse& course);

} // namespace quenby

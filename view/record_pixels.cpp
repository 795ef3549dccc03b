#include "record_pixels.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace quenby {

namespace {

constexpr std::size_t PassesSlice = 256; // points between two looks at the count of passes

// How many pixels a part going to and fro between the neighbouring pixels a and b keeps, up to
// ToAndFroLimit: one more than the times its points go from one pixel to the other; 0 when the
// stop came first. A point's pixel is told by the one coordinate that differs between the two.
std::size_t PixelsToAndFro(const TPolyRec& record, QPoint a, QPoint b, const PixelConverter& pixels,
                           const PaintStop& stop)
{
    const SquarePixels square(record.Bounds, a, b, pixels);
    const bool across = a.y() == b.y();
    const auto onB = [&](const TPoint& p) { return across ? square(p).x() == b.x() : square(p).y() == b.y(); };
    const std::span<const TPoint> points = record.Points;
    std::size_t changes = 0;
    bool last = onB(points.front());
    for (std::size_t at = 0; at < points.size() && changes + 1 < ToAndFroLimit; at += PassesSlice) {
        if (at % PointsPerLook == 0 && at > 0 && stop.Due())
            return 0;
        for (const TPoint& p : points.subspan(at, std::min(PassesSlice, points.size() - at))) {
            const bool side = onB(p);
            changes += side != last;
            last = side;
        }
    }
    return std::min(changes + 1, ToAndFroLimit);
}

} // namespace

RecordPixels PixelsOf(const TPolyRec& record, const PixelConverter& pixels, bool twoPixels, QPoint& a, QPoint& b)
{
    if (!record.PointsWithinBounds)
        return RecordPixels::Unknown;
    const TRect& bounds = record.Bounds;
    a = pixels({bounds.Left, bounds.Top});
    b = pixels({bounds.Right, bounds.Bottom});
    if (a == b)
        return RecordPixels::One;
    if (b.x() - a.x() <= 1 && b.y() - a.y() <= 1) {
        const bool across = a.y() == b.y() && record.PointsReachLeftAndRight;
        const bool upDown = a.x() == b.x() && record.PointsReachBottomAndTop;
        const bool two = twoPixels && (across || upDown) && record.Parts.size() == 1 && record.Parts[0] == 0;
        return two ? RecordPixels::Two : RecordPixels::Square;
    }
    return RecordPixels::Unknown;
}

SquarePixels::SquarePixels(const TRect& bounds, QPoint a, QPoint b, const PixelConverter& pixels)
    : left_(a.x()), right_(b.x()), high_(a.y()), low_(b.y())
{
    if (right_ != left_)
        firstXRight_ = pixels.FirstXOfColumn(right_, bounds.Left, bounds.Right);
    if (low_ != high_)
        lastYLow_ = pixels.LastYOfRow(low_, bounds.Bottom, bounds.Top);
}

std::size_t SquarePixels::AppendPart(std::span<const TPoint> points, QPoint* out, std::size_t kept) const
{
    QPoint last = out[kept - 1];
    for (const TPoint p : points) {
        const QPoint q = (*this)(p);
        out[kept] = q;
        kept += q != last;
        last = q;
    }
    return kept;
}

std::size_t CourseToAndFro(const TPolyRec& record, QPoint a, QPoint b, bool smooth, const PixelConverter& pixels,
                           const PaintStop& stop, ToAndFroCourse& course)
{
    QPoint first = a, last = b;
    if (smooth) {
        first = pixels(record.Points.front());
        last = pixels(record.Points.back());
    }
    if (first != last) {
        course[0] = first;
        course[1] = last;
        return 2;
    }
    // Both ends on one pixel: an odd number of pixels.
    const std::size_t n = PixelsToAndFro(record, a, b, pixels, stop);
    const QPoint other = first == a ? b : a;
    for (std::size_t i = 0; i < n; ++i)
        course[i] = i % 2 == 0 ? first : other;
    return n;
}

} // namespace quenby

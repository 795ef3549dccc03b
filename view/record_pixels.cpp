/*
 * Decides from the pixels of a box's corners whether a record's points need converting at all.
 * PixelsOf sorts records into cases and hands back the corner pixels, from which SquarePixels
 * takes its two thresholds and then places points by comparison.
 */
#include "record_pixels.h"

#include <cstdint>
#include <span>

namespace quenby {

RecordPixels PixelsOf(const TPolyRec& record, const PixelConverter& pixels, SmallPolylines small, QPoint& a, QPoint& b)
{
    if (!record.PointsWithinBounds)
        return RecordPixels::Unknown;
    const TRect& bounds = record.Bounds;
    a = pixels({bounds.Left, bounds.Top});
    b = pixels({bounds.Right, bounds.Bottom});
    if (a == b)
        return RecordPixels::One;
    if (WithinTwoByTwoPixels(a, b))
        return DrawnAsBox(record, a, b, small) ? RecordPixels::Box : RecordPixels::Square;
    return RecordPixels::Unknown;
}

SquarePixels::SquarePixels(const TRect& bounds, QPoint a, QPoint b, const PixelConverter& pixels)
    : left_(a.x()), right_(b.x()), high_(a.y()), low_(b.y())
{
    // With one column the threshold stays 0, which is harmless because left_ equals right_; rows
    // work alike.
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
        // Each pixel is written but a repeat does not advance kept, so the next one overwrites it:
        // A, A, B after a kept A leaves A, B.
        out[kept] = q;
        kept += q != last;
        last = q;
    }
    return kept;
}

} // namespace quenby

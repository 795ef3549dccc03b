#pragma once

#include "pixel_converter.h"
#include "small_polylines.h"

#include "esri/shape_lists.h"

#include <QPoint>

#include <cstddef>
#include <cstdint>
#include <span>

namespace quenby {

// Where a record's points fall, found from its bounds alone.
enum class RecordPixels {
    One,     // on one box pixel: no mark (no part keeps two pixels)
    Box,     // drawn from its box alone (DrawnAsBox)
    Square,  // within the 2 × 2 pixels from a to b: its points are placed by SquarePixels
    Unknown, // its points must be converted
};

// Seen from far away most records of a big file fall on one pixel or two, and this is found
// without converting their points: the box pixel of a map point never decreases along x and
// never increases along y, so every point inside a record's bounds falls between the pixels of
// the bounds' corners a and b. The bounds come from the file, unchecked: the list checked the
// points against them when it took the record in. Any record whose corners fall within 2 × 2
// pixels and that is not drawn as its box (small: how the picture draws small polylines) is
// Square.
RecordPixels PixelsOf(const TPolyRec& record, const PixelConverter& pixels, SmallPolylines small, QPoint& a, QPoint& b);

// Places the points of a record within the 2 × 2 pixels from a (top left) to b (bottom right),
// or two of them, on the pixels PixelConverter gives them, by comparing each coordinate with
// where the columns and the rows part, found once for the record: seen from near enough that
// records no longer fall on one pixel, most of them lie on a few, and a comparison costs far
// less than converting.
class SquarePixels {
public:
    SquarePixels(const TRect& bounds, QPoint a, QPoint b, const PixelConverter& pixels);

    QPoint operator()(TPoint p) const
    {
        return QPoint(p.X >= firstXRight_ ? right_ : left_, p.Y <= lastYLow_ ? low_ : high_);
    }
    // As PixelConverter's, for the points of the record.
    std::size_t AppendPart(std::span<const TPoint> points, QPoint* out, std::size_t kept) const;
    std::size_t ConvertPart(std::span<const TPoint> points, QPoint* out) const
    {
        out[0] = (*this)(points[0]);
        return AppendPart(points.subspan(1), out, 1);
    }

private:
    std::int32_t firstXRight_ = 0; // the least X on the right column
    std::int32_t lastYLow_ = 0;    // the greatest Y on the lower row
    int left_, right_, high_, low_;
};

} // namespace quenby

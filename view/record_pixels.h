#pragma once

#include "paint_stop.h"
#include "pixel_converter.h"

#include "esri/shape_lists.h"

#include <QPoint>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quenby {

// Where a record's points fall, found from its bounds alone.
enum class RecordPixels {
    One,     // on one box pixel: no mark (no part keeps two pixels)
    Two,     // one part going to and fro between two neighbouring pixels, touching both
    Square,  // within the 2 × 2 pixels from a to b: its points are placed by SquarePixels
    Unknown, // its points must be converted
};

// Seen from far away most records of a big file fall on one pixel or two, and this is found
// without converting their points: the box pixel of a map point never decreases along x and
// never increases along y, so every point inside a record's bounds falls between the pixels of
// the bounds' corners a and b. The bounds come from the file, unchecked: the list checked the
// points against them when it took the record in. When the corners fall on two neighbouring
// pixels and the points reach both edges across them, the record's one part goes to and fro
// between those two pixels (twoPixels: asked for pictures whose polylines take the one-pixel pen).
// Any other record whose corners fall within 2 × 2 pixels is Square.
RecordPixels PixelsOf(const TPolyRec& record, const PixelConverter& pixels, bool twoPixels, QPoint& a, QPoint& b);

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

// Of a line to and fro between two neighbouring pixels, what the one-pixel pen draws depends on
// its number of pixels n alone: drawn sharp, every n gives the one segment between the two;
// smoothed, every even n gives the segment from its first pixel to its last, and every odd n
// from ToAndFroLimit on gives what ToAndFroLimit pixels give (Qt blends the pixels it covers
// again on each pass until that many).
inline constexpr std::size_t ToAndFroLimit = 9;
using ToAndFroCourse = std::array<QPoint, ToAndFroLimit>;

// The polyline that draws as the one part of record does, a record going to and fro between
// the neighbouring pixels a and b (PixelsOf gave Two), into course; its number of points, or 0
// when the stop came first. A sharp course is told without reading its points, an even smoothed
// one from its first and last, an odd one from the count of its passes, counted up to
// ToAndFroLimit.
std::size_t CourseToAndFro(const TPolyRec& record, QPoint a, QPoint b, bool smooth, const PixelConverter& pixels,
                           const PaintStop& stop, ToAndFroCourse& course);

} // namespace quenby

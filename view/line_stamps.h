#pragma once

#include "stamp_shapes.h"

#include <QImage>
#include <QPainter>
#include <QPoint>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace quenby {

// Small polylines drawn by stamping the pixels Qt drew for the same shape before. Qt's drawing
// of a polyline costs about a microsecond however short it is, and seen from far away a big
// file is hundreds of thousands of polylines of a few pixels, most of them of a shape drawn
// before. A polyline of whole pixels lights the same pixels wherever it is moved by whole
// pixels, as long as no edge of the image clips it, and the map's polylines all take the one
// opaque pen, so setting those pixels gives the picture Qt gives. A shape not seen before is
// drawn by Qt once, off to the side, and its pixels are kept for the next ones, row by row as
// bits. The stamps are set in a mask of a bit per pixel, small enough to stay in the processor's
// cache where the picture is not, and the mask's pixels are set in the picture at End: the
// polylines are all of the one opaque ink, so the order they are set in makes no difference.
// One paint at a time, on one thread; the stamps are kept from one paint to the next.
class LineStamps {
public:
    // True when target is painted pixel for pixel, as the stamps are (a painter on an image of
    // another device pixel ratio is not, unless the image counts its own pixels meanwhile).
    static bool Suits(const QImage& target);

    // Stamps go into target from now on, until End, which sets their pixels in it (again: none).
    // target must stay alive meanwhile.
    void Begin(QImage& target);
    void End();

    // Draws the polyline through points[0..count) (count >= 2, in the map's style) into the
    // target and returns true, unless it is too large or too near an edge: false, and nothing
    // is drawn.
    bool Draw(const QPoint* points, int count);

private:
    static constexpr int MaxSpan = 16;   // of a stamped polyline's points, along either axis
    static constexpr int MaxPoints = MaxShapePoints;
    static constexpr int Reach = 2;      // Qt's pen reaches this far beyond the points, at most
    static constexpr std::size_t MaxShapes = 65536;

    static constexpr int MaxWidth = 25;  // of a stamp, so that a row of it moved by up to 7 bits fits 32

    // A shape's pixels: Rows rows of bits, the lowest bit the column Left, from the row Top on
    // (both from the first point).
    struct Stamp {
        std::uint32_t First = 0; // in rows_
        std::uint8_t Rows = 0;
        std::uint8_t Width = 0;
        std::int8_t Left = 0;
        std::int8_t Top = 0;
        bool Usable = false; // false: Qt's pixels spread too far for a stamp
    };

    Stamp Learn(const QPoint* points, int count);
    // The segment between two neighbouring pixels, which Qt draws as just those two, as many
    // records seen from afar come to: set without a look at the shapes. False when a and b are
    // not neighbours inside the target.
    bool DrawNeighbours(QPoint a, QPoint b);

    QImage* target_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    StampShapes<Stamp> shapes_;
    std::vector<std::uint32_t> rows_;  // the stamps' rows of bits
    std::vector<std::uint64_t> mask_;  // a bit per pixel of the target, while it is painted
    std::size_t maskRowWords_ = 0;     // with a word to spare at the end of each row
    QImage scratch_;
    std::optional<QPainter> scratchPainter_;
};

} // namespace quenby

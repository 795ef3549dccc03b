#pragma once

#include "stamp_shapes.h"
#include "view_transform.h"

#include <QImage>
#include <QPainter>
#include <QPoint>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace quenby {

// Small smoothed polylines of one segment (or going to and fro along one, or round 2 × 2 pixels)
// drawn by blending the coverage Qt gave the same shape before. Qt's antialiased drawing of a
// polyline costs a few microseconds however short it is, and seen from far away a big file is
// hundreds of thousands of polylines of a few pixels, most of them of a shape drawn before. Qt
// blends the opaque black pen into each pixel it covers as dest = BYTE_MUL(dest, 255 - coverage),
// channel by channel, and the coverage of a polyline of whole pixels moves with it by whole pixels,
// as long as no edge of the image clips it. So a shape is drawn by Qt once, off to the side on
// white, where each pixel it leaves tells the multiplier of that pixel; the shape is kept when
// drawing it again on other backgrounds gives exactly what those multipliers give. Where the line
// goes to and fro over itself Qt blends some pixels more than once, which no one multiplier gives:
// such a shape is drawn on each of the 256 greys instead, which tells for each pixel what every
// value of a channel becomes (its table), and is kept when the tables give what Qt gives on the
// other backgrounds. A stamp is blended straight into the picture, in drawing order, with Qt's
// rounding, so that what the polylines blend over one another stays as Qt draws it. One paint at a
// time, on one thread; the stamps are kept from one paint to the next, for one picture style.
class SmoothStamps {
public:
    // True when target is painted pixel for pixel, as the stamps are.
    static bool Suits(const QImage& target);

    // Stamps go into target from now on, until End; target must stay alive meanwhile. The
    // polylines are those of a painter set up by UseMapStyle for polylines of style.
    void Begin(QImage& target, PictureStyle style);
    void End();

    // Draws the polyline through points[0..count) (count >= 2) into the target and returns
    // true, unless it is too large, too near an edge or of a shape kept from stamping: false,
    // and nothing is drawn.
    bool Draw(const QPoint* points, int count);

private:
    static constexpr int MaxSpan = 16;   // of a stamped polyline's points, along either axis
    // Stamped: polylines of one segment, those going to and fro along one, and the outlines of
    // 2 × 2 pixels that the smallest polylines are drawn as, which seen from far away a dense
    // file makes by the hundred thousand. At other bends Qt blends a pixel twice, which no one
    // multiplier gives (of 32384 shapes of 2 to 16 points on a big file only the to-and-fro ones
    // passed the check), and learning a shape that fails costs a few of Qt's drawings. Tables are
    // learnt for lines to and fro between neighbouring pixels and for those outlines only: each
    // costs 256 of Qt's drawings, and there are at most 8 directions × 14 counts of the lines
    // and 8 ways round of the outlines.
    static constexpr int MaxPoints = MaxShapePoints;
    static constexpr int Reach = 3;      // Qt's smoothed pen reaches this far beyond the points, at most
    static constexpr std::size_t MaxShapes = 65536;

    // One blended pixel of a stamp: where, from the first point, and its multiplier.
    struct Blend {
        std::int8_t Dx = 0;
        std::int8_t Dy = 0;
        std::uint8_t Factor = 0; // 255 - coverage
    };
    // What each value of a channel becomes in one pixel of a stamp.
    using Table = std::array<std::uint8_t, 256>;
    struct Stamp {
        std::uint32_t First = 0; // in blends_
        std::uint32_t FirstTable = 0; // in tables_, one for each blend, when Tabled
        std::uint16_t Count = 0;
        std::int8_t Left = 0, Top = 0, Right = 0, Bottom = 0; // the box of its pixels, from the first point
        bool Usable = false;
        bool Tabled = false; // the blends' tables give their pixels, not their factors
    };

    Stamp Learn(const QPoint* points, int count);
    // The tables of the pixels learnt on white, or an empty list when Qt's drawing of the shape
    // is not one table per pixel.
    std::vector<Table> LearnTables(const QPoint* points, int count, const std::vector<Blend>& learnt);
    // Draws the shape on scratch_ filled with background; the first point at the middle.
    void DrawOnScratch(const QPoint* points, int count, QRgb background);

    QImage* target_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    uchar* bits_ = nullptr; // the target's, while it is painted
    qsizetype stride_ = 0;
    std::optional<PictureStyle> style_; // of the stamps kept
    StampShapes<Stamp> shapes_;
    std::vector<Blend> blends_;
    std::vector<Table> tables_;
    QImage scratch_;
    QImage greys_; // a cell for each grey, for learning tables
};

} // namespace quenby

/*
 * Draws short polylines as bits in a mask and turns the set bits into black pixels of the target
 * at the end. Begin sizes and clears the mask, each Draw either adds a shape's bits or returns
 * false with the mask untouched, and End writes the pixels and lets go of the target. A shape
 * without a stamp goes through Learn, which paints it on a scratch image and appends its rows to
 * rows_, where the stamp refers to them by index.
 */
#include "line_stamps.h"

#include "map_style.h"
#include "vector_state.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenby {

namespace {

constexpr QRgb Ink = 0xFF000000;          // the outline pen's black
constexpr QRgb ScratchBackground = 0xFFFFFFFF;

// A bit for each of the first count (at most 64) pixels of line that is not the scratch
// background, the first pixel's the lowest.
std::uint64_t InkedPixels(const QRgb* line, int count)
{
    std::uint64_t inked = 0;
    int x = 0;
#if defined(__SSE2__)
    const __m128i background = _mm_set1_epi32(static_cast<int>(ScratchBackground));
    for (; x + 4 <= count; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, background)));
        // same has a bit for each pixel equal to the background, so it is inverted and cut to four
        // bits before it moves to place x.
        inked |= static_cast<std::uint64_t>(~same & 0xF) << x;
    }
#endif
    for (; x < count; ++x)
        inked |= static_cast<std::uint64_t>(line[x] != ScratchBackground) << x;
    return inked;
}

} // namespace

bool LineStamps::Suits(const QImage& target)
{
    return target.format() == QImage::Format_RGB32 && target.devicePixelRatio() == 1;
}

void LineStamps::Begin(QImage& target)
{
    target_ = &target;
    width_ = target.width();
    height_ = target.height();
    // Rounded up to whole words, plus the spare one: a width of 100 takes 2 + 1 = 3 words a row.
    maskRowWords_ = (static_cast<std::size_t>(width_) + 63) / 64 + 1;
    mask_.assign(maskRowWords_ * static_cast<std::size_t>(height_), 0);
}

void LineStamps::End()
{
    // Done even without a target. Learn makes a new painter, on a refilled scratch image, when it
    // next needs one.
    scratchPainter_.reset();
    if (!target_)
        return;
    for (int y = 0; y < height_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(target_->scanLine(y));
        const std::uint64_t* words = mask_.data() + static_cast<std::size_t>(y) * maskRowWords_;
        // Clearing the lowest set bit each turn makes the loop run once per inked pixel and pass
        // over empty words.
        for (std::size_t w = 0; w < maskRowWords_; ++w)
            for (std::uint64_t bits = words[w]; bits != 0; bits &= bits - 1)
                line[64 * w + static_cast<std::size_t>(std::countr_zero(bits))] = Ink;
    }
    target_ = nullptr;
}

bool LineStamps::Draw(const QPoint* points, int count)
{
    if (count > MaxPoints || target_ == nullptr)
        return false;
    if (count == 2 && DrawNeighbours(points[0], points[1]))
        return true;
    if (!StampableBox(points, count, MaxSpan, Reach, width_, height_))
        return false;
    const QPoint first = points[0];

    const Stamp* found = shapes_.StampOf(points, count, MaxShapes, [&] { return Learn(points, count); });
    if (found == nullptr)
        return false;
    const Stamp& stamp = *found;
    const int x = first.x() + stamp.Left;
    const int y = first.y() + stamp.Top;
    // Checked against the stamp's real pixels, because the writes below have no bounds checks of
    // their own.
    if (!stamp.Usable || x < 0 || y < 0 || x + stamp.Width > width_ || y + stamp.Rows > height_)
        return false;
    // Each row as 32 bits from the byte holding the first pixel's bit; the mask's spare word
    // at the end of a row leaves room for them.
    auto* at = reinterpret_cast<unsigned char*>(mask_.data() + static_cast<std::size_t>(y) * maskRowWords_) + x / 8;
    const std::size_t rowBytes = 8 * maskRowWords_;
    const std::uint32_t* row = rows_.data() + stamp.First;
    for (int r = 0; r < stamp.Rows; ++r, at += rowBytes) {
        std::uint32_t bits;
        std::memcpy(&bits, at, sizeof bits);
        // For x = 13 the row goes in from byte 1, shifted by 5. The widest row, 25 bits, shifted
        // by at most 7 just fits in 32. Byte addresses agree with the bit order of the 64-bit
        // words on a little-endian processor.
        bits |= row[r] << (x % 8);
        std::memcpy(at, &bits, sizeof bits);
    }
    return true;
}

bool LineStamps::DrawNeighbours(QPoint a, QPoint b)
{
    const QPoint step = b - a;
    // The sum is 1 only for a step straight along one axis; a diagonal gives 2 and two equal
    // points give 0, and both go on to the shapes.
    const bool neighbours = std::abs(step.x()) + std::abs(step.y()) == 1;
    const auto inside = [&](QPoint p) { return p.x() >= 0 && p.y() >= 0 && p.x() < width_ && p.y() < height_; };
    if (!neighbours || !inside(a) || !inside(b))
        return false;
    for (const QPoint p : {a, b})
        mask_[static_cast<std::size_t>(p.y()) * maskRowWords_ + static_cast<std::size_t>(p.x()) / 64] |=
            std::uint64_t{1} << (p.x() % 64);
    return true;
}

LineStamps::Stamp LineStamps::Learn(const QPoint* points, int count)
{
    // The shape is drawn with its first point in the middle of a scratch image large enough
    // that no edge comes near it.
    constexpr int Middle = MaxSpan + Reach + 1;
    // Middle is 16 + 2 + 1 = 19 and Side is 39, so a scratch row fits in one 64-bit word.
    constexpr int Side = 2 * Middle + 1;
    if (!scratchPainter_) {
        if (scratch_.isNull())
            scratch_ = QImage(Side, Side, QImage::Format_RGB32);
        scratch_.fill(ScratchBackground);
        scratchPainter_.emplace(&scratch_);
        UseMapStyle(*scratchPainter_);
    }
    QPoint moved[MaxPoints];
    const QPoint shift = QPoint(Middle, Middle) - points[0];
    for (int i = 0; i < count; ++i)
        moved[i] = points[i] + shift;
    DrawPart(*scratchPainter_, moved, count, false);
    ClearUpperVectorHalves();

    // The pixels Qt drew, row by row as bits, in one look at the scratch image; then the box
    // of them.
    static_assert(Side <= 64);
    uchar* const bits = scratch_.bits();
    const qsizetype stride = scratch_.bytesPerLine();
    std::uint64_t drawn[Side];
    std::uint64_t columns = 0;
    int top = Side, bottom = -1;
    for (int y = 0; y < Side; ++y) {
        drawn[y] = InkedPixels(reinterpret_cast<const QRgb*>(bits + y * stride), Side);
        columns |= drawn[y];
        if (drawn[y] != 0) {
            top = std::min(top, y);
            bottom = y;
        }
    }
    Stamp stamp;
    stamp.First = static_cast<std::uint32_t>(rows_.size());
    // Without ink the stamp stays unusable, and the scratch image needs no clearing.
    if (columns == 0)
        return stamp;
    const int left = std::countr_zero(columns);
    const int right = 63 - std::countl_zero(columns);
    stamp.Usable = right - left < MaxWidth;
    if (stamp.Usable) {
        stamp.Rows = static_cast<std::uint8_t>(bottom - top + 1);
        stamp.Width = static_cast<std::uint8_t>(right - left + 1);
        // Inked columns 18 to 21 give Width 4 and, measured from the first point at 19, Left -1.
        stamp.Left = static_cast<std::int8_t>(left - Middle);
        stamp.Top = static_cast<std::int8_t>(top - Middle);
        // Shifting by left puts the leftmost inked column at bit 0; with at most 25 columns, the
        // cut to 32 bits loses nothing.
        for (int y = top; y <= bottom; ++y)
            rows_.push_back(static_cast<std::uint32_t>(drawn[y] >> left));
    }
    // Cleared for the next shape.
    for (int y = top; y <= bottom; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(bits + y * stride) + left, right - left + 1, ScratchBackground);
    return stamp;
}

} // namespace quenby

#pragma once

#include "view_transform.h"

#include "esri/geometry.h"

#include <QPoint>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenby {

// Where each column and each row of a picture begins in map units, found once for a paint by
// PixelConverter::Edges and looked up by the converters given them: records within a few pixels
// ask for them by the hundred thousand.
struct PixelEdges {
    std::vector<std::int64_t> FirstX; // [c]: the least X on column c or right of it, c = 0..width
    std::vector<std::int64_t> LastY;  // [r]: the greatest Y on row r or below it, r = 0..height
    static constexpr std::int64_t Unfound = std::numeric_limits<std::int64_t>::min();
};

// Places map points on the pixels ScreenMapping::ToScreen gives them, without its extended
// precision for nearly every point. ToScreen cuts the product of a point's offset from the view's
// corner and the scale, worked out in extended precision, toward zero. That product in double
// precision lies within 2^-28 of the exact one while it stays below 2^24 in size, and the
// extended one closer still: where the double product lies farther than 2^-24 from any whole
// number, all three are cut to the same whole number. The few products nearer a whole number (a
// point on the view's corner, offsets that the scale turns into whole pixels) and the far ones
// take ToScreen itself.
class PixelConverter {
public:
    // edges: of the same mapping, or none; it must outlive the converter.
    explicit PixelConverter(const ScreenMapping& mapping, const PixelEdges* edges = nullptr)
        : mapping_(mapping), edges_(edges), left_(mapping.View.Left), bottom_(mapping.View.Bottom), scale_(mapping.Scale),
          height_(mapping.Height)
    {
    }

    QPoint operator()(TPoint p) const
    {
#if defined(__SSE2__)
        __m128d unit;
        return Place(p, Products(p), unit);
#else
        std::int32_t x, y;
        const bool sure = Cut(static_cast<double>(static_cast<std::int64_t>(p.X) - left_) * scale_, x) &
                          Cut(static_cast<double>(static_cast<std::int64_t>(p.Y) - bottom_) * scale_, y);
        if (sure) [[likely]]
            return QPoint(x, height_ - y);
        return Exactly(p);
#endif
    }

    // Appends the pixels of points to out, which holds kept pixels of the same part already (at
    // least one) and has room for all of points after them: a point that falls on the same pixel
    // as the one kept before it is dropped. Returns the number kept in all.
    std::size_t AppendPart(std::span<const TPoint> points, QPoint* out, std::size_t kept) const
    {
        std::uint64_t last = Packed(out[kept - 1]);
#if defined(__SSE2__)
        // Most points of a part seen from afar fall on the pixel of the point before. Of the last
        // point placed (on the last pixel kept), the whole numbers a and b with its products in
        // (a, a + 1) and (b, b + 1), farther than the margin from their ends, are kept: a point
        // whose products lie as far within the same spans falls on the same pixel, found from
        // its products alone. unit holds a + 1/2 and b + 1/2, or Unknown.
        __m128d unit = _mm_set1_pd(Unknown);
        const __m128d reach = _mm_set1_pd(0.5 - Margin);
        for (const TPoint p : points) {
            const __m128d products = Products(p);
            const __m128d distance = _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_sub_pd(products, unit));
            if (_mm_movemask_pd(_mm_cmplt_pd(distance, reach)) == 3)
                continue;
            const QPoint q = Place(p, products, unit);
            const std::uint64_t packed = Packed(q);
            out[kept] = q;
            kept += packed != last;
            last = packed;
        }
#else
        for (const TPoint p : points) {
            const QPoint q = (*this)(p);
            const std::uint64_t packed = Packed(q);
            out[kept] = q;
            kept += packed != last;
            last = packed;
        }
#endif
        return kept;
    }

    // Writes the pixels of a part's points (at least one) into out, which has room for all of
    // them, repeats dropped as AppendPart drops them. Returns the number kept.
    std::size_t ConvertPart(std::span<const TPoint> points, QPoint* out) const
    {
        out[0] = (*this)(points[0]);
        return AppendPart(points.subspan(1), out, 1);
    }

    // Where the columns 0..columns and the rows 0..rows begin, for converters of the same mapping.
    PixelEdges Edges(int columns, int rows) const;

    // Where two neighbouring columns part: the least X in (low, high] whose pixel lies in column
    // or right of it, given that low's lies left of column and high's does not. A pixel's column
    // depends on X alone and never decreases as X grows.
    std::int32_t FirstXOfColumn(std::int32_t column, std::int32_t low, std::int32_t high) const
    {
        if (edges_ && column >= 0 && static_cast<std::size_t>(column) < edges_->FirstX.size())
            if (const std::int64_t x = edges_->FirstX[static_cast<std::size_t>(column)]; x > low && x <= high)
                return static_cast<std::int32_t>(x);
        const double guess = static_cast<double>(left_) + column / scale_;
        return static_cast<std::int32_t>(FirstFrom(low, high, guess, [&](std::int64_t x) {
            return ColumnOf(x) >= column;
        }));
    }

    // Where two neighbouring rows part: the greatest Y in [low, high) whose pixel lies in row or
    // below it, given that high's lies above row and low's does not. A pixel's row depends on Y
    // alone and never increases as Y grows.
    std::int32_t LastYOfRow(std::int32_t row, std::int32_t low, std::int32_t high) const
    {
        if (edges_ && row >= 0 && static_cast<std::size_t>(row) < edges_->LastY.size())
            if (const std::int64_t y = edges_->LastY[static_cast<std::size_t>(row)]; y >= low && y < high)
                return static_cast<std::int32_t>(y);
        // The first -Y in (-high, -low] on row or below.
        const double guess = -(static_cast<double>(bottom_) + (height_ - row + 1) / scale_);
        return static_cast<std::int32_t>(-FirstFrom(-std::int64_t{high}, -std::int64_t{low}, guess, [&](std::int64_t y) {
            return RowOf(-y) >= row;
        }));
    }

private:
    static constexpr double Largest = 16777216.0; // 2^24
    static constexpr double Margin = 1.0 / 16777216.0;
    static constexpr double Unknown = std::numeric_limits<double>::quiet_NaN(); // near nothing

    // The least v in (low, high] with reached(v), where reached(low) is false, reached(high)
    // true, and reached never turns false again as v grows; guess is where it is likely.
    template <class Reached>
    static std::int64_t FirstFrom(std::int64_t low, std::int64_t high, double guess, const Reached& reached)
    {
        // Seen from far away two pixels span many map units: a right guess leaves a few.
        if (guess > static_cast<double>(low) + 2 && guess < static_cast<double>(high) - 2) {
            const auto near = static_cast<std::int64_t>(guess);
            if (!reached(near - 2))
                low = near - 2;
            if (reached(near + 2))
                high = near + 2;
        }
        while (high - low > 1) {
            const std::int64_t middle = low + (high - low) / 2;
            (reached(middle) ? high : low) = middle;
        }
        return high;
    }

    // The column of X and the row of Y, whatever the other coordinate (X within int32).
    int ColumnOf(std::int64_t x) const
    {
        std::int32_t cut;
        if (Cut(static_cast<double>(x - left_) * scale_, cut))
            return cut;
        return Exactly({static_cast<std::int32_t>(x), static_cast<std::int32_t>(bottom_)}).x();
    }
    int RowOf(std::int64_t y) const
    {
        std::int32_t cut;
        if (Cut(static_cast<double>(y - bottom_) * scale_, cut))
            return height_ - cut;
        return Exactly({static_cast<std::int32_t>(left_), static_cast<std::int32_t>(y)}).y();
    }

    [[gnu::noinline]] QPoint Exactly(TPoint p) const
    {
        const TPoint s = mapping_.ToScreen(p);
        return QPoint(s.X, s.Y);
    }

#if defined(__SSE2__)
    // The products of p's offsets from the corner and the scale, x and y side by side. The
    // offsets are whole numbers below 2^33, exact in double precision.
    [[gnu::always_inline]] __m128d Products(TPoint p) const
    {
        const __m128i point = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p));
        const __m128d offset = _mm_sub_pd(_mm_cvtepi32_pd(point), _mm_set_pd(double(bottom_), double(left_)));
        return _mm_mul_pd(offset, _mm_set1_pd(scale_));
    }

    // The pixel of p from its products: both cut as Cut below does. unit becomes the middles of
    // the unit spans holding the products (as AppendPart uses it), or Unknown.
    [[gnu::always_inline]] QPoint Place(TPoint p, __m128d products, __m128d& unit) const
    {
        const __m128d size = _mm_andnot_pd(_mm_set1_pd(-0.0), products);
        const __m128d small = _mm_cmplt_pd(size, _mm_set1_pd(Largest));
        const __m128i cut = _mm_cvttpd_epi32(products); // the x86 marker for the rest: not small
        const __m128d cutBack = _mm_cvtepi32_pd(cut);
        const __m128d fraction = _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_sub_pd(products, cutBack));
        const __m128d sure = _mm_and_pd(small, _mm_and_pd(_mm_cmpgt_pd(fraction, _mm_set1_pd(Margin)),
                                                          _mm_cmplt_pd(fraction, _mm_set1_pd(1.0 - Margin))));
        if (_mm_movemask_pd(sure) == 3) [[likely]] {
            // The span's floor is the cut, or one less for a negative product.
            const __m128d floor = _mm_sub_pd(cutBack, _mm_and_pd(_mm_cmplt_pd(products, cutBack), _mm_set1_pd(1.0)));
            unit = _mm_add_pd(floor, _mm_set1_pd(0.5));
            // (x, height - y) as (x ^ 0) + 0 and (y ^ -1) + height + 1.
            const __m128i flipped = _mm_add_epi32(_mm_xor_si128(cut, _mm_set_epi32(0, 0, -1, 0)),
                                                  _mm_set_epi32(0, 0, height_ + 1, 0));
            QPoint q;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(&q), flipped);
            return q;
        }
        unit = _mm_set1_pd(Unknown);
        return Exactly(p);
    }
#endif

    // Cuts product toward zero into cut; false when that might differ from the cut of the
    // extended product (cut is then meaningless).
    [[maybe_unused]] static bool Cut(double product, std::int32_t& cut)
    {
        const bool small = std::abs(product) < Largest;
        const double kept = small ? product : 0.0;
        cut = static_cast<std::int32_t>(kept);
        const double fraction = std::abs(kept - cut);
        return small & (fraction > Margin) & (fraction < 1.0 - Margin);
    }

    static std::uint64_t Packed(QPoint q)
    {
        std::uint64_t packed;
        static_assert(sizeof(QPoint) == sizeof(packed));
        std::memcpy(&packed, &q, sizeof(packed));
        return packed;
    }

    const ScreenMapping& mapping_;
    const PixelEdges* edges_;
    std::int64_t left_;
    std::int64_t bottom_;
    double scale_;
    std::int32_t height_;
};

} // namespace quenby

#pragma once

#include "geometry.h"

#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenby {

// True when every point lies in bounds, edges included.
inline bool AllWithin(std::span<const TPoint> points, const TRect& bounds)
{
    std::size_t i = 0;
    bool inside = true;
#if defined(__SSE2__)
    // Two points at a time, their x and y against the low and high edges side by side; four
    // at a time while there are.
    const __m128i low = _mm_set_epi32(bounds.Bottom, bounds.Left, bounds.Bottom, bounds.Left);
    const __m128i high = _mm_set_epi32(bounds.Top, bounds.Right, bounds.Top, bounds.Right);
    const auto* pairs = reinterpret_cast<const __m128i*>(points.data());
    const auto beyond = [&](std::size_t pair) {
        const __m128i two = _mm_loadu_si128(pairs + pair);
        return _mm_or_si128(_mm_cmpgt_epi32(low, two), _mm_cmpgt_epi32(two, high));
    };
    __m128i outside = _mm_setzero_si128();
    for (; i + 4 <= points.size(); i += 4)
        outside = _mm_or_si128(outside, _mm_or_si128(beyond(i / 2), beyond(i / 2 + 1)));
    if (i + 2 <= points.size()) {
        outside = _mm_or_si128(outside, beyond(i / 2));
        i += 2;
    }
    inside = _mm_movemask_epi8(outside) == 0;
#endif
    for (; i < points.size(); ++i) {
        const TPoint p = points[i];
        inside &= bounds.Left <= p.X && p.X <= bounds.Right && bounds.Bottom <= p.Y && p.Y <= bounds.Top;
    }
    return inside;
}

} // namespace quenby

#pragma once

#include "geometry.h"

#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenby {

// How a record's points lie against its bounds.
struct PointsAgainstBounds {
    bool Within = true;             // every point lies in bounds, edges included
    bool ReachLeftAndRight = false; // some point lies on the left edge and some on the right one
    bool ReachBottomAndTop = false; // some point lies on the bottom edge and some on the top one
};

inline PointsAgainstBounds CheckAgainstBounds(std::span<const TPoint> points, const TRect& bounds)
{
    std::size_t i = 0;
    bool inside = true;
    bool onLeft = false, onRight = false, onBottom = false, onTop = false;
#if defined(__SSE2__)
    // Two points at a time, their x and y against the low and high edges side by side; four
    // at a time while there are.
    const __m128i low = _mm_set_epi32(bounds.Bottom, bounds.Left, bounds.Bottom, bounds.Left);
    const __m128i high = _mm_set_epi32(bounds.Top, bounds.Right, bounds.Top, bounds.Right);
    const auto* pairs = reinterpret_cast<const __m128i*>(points.data());
    __m128i outside = _mm_setzero_si128();
    __m128i onLow = _mm_setzero_si128();
    __m128i onHigh = _mm_setzero_si128();
    const auto check = [&](std::size_t pair) {
        const __m128i two = _mm_loadu_si128(pairs + pair);
        outside = _mm_or_si128(outside, _mm_or_si128(_mm_cmpgt_epi32(low, two), _mm_cmpgt_epi32(two, high)));
        onLow = _mm_or_si128(onLow, _mm_cmpeq_epi32(two, low));
        onHigh = _mm_or_si128(onHigh, _mm_cmpeq_epi32(two, high));
    };
    for (; i + 4 <= points.size(); i += 4) {
        check(i / 2);
        check(i / 2 + 1);
    }
    if (i + 2 <= points.size()) {
        check(i / 2);
        i += 2;
    }
    inside = _mm_movemask_epi8(outside) == 0;
    // Lanes 0 and 2 hold x, 1 and 3 y.
    const int lowLanes = _mm_movemask_ps(_mm_castsi128_ps(onLow));
    const int highLanes = _mm_movemask_ps(_mm_castsi128_ps(onHigh));
    onLeft = (lowLanes & 0b0101) != 0;
    onBottom = (lowLanes & 0b1010) != 0;
    onRight = (highLanes & 0b0101) != 0;
    onTop = (highLanes & 0b1010) != 0;
#endif
    for (; i < points.size(); ++i) {
        const TPoint p = points[i];
        inside &= bounds.Left <= p.X && p.X <= bounds.Right && bounds.Bottom <= p.Y && p.Y <= bounds.Top;
        onLeft |= p.X == bounds.Left;
        onRight |= p.X == bounds.Right;
        onBottom |= p.Y == bounds.Bottom;
        onTop |= p.Y == bounds.Top;
    }
    return {inside, onLeft && onRight, onBottom && onTop};
}

} // namespace quenby

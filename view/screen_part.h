#pragma once

#include "view_transform.h"

#include "esri/geometry.h"

#include <QPoint>

#include <span>
#include <vector>

namespace quenby {

// Writes the box pixels of a part's points (at least one) under v into out, which has room for
// all of them, as the map painter draws them: a point that falls on the same pixel as the one
// kept before it is dropped. Returns the number kept.
inline std::size_t ConvertPart(std::span<const TPoint> points, const TRect& v, const MapView& view, QPoint* out)
{
    const TPoint s0 = MapToScreen(points[0], v, view.Scale, view.Height);
    out[0] = QPoint(s0.X, s0.Y);
    std::size_t kept = 1;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const TPoint s = MapToScreen(points[i], v, view.Scale, view.Height);
        const QPoint screen(s.X, s.Y);
        out[kept] = screen;
        if (screen != out[kept - 1])
            ++kept;
    }
    return kept;
}

// The same into out, whose contents it replaces.
inline void ScreenPart(std::span<const TPoint> points, const TRect& v, const MapView& view, std::vector<QPoint>& out)
{
    out.resize(points.size());
    out.resize(ConvertPart(points, v, view, out.data()));
}

} // namespace quenby

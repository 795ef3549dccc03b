#pragma once

#include "view_transform.h"

#include "esri/geometry.h"

#include <QPoint>

#include <span>
#include <vector>

namespace quenby {

// Appends the box pixels of points under mapping to out, which holds kept pixels of the same
// part already (at least one) and has room for all of points after them, as the map painter
// draws them: a point that falls on the same pixel as the one kept before it is dropped.
// Returns the number kept in all.
inline std::size_t ConvertMore(std::span<const TPoint> points, const ScreenMapping& mapping, QPoint* out,
                               std::size_t kept)
{
    for (const TPoint p : points) {
        const TPoint s = mapping.ToScreen(p);
        const QPoint screen(s.X, s.Y);
        out[kept] = screen;
        if (screen != out[kept - 1])
            ++kept;
    }
    return kept;
}

// Writes the box pixels of a part's points (at least one) into out, which has room for all of
// them, repeats dropped as ConvertMore drops them. Returns the number kept.
inline std::size_t ConvertPart(std::span<const TPoint> points, const ScreenMapping& mapping, QPoint* out)
{
    const TPoint s0 = mapping.ToScreen(points[0]);
    out[0] = QPoint(s0.X, s0.Y);
    return ConvertMore(points.subspan(1), mapping, out, 1);
}

// The same into out, whose contents it replaces.
inline void ScreenPart(std::span<const TPoint> points, const ScreenMapping& mapping, std::vector<QPoint>& out)
{
    out.resize(points.size());
    out.resize(ConvertPart(points, mapping, out.data()));
}

} // namespace quenby

/*
 * Converts box pixels to map points and computes the views that fitting, wheel zoom and dragging
 * lead to. GetViewRect derives the visible rectangle from centre and scale, and ScreenToMap
 * interpolates pixels across it; ZoomAt and DragBy chain the two and return a changed copy of the
 * view. Map y grows upward and pixel y downward, so the vertical axis is flipped on the way.
 * Differences of coordinates are taken in 64 bits, since two 32-bit values can lie further apart
 * than 32 bits hold.
 */
#include "view_transform.h"

#include <cmath>
#include <cstdlib>

namespace quenby {

namespace {

constexpr double ZoomInFactor = 0.7;
constexpr double ZoomOutFactor = 1.43;
constexpr double DegenerateScale = 0.001;

} // namespace

TRect GetViewRect(const MapView& view)
{
    const long double scale = view.Scale;
    // The halving is in whole pixels: a width of 101 at scale 0.5 reaches 50 pixels, or 100 map
    // units, to either side.
    const long double halfWidth = static_cast<long double>(view.Width / 2) / scale;
    const long double halfHeight = static_cast<long double>(view.Height / 2) / scale;
    const long double cx = view.CenterX;
    const long double cy = view.CenterY;
    return {TruncClamped(cx - halfWidth), TruncClamped(cy + halfHeight), TruncClamped(cx + halfWidth),
            TruncClamped(cy - halfHeight)};
}

ScreenMapping::ScreenMapping(const MapView& view, std::shared_ptr<const RecordMask> drawn)
    : Scale(view.Scale), Width(view.Width), Height(view.Height), Drawn(std::move(drawn))
{
    // GetViewRect divides by the scale, so an unfitted view keeps the zero rectangle.
    if (Fitted())
        View = GetViewRect(view);
}

ScreenMapping ScreenMapping::ForPicture(PictureStyle style) const
{
    // View is copied, not derived again from the device size, where halving an odd width would
    // round differently and shift the edges.
    ScreenMapping device = *this;
    device.Style = style;
    if (style.Ratio != 1) {
        device.Scale = Scale * style.Ratio;
        device.Width = DeviceLength(Width, style.Ratio);
        device.Height = DeviceLength(Height, style.Ratio);
    }
    return device;
}

TPoint ScreenToMap(int x, int y, const TRect& v, int width, int height)
{
    const long double fx = width != 0 ? static_cast<long double>(x) / width : 0.0L;
    const long double fy = height != 0 ? static_cast<long double>(y) / height : 0.0L;
    const auto spanX = static_cast<long double>(static_cast<std::int64_t>(v.Right) - v.Left);
    const auto spanY = static_cast<long double>(static_cast<std::int64_t>(v.Top) - v.Bottom);
    // Pixel row 0 makes fy 0, which gives Bottom plus the whole span, that is Top.
    return {TruncClamped(fx * spanX + v.Left), TruncClamped((1.0L - fy) * spanY + v.Bottom)};
}

MapView FitToExtent(const TRect& extent, int width, int height, double previousScale)
{
    MapView view;
    view.Width = width;
    view.Height = height;
    view.CenterX = static_cast<std::int32_t>((static_cast<std::int64_t>(extent.Left) + extent.Right) / 2);
    view.CenterY = static_cast<std::int32_t>((static_cast<std::int64_t>(extent.Top) + extent.Bottom) / 2);

    if (width <= 0 || height <= 0) {
        view.Scale = previousScale > 0 && std::isfinite(previousScale) ? previousScale : DegenerateScale;
        return view;
    }
    // Bounds come from the file unchecked; an extent given upside down still has its size.
    const std::int64_t spanX = std::llabs(static_cast<std::int64_t>(extent.Right) - extent.Left);
    const std::int64_t spanY = std::llabs(static_cast<std::int64_t>(extent.Top) - extent.Bottom);
    // Each quotient is rounded to a double before the two are compared.
    const auto quotient = [](int size, std::int64_t span) {
        return static_cast<double>(static_cast<long double>(size) / static_cast<long double>(span));
    };
    if (spanX == 0 && spanY == 0)
        view.Scale = DegenerateScale;
    else if (spanX == 0)
        view.Scale = quotient(height, spanY);
    else if (spanY == 0)
        view.Scale = quotient(width, spanX);
    else {
        // The smaller quotient lets both axes fit: 1000 x 1000 units in an 800 x 600 box give 0.8
        // and 0.6, so 0.6 is taken.
        const double sx = quotient(width, spanX);
        const double sy = quotient(height, spanY);
        view.Scale = sx >= sy ? sy : sx;
    }
    return view;
}

std::optional<MapView> ZoomAt(const MapView& view, TPoint q, int wheelDelta)
{
    // Written as a negation so that a NaN scale is refused too.
    if (!(view.Scale > 0))
        return std::nullopt;
    // The limits test the scale before the step, so a step may end past them: 0.09 still zooms in
    // to about 0.129, and the next step in is refused.
    if (view.Scale < LowerScaleLimit && wheelDelta < 0)
        return std::nullopt;
    if (view.Scale > UpperScaleLimit && wheelDelta > 0)
        return std::nullopt;

    const long double f = wheelDelta > 0 ? ZoomInFactor : ZoomOutFactor;
    const TPoint m = ScreenToMap(q, GetViewRect(view), view.Width, view.Height);
    MapView next = view;
    // The centre's distance from m shrinks or grows by f, just as the scale is divided by it,
    // which holds m under q: centre 100, m 200 and f 0.7 give 130.
    next.CenterX = TruncClamped(static_cast<long double>(static_cast<std::int64_t>(view.CenterX) - m.X) * f + m.X);
    next.CenterY = TruncClamped(m.Y - static_cast<long double>(static_cast<std::int64_t>(m.Y) - view.CenterY) * f);
    next.Scale = static_cast<double>(static_cast<long double>(view.Scale) / f);
    return next;
}

MapView DragBy(const MapView& view, TPoint start, TPoint end)
{
    if (!(view.Scale > 0))
        return view;
    const TRect v = GetViewRect(view);
    const TPoint s = ScreenToMap(start, v, view.Width, view.Height);
    const TPoint e = ScreenToMap(end, v, view.Width, view.Height);
    MapView next = view;
    // The centre moves against the drag: pulling the map 100 units to the right lowers CenterX by
    // 100.
    next.CenterX = Clamped(static_cast<std::int64_t>(view.CenterX) - (static_cast<std::int64_t>(e.X) - s.X));
    next.CenterY = Clamped(static_cast<std::int64_t>(view.CenterY) - (static_cast<std::int64_t>(e.Y) - s.Y));
    return next;
}

} // namespace quenby

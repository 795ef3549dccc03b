#pragma once

#include "esri/geometry.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quenby {

// Where the map is looked at from: centre and scale, with the paint box's client size.
struct MapView {
    double Scale = 0;          // pixels per map unit; 0 until the first fit
    std::int32_t CenterX = 0;  // map point shown at the middle of the box
    std::int32_t CenterY = 0;
    int Width = 0;             // paint box client size in pixels
    int Height = 0;
    friend bool operator==(const MapView&, const MapView&) = default;
};

// Cuts toward zero; values beyond the 32-bit range become its nearest end, NaN becomes 0.
inline std::int32_t TruncClamped(long double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0L)
        return INT32_MAX;
    if (value <= -2147483648.0L)
        return INT32_MIN;
#if defined(__x86_64__)
    // fisttp cuts toward zero by itself; the plain conversion switches the FPU's rounding
    // mode twice per value, which made converting every point of a big file several times slower.
    std::int32_t cut;
    __asm__("fisttpl %0" : "=m"(cut) : "t"(value) : "st");
    return cut;
#else
    return static_cast<std::int32_t>(static_cast<std::int64_t>(value));
#endif
}

inline std::int32_t Clamped(std::int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(value);
}

// The part of the map the box shows, in map units (Top >= Bottom). Edges beyond the 32-bit
// range are clamped to it. Requires view.Scale > 0.
TRect GetViewRect(const MapView& view);

// The map point under box pixel (x, y), interpolated across v; extrapolates outside the box.
// A zero width (height) takes x (y) as lying on the view's left (top) edge.
TPoint ScreenToMap(int x, int y, const TRect& v, int width, int height);
inline TPoint ScreenToMap(TPoint p, const TRect& v, int width, int height)
{
    return ScreenToMap(p.X, p.Y, v, width, height);
}

// The box pixel of map point p under v; coordinates beyond the 32-bit range are clamped.
inline TPoint MapToScreen(TPoint p, const TRect& v, double scale, int height)
{
    const long double dx = static_cast<long double>(static_cast<std::int64_t>(p.X) - v.Left);
    const long double dy = static_cast<long double>(static_cast<std::int64_t>(p.Y) - v.Bottom);
    const std::int32_t x = TruncClamped(dx * scale);
    return {x, Clamped(static_cast<std::int64_t>(height) - TruncClamped(dy * scale))};
}

// Which records of the shown list a picture draws and identify finds: those whose byte is not 0.
using RecordMask = std::vector<std::uint8_t>;

// How a picture's pixels are made: Ratio device pixels per box pixel (the screen's device pixel
// ratio: 1, 1.25, 1.5, 2 ...), and outlines and markers antialiased or not.
struct PictureStyle {
    double Ratio = 1;
    bool Smooth = false;
    friend bool operator==(const PictureStyle&, const PictureStyle&) = default;
};

// The device pixels that length box pixels take at ratio.
inline int DeviceLength(int length, double ratio)
{
    return ratio == 1 ? length : static_cast<int>(std::lround(length * ratio));
}

// A view as the painters, identify and the highlight map points with it: the part of the map the
// box shows, the scale and the box's size, and which records are drawn at all. Built once per
// picture from the one view.
struct ScreenMapping {
    TRect View{};      // the part of the map the box shows; meaningless unless Fitted()
    double Scale = 0;  // pixels per map unit
    int Width = 0;     // box size in pixels
    int Height = 0;
    std::shared_ptr<const RecordMask> Drawn; // null: every record; a record past its end is not drawn
    PictureStyle Style; // of the picture drawn with it; its pixels are device pixels when Style.Ratio != 1

    ScreenMapping() = default;
    explicit ScreenMapping(const MapView& view, std::shared_ptr<const RecordMask> drawn = nullptr);

    // The same part of the map in a picture of style: points placed at its device pixels (the
    // scale and the size multiplied by its ratio), records culled by the same view rectangle.
    // The view arithmetic stays in box pixels; at ratio 1 this is the mapping itself.
    ScreenMapping ForPicture(PictureStyle style) const;

    // A view has been fitted: its scale is positive.
    bool Fitted() const { return Scale > 0; }
    // The box pixel of map point p.
    TPoint ToScreen(TPoint p) const { return MapToScreen(p, View, Scale, Height); }
    // record is drawn at all.
    bool Draws(int record) const
    {
        return !Drawn || (record >= 0 && static_cast<std::size_t>(record) < Drawn->size() &&
                          (*Drawn)[static_cast<std::size_t>(record)] != 0);
    }
    // record is drawn and its bounds (its point) lie in the view.
    bool Shows(int record, const TRect& bounds) const;
    bool Shows(int record, TPoint p) const;
};

// True when a and v overlap; touching edges count.
inline bool RectInView(const TRect& a, const TRect& v)
{
    return a.Left <= v.Right && a.Right >= v.Left && a.Top >= v.Bottom && a.Bottom <= v.Top;
}

// True when p lies in v, edges included.
inline bool PointInView(TPoint p, const TRect& v)
{
    return v.Left <= p.X && p.X <= v.Right && v.Bottom <= p.Y && p.Y <= v.Top;
}

inline bool ScreenMapping::Shows(int record, const TRect& bounds) const
{
    return RectInView(bounds, View) && Draws(record);
}

inline bool ScreenMapping::Shows(int record, TPoint p) const
{
    return PointInView(p, View) && Draws(record);
}

// The view that shows the whole extent in a box of width x height: centre at the extent's
// midpoint, the smaller of the two axis quotients as scale. An axis of zero extent is left out
// of the choice (both zero: 0.001); a box of zero width or height keeps previousScale when that
// is positive (else 0.001). The scale is always positive and finite.
MapView FitToExtent(const TRect& extent, int width, int height, double previousScale);

// The wheel refuses to zoom out below the lower limit and to zoom in above the upper one. They
// are compared in extended precision: the double nearest 0.1 lies above 0.1L and the double
// nearest 2e-6 below 2e-6L, so both are refused.
inline constexpr long double LowerScaleLimit = 2e-6L;
inline constexpr long double UpperScaleLimit = 0.1L;

// One wheel step about box pixel q: in by 1/0.7 for a positive delta, out by 1.43 otherwise,
// keeping the map point under q in place. nullopt when the step is refused: no fitted view
// yet, or the scale already past the limit in that direction.
std::optional<MapView> ZoomAt(const MapView& view, TPoint q, int wheelDelta);

// The view after dragging the map from box pixel start to box pixel end.
MapView DragBy(const MapView& view, TPoint start, TPoint end);

} // namespace quenby

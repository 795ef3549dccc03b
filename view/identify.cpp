#include "identify.h"

#include "map_style.h"
#include "screen_part.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quenby {

namespace {

// The map units whose points land within margin pixels of pixel under v: a point lands on box
// column Trunc((X - v.Left) * scale) and row Height - Trunc((Y - v.Bottom) * scale). A record
// whose bounds miss this rectangle draws nothing near the pixel.
TRect ReachOf(const ScreenMapping& mapping, QPoint pixel, int margin)
{
    const TRect& v = mapping.View;
    const long double scale = mapping.Scale;
    const long double rise = static_cast<long double>(mapping.Height) - pixel.y();
    const long double left = v.Left + (pixel.x() - margin - 1.0L) / scale;
    const long double right = v.Left + (pixel.x() + margin + 1.0L) / scale;
    const long double bottom = v.Bottom + (rise - margin - 1.0L) / scale;
    const long double top = v.Bottom + (rise + margin + 1.0L) / scale;
    return {TruncClamped(std::floor(left)), TruncClamped(std::ceil(top)), TruncClamped(std::ceil(right)),
            TruncClamped(std::floor(bottom))};
}

// Tells whether a drawing would change one pixel of the box: it is drawn into an image of the
// box's size clipped to that pixel, so the rasteriser decides exactly as in the painted buffer,
// edge rules and all, and no other pixel is touched. Pen and brush are the painter's.
class PixelProbe {
public:
    PixelProbe(const ScreenMapping& mapping, QPoint pixel)
        : image_(mapping.Width, mapping.Height, QImage::Format_RGB32),
          pixel_(reinterpret_cast<QRgb*>(image_.scanLine(pixel.y())) + pixel.x()),
          painter_(&image_)
    {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setClipRect(QRect(pixel, QSize(1, 1)));
    }

    // What of the painter's drawing is probed: its outline (pen only), its fill (brush only), or both.
    enum Stroke { Outline, Fill, Whole };

    template <typename Draw>
    bool Covers(const Draw& draw, Stroke stroke = Whole)
    {
        painter_.setPen(stroke == Fill ? QPen(Qt::NoPen) : OutlinePen());
        painter_.setBrush(stroke == Outline ? QBrush(Qt::NoBrush) : AreaBrush());
        *pixel_ = Untouched;
        draw(painter_);
        return *pixel_ != Untouched;
    }

private:
    static constexpr QRgb Untouched = 0xFF123456; // neither of the painter's colours

    QImage image_;
    QRgb* pixel_;
    QPainter painter_;
};

// Whether the polyline through points (at least two, consecutive ones distinct) passes within
// reach pixels of pixel.
bool PassesWithin(const std::vector<QPoint>& points, QPoint pixel, int reach)
{
    const double px = pixel.x(), py = pixel.y();
    const double limit = static_cast<double>(reach) * reach;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double ax = points[i - 1].x(), ay = points[i - 1].y();
        const double dx = points[i].x() - ax, dy = points[i].y() - ay;
        const double along = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        const double ex = ax + along * dx - px, ey = ay + along * dy - py;
        if (ex * ex + ey * ey <= limit)
            return true;
    }
    return false;
}

// A polygon record covers a pixel where its outline is drawn, or inside its area by the
// even-odd rule over all its parts together: a pixel inside an odd number of its parts' fills.
// So the inside of a hole ring (painted white again by that ring) belongs to no polygon of this
// record, as a desktop GIS picks it, and a click there reaches the polygons painted before.
std::optional<int> IdentifyPolygon(const TESRIShapeList& list, const ScreenMapping& mapping, QPoint pixel)
{
    const TRect reach = ReachOf(mapping, pixel, 1);
    std::vector<QPoint> screen;
    std::optional<PixelProbe> probe; // made for the first record that comes near
    for (int i = list.Count() - 1; i >= 0; --i) {
        const TPolyRec& record = *list.Get(i);
        if (!mapping.Shows(i, record.Bounds) || !RectInView(record.Bounds, reach))
            continue;
        if (!probe)
            probe.emplace(mapping, pixel);
        bool inside = false;
        bool onOutline = false;
        for (const std::span<const TPoint> part : record.ValidParts()) {
            ScreenPart(part, mapping, screen);
            if (screen.size() < MinDrawnPixels)
                continue; // the painter draws nothing for it
            const auto fill = [&](QPainter& painter) {
                DrawPart(painter, screen.data(), static_cast<int>(screen.size()), true);
            };
            onOutline = probe->Covers(fill, PixelProbe::Outline);
            if (onOutline)
                break;
            inside ^= probe->Covers(fill, PixelProbe::Fill);
        }
        if (onOutline || inside)
            return i;
    }
    return std::nullopt;
}

std::optional<int> IdentifyPolyline(const TESRILineList& list, const ScreenMapping& mapping, QPoint pixel)
{
    const TRect reach = ReachOf(mapping, pixel, PolylineReach);
    std::vector<QPoint> screen;
    for (int i = list.Count() - 1; i >= 0; --i) {
        const TPolyRec& record = *list.Get(i);
        if (!mapping.Shows(i, record.Bounds) || !RectInView(record.Bounds, reach))
            continue;
        for (const std::span<const TPoint> part : record.ValidParts()) {
            ScreenPart(part, mapping, screen);
            if (screen.size() >= MinDrawnPixels && PassesWithin(screen, pixel, PolylineReach))
                return i;
        }
    }
    return std::nullopt;
}

std::optional<int> IdentifyPoint(const TESRIPointList& list, const ScreenMapping& mapping, QPoint pixel)
{
    const TRect reach = ReachOf(mapping, pixel, 3); // a marker reaches two pixels from its centre
    std::optional<PixelProbe> probe;
    for (int i = list.Count() - 1; i >= 0; --i) {
        const TPointRec& record = *list.GetPoint(i);
        const TPoint p{record.X, record.Y};
        if (!mapping.Shows(i, p) || !PointInView(p, reach))
            continue;
        if (!probe)
            probe.emplace(mapping, pixel);
        const TPoint s = mapping.ToScreen(p);
        if (probe->Covers([&](QPainter& painter) { DrawMarker(painter, QPoint(s.X, s.Y)); }))
            return i;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> IdentifyAt(const MapLayers& layers, const ScreenMapping& mapping, QPoint pixel)
{
    if (!mapping.Fitted() || pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= mapping.Width ||
        pixel.y() >= mapping.Height)
        return std::nullopt;
    switch (layers.Shown()) {
    case TESRIDataSet::Shown::Polygons: return IdentifyPolygon(*layers.Shapes(), mapping, pixel);
    case TESRIDataSet::Shown::Lines: return IdentifyPolyline(*layers.Lines(), mapping, pixel);
    case TESRIDataSet::Shown::Points: return IdentifyPoint(*layers.Points(), mapping, pixel);
    case TESRIDataSet::Shown::None: break;
    }
    return std::nullopt;
}

} // namespace quenby

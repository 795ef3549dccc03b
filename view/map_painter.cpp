/*
 * Draws a map picture on the calling thread. Paint fills the background, sets the style for the
 * kind of shape shown and walks the shown list once, in list order, so later records are drawn
 * over earlier ones. A record is tested against the mapping before its coordinates are turned into
 * pixels. Polygons and polylines pass through one shared point buffer, so a painter object must
 * not paint on two threads at once.
 */
#include "map_painter.h"

#include "device_pixels.h"
#include "screen_part.h"
#include "small_polylines.h"

#include <QImage>
#include <QPainter>

namespace quenby {

void MapPainter::Paint(QImage& target, const MapLayers& layers, const ScreenMapping& mapping)
{
    const DevicePixels devicePixels(target);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(0, 0, mapping.Width, mapping.Height, QColor::fromRgb(MapBackgroundColor));
    if (!mapping.Fitted())
        return;

    UseMapStyle(painter, mapping.Style,
                layers.Shown() == TESRIDataSet::Shown::Points  ? MapShapes::Markers
                : layers.Shown() == TESRIDataSet::Shown::Lines ? MapShapes::Polylines
                                                               : MapShapes::Polygons);
    switch (layers.Shown()) {
    case TESRIDataSet::Shown::Polygons: DrawPolys(painter, *layers.Shapes(), mapping, true); break;
    case TESRIDataSet::Shown::Lines:
        DrawPolys(painter, *layers.Lines(), mapping, false);
        if (WidensPolylines(mapping.Style)) {
            // The painter is ended first, so that none is active on the image while WidenDark
            // changes its pixels.
            painter.end();
            WidenDark(target);
        }
        break;
    case TESRIDataSet::Shown::Points: DrawPoints(painter, *layers.Points(), mapping); break;
    case TESRIDataSet::Shown::None: break;
    }
}

// Serves both polygon and polyline lists; filled tells them apart. Polygons are drawn from their
// points whatever the style says, so only polylines can take the box shortcut.
template <typename List>
void MapPainter::DrawPolys(QPainter& painter, const List& list, const ScreenMapping& mapping, bool filled)
{
    // Small polylines are drawn from their boxes where the picture draws them so; the sharp
    // pictures of ratio 1 draw every record from its points (those on two pixels draw their box
    // there too).
    const SmallPolylines small = filled ? SmallPolylines::FromPoints : SmallPolylinesOf(mapping.Style);
    const bool boxes = small == SmallPolylines::WithinTwoByTwo;
    const int count = list.Count();
    for (int i = 0; i < count; ++i) {
        const TPolyRec& record = *list.Get(i);
        if (!mapping.Shows(i, record.Bounds))
            continue;
        if (boxes) {
            // Map Y grows upwards and screen rows grow downwards, so Left and Top give the upper
            // left pixel, Right and Bottom the lower right one.
            const TPoint a = mapping.ToScreen({record.Bounds.Left, record.Bounds.Top});
            const TPoint b = mapping.ToScreen({record.Bounds.Right, record.Bounds.Bottom});
            if (DrawnAsBox(record, QPoint(a.X, a.Y), QPoint(b.X, b.Y), small)) {
                BoxCourse course;
                DrawPart(painter, course.data(), CourseOfBox(QPoint(a.X, a.Y), QPoint(b.X, b.Y), course), false,
                         mapping.Style);
                // The box course stands for the whole record, so none of its parts is drawn as
                // well.
                continue;
            }
        }
        for (const std::span<const TPoint> part : record.ValidParts()) {
            ScreenPart(part, mapping, ScreenPoints);
            // The test counts the points left after conversion to pixels, not those of the record.
            if (ScreenPoints.size() >= MinDrawnPixels)
                DrawPart(painter, ScreenPoints.data(), static_cast<int>(ScreenPoints.size()), filled, mapping.Style);
        }
    }
}

void MapPainter::DrawPoints(QPainter& painter, const TESRIPointList& list, const ScreenMapping& mapping)
{
    const int count = list.Count();
    for (int i = 0; i < count; ++i) {
        const TPointRec& record = *list.GetPoint(i);
        const TPoint p{record.X, record.Y};
        // The index goes along with the place because the mapping can also leave out records by
        // their number in the list.
        if (!mapping.Shows(i, p))
            continue;
        const TPoint s = mapping.ToScreen(p);
        DrawMarker(painter, QPoint(s.X, s.Y), mapping.Style.Ratio);
    }
}

} // namespace quenby

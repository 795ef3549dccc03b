/*
 * Draws the selected record a second time on top of a painted map. The image overload makes a
 * painter for its buffer and passes it to the other one, which looks the record up in the shown
 * list and hands it to the helper for polygons and lines or to the one for points. Both helpers
 * drop a record outside the view before drawing.
 */
#include "highlight_painter.h"

#include "device_pixels.h"
#include "map_style.h"
#include "screen_part.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <vector>

namespace quenby {

namespace {

void DrawPolyHighlight(QPainter& painter, const TPolyRec& record, const ScreenMapping& mapping, bool closed)
{
    if (!RectInView(record.Bounds, mapping.View))
        return;
    // The pen grows with the picture's ratio: at a ratio of 2 the line is 4 wide.
    painter.setPen(QPen(QColor::fromRgb(HighlightColor), HighlightWidth * mapping.Style.Ratio, Qt::SolidLine,
                        Qt::RoundCap, Qt::RoundJoin));
    // Without this, drawPolygon would fill the area with whatever brush the painter came with and
    // cover the map.
    painter.setBrush(Qt::NoBrush);
    std::vector<QPoint> screen;
    for (const std::span<const TPoint> part : record.ValidParts()) {
        ScreenPart(part, mapping, screen);
        if (screen.size() < MinDrawnPixels)
            continue; // nothing was drawn for it to mark
        // drawPolygon also joins the last point to the first; a polyline must stay open.
        if (closed)
            painter.drawPolygon(screen.data(), static_cast<int>(screen.size()));
        else
            painter.drawPolyline(screen.data(), static_cast<int>(screen.size()));
    }
}

void DrawPointHighlight(QPainter& painter, const TPointRec& record, const ScreenMapping& mapping)
{
    const TPoint p{record.X, record.Y};
    if (!PointInView(p, mapping.View))
        return;
    const TPoint s = mapping.ToScreen(p);
    painter.setPen(QPen(QColor::fromRgb(HighlightColor), OutlineWidth(mapping.Style.Ratio)));
    painter.setBrush(QColor::fromRgb(HighlightColor));
    painter.drawEllipse(HighlightMarkerRect(QPoint(s.X, s.Y), mapping.Style.Ratio));
}

} // namespace

void DrawHighlight(QImage& buffer, const MapLayers& layers, const ScreenMapping& mapping, int recordIndex)
{
    // Declared before the painter, so it is destroyed only after the painter has ended.
    const DevicePixels devicePixels(buffer);
    QPainter painter(&buffer);
    DrawHighlight(painter, layers, mapping, recordIndex);
}

void DrawHighlight(QPainter& painter, const MapLayers& layers, const ScreenMapping& mapping, int recordIndex)
{
    if (!mapping.Fitted())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, mapping.Style.Smooth);
    switch (layers.Shown()) {
    case TESRIDataSet::Shown::Polygons:
        // An index that gives null draws nothing, and control still reaches the restore below.
        if (const TPolyRec* record = layers.Shapes()->Get(recordIndex))
            DrawPolyHighlight(painter, *record, mapping, true);
        break;
    case TESRIDataSet::Shown::Lines:
        if (const TPolyRec* record = layers.Lines()->Get(recordIndex))
            DrawPolyHighlight(painter, *record, mapping, false);
        break;
    case TESRIDataSet::Shown::Points:
        if (const TPointRec* record = layers.Points()->GetPoint(recordIndex))
            DrawPointHighlight(painter, *record, mapping);
        break;
    case TESRIDataSet::Shown::None: break;
    }
    painter.restore();
}

} // namespace quenby

#include "highlight_painter.h"

#include "screen_part.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <vector>

namespace quenby {

namespace {

void DrawPolyHighlight(QPainter& painter, const TPolyRec& record, const TRect& v, const MapView& view, bool closed)
{
    if (!RectInView(record.Bounds, v))
        return;
    painter.setPen(QPen(QColor::fromRgb(HighlightColor), HighlightWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    std::vector<QPoint> screen;
    for (const std::span<const TPoint> part : record.ValidParts()) {
        ScreenPart(part, v, view, screen);
        if (screen.size() < 2)
            continue; // nothing was drawn for it to mark
        if (closed)
            painter.drawPolygon(screen.data(), static_cast<int>(screen.size()));
        else
            painter.drawPolyline(screen.data(), static_cast<int>(screen.size()));
    }
}

void DrawPointHighlight(QPainter& painter, const TPointRec& record, const TRect& v, const MapView& view)
{
    const TPoint p{record.X, record.Y};
    if (!PointInView(p, v))
        return;
    const TPoint s = MapToScreen(p, v, view.Scale, view.Height);
    painter.setPen(QPen(QColor::fromRgb(HighlightColor), 0));
    painter.setBrush(QColor::fromRgb(HighlightColor));
    painter.drawEllipse(QRect(s.X - 4, s.Y - 4, 8, 8));
}

} // namespace

void DrawHighlight(QImage& buffer, const MapLayers& layers, const MapView& view, int recordIndex)
{
    QPainter painter(&buffer);
    DrawHighlight(painter, layers, view, recordIndex);
}

void DrawHighlight(QPainter& painter, const MapLayers& layers, const MapView& view, int recordIndex)
{
    if (!(view.Scale > 0))
        return;
    const TRect v = GetViewRect(view);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    switch (layers.Shown()) {
    case TESRIDataSet::Shown::Polygons:
        if (const TPolyRec* record = layers.Shapes()->Get(recordIndex))
            DrawPolyHighlight(painter, *record, v, view, true);
        break;
    case TESRIDataSet::Shown::Lines:
        if (const TPolyRec* record = layers.Lines()->Get(recordIndex))
            DrawPolyHighlight(painter, *record, v, view, false);
        break;
    case TESRIDataSet::Shown::Points:
        if (const TPointRec* record = layers.Points()->GetPoint(recordIndex))
            DrawPointHighlight(painter, *record, v, view);
        break;
    case TESRIDataSet::Shown::None: break;
    }
    painter.restore();
}

} // namespace quenby

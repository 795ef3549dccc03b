#include "map_painter.h"

#include "screen_part.h"

#include <QImage>
#include <QPainter>
#include <QPen>

namespace quenby {

void MapPainter::Paint(QImage& target, const MapLayers& layers, const MapView& view)
{
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(0, 0, view.Width, view.Height, QColor::fromRgb(MapBackgroundColor));
    if (!(view.Scale > 0))
        return;

    const TRect v = GetViewRect(view);
    layers_ = &layers;
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    switch (layers.Shown()) {
    case TESRIDataSet::Shown::Polygons: DrawPolys(painter, *layers.Shapes(), v, view, true); break;
    case TESRIDataSet::Shown::Lines: DrawPolys(painter, *layers.Lines(), v, view, false); break;
    case TESRIDataSet::Shown::Points: DrawPoints(painter, *layers.Points(), v, view); break;
    case TESRIDataSet::Shown::None: break;
    }
}

template <typename List>
void MapPainter::DrawPolys(QPainter& painter, const List& list, const TRect& v, const MapView& view, bool filled)
{
    const int count = list.Count();
    for (int i = 0; i < count; ++i) {
        const TPolyRec& record = *list.Get(i);
        if (!RectInView(record.Bounds, v) || !layers_->Drawn(i))
            continue;
        for (const std::span<const TPoint> part : record.ValidParts()) {
            ScreenPart(part, v, view, ScreenPoints);
            if (ScreenPoints.size() < 2)
                continue; // a single pixel leaves no mark
            if (filled)
                painter.drawPolygon(ScreenPoints.data(), static_cast<int>(ScreenPoints.size()), Qt::OddEvenFill);
            else
                painter.drawPolyline(ScreenPoints.data(), static_cast<int>(ScreenPoints.size()));
        }
    }
}

void MapPainter::DrawPoints(QPainter& painter, const TESRIPointList& list, const TRect& v, const MapView& view)
{
    const int count = list.Count();
    for (int i = 0; i < count; ++i) {
        const TPointRec& record = *list.GetPoint(i);
        const TPoint p{record.X, record.Y};
        if (!PointInView(p, v) || !layers_->Drawn(i))
            continue;
        const TPoint s = MapToScreen(p, v, view.Scale, view.Height);
        painter.drawEllipse(QRect(s.X - 2, s.Y - 2, 4, 4));
    }
}

} // namespace quenby

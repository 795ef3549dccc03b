#include "map_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

namespace quenby {

MapBox::MapBox(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    map_.SetBoxSize(size());
    map_.SetOnUpdate([this] { update(); });
    map_.SetOnRepaintNow([this] { repaint(); });
    map_.SetOnOpaqueChanged([this](bool opaque) { setAttribute(Qt::WA_OpaquePaintEvent, opaque); });
}

void MapBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    map_.SetBoxSize(size());
}

void MapBox::paintEvent(QPaintEvent*)
{
    if (!onPaint_)
        return;
    QPainter canvas(this);
    onPaint_(canvas);
}

void MapBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (onMouseDown_)
        onMouseDown_(event->button(), p.x(), p.y());
}

void MapBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (onMouseMove_)
        onMouseMove_(event->buttons(), p.x(), p.y());
}

void MapBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (onMouseUp_)
        onMouseUp_(event->button(), p.x(), p.y());
}

void MapBox::wheelEvent(QWheelEvent* event)
{
    // Vertical turns only: a sideways wheel is no zoom.
    const int delta = event->angleDelta().y();
    bool handled = false;
    if (delta != 0 && onMouseWheel_)
        onMouseWheel_(event->modifiers(), delta, event->globalPosition().toPoint(), handled);
    event->setAccepted(handled);
}

} // namespace quenby

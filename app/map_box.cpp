/*
 * A widget that passes its paint and input events to handlers set from outside and keeps its map
 * display informed of its size and pixel ratio. The display answers through callbacks that repaint
 * the box or change its opaque attribute. Keys and wheel turns that no handler takes go on to the
 * parent. The focus ring is a separate widget behind the box, made when the box first gets the
 * focus and moved along with it.
 */
#include "map_box.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

namespace quenby {

namespace {

constexpr int FocusRingWidth = 2;

// A frame in the highlight colour, filled: the box above it covers all but its edge.
class FocusRingWidget : public QWidget {
public:
    explicit FocusRingWidget(QWidget* parent) : QWidget(parent)
    {
        // The ring's edge lies over the parent; without this it would catch the mouse there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter canvas(this);
        canvas.fillRect(rect(), palette().color(QPalette::Highlight));
    }
};

} // namespace

MapBox::MapBox(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    map_.SetBoxSize(size());
    // The callbacks capture this; map_ is a member, so they do not outlast the box. update() asks
    // for a later paint and can merge several requests, while repaint() paints before it returns.
    map_.SetOnUpdate([this] { update(); });
    map_.SetOnRepaintNow([this] { repaint(); });
    // While the attribute is set Qt does not clear the background first, so the paint handler must
    // then cover every pixel.
    map_.SetOnOpaqueChanged([this](bool opaque) { setAttribute(Qt::WA_OpaquePaintEvent, opaque); });
    setFocusPolicy(Qt::StrongFocus);
}

void MapBox::paintEvent(QPaintEvent*)
{
    if (!onPaint_)
        return;
    // The screen's ratio as of this paint: a window moved to a screen of another ratio is
    // painted anew at that one.
    map_.SetDevicePixelRatio(devicePixelRatioF());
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
    // A move has no button of its own, so the handler gets the set of those held down.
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

void MapBox::keyPressEvent(QKeyEvent* event)
{
    // The modifiers are compared as a whole: Ctrl+Shift+F10 is not a menu key and goes to onKey_.
    const bool menuKey = (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) ||
                         (event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier);
    if (menuKey && onMenuKey_) {
        onMenuKey_(mapToGlobal(rect().center()));
        return;
    }
    // Key events arrive accepted, so a plain return ends the key's way here; the base class
    // ignores those it has no use for, which sends them to the parent.
    if (onKey_ && onKey_(event->key(), event->modifiers()))
        return;
    QWidget::keyPressEvent(event);
}

void MapBox::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's right button has no command on the map; the keyboard's menu key has.
    if (event->reason() != QContextMenuEvent::Keyboard || !onMenuKey_) {
        event->ignore();
        return;
    }
    onMenuKey_(mapToGlobal(rect().center()));
}

void MapBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A child would be clipped to the box, so the ring has to be a sibling; a box without a parent
    // gets none.
    if (focusRing_ == nullptr && parentWidget() != nullptr)
        focusRing_ = new FocusRingWidget(parentWidget());
    if (focusRing_ != nullptr) {
        PlaceFocusRing();
        focusRing_->show();
    }
}

void MapBox::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (focusRing_ != nullptr)
        focusRing_->hide();
}

void MapBox::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    PlaceFocusRing();
}

void MapBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    map_.SetBoxSize(size());
    map_.SetDevicePixelRatio(devicePixelRatioF());
    PlaceFocusRing();
}

void MapBox::PlaceFocusRing()
{
    if (focusRing_ == nullptr)
        return;
    // A box at 10, 10 of 100 by 50 pixels gets a ring at 8, 8 of 104 by 54.
    focusRing_->setGeometry(geometry().adjusted(-FocusRingWidth, -FocusRingWidth, FocusRingWidth, FocusRingWidth));
    // stackUnder works only between widgets of the same parent.
    focusRing_->stackUnder(this);
}

} // namespace quenby

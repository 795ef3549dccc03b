#pragma once

#include "view/map_display.h"

#include <QWidget>

#include <functional>

namespace quenby {

// The map's paint box: holds what it shows (MapDisplay), hands that its size, and hands its
// painting, its mouse presses, moves and releases, its wheel turns and the keys pressed while it
// has the focus to the handlers set on it. It takes the focus by a click or Tab and shows it by
// a ring around the box, outside the map's pixels.
class MapBox : public QWidget {
    Q_OBJECT
public:
    using PaintHandler = std::function<void(QPainter& canvas)>;
    using ButtonHandler = std::function<void(Qt::MouseButton button, int x, int y)>;
    using MoveHandler = std::function<void(Qt::MouseButtons buttons, int x, int y)>;
    // Sets handled when it takes the turn; an untaken turn goes on to the parent.
    using WheelHandler =
        std::function<void(Qt::KeyboardModifiers shift, int wheelDelta, QPoint mousePos, bool& handled)>;
    // Returns whether it took the key; an untaken key goes on to the parent.
    using KeyHandler = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;
    // The context-menu key or Shift+F10, with the point of the box where a menu would open.
    using MenuKeyHandler = std::function<void(QPoint globalPos)>;

    explicit MapBox(QWidget* parent = nullptr);

    MapDisplay& Map() { return map_; }
    const MapDisplay& Map() const { return map_; }

    void SetOnPaint(PaintHandler handler) { onPaint_ = std::move(handler); }
    void SetOnMouseDown(ButtonHandler handler) { onMouseDown_ = std::move(handler); }
    void SetOnMouseMove(MoveHandler handler) { onMouseMove_ = std::move(handler); }
    void SetOnMouseUp(ButtonHandler handler) { onMouseUp_ = std::move(handler); }
    void SetOnMouseWheel(WheelHandler handler) { onMouseWheel_ = std::move(handler); }
    void SetOnKey(KeyHandler handler) { onKey_ = std::move(handler); }
    void SetOnMenuKey(MenuKeyHandler handler) { onMenuKey_ = std::move(handler); }
    // The ring that shows the focus; nullptr until the box first had it.
    const QWidget* FocusRing() const { return focusRing_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void PlaceFocusRing();

    MapDisplay map_;
    PaintHandler onPaint_;
    ButtonHandler onMouseDown_;
    MoveHandler onMouseMove_;
    ButtonHandler onMouseUp_;
    WheelHandler onMouseWheel_;
    KeyHandler onKey_;
    MenuKeyHandler onMenuKey_;
    QWidget* focusRing_ = nullptr; // a sibling below the box, owned by the parent
};

} // namespace quenby

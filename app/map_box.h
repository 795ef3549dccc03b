#pragma once

#include "view/map_display.h"

#include <QWidget>

#include <functional>

namespace quenby {

// The map's paint box: holds what it shows (MapDisplay), hands that its size, and hands its
// painting, its mouse presses, moves and releases and its wheel turns to the handlers set on it.
class MapBox : public QWidget {
    Q_OBJECT
public:
    using PaintHandler = std::function<void(QPainter& canvas)>;
    using ButtonHandler = std::function<void(Qt::MouseButton button, int x, int y)>;
    using MoveHandler = std::function<void(Qt::MouseButtons buttons, int x, int y)>;
    // Sets handled when it takes the turn; an untaken turn goes on to the parent.
    using WheelHandler =
        std::function<void(Qt::KeyboardModifiers shift, int wheelDelta, QPoint mousePos, bool& handled)>;

    explicit MapBox(QWidget* parent = nullptr);

    MapDisplay& Map() { return map_; }
    const MapDisplay& Map() const { return map_; }

    void SetOnPaint(PaintHandler handler) { onPaint_ = std::move(handler); }
    void SetOnMouseDown(ButtonHandler handler) { onMouseDown_ = std::move(handler); }
    void SetOnMouseMove(MoveHandler handler) { onMouseMove_ = std::move(handler); }
    void SetOnMouseUp(ButtonHandler handler) { onMouseUp_ = std::move(handler); }
    void SetOnMouseWheel(WheelHandler handler) { onMouseWheel_ = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    MapDisplay map_;
    PaintHandler onPaint_;
    ButtonHandler onMouseDown_;
    MoveHandler onMouseMove_;
    ButtonHandler onMouseUp_;
    WheelHandler onMouseWheel_;
};

} // namespace quenby

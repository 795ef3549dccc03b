#pragma once

#include <QWidget>

#include <functional>

namespace quenby {

// The map's paint box: hands its painting and its mouse presses, moves and releases to the
// handlers set on it. Wheel turns are left to the window.
class MapBox : public QWidget {
    Q_OBJECT
public:
    using PaintHandler = std::function<void(QPainter& canvas)>;
    using ButtonHandler = std::function<void(Qt::MouseButton button, int x, int y)>;
    using MoveHandler = std::function<void(Qt::MouseButtons buttons, int x, int y)>;

    explicit MapBox(QWidget* parent = nullptr);

    void SetOnPaint(PaintHandler handler) { onPaint_ = std::move(handler); }
    void SetOnMouseDown(ButtonHandler handler) { onMouseDown_ = std::move(handler); }
    void SetOnMouseMove(MoveHandler handler) { onMouseMove_ = std::move(handler); }
    void SetOnMouseUp(ButtonHandler handler) { onMouseUp_ = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    PaintHandler onPaint_;
    ButtonHandler onMouseDown_;
    MoveHandler onMouseMove_;
    ButtonHandler onMouseUp_;
};

} // namespace quenby

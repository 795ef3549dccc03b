#pragma once

#include "draw_grid_model.h"

#include <QTableView>

#include <functional>

namespace quenby {

// A grid of cells whose texts are asked for as they are shown (see DrawGridModel), with fixed
// row heights and column widths the user can drag. One wheel notch moves the current row by
// one, unless the notch's handler takes it.
class DrawGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int DefaultRowHeight = 18;
    static constexpr int DefaultColWidth = 64;

    // Called for each notch turned towards (down) or away from (up) the user, with the
    // modifiers and the event's screen position. Setting handled keeps the current row still.
    using WheelHandler = std::function<void(Qt::KeyboardModifiers shift, QPoint mousePos, bool& handled)>;

    explicit DrawGrid(QWidget* parent = nullptr);

    void SetCellText(DrawGridModel::CellText cellText) { model_->SetCellText(std::move(cellText)); }
    void SetOnMouseWheelDown(WheelHandler handler) { onWheelDown_ = std::move(handler); }
    void SetOnMouseWheelUp(WheelHandler handler) { onWheelUp_ = std::move(handler); }

    int ColCount() const { return model_->ColCount(); }
    int RowCount() const { return model_->RowCount(); }
    int FixedRows() const { return model_->FixedRows(); }
    void SetColCount(int count);
    void SetRowCount(int count);
    // Throws std::invalid_argument unless 0 <= count < RowCount().
    void SetFixedRows(int count);

    // Grid row of the current cell (fixed rows counted).
    int Row() const;
    // The text shown in grid column col, grid row row (row 0 is the fixed row when there is one).
    QString CellText(int col, int row) const;
    const DrawGridModel& Model() const { return *model_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void AfterResize();
    void MoveCurrentRow(int step);

    DrawGridModel* model_;
    WheelHandler onWheelDown_;
    WheelHandler onWheelUp_;
    int wheelRemainder_ = 0;
};

} // namespace quenby

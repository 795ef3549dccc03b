#pragma once

#include "draw_grid_state.h"
#include "grid_painter.h"

#include <QAbstractScrollArea>

#include <cstdint>
#include <functional>

namespace quenby {

// A grid of cells whose texts are asked for as they are painted, never stored, and whose rows
// are placed by arithmetic (DrawGridState), so that ten million rows cost no more than ten.
// Rows are 18 pixels high, columns 64 wide until the user drags a border in a fixed row. The
// current cell moves with the arrow keys, PageUp/PageDown, Home/End, Ctrl+Home/Ctrl+End and a
// click; one wheel notch moves it one row, unless the notch's handler takes it. A double click
// on a cell or Enter activates the current cell. Assistive technologies read it as a table
// (grid_accessibility.h).
class DrawGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int DefaultRowHeight = DrawGridState::RowHeight;
    static constexpr int DefaultColWidth = DrawGridState::DefaultColWidth;
    // Pixels either side of a column border in which a press in a fixed row sizes the column.
    static constexpr int SizingMargin = 3;

    using CellTextSource = GridCellTextSource;
    // Called for each notch turned towards (down) or away from (up) the user, with the
    // modifiers and the event's screen position. Setting handled keeps the current row still.
    using WheelHandler = std::function<void(Qt::KeyboardModifiers shift, QPoint mousePos, bool& handled)>;

    explicit DrawGrid(QWidget* parent = nullptr);

    void SetCellText(CellTextSource cellText);
    void SetOnMouseWheelDown(WheelHandler handler) { onWheelDown_ = std::move(handler); }
    void SetOnMouseWheelUp(WheelHandler handler) { onWheelUp_ = std::move(handler); }

    int ColCount() const { return state_.ColCount(); }
    int RowCount() const { return state_.RowCount(); }
    int FixedRows() const { return state_.FixedRows(); }
    // A count below 1 is taken as 1.
    void SetColCount(int count);
    // A count below 1 is taken as 1; fixed rows that would not stay below it drop to count - 1.
    void SetRowCount(int count);
    // Throws std::invalid_argument unless 0 <= count < RowCount().
    void SetFixedRows(int count);

    // Grid row and column of the current cell (fixed rows counted).
    int Row() const { return state_.Current().Row; }
    int Col() const { return state_.Current().Col; }
    // Moves the current cell as the program wants it, clamped like the user's moves and scrolled
    // into view; cellChosen is not emitted.
    void SetCurrent(int col, int row);
    // The text shown in grid column col, grid row row; empty outside the grid.
    QString CellText(int col, int row) const;
    // Sets col as wide as its widest text among the rows in view (fixed rows included), as a
    // double click on its right border in a fixed row does.
    void FitColumn(int col);
    void FitAllColumns();
    // Where rows and columns are, the current cell and the scroll position.
    const DrawGridState& State() const { return state_; }

signals:
    // The user put the current cell on (col, row) with a click, a key or the wheel, also when it
    // was there already.
    void cellChosen(int col, int row);
    // The user double-clicked the cell (col, row), which is current, or pressed Enter on it.
    void cellActivated(int col, int row);
    // A click (press and release) on the fixed row's cell of col, not on a border.
    void headerClicked(int col);
    // The context menu was asked for over the fixed row's cell of col (-1: past the last
    // column), at globalPos on the screen.
    void headerMenuRequested(int col, QPoint globalPos);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A move by the user: emits cellChosen.
    void MoveCurrent(std::int64_t col, std::int64_t row);
    void SetCurrentCell(std::int64_t col, std::int64_t row);
    void CountsChanged();
    // Brings the scroll bars to the state and repaints.
    void Changed();
    void SyncScrollBars();
    // The column whose border lies under a viewport point in a fixed row; -1 for none.
    int SizingColAt(QPoint pos) const;

    DrawGridState state_;
    CellTextSource cellText_;
    WheelHandler onWheelDown_;
    WheelHandler onWheelUp_;
    int wheelRemainder_ = 0;
    int sizingCol_ = -1; // column whose border is being dragged
    int sizingStartX_ = 0;
    int sizingStartWidth_ = 0;
    bool selecting_ = false;
    int pressedHeaderCol_ = -1; // fixed-row cell the left button went down on
    bool syncing_ = false; // the scroll bars are being set from the state
};

} // namespace quenby

/*
 * Joins the grid's arithmetic, held in state_, to Qt's events, scroll bars and painting. Input
 * handlers turn a key, click or wheel notch into a cell and pass it to MoveCurrent, which changes
 * the state and then emits cellChosen; calls from the program take SetCurrent and emit nothing.
 * Changes to the state end in Changed, which sets the scroll bars from it and repaints, while a
 * scroll by the user runs the other way through scrollContentsBy. The flag syncing_ keeps these
 * two directions from feeding each other.
 */
#include "draw_grid.h"

#include "grid_accessibility.h"
#include "grid_cell_text.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace quenby {

namespace {
// Qt gives wheel turns in eighths of a degree; a usual notch is 15 degrees, hence 120.
constexpr int WheelNotch = 120;
constexpr int HorizontalStep = 20; // pixels per arrow click on the horizontal scroll bar
} // namespace

DrawGrid::DrawGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent); // every paint fills its whole area
    viewport()->setMouseTracking(true);                // for the sizing cursor over borders
    // The vertical bar counts rows, the horizontal one pixels.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(HorizontalStep);
    // Turns over the scroll bars move the current row as they do over the cells.
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
    Changed();
}

void DrawGrid::SetCellText(CellTextSource cellText)
{
    cellText_ = std::move(cellText);
    viewport()->update();
}

void DrawGrid::SetColCount(int count)
{
    state_.SetColCount(count);
    CountsChanged();
}

void DrawGrid::SetRowCount(int count)
{
    state_.SetRowCount(count);
    CountsChanged();
}

void DrawGrid::SetFixedRows(int count)
{
    // A count out of range throws here, before the scroll bars and assistive technologies are told
    // of a change.
    state_.SetFixedRows(count);
    CountsChanged();
}

void DrawGrid::CountsChanged()
{
    // The scroll bars are settled before the notice goes out, so whoever reads the grid in answer
    // to it finds them up to date.
    Changed();
    NotifyGridCountsChanged(*this);
}

QString DrawGrid::CellText(int col, int row) const
{
    if (!cellText_ || col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return {};
    return cellText_(col, row);
}

void DrawGrid::SetCurrent(int col, int row)
{
    SetCurrentCell(col, row);
}

// Takes 64-bit positions so that a step or page past the range of int reaches the state's clamping
// without overflowing. The signal carries the clamped cell, not the one asked for.
void DrawGrid::MoveCurrent(std::int64_t col, std::int64_t row)
{
    SetCurrentCell(col, row);
    emit cellChosen(Col(), Row());
}

void DrawGrid::SetCurrentCell(std::int64_t col, std::int64_t row)
{
    const GridCell before = state_.Current();
    state_.SetCurrent(col, row);
    Changed();
    // A move that clamping turns into no move is not announced to assistive technologies.
    if (state_.Current() != before)
        NotifyGridCurrentCell(*this);
}

void DrawGrid::Changed()
{
    SyncScrollBars();
    viewport()->update();
}

void DrawGrid::SyncScrollBars()
{
    // A range that shows or hides a scroll bar resizes the viewport, which comes back here
    // through resizeEvent; every value is therefore read from the state just before it is set.
    const bool outer = !syncing_;
    // A nested call finds the flag set and leaves it so; were it to clear it, the values the outer
    // call still has to set would come back through scrollContentsBy as scrolls by the user.
    syncing_ = true;
    QScrollBar& vertical = *verticalScrollBar();
    vertical.setRange(0, state_.MaxTopRow() - state_.FixedRows());
    vertical.setPageStep(state_.PageRows());
    // The bar starts at the first row below the fixed ones: with 1 fixed row, a top row of 5 is
    // value 4.
    vertical.setValue(state_.TopRow() - state_.FixedRows());
    QScrollBar& horizontal = *horizontalScrollBar();
    horizontal.setRange(0, state_.MaxLeftOffset());
    horizontal.setPageStep(std::max(state_.ViewportWidth(), 1));
    horizontal.setValue(state_.LeftOffset());
    if (outer)
        syncing_ = false;
}

void DrawGrid::scrollContentsBy(int, int)
{
    // While the bars are being set from the state, reading them back could overwrite it with
    // half-updated values.
    if (syncing_)
        return;
    state_.SetTopRow(static_cast<std::int64_t>(state_.FixedRows()) + verticalScrollBar()->value());
    state_.SetLeftOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void DrawGrid::resizeEvent(QResizeEvent*)
{
    state_.SetViewportSize(viewport()->width(), viewport()->height());
    Changed();
}

void DrawGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    PaintGrid(painter, event->rect(), state_, cellText_, *this);
}

void DrawGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    NotifyGridCurrentCell(*this); // the focus lands on the current cell
}

void DrawGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void DrawGrid::keyPressEvent(QKeyEvent* event)
{
    const GridCell current = state_.Current();
    const std::int64_t col = current.Col;
    const std::int64_t row = current.Row;
    const int lastCol = ColCount() - 1;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    switch (event->key()) {
    case Qt::Key_Up: MoveCurrent(col, row - 1); break;
    case Qt::Key_Down: MoveCurrent(col, row + 1); break;
    case Qt::Key_Left: MoveCurrent(col - 1, row); break;
    case Qt::Key_Right: MoveCurrent(col + 1, row); break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The view moves by a page and the current row with it, as far as each can go.
        const std::int64_t page = event->key() == Qt::Key_PageDown ? state_.PageRows() : -state_.PageRows();
        state_.SetTopRow(state_.TopRow() + page);
        MoveCurrent(col, row + page);
        break;
    }
    case Qt::Key_Home: MoveCurrent(0, ctrl ? FixedRows() : row); break;
    case Qt::Key_End: MoveCurrent(lastCol, ctrl ? RowCount() - 1 : row); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: emit cellActivated(Col(), Row()); break;
    // Keys the grid does not use return before the accept below, leaving the base class to decide
    // about them.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

int DrawGrid::SizingColAt(QPoint pos) const
{
    const int row = state_.RowAt(pos.y());
    if (row < 0 || row >= FixedRows())
        return -1;
    return state_.ColBorderAt(pos.x(), SizingMargin);
}

void DrawGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Borders are tried first, since a point near one also lies in a header cell and would
    // otherwise count as a header click.
    sizingCol_ = SizingColAt(pos);
    if (sizingCol_ >= 0) {
        sizingStartX_ = pos.x();
        sizingStartWidth_ = state_.ColWidth(sizingCol_);
        return;
    }
    const int row = state_.RowAt(pos.y());
    const int col = state_.ColAt(pos.x());
    if (row >= FixedRows() && col >= 0) {
        selecting_ = true;
        MoveCurrent(col, row);
    } else if (row >= 0 && row < FixedRows() && col >= 0) {
        pressedHeaderCol_ = col;
    }
}

void DrawGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (sizingCol_ >= 0) {
        // The width is worked out from where the drag began, not from the last move, so rounding
        // or clamping on the way does not add up: a 64-pixel column pressed at x 100 and dragged
        // to 130 becomes 94 wide.
        state_.SetColWidth(sizingCol_, sizingStartWidth_ + pos.x() - sizingStartX_);
        Changed();
        return;
    }
    if (selecting_ && (event->buttons() & Qt::LeftButton)) {
        const int row = state_.RowAt(pos.y());
        const int col = state_.ColAt(pos.x());
        // Moves within the current cell are skipped, so a drag emits cellChosen once per cell
        // entered.
        if (row >= FixedRows() && col >= 0 && GridCell{col, row} != state_.Current())
            MoveCurrent(col, row);
        return;
    }
    if (SizingColAt(pos) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

void DrawGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    sizingCol_ = -1;
    selecting_ = false;
    const QPoint pos = event->position().toPoint();
    const int row = state_.RowAt(pos.y());
    // Cleared whatever the outcome, so that a press released elsewhere cannot pair with a later
    // release.
    const int col = std::exchange(pressedHeaderCol_, -1);
    // A click needs the release on the same header cell as the press and clear of its borders.
    if (col >= 0 && row >= 0 && row < FixedRows() && state_.ColAt(pos.x()) == col && SizingColAt(pos) < 0)
        emit headerClicked(col);
}

void DrawGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int row = state_.RowAt(pos.y());
    const int col = state_.ColAt(pos.x());
    if (const int border = SizingColAt(pos); border >= 0) {
        sizingCol_ = -1; // the press before this double click began a drag of the border
        FitColumn(border);
        return;
    }
    if (row < FixedRows() || col < 0)
        return;
    MoveCurrent(col, row);
    emit cellActivated(Col(), Row());
}

void DrawGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = state_.RowAt(event->pos().y());
    if (row < 0 || row >= FixedRows()) {
        QAbstractScrollArea::contextMenuEvent(event);
        return;
    }
    emit headerMenuRequested(state_.ColAt(event->pos().x()), event->globalPos());
}

void DrawGrid::FitColumn(int col)
{
    if (col < 0 || col >= ColCount() || !cellText_)
        return;
    QFont textFont = font();
    textFont.setPointSize(GridTextPointSize);
    const QFontMetrics metrics(textFont);
    int widest = 0;
    const auto measure = [&](int row) { widest = std::max(widest, metrics.horizontalAdvance(cellText_(col, row))); };
    for (int row = 0; row < FixedRows(); ++row)
        measure(row);
    // Rows out of view are not measured, which keeps the cost independent of the row count; a
    // longer text further down may therefore not fit. The second test keeps the rows within the
    // grid when fewer are left than the view could show.
    for (int row = state_.TopRow(); row <= state_.LastShownRow() && row < RowCount(); ++row)
        measure(row);
    // The text starts a pixel in from the cell's left edge; leave as much room on the right.
    state_.SetColWidth(col, widest + 6);
    Changed();
}

void DrawGrid::FitAllColumns()
{
    for (int col = 0; col < ColCount(); ++col)
        FitColumn(col);
}

bool DrawGrid::event(QEvent* event)
{
    // Turns sent to the grid itself rather than to its viewport are the grid's turns too.
    if (event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool DrawGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Sideways turns over a scroll bar are left to the bar itself.
    if (event->type() == QEvent::Wheel && static_cast<QWheelEvent*>(event)->angleDelta().y() != 0) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void DrawGrid::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QAbstractScrollArea::wheelEvent(event); // sideways turns scroll as usual
        return;
    }
    // Fine wheels send parts of a notch, which are saved up: two turns of 80 make 160, one step
    // with 40 left over. A fast turn of 360 makes three steps in one event.
    wheelRemainder_ += delta;
    const QPoint mousePos = event->globalPosition().toPoint();
    while (wheelRemainder_ <= -WheelNotch || wheelRemainder_ >= WheelNotch) {
        const bool down = wheelRemainder_ < 0;
        wheelRemainder_ += down ? WheelNotch : -WheelNotch;
        // Reset for each notch, so a handler that takes one does not thereby take the next;
        // without a handler the current row moves.
        bool handled = false;
        const WheelHandler& handler = down ? onWheelDown_ : onWheelUp_;
        if (handler)
            handler(event->modifiers(), mousePos, handled);
        if (!handled)
            MoveCurrent(Col(), static_cast<std::int64_t>(Row()) + (down ? 1 : -1));
    }
    event->accept();
}

} // namespace quenby

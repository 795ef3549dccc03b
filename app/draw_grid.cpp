#include "draw_grid.h"

#include "grid_cell_delegate.h"
#include "grid_header_view.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace quenby {

namespace {
constexpr int WheelNotch = 120;
}

DrawGrid::DrawGrid(QWidget* parent) : QTableView(parent), model_(new DrawGridModel(this))
{
    // The fixed row height must be in place before the model: set afterwards, a model of
    // millions of rows costs several times as long to attach.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    verticalHeader()->hide();

    auto* header = new GridHeaderView(DefaultRowHeight, this);
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(DefaultColWidth);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    setHorizontalHeader(header);

    setItemDelegate(new GridCellDelegate(this));
    setShowGrid(true);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setModel(model_);
    AfterResize();

    // The header row and the scroll bars scroll by themselves; their turns move the row too.
    for (QWidget* part : {static_cast<QWidget*>(verticalScrollBar()), static_cast<QWidget*>(horizontalScrollBar()),
                          horizontalHeader()->viewport()})
        part->installEventFilter(this);
}

bool DrawGrid::event(QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QTableView::event(event);
}

bool DrawGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && static_cast<QWheelEvent*>(event)->angleDelta().y() != 0) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void DrawGrid::SetColCount(int count)
{
    model_->SetColCount(count);
    AfterResize();
}

void DrawGrid::SetRowCount(int count)
{
    model_->SetRowCount(count);
    AfterResize();
}

void DrawGrid::SetFixedRows(int count)
{
    model_->SetFixedRows(count);
    AfterResize();
}

void DrawGrid::AfterResize()
{
    horizontalHeader()->setVisible(model_->FixedRows() > 0);
    // Like a draw grid, the grid always has a current cell: the first one below the fixed row.
    if (!currentIndex().isValid() && model_->rowCount() > 0 && model_->columnCount() > 0)
        selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
}

int DrawGrid::Row() const
{
    const QModelIndex current = currentIndex();
    return (current.isValid() ? current.row() : 0) + model_->FixedRows();
}

QString DrawGrid::CellText(int col, int row) const
{
    if (row < model_->FixedRows())
        return model_->headerData(col, Qt::Horizontal).toString();
    return model_->data(model_->index(row - model_->FixedRows(), col)).toString();
}

void DrawGrid::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QTableView::wheelEvent(event); // sideways turns scroll as usual
        return;
    }
    wheelRemainder_ += delta;
    const QPoint mousePos = event->globalPosition().toPoint();
    while (wheelRemainder_ <= -WheelNotch || wheelRemainder_ >= WheelNotch) {
        const bool down = wheelRemainder_ < 0;
        wheelRemainder_ += down ? WheelNotch : -WheelNotch;
        bool handled = false;
        const WheelHandler& handler = down ? onWheelDown_ : onWheelUp_;
        if (handler)
            handler(event->modifiers(), mousePos, handled);
        if (!handled)
            MoveCurrentRow(down ? 1 : -1);
    }
    event->accept();
}

void DrawGrid::MoveCurrentRow(int step)
{
    const int rows = model_->rowCount();
    if (rows == 0 || model_->columnCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int col = current.isValid() ? current.column() : 0;
    setCurrentIndex(model_->index(std::clamp(row + step, 0, rows - 1), col));
}

} // namespace quenby

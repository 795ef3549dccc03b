/*
 * Presents a DrawGrid to assistive technologies as a table with cells and column headers. Once the
 * factory is installed, Qt gets a GridAccessible for a grid, which makes a GridCellAccessible for
 * a child when it is first asked for. Both read texts and positions from the grid at each call,
 * and the table keeps just the cells' ids and the shape they were made for. TableShape does the
 * numbering for the table and the notifiers alike, so an event's child number names the same cell
 * the table returns. The notifiers do nothing while accessibility is inactive.
 */
#include "grid_accessibility.h"

#include "draw_grid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace quenby {

namespace {

// How the table lies on the grid: table row r is grid row r + FixedRows(); the headers, when
// there are any, are grid row 0. Children are numbered row by row, the headers first.
struct TableShape {
    int headerRows = 0;
    int rows = 0;
    int cols = 0;
    friend bool operator==(const TableShape&, const TableShape&) = default;

    static TableShape Of(const DrawGrid& grid)
    {
        // However many fixed rows the grid has, they count as one header row. Eleven grid rows
        // with one fixed give one header row and ten table rows.
        return {grid.FixedRows() > 0 ? 1 : 0, grid.RowCount() - grid.FixedRows(), grid.ColCount()};
    }
    // Row -1 is the header and is inside only when the grid has one.
    bool Contains(int row, int col) const { return row >= -headerRows && row < rows && col >= 0 && col < cols; }
    int ChildCount() const
    {
        // Multiplied as long long, because rows times columns can exceed an int; the count then
        // stops at INT_MAX.
        return static_cast<int>(std::min<long long>(1LL * (rows + headerRows) * cols, INT_MAX));
    }
    // -1 outside the table or past the children that an int can number.
    int ChildIndex(int row, int col) const
    {
        if (!Contains(row, col))
            return -1;
        // With one header row and 3 columns, row 2, column 1 is (2 + 1) * 3 + 1 = 10.
        // GridAccessible::child reverses it: 10 / 3 - 1 = 2 and 10 % 3 = 1.
        const long long index = 1LL * (row + headerRows) * cols + col;
        return index <= INT_MAX ? static_cast<int>(index) : -1;
    }
};

int GridRowOf(const DrawGrid& grid, int tableRow)
{
    return tableRow < 0 ? 0 : tableRow + grid.FixedRows();
}

// A cell, or a column header (table row -1), read from the grid each time it is asked.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCellAccessible(DrawGrid* grid, int row, int col) : grid_(grid), row_(row), col_(col) {}

    // A client may hold a cell longer than its place exists. The QPointer turns null when the grid
    // is destroyed, and a cell outside the present shape is invalid too.
    bool isValid() const override { return grid_ && TableShape::Of(*grid_).Contains(row_, col_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return grid_->CellText(col_, GridRowOf(*grid_, row_));
    }
    void setText(QAccessible::Text, const QString&) override {} // the grid is read-only

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Cut to the viewport, so a half-scrolled cell reports its visible part and one scrolled
        // away reports an empty rectangle, which state() turns into invisible and offscreen.
        const QRect cell = grid_->State().CellRect(col_, GridRowOf(*grid_, row_)) & grid_->viewport()->rect();
        if (cell.isEmpty())
            return {};
        return {grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override { return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (rect().isEmpty())
            state.invisible = state.offscreen = true;
        // Headers can be neither focused nor selected. A data cell is focused only while it is the
        // current cell and the grid itself has the keyboard focus.
        if (row_ >= 0) {
            state.focusable = state.selectable = true;
            state.selected = isSelected();
            state.focused = state.selected && grid_->hasFocus();
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Headers do not offer the cell interface, since their row of -1 is no row of the table.
        if (type == QAccessible::TableCellInterface && row_ >= 0)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override
    {
        return grid_ && row_ >= 0 && grid_->Col() == col_ && grid_->Row() == GridRowOf(*grid_, row_);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        QAccessibleInterface* table = parent();
        if (table == nullptr || !grid_ || TableShape::Of(*grid_).headerRows == 0)
            return {};
        // Headers are numbered first, so a column's header is the child with the column's own
        // number.
        return {table->child(col_)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return col_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<DrawGrid> grid_;
    int row_;
    int col_;
};

// The grid as a table. Cells are made when first asked for and kept, each under the id that
// Qt's accessibility cache owns it by, until the grid's counts change.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(DrawGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~GridAccessible() override { ForgetCells(); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return TableShape::Of(Grid()).ChildCount(); }
    QAccessibleInterface* child(int index) const override
    {
        // Shape() comes before the lookup because it may empty cells_. After a change from 3 to 4
        // columns, child 4 is no longer row 0, column 1 but row 0, column 0, and the old cell must
        // not be found.
        const TableShape shape = Shape();
        // Also guards the division below: without columns the count is 0 and every index is
        // refused.
        if (index < 0 || index >= shape.ChildCount())
            return nullptr;
        if (const auto found = cells_.constFind(index); found != cells_.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* cell = new GridCellAccessible(&Grid(), index / shape.cols - shape.headerRows, index % shape.cols);
        cells_.insert(index, QAccessible::registerAccessibleInterface(cell)); // the cache owns it now
        return cell;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Searches only the cells made so far; anything else, including another table's cell,
        // gives -1.
        for (auto it = cells_.constBegin(); it != cells_.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Takes screen coordinates. The viewport test refuses points outside the visible area even
        // where the grid could name a row and column for them.
        const QPoint pos = Grid().viewport()->mapFromGlobal(QPoint(x, y));
        const int row = Grid().State().RowAt(pos.y());
        const int col = Grid().State().ColAt(pos.x());
        if (row < 0 || col < 0 || !Grid().viewport()->rect().contains(pos))
            return nullptr;
        return CellAtGridRow(row, col);
    }
    QAccessibleInterface* focusChild() const override
    {
        return Grid().hasFocus() ? CurrentCell() : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Headers are refused here and are reached through child() or a cell's
        // columnHeaderCells(). A place outside the table becomes index -1, for which child()
        // returns null.
        return row >= 0 ? child(TableShape::Of(Grid()).ChildIndex(row, column)) : nullptr;
    }
    int selectedCellCount() const override { return CurrentCell() != nullptr ? 1 : 0; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        if (QAccessibleInterface* current = CurrentCell())
            return {current};
        return {};
    }
    QString columnDescription(int column) const override
    {
        return Grid().FixedRows() > 0 ? Grid().CellText(column, 0) : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return TableShape::Of(Grid()).cols; }
    int rowCount() const override { return TableShape::Of(Grid()).rows; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // Only the current cell is ever selected, and it moves with the user's keys and clicks.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { ForgetCells(); }

private:
    DrawGrid& Grid() const { return *static_cast<DrawGrid*>(widget()); }

    // The grid's shape, forgetting the cells made for another one.
    TableShape Shape() const
    {
        const TableShape shape = TableShape::Of(Grid());
        if (!(shape == shape_)) {
            // The old cells go before the new shape is stored, so cells_ holds only cells numbered
            // by shape_.
            ForgetCells();
            shape_ = shape;
        }
        return shape;
    }
    QAccessibleInterface* CellAtGridRow(int gridRow, int col) const
    {
        // Any fixed row leads to the one header row, -1.
        const int row = gridRow < Grid().FixedRows() ? -1 : gridRow - Grid().FixedRows();
        return child(TableShape::Of(Grid()).ChildIndex(row, col));
    }
    QAccessibleInterface* CurrentCell() const
    {
        // While the current row is a fixed one there is no current cell, hence no selected cell
        // and no focus child.
        if (Grid().Row() < Grid().FixedRows())
            return nullptr;
        return CellAtGridRow(Grid().Row(), Grid().Col());
    }
    void ForgetCells() const
    {
        // The cells belong to Qt's cache, so they are deleted through it by id. The ids are
        // cleared afterwards because they no longer name anything.
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    // Mutable because Qt's const queries, such as child(), fill and empty them.
    mutable QHash<int, QAccessible::Id> cells_;
    mutable TableShape shape_;
};

QAccessibleInterface* GridFactory(const QString& className, QObject* object)
{
    auto* grid = qobject_cast<DrawGrid*>(object);
    // Qt asks again with each base class's name, so only DrawGrid's own name is answered.
    if (grid == nullptr || className != QLatin1String(DrawGrid::staticMetaObject.className()))
        return nullptr;
    return new GridAccessible(grid); // Qt's accessibility cache owns it and deletes it with the grid
}

// The child number of the grid's current cell; -1 while it is in a fixed row.
int CurrentChildIndex(const DrawGrid& grid)
{
    if (grid.Row() < grid.FixedRows())
        return -1;
    return TableShape::Of(grid).ChildIndex(grid.Row() - grid.FixedRows(), grid.Col());
}

} // namespace

void InstallGridAccessibility()
{
    QAccessible::installFactory(GridFactory);
}

// Tells of the current cell as a child of the grid, by number. Focus is announced only when the
// grid has it, so that a move made from elsewhere in the window does not pull a screen reader
// away; the selection is announced either way.
void NotifyGridCurrentCell(DrawGrid& grid)
{
    if (!QAccessible::isActive())
        return;
    const int index = CurrentChildIndex(grid);
    if (index < 0)
        return;
    if (grid.hasFocus()) {
        QAccessibleEvent focus(&grid, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
    QAccessibleEvent selection(&grid, QAccessible::Selection);
    selection.setChild(index);
    QAccessible::updateAccessibility(&selection);
}

void NotifyGridCountsChanged(DrawGrid& grid)
{
    if (!QAccessible::isActive())
        return;
    // Qt hands this event to the table's modelChange(), which forgets the cells. While
    // accessibility is inactive no event is sent, and Shape() catches the change at the next
    // child() call.
    QAccessibleTableModelChangeEvent reset(&grid, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&reset);
}

} // namespace quenby

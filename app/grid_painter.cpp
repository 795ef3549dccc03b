/*
 * Paints the part of a grid that meets a rectangle, in layers that cover one another: base colour,
 * fixed cells, the current cell's highlight, grid lines, texts and last the focus frame. CellsIn
 * first turns the rectangle into row and column indices, and the layers then ask the state where
 * those cells lie. Changing the order of the layers would hide some of them. Nothing is kept
 * between calls.
 */
#include "grid_painter.h"

#include "draw_grid_state.h"
#include "grid_cell_text.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionFocusRect>
#include <QStyleOptionHeader>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>

namespace quenby {

namespace {

// The rows and columns that meet the area, as index ranges.
struct ShownCells {
    // Listed one by one because the fixed rows and the scrolled ones need not follow each other:
    // with one fixed row and TopRow 5 the list can be 0, 5, 6.
    QVarLengthArray<int, 64> rows;
    int firstCol = 0;
    // Less than firstCol, so a range left untouched counts as empty and PaintGrid stops after the
    // base colour.
    int lastCol = -1;
};

ShownCells CellsIn(const QRect& area, const DrawGridState& state)
{
    ShownCells cells;
    // A scrolled row's place counts from the top row: with one fixed row and TopRow 5, row 7
    // starts 1 + 7 - 5 = 3 row heights down.
    const auto meets = [&](int row) {
        const int top = row < state.FixedRows() ? row * DrawGridState::RowHeight
                                                : (state.FixedRows() + row - state.TopRow()) * DrawGridState::RowHeight;
        // area.bottom() is the last pixel inside the area, hence <=; top + RowHeight is the first
        // pixel below the row, hence >.
        return top <= area.bottom() && top + DrawGridState::RowHeight > area.top();
    };
    for (int row = 0; row < state.FixedRows(); ++row)
        if (meets(row))
            cells.rows.append(row);
    for (int row = state.TopRow(), last = state.LastShownRow(); row <= last; ++row)
        if (meets(row))
            cells.rows.append(row);
    const int firstInArea = state.ColAt(std::max(area.left(), 0));
    if (firstInArea < 0)
        return cells; // right of the last column
    const int lastInArea = state.ColAt(area.right());
    cells.firstCol = std::max(firstInArea, state.FirstShownCol());
    // A negative lastInArea means that the area reaches past the last column, so the range ends at
    // the last one shown.
    cells.lastCol = lastInArea >= 0 ? std::min(lastInArea, state.LastShownCol()) : state.LastShownCol();
    return cells;
}

// Inside the grid lines: the right and bottom pixel of every cell belong to them.
QRect Inner(const QRect& cell)
{
    return cell.adjusted(0, 0, -1, -1);
}

void PaintFixedCell(QPainter& painter, const QRect& cell, int col, int lastCol, const QWidget& grid)
{
    QStyleOptionHeader option;
    option.initFrom(&grid);
    option.rect = cell;
    option.section = col;
    option.orientation = Qt::Horizontal;
    option.state |= QStyle::State_Raised | QStyle::State_Horizontal;
    // The position tells the style which neighbours the section has; in a grid of one column,
    // column 0 is both first and last.
    option.position = col == 0 ? (col == lastCol ? QStyleOptionHeader::OnlyOneSection : QStyleOptionHeader::Beginning)
                               : (col == lastCol ? QStyleOptionHeader::End : QStyleOptionHeader::Middle);
    grid.style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, &grid);
}

QColor GridLineColor(const QWidget& grid)
{
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    // The style hint returns the colour packed into an int, so it is cast back before use.
    return QColor::fromRgba(static_cast<QRgb>(grid.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &grid)));
}

} // namespace

void PaintGrid(QPainter& painter, const QRect& area, const DrawGridState& state, const GridCellTextSource& cellText,
               const QWidget& grid)
{
    const QPalette& palette = grid.palette();
    painter.fillRect(area, palette.color(QPalette::Base));
    const ShownCells cells = CellsIn(area, state);
    if (cells.rows.isEmpty() || cells.lastCol < cells.firstCol)
        return;
    const GridCell current = state.Current();
    const int lastCol = state.ColCount() - 1;

    // Backgrounds: the fixed rows as header sections, the current cell highlighted.
    for (const int row : cells.rows) {
        // CellsIn puts the fixed rows first, so the first ordinary row ends this loop.
        if (row >= state.FixedRows())
            break;
        for (int col = cells.firstCol; col <= cells.lastCol; ++col)
            PaintFixedCell(painter, state.CellRect(col, row), col, lastCol, grid);
    }
    // The current cell need not be among the cells found, so it is tested against the area by
    // itself.
    const QRect currentCell = state.CellRect(current.Col, current.Row);
    if (currentCell.intersects(area))
        painter.fillRect(Inner(currentCell), palette.color(QPalette::Highlight));

    // Grid lines along the right and bottom edges of every cell shown.
    const int left = state.CellRect(cells.firstCol, cells.rows.front()).left();
    const int right = state.CellRect(cells.lastCol, cells.rows.front()).right();
    const int top = state.CellRect(cells.firstCol, cells.rows.front()).top();
    const int bottom = state.CellRect(cells.firstCol, cells.rows.back()).bottom();
    QVarLengthArray<QLine, 128> fixedLines, lines;
    for (const int row : cells.rows) {
        const int y = state.CellRect(cells.firstCol, row).bottom();
        (row < state.FixedRows() ? fixedLines : lines).append(QLine(left, y, right, y));
    }
    // The last pixel row of the fixed rows; without any it is -1, and the vertical lines below
    // then all go to the ordinary ones.
    const int fixedBottom = state.FixedRows() * DrawGridState::RowHeight - 1;
    // A column's edge is split at fixedBottom, because the parts beside fixed and ordinary cells
    // have different colours. An area that meets both kinds of row gets two lines per column.
    for (int col = cells.firstCol; col <= cells.lastCol; ++col) {
        const int x = state.CellRect(col, cells.rows.front()).right();
        if (top <= fixedBottom)
            fixedLines.append(QLine(x, top, x, std::min(fixedBottom, bottom)));
        if (bottom > fixedBottom)
            lines.append(QLine(x, std::max(fixedBottom + 1, top), x, bottom));
    }
    // A pen of width 0 is cosmetic: it stays one pixel wide under any transform.
    painter.setPen(QPen(GridLineColor(grid), 0));
    painter.drawLines(lines.constData(), static_cast<int>(lines.size()));
    painter.setPen(QPen(palette.color(QPalette::Dark), 0));
    painter.drawLines(fixedLines.constData(), static_cast<int>(fixedLines.size()));

    // Calling an empty std::function would throw, so the whole layer is left out.
    if (cellText) {
        const QColor text = palette.color(QPalette::Text);
        const QColor fixedText = palette.color(QPalette::ButtonText);
        const QColor selectedText = palette.color(QPalette::HighlightedText);
        for (const int row : cells.rows) {
            for (int col = cells.firstCol; col <= cells.lastCol; ++col) {
                const bool fixed = row < state.FixedRows();
                const bool selected = GridCell{col, row} == current;
                painter.setPen(fixed ? fixedText : selected ? selectedText : text);
                // The inner rectangle also clips the text, which keeps long texts off the grid
                // lines already drawn.
                DrawCellText(painter, Inner(state.CellRect(col, row)), grid.font(), cellText(col, row));
            }
        }
    }

    if (grid.hasFocus() && currentCell.intersects(area)) {
        QStyleOptionFocusRect focus;
        focus.initFrom(&grid);
        focus.rect = Inner(currentCell);
        focus.backgroundColor = palette.color(QPalette::Highlight);
        grid.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, &grid);
    }
}

} // namespace quenby

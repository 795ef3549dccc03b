#pragma once

#include <QRect>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

namespace quenby {

class DrawGridState;

// The text of the cell in grid column col and grid row row (row 0 is the top row).
using GridCellTextSource = std::function<QString(int col, int row)>;

// Paints the cells of a draw grid that meet area, a rectangle of its viewport: fixed rows as
// header sections, other cells in the base colour, the current one highlighted (with a focus
// frame when grid has the focus), grid lines, and each cell's text as DrawCellText places it.
// Texts are asked of cellText for the cells painted only; an empty source paints no texts.
// grid gives the style, palette and font.
void PaintGrid(QPainter& painter, const QRect& area, const DrawGridState& state, const GridCellTextSource& cellText,
               const QWidget& grid);

} // namespace quenby

#pragma once

#include <QString>

namespace quenby {

class DrawGrid;

// The text of the grid's current cell.
QString CurrentCellText(const DrawGrid& grid);
// The texts of the grid's current row as one line, separated by tabs; tabs and line breaks
// inside a text become spaces so that the line stays one line of as many fields.
QString CurrentRowLine(const DrawGrid& grid);

} // namespace quenby

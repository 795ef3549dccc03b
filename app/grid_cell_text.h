#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace quenby {

// Size of every cell's text, whatever the grid's own font.
inline constexpr int GridTextPointSize = 10;

// Draws text with its top left corner one pixel in from the cell's, clipped to the cell, at
// GridTextPointSize in gridFont's face, in the painter's pen colour.
void DrawCellText(QPainter& painter, const QRect& cell, const QFont& gridFont, const QString& text);

} // namespace quenby

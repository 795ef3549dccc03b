/*
 * Draws one cell's text with a resized copy of the given font and leaves the painter's own state
 * as it was.
 */
#include "grid_cell_text.h"

#include <QPainter>

namespace quenby {

void DrawCellText(QPainter& painter, const QRect& cell, const QFont& gridFont, const QString& text)
{
    if (text.isEmpty())
        return;
    QFont font = gridFont;
    font.setPointSize(GridTextPointSize);
    painter.save();
    painter.setFont(font);
    // Intersecting keeps a clip the caller has set in force.
    painter.setClipRect(cell, Qt::IntersectClip);
    const QRect textRect(cell.left() + 1, cell.top() + 1, cell.width() - 1, cell.height() - 1);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace quenby

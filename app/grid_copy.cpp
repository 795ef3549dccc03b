/*
 * Reads the current cell or the whole current row out of a grid as plain text.
 */
#include "grid_copy.h"

#include "draw_grid.h"

#include <QStringList>

namespace quenby {

QString CurrentCellText(const DrawGrid& grid)
{
    return grid.CellText(grid.Col(), grid.Row());
}

QString CurrentRowLine(const DrawGrid& grid)
{
    QStringList texts;
    for (int col = 0; col < grid.ColCount(); ++col) {
        QString text = grid.CellText(col, grid.Row());
        // "a<tab>b" and "c" become "a b" and "c", so the line has two fields, not three.
        for (QChar& c : text)
            if (c == u'\t' || c == u'\n' || c == u'\r')
                c = u' ';
        texts << text;
    }
    return texts.join(u'\t');
}

} // namespace quenby

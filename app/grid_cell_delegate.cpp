/*
 * Splits the painting of a view's cell in two: the style draws everything but the text, then
 * DrawCellText adds the text in a pen colour chosen from the option's palette.
 */
#include "grid_cell_delegate.h"

#include "grid_cell_text.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace quenby {

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // The text is copied out first because DrawCellText still needs it; with an empty one the
    // style draws no text of its own.
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    DrawCellText(*painter, option.rect, option.font, text);
    painter->restore();
}

} // namespace quenby

/*
 * A horizontal header of fixed height: the style draws each section's bare frame, then
 * DrawCellText adds the model's header text.
 */
#include "grid_header_view.h"

#include "grid_cell_text.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace quenby {

GridHeaderView::GridHeaderView(int rowHeight, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), rowHeight_(rowHeight)
{
    setFixedHeight(rowHeight);
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize GridHeaderView::sizeHint() const
{
    // Only the width is the base class's; its height would follow the header's contents, not the
    // grid's row height.
    return {QHeaderView::sizeHint().width(), rowHeight_};
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    // CE_HeaderSection is the frame without a label, so the text is not drawn twice.
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    const QString text = model() != nullptr ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->save();
    painter->setPen(palette().color(QPalette::ButtonText));
    DrawCellText(*painter, rect, font(), text);
    painter->restore();
}

} // namespace quenby

#pragma once

#include <QStyledItemDelegate>

namespace quenby {

// Paints a grid cell: the style's background, selection and focus, then the cell's text as
// DrawCellText places it.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace quenby

/*
 * Presents grid cells to Qt's item views without storing them: data() and headerData() fetch a
 * text through cellText_ when the view asks for it. The setters wrap their changes in a model
 * reset, so an attached view drops its indexes and reads the counts again. fixedRows_ ties the
 * parts together, as it shortens rowCount() and shifts data() past the row that headerData()
 * shows.
 */
#include "draw_grid_model.h"

#include <stdexcept>

namespace quenby {

DrawGridModel::DrawGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void DrawGridModel::SetCellText(CellText cellText)
{
    beginResetModel();
    cellText_ = std::move(cellText);
    endResetModel();
}

void DrawGridModel::SetColCount(int count)
{
    beginResetModel();
    colCount_ = count < 1 ? 1 : count;
    endResetModel();
}

void DrawGridModel::SetRowCount(int count)
{
    beginResetModel();
    rowCount_ = count < 1 ? 1 : count;
    if (fixedRows_ >= rowCount_)
        fixedRows_ = rowCount_ - 1;
    endResetModel();
}

void DrawGridModel::SetFixedRows(int count)
{
    // Both checks come before beginResetModel(), so a rejected count leaves the model unchanged
    // and no reset half done.
    if (count < 0 || count >= rowCount_)
        throw std::invalid_argument("Fixed row count must be less than row count");
    if (count > 1)
        throw std::invalid_argument("Only one fixed row is supported");
    beginResetModel();
    fixedRows_ = count;
    endResetModel();
}

int DrawGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rowCount_ - fixedRows_;
}

int DrawGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colCount_;
}

QVariant DrawGridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() || index.column() >= colCount_ ||
        !cellText_)
        return {};
    // With one fixed row, model row 0 asks for grid row 1; grid row 0 goes out through
    // headerData().
    return cellText_(index.column(), index.row() + fixedRows_);
}

QVariant DrawGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || fixedRows_ == 0 || section < 0 ||
        section >= colCount_ || !cellText_)
        return {};
    return cellText_(section, 0);
}

Qt::ItemFlags DrawGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace quenby

#pragma once

#include <QAbstractTableModel>

#include <functional>

namespace quenby {

// The cells of a draw grid: counts of columns, rows and fixed rows, with the texts asked for
// when a cell is shown, never stored. Grid row r is model row r - FixedRows(); a fixed row
// (0 or 1 of them) is shown as the horizontal header's texts.
class DrawGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The text of the cell in grid column col and grid row row (row 0 is the first grid row).
    using CellText = std::function<QString(int col, int row)>;

    explicit DrawGridModel(QObject* parent = nullptr);

    void SetCellText(CellText cellText);

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    int FixedRows() const { return fixedRows_; }
    // A count below 1 is taken as 1.
    void SetColCount(int count);
    // A count below 1 is taken as 1; fixed rows that would not stay below it drop to count - 1.
    void SetRowCount(int count);
    // Throws std::invalid_argument unless 0 <= count < RowCount(); only 0 and 1 are shown.
    void SetFixedRows(int count);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    CellText cellText_;
    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedRows_ = 1;
};

} // namespace quenby

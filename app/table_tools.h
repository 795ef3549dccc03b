#pragma once

#include "view/row_order.h"
#include "view/table_sort.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QTimer;
class QWidget;

namespace quenby {

class Document;
class DrawGrid;
class FilterBar;
class StatisticsDialog;
class WorkControl;

// The grid's sort, filter and column statistics over an open document: which record each
// grid row shows, worked out on two threads while the window stays responsive. One piece of
// work runs at a time; a new one, Escape or a new document stops it, leaving the order and
// the filter as they were.
class TableTools : public QObject {
    Q_OBJECT
public:
    // grid: where the rows are shown; bar: the filter bar; dialogs: the window that owns the
    // statistics dialog.
    TableTools(QWidget* window, DrawGrid* grid, FilterBar* bar);
    ~TableTools() override;

    // A new document (or none): work stops, every record shows in file order, the filter
    // bar's condition is cleared.
    void SetDocument(std::shared_ptr<const Document> document);

    // The sort and the filter in force, and the filter bar's condition.
    struct Kept {
        int sortCol = -1;
        SortDirection sortDirection = SortDirection::Ascending;
        std::shared_ptr<const std::vector<std::uint32_t>> sorted;
        std::shared_ptr<const std::vector<std::uint8_t>> matches;
        QString condition;
    };
    Kept Keep() const;
    // After SetDocument of the very document Keep was taken from (a reload that found its files
    // unchanged): the rows, the header and the bar as they were.
    void Restore(const Kept& kept);

    const RowOrder& Order() const { return order_; }
    // The record data row (from 0) shows; -1 for none.
    int RecordOfRow(std::int64_t row) const { return order_.RecordOfRow(row); }
    // The data row (from 0) that shows record; -1 when the filter leaves it out.
    int RowOfRecord(std::int64_t record) const { return order_.RowOfRecord(record); }
    // One byte per record, 0 where the filter leaves it out; null without a filter.
    const std::shared_ptr<const std::vector<std::uint8_t>>& Shown() const { return matches_; }
    // The header text of column col: its name with the sort's arrow, or while it is being
    // sorted the share done before it ("40 %: NAME").
    QString HeaderText(int col, const QString& name) const;
    int SortColumn() const { return sortCol_; }
    SortDirection SortOrder() const { return sortDirection_; }
    bool Working() const { return control_ != nullptr; }

    // A click on col's header: ascending, descending, file order.
    void HeaderClicked(int col);
    // Sorts by col (-1: file order).
    void Sort(int col, SortDirection direction);
    // Applies a condition (empty: shows every record); a bad one shows its fault in the bar.
    void Filter(const QString& condition);
    void OpenFilterBar();
    // Shows the statistics of col over the rows the filter shows.
    void ShowStatistics(int col);
    // The header's context menu for col at globalPos.
    void ShowHeaderMenu(int col, QPoint globalPos);
    // Escape: stops the work under way, else clears and closes the filter bar when it has the
    // focus. False when it did neither.
    bool Escape();
    // Stops the work under way, if any; what it would have changed stays as it was.
    void Cancel();
    // Waits for the work under way to end and applies it (tests).
    void WaitForWork();

signals:
    // The rows show other records: the grid's row count and the map follow.
    void orderChanged();
    // The filter changed (Shown()): the map draws other records. Comes before orderChanged.
    void filterChanged();

private:
    using Finish = std::function<void()>;
    // Runs work on a thread; then finish on the event loop, unless the work was stopped.
    void Start(std::function<Finish(WorkControl&)> work, QString what);
    void JobDone(std::uint64_t job, Finish finish);
    // Stops the work under way; false when there was none.
    bool StopWork();
    void Rebuild();
    void UpdateStatus();
    QString CountText() const;

    QWidget* window_;
    DrawGrid* grid_;
    FilterBar* bar_;
    QPointer<StatisticsDialog> statistics_;
    QTimer* progress_;
    std::shared_ptr<const Document> document_;

    int sortCol_ = -1;
    SortDirection sortDirection_ = SortDirection::Ascending;
    std::shared_ptr<const std::vector<std::uint32_t>> sorted_;
    std::shared_ptr<const std::vector<std::uint8_t>> matches_;
    RowOrder order_;

    std::thread thread_;
    std::shared_ptr<WorkControl> control_; // of the work under way
    std::uint64_t job_ = 0;                // counts the pieces of work begun
    QString working_;                      // what the work under way does ("Sorting")
    int workingCol_ = -1;                  // the column it sorts
};

} // namespace quenby

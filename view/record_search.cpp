/*
 * Walks the rows once round, comparing cell texts, in slices that a caller repeats until one
 * returns something other than Searching. The position, the number of rows looked at and the
 * outcome live in members, so each Continue resumes where the last stopped.
 */
#include "record_search.h"

#include "document.h"
#include "row_order.h"

namespace quenby {

RecordSearch::RecordSearch(const Document& document, QString text, int first, const RowOrder* order)
    : document_(document), text_(std::move(text)),
      count_(order != nullptr ? static_cast<int>(order->RowCount()) : document.ShownCount()),
      columns_(document.GridColCount()), order_(order)
{
    if (text_.isEmpty() || columns_ == 0)
        count_ = 0; // nothing to find: the first Continue says so
    // Testing count_ first keeps the modulo from dividing by zero. With 10 rows, a first of 10
    // gives row 0.
    next_ = count_ > 0 && first > 0 ? first % count_ : 0;
    start_ = next_;
}

RecordSearch::Result RecordSearch::Continue(std::chrono::steady_clock::time_point deadline)
{
    if (found_ >= 0)
        return Result::Found;
    // The clock is read once per batch: a record's cells take well under a microsecond.
    constexpr int Batch = 256;
    while (looked_ < count_) {
        for (int i = 0; i < Batch && looked_ < count_; ++i) {
            const int row = next_;
            next_ = next_ + 1 < count_ ? next_ + 1 : 0;
            ++looked_;
            const int record = order_ != nullptr ? order_->RecordOfRow(row) : row;
            if (record >= 0 && Matches(record)) {
                found_ = record;
                // Rows are compared, not records: starting at row 7 of 10, a match in row 1 counts
                // as wrapped.
                wrapped_ = row < start_; // passed the last row on the way
                return Result::Found;
            }
        }
        // Tested only after a batch, so a call whose deadline has already passed still advances.
        if (looked_ < count_ && std::chrono::steady_clock::now() >= deadline)
            return Result::Searching;
    }
    return Result::NotFound;
}

double RecordSearch::Progress() const
{
    return count_ > 0 ? static_cast<double>(looked_) / count_ : 1.0;
}

bool RecordSearch::Matches(int record) const
{
    for (int col = 0; col < columns_; ++col)
        if (document_.CellText(col, record + 1).contains(text_, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace quenby

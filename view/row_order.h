#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quenby {

// Which record each data row of the grid shows: every record in file order, or in a sort's
// order, with the records a filter leaves out taken away.
class RowOrder {
public:
    // count records in file order.
    explicit RowOrder(std::uint32_t count = 0) : recordCount_(count) {}
    // sorted: the records in the order to show (nullptr: file order); matches: one byte per
    // record, 0 where it is left out (nullptr: none is). Both as long as count.
    RowOrder(std::uint32_t count, const std::vector<std::uint32_t>* sorted, const std::vector<std::uint8_t>* matches);
    // The same, sharing sorted rather than copying it when no filter leaves records out.
    RowOrder(std::uint32_t count, std::shared_ptr<const std::vector<std::uint32_t>> sorted,
             const std::vector<std::uint8_t>* matches);

    // Every record in file order: rows and records are the same.
    bool IsFileOrder() const { return !reordered_; }
    std::uint32_t RecordCount() const { return recordCount_; }
    std::uint32_t RowCount() const { return reordered_ ? static_cast<std::uint32_t>(records_->size()) : recordCount_; }
    // The record row shows; -1 outside 0..RowCount()-1.
    int RecordOfRow(std::int64_t row) const;
    // The row that shows record; -1 when none does. Looks through the rows when they are
    // sorted (some 10 ms at ten million).
    int RowOfRecord(std::int64_t record) const;

private:
    std::uint32_t recordCount_ = 0;
    bool reordered_ = false;
    // When reordered_: the record of each row.
    std::shared_ptr<const std::vector<std::uint32_t>> records_;
    // The records of the rows ascend (filtered, not sorted).
    bool ascending_ = false;
};

} // namespace quenby

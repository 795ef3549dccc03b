/*
 * Translates between grid rows and records in both directions. Without sort or filter the two
 * numbers are equal and no list is held; otherwise records_ lists the record of each row, and
 * ascending_ tells whether that list can be searched by halves.
 */
#include "row_order.h"

#include <algorithm>

namespace quenby {

RowOrder::RowOrder(std::uint32_t count, const std::vector<std::uint32_t>* sorted,
                   const std::vector<std::uint8_t>* matches)
    : recordCount_(count), reordered_(sorted != nullptr || matches != nullptr), ascending_(sorted == nullptr)
{
    if (!reordered_)
        return;
    const auto shown = [&](std::uint32_t record) { return matches == nullptr || (*matches)[record] != 0; };
    // Counted beforehand so that the list is allocated once, at its final size.
    std::size_t rows = count;
    if (matches != nullptr)
        rows = static_cast<std::size_t>(std::count_if(matches->begin(), matches->end(), [](auto m) { return m != 0; }));
    auto records = std::make_shared<std::vector<std::uint32_t>>();
    records->reserve(rows);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Filtering follows the sorted order: sorted {2, 0, 1} with matches {1, 0, 1} gives rows
        // {2, 0}.
        const std::uint32_t record = sorted != nullptr ? (*sorted)[i] : i;
        if (shown(record))
            records->push_back(record);
    }
    records_ = std::move(records);
}

// Without a filter the delegated constructor is given nullptr and builds no list; the body then
// takes over the shared one and sets the flags to suit it.
RowOrder::RowOrder(std::uint32_t count, std::shared_ptr<const std::vector<std::uint32_t>> sorted,
                   const std::vector<std::uint8_t>* matches)
    : RowOrder(count, matches != nullptr ? sorted.get() : nullptr, matches)
{
    if (matches == nullptr && sorted != nullptr) {
        reordered_ = true;
        ascending_ = false;
        records_ = std::move(sorted);
    }
}

int RowOrder::RecordOfRow(std::int64_t row) const
{
    if (row < 0 || row >= RowCount())
        return -1;
    return reordered_ ? static_cast<int>((*records_)[static_cast<std::size_t>(row)]) : static_cast<int>(row);
}

int RowOrder::RowOfRecord(std::int64_t record) const
{
    if (record < 0 || record >= recordCount_)
        return -1;
    if (!reordered_)
        return static_cast<int>(record);
    const auto wanted = static_cast<std::uint32_t>(record);
    // lower_bound needs ascending records, so a sorted list is searched from the front. It may
    // stop at a larger record, hence the check for equality below: among rows {1, 4, 7}, record 5
    // stops at 7 and gives -1.
    const auto it = ascending_ ? std::lower_bound(records_->begin(), records_->end(), wanted)
                               : std::find(records_->begin(), records_->end(), wanted);
    return it != records_->end() && *it == wanted ? static_cast<int>(it - records_->begin()) : -1;
}

} // namespace quenby

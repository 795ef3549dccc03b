#include "table_filter.h"

#include "filter_expression.h"
#include "work_control.h"

#include "esri/attributes.h"
#include "dbf/mapped_bytes.h"
#include "dbf/table_records.h"

#include <algorithm>
#include <string_view>

namespace quenby {

std::vector<std::uint8_t> FilterRows(const FilterExpression& expression, const TESRIAttributes& columns,
                                     std::uint32_t rowCount, const std::string& encodingName, WorkControl& control)
{
    control.AddTotal(rowCount);
    std::vector<std::uint8_t> matches(rowCount, 0);
    const TESRIAttribute* anyColumn = columns.GetAttribute(0);
    const TableRecords* records = anyColumn != nullptr ? anyColumn->Records().get() : nullptr;
    const std::uint64_t recordLength = records != nullptr ? records->RecordLength() : 0;
    const std::uint64_t recordCount = recordLength > 0 ? records->Count() : 0;
    constexpr std::uint64_t BlockBytes = std::uint64_t{256} << 10;
    const std::uint64_t perBlock = recordLength > 0 ? std::max<std::uint64_t>(BlockBytes / recordLength, 1) : 4096;

    RunInTwoHalves(rowCount, [&](int, std::uint64_t first, std::uint64_t last) {
        FilterExpression::Evaluator evaluator(expression, encodingName);
        // A file's records are read where the page cache holds them, for as long as the file
        // still holds them; the rest (and all of a table in memory) as Records() gives them.
        std::uint64_t mappedEnd = first;
        const auto mapped =
            first < std::min(last, recordCount) ? records->MapRecords(first, last - first, mappedEnd) : nullptr;
        mappedEnd += first;
        std::vector<char> buffer;
        const char* block = nullptr;
        for (std::uint64_t row = first; row < last;) {
            control.ThrowIfCancelled();
            const std::uint64_t blockFirst = row;
            const std::uint64_t end = std::min(last, row + perBlock);
            if (mapped && row < mappedEnd) {
                const auto* data = reinterpret_cast<const char*>(mapped->Data()) + (row - first) * recordLength;
                const std::uint64_t count = std::min(end, mappedEnd) - row;
                if (evaluator.MatchMappedRecords(data, recordLength, count, matches.data() + row))
                    row += count;
                else
                    mappedEnd = row; // the file was cut short: no more reads from the mapping
            }
            if (row < end) {
                const std::uint64_t held = row < recordCount ? records->Records(row, end - row, buffer, block) : 0;
                evaluator.MatchRecords(block, recordLength, held, matches.data() + row);
                for (row += held; row < end; ++row)
                    matches[row] = evaluator.Matches(std::string_view());
            }
            control.AddDone(end - blockFirst);
        }
    });
    control.ThrowIfCancelled(); // also when it came after the last look at it
    return matches;
}

} // namespace quenby

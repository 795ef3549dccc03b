#pragma once

#include "work_control.h"

#include "esri/attributes.h"
#include "dbf/table_records.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quenby {

// Calls visit(row, field) for rows first..last-1 of a column, field being the bytes the record
// holds for it (clipped to the record; empty where the row has no record or the file no longer
// holds it). Reads the field where the table's bytes are held in memory, else copies the table
// a block at a time; either way goes a block at a time, checks control between blocks (throws
// WorkCancelled) and counts the rows done in it. Safe on several threads at once.
template <class Visit>
void ScanColumn(const TESRIAttribute& column, std::uint64_t first, std::uint64_t last, WorkControl& control,
                Visit&& visit)
{
    constexpr std::uint64_t BlockBytes = std::uint64_t{256} << 10;
    const auto& records = column.Records();
    const std::uint64_t recordLength = records ? records->RecordLength() : 0;
    const std::uint64_t recordCount = records && recordLength > 0 ? records->Count() : 0;
    const std::size_t offset = column.Field().Offset;
    const std::size_t length =
        offset < recordLength ? std::min<std::size_t>(column.Field().Length, recordLength - offset) : 0;
    const std::uint64_t perBlock = recordLength > 0 ? std::max<std::uint64_t>(BlockBytes / recordLength, 1) : 4096;
    std::vector<char> buffer;
    const char* block = nullptr;
    std::uint64_t row = first;
    while (row < last) {
        control.ThrowIfCancelled();
        const std::uint64_t blockFirst = row;
        const std::uint64_t end = std::min(last, row + perBlock);
        const std::uint64_t held = row < recordCount ? records->Records(row, end - row, buffer, block) : 0;
        for (std::uint64_t i = 0; row < end; ++row, ++i)
            visit(row, i < held ? std::string_view(block + i * recordLength + offset, length)
                                : std::string_view());
        control.AddDone(end - blockFirst);
    }
}

} // namespace quenby

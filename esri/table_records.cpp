#include "table_records.h"

#include "memory_block.h"
#include "dbf/dbf.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace quenby {

TableRecords::TableRecords() = default;
TableRecords::~TableRecords() = default;

std::shared_ptr<const TableRecords> TableRecords::Read(TDBF& table)
{
    std::shared_ptr<TableRecords> records(new TableRecords());
    if (table.Eof())
        return records; // the first record was incomplete: nothing is delivered
    const std::uint64_t delivered = std::max<std::uint64_t>(table.RecordCount(), 1);
    records->recordLength_ = table.RecordLength();
    if (records->recordLength_ == 0) {
        records->count_ = delivered;
        return records;
    }

    // Never more records than the file holds complete: the declared count is not trusted.
    const std::uint64_t headerLength = table.HeaderLength();
    const auto fileSize = static_cast<std::uint64_t>(table.FileSize());
    const std::uint64_t available = fileSize > headerLength ? (fileSize - headerLength) / records->recordLength_ : 1;
    const auto wanted = static_cast<std::size_t>(std::max<std::uint64_t>(1, std::min(delivered, available)));

    records->block_ = std::make_unique<MemoryBlock>(wanted * records->recordLength_);
    char* bytes = reinterpret_cast<char*>(records->block_->Data());
    const std::string_view first = table.RecordBuffer();
    std::copy(first.begin(), first.end(), bytes);
    records->count_ = 1 + table.ReadRecords(2, wanted - 1, bytes + records->recordLength_);
    records->bytes_ = bytes;
    return records;
}

} // namespace quenby

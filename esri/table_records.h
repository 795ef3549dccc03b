#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quenby {

class MemoryBlock;
class TDBF;

// The bytes of every record a table reader delivers, read once in large blocks into one
// buffer that all attribute columns share.
class TableRecords {
public:
    // Reads the records that walking table with Next() would deliver, starting from a reader
    // that was just constructed: the first record whatever the declared count says, then up to
    // the declared count while records come complete. A record length of 0 delivers
    // max(count, 1) empty records and holds no bytes. Throws std::bad_alloc.
    static std::shared_ptr<const TableRecords> Read(TDBF& table);

    ~TableRecords();
    TableRecords(const TableRecords&) = delete;
    TableRecords& operator=(const TableRecords&) = delete;

    std::uint64_t Count() const { return count_; }
    std::size_t RecordLength() const { return recordLength_; }
    // Record index (from 0) with its deletion flag; empty outside 0..Count()-1 and for length 0.
    std::string_view Record(std::uint64_t index) const
    {
        if (index >= count_ || recordLength_ == 0)
            return {};
        return {bytes_ + index * recordLength_, recordLength_};
    }

private:
    TableRecords();

    std::unique_ptr<MemoryBlock> block_;
    const char* bytes_ = nullptr;
    std::uint64_t count_ = 0;
    std::size_t recordLength_ = 0;
};

} // namespace quenby

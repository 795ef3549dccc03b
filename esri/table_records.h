#pragma once

#include "dbf/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quenby {

class TDBF;

// The records a table reader delivers, read from the table's bytes when asked for rather than
// copied at the load: a loaded table costs no memory for its records, and a cell shows what
// the file holds when it is asked for. A file cut short after the load gives empty records
// where whole ones are missing, never bytes of another record.
class TableRecords {
public:
    // The records that walking table with Next() would deliver, table having just been
    // constructed over source: the first record whatever the declared count says, then up to
    // the declared count while the file (at its size when opened) holds them complete. A record
    // length of 0 delivers max(count, 1) empty records.
    static std::shared_ptr<const TableRecords> Read(const TDBF& table, std::shared_ptr<const ByteSource> source);

    TableRecords(const TableRecords&) = delete;
    TableRecords& operator=(const TableRecords&) = delete;

    std::uint64_t Count() const { return count_; }
    std::size_t RecordLength() const { return recordLength_; }
    // Sets out to record index (from 0) with its deletion flag; empty outside 0..Count()-1, for
    // length 0 and where the file no longer holds the whole record. Safe from any thread.
    void Record(std::uint64_t index, std::string& out) const;
    // Sets out to the whole records first..first+count-1 (fewer where the file holds fewer or
    // the range passes Count()) and returns how many it holds. Reads the file directly, past
    // the block Record() keeps: whole-column walks run on several threads at once.
    std::uint64_t Records(std::uint64_t first, std::uint64_t count, std::vector<char>& out) const;

private:
    TableRecords() = default;
    // Reads records from first on into the block: at least one, up to bytes' worth.
    void Fill(std::uint64_t first, std::size_t bytes) const;

    std::shared_ptr<const ByteSource> source_;
    std::uint64_t headerLength_ = 0;
    std::uint64_t count_ = 0;
    std::size_t recordLength_ = 0;

    // The last records read. A record is taken from here only when it is the one asked for
    // last or the one after it: walks get whole blocks per read, while a cell asked for after
    // a jump (the grid's next paint) is read afresh.
    mutable std::mutex mutex_;
    mutable std::vector<char> block_;
    mutable std::uint64_t blockFirst_ = 0;
    mutable std::uint64_t blockCount_ = 0; // whole records in block_
    mutable std::uint64_t lastAsked_ = UINT64_MAX;
};

// A byte source that reads through a shared one, so that a table reader and the records it
// delivers use one opened file.
class SharedByteSource final : public ByteSource {
public:
    explicit SharedByteSource(std::shared_ptr<const ByteSource> source) : source_(std::move(source)) {}

    std::int64_t Size() const override { return source_->Size(); }
    std::size_t ReadAt(std::int64_t offset, std::byte* destination, std::size_t n) const override
    {
        return source_->ReadAt(offset, destination, n);
    }

private:
    std::shared_ptr<const ByteSource> source_;
};

} // namespace quenby

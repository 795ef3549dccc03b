#pragma once

#include "field_text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quenby {

class ByteSource;
class MappedBytes;

// The records of a dBase table, read from the table's bytes when asked for rather than
// copied at the load: a loaded table costs no memory for its records, and a cell shows what
// the file holds when it is asked for. A file cut short after the load gives empty records
// where whole ones are missing, never bytes of another record. TDBF::Records() makes them.
class TableRecords {
public:
    // count records of recordLength bytes, the first at headerLength in source; none is read yet.
    // source may be null when recordLength is 0.
    TableRecords(std::shared_ptr<const ByteSource> source, std::uint64_t headerLength, std::size_t recordLength,
                 std::uint64_t count);
    TableRecords(const TableRecords&) = delete;
    TableRecords& operator=(const TableRecords&) = delete;

    std::uint64_t Count() const { return count_; }
    std::size_t RecordLength() const { return recordLength_; }
    // Sets out to record index (from 0) with its deletion flag; empty outside 0..Count()-1, for
    // length 0 and where the file no longer holds the whole record. Safe from any thread.
    void Record(std::uint64_t index, std::string& out) const;
    // The text of field in record index, as FieldText renders it from Record(index). Safe
    // from any thread.
    std::string FieldText(std::uint64_t index, const FieldLayout& field) const;
    // Sets out to the whole records first..first+count-1 (fewer where the file holds fewer or
    // the range passes Count()) and returns how many it holds. Reads the file directly, past
    // the block Record() keeps: whole-column walks run on several threads at once.
    std::uint64_t Records(std::uint64_t first, std::uint64_t count, std::vector<char>& out) const;
    // The same records for a walk without a copy where the table's bytes are held in memory:
    // sets data to the first of them, in those bytes or else read into buffer (which only
    // grows, so that a walk reuses it), and returns how many whole ones it holds.
    std::uint64_t Records(std::uint64_t first, std::uint64_t count, std::vector<char>& buffer,
                          const char*& data) const;

    // The records first..first+count-1 (fewer where the file held fewer when it was opened or
    // the range passes Count()) mapped from the file, the first at the mapping's Data(), for a
    // walk that reads them under TouchGuarded; sets held to how many whole ones it maps. nullptr
    // where the source is no file (see the Records above) or the system refuses the mapping.
    std::unique_ptr<MappedBytes> MapRecords(std::uint64_t first, std::uint64_t count, std::uint64_t& held) const;

private:
    // Reads records from first on into the block: at least one, up to bytes' worth.
    void Fill(std::uint64_t first, std::size_t bytes) const;

    const std::shared_ptr<const ByteSource> source_;
    const std::uint64_t headerLength_;
    const std::size_t recordLength_;
    const std::uint64_t count_;

    // The last records read. A record is taken from here only when it is the one asked for
    // last or the one after it: walks get whole blocks per read, while a cell asked for after
    // a jump (the grid's next paint) is read afresh.
    mutable std::mutex mutex_;
    mutable std::vector<char> block_;
    mutable std::uint64_t blockFirst_ = 0;
    mutable std::uint64_t blockCount_ = 0; // whole records in block_
    mutable std::uint64_t lastAsked_ = UINT64_MAX;
};

} // namespace quenby

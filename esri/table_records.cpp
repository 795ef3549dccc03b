/*
 * Serves table records by position, reading them from the file on demand. Read() fixes the count,
 * record length and header length once; afterwards record i starts at headerLength_ + i *
 * recordLength_. Record() goes through one cached block under a mutex, while Records() reads
 * straight into the caller's buffer and takes no lock, as it touches only fields that no longer
 * change.
 */
#include "table_records.h"

#include "dbf/dbf.h"

#include <algorithm>

namespace quenby {

namespace {

constexpr std::size_t JumpReadBytes = std::size_t{16} << 10;  // about a screen of rows
constexpr std::size_t WalkReadBytes = std::size_t{256} << 10; // for a walk through the records

} // namespace

std::shared_ptr<const TableRecords> TableRecords::Read(const TDBF& table, std::shared_ptr<const ByteSource> source)
{
    std::shared_ptr<TableRecords> records(new TableRecords());
    if (table.Eof())
        return records; // the first record was incomplete: nothing is delivered
    const std::uint64_t delivered = std::max<std::uint64_t>(table.RecordCount(), 1);
    records->recordLength_ = table.RecordLength();
    // Without a length no offset can be computed, so source_ stays null; Record() and Records()
    // return before using it.
    if (records->recordLength_ == 0) {
        records->count_ = delivered;
        return records;
    }
    // Never more records than the file holds complete: the declared count is not trusted.
    const std::uint64_t headerLength = table.HeaderLength();
    const auto fileSize = static_cast<std::uint64_t>(table.FileSize());
    // A header of 97 bytes, records of 20 and a file of 150 give (150 - 97) / 20 = 2, so a
    // declared count of 5 becomes 2.
    const std::uint64_t available = fileSize > headerLength ? (fileSize - headerLength) / records->recordLength_ : 1;
    records->count_ = std::max<std::uint64_t>(1, std::min(delivered, available));
    records->headerLength_ = headerLength;
    records->source_ = std::move(source);
    return records;
}

void TableRecords::Fill(std::uint64_t first, std::size_t bytes) const
{
    // Needs first < count_, or the subtraction wraps.
    const std::uint64_t wanted =
        std::min<std::uint64_t>(std::max<std::size_t>(bytes / recordLength_, 1), count_ - first);
    block_.resize(static_cast<std::size_t>(wanted) * recordLength_);
    const std::size_t got = source_->ReadAt(static_cast<std::int64_t>(headerLength_ + first * recordLength_),
                                            reinterpret_cast<std::byte*>(block_.data()), block_.size());
    blockFirst_ = first;
    blockCount_ = got / recordLength_;
}

void TableRecords::Record(std::uint64_t index, std::string& out) const
{
    out.clear();
    if (index >= count_ || recordLength_ == 0)
        return;
    const std::lock_guard lock(mutex_);
    const bool inBlock = index >= blockFirst_ && index - blockFirst_ < blockCount_;
    // lastAsked_ starts at UINT64_MAX, so + 1 wraps to 0 and a first request for record 0 already
    // counts as a walk.
    const bool walking = index == lastAsked_ || index == lastAsked_ + 1;
    if (!inBlock || !walking)
        Fill(index, walking ? WalkReadBytes : JumpReadBytes);
    lastAsked_ = index;
    if (index - blockFirst_ >= blockCount_)
        return; // the file is shorter now
    out.assign(block_.data() + (index - blockFirst_) * recordLength_, recordLength_);
}

std::uint64_t TableRecords::Records(std::uint64_t first, std::uint64_t count, std::vector<char>& out) const
{
    out.clear();
    if (first >= count_ || recordLength_ == 0)
        return 0;
    count = std::min(count, count_ - first);
    out.resize(static_cast<std::size_t>(count) * recordLength_);
    const std::size_t got = source_->ReadAt(static_cast<std::int64_t>(headerLength_ + first * recordLength_),
                                            reinterpret_cast<std::byte*>(out.data()), out.size());
    // A record cut off by the end of the file is dropped: 50 bytes of 20-byte records leave 2.
    const std::uint64_t whole = got / recordLength_;
    out.resize(static_cast<std::size_t>(whole) * recordLength_);
    return whole;
}

} // namespace quenby

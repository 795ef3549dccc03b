/*
 * Turns record numbers into byte ranges of the source, at headerLength_ + index * recordLength_,
 * and hands out only whole records. Single records go through a block guarded by mutex_, which
 * Fill loads and Record copies from. The batch methods leave that block alone and use only
 * constant members and the caller's storage, so they take no lock.
 */
#include "table_records.h"

#include "byte_source.h"
#include "mapped_bytes.h"

#include <algorithm>

namespace quenby {

namespace {

constexpr std::size_t JumpReadBytes = std::size_t{16} << 10;  // about a screen of rows
constexpr std::size_t WalkReadBytes = std::size_t{256} << 10; // for a walk through the records

} // namespace

TableRecords::TableRecords(std::shared_ptr<const ByteSource> source, std::uint64_t headerLength,
                           std::size_t recordLength, std::uint64_t count)
    : source_(std::move(source)), headerLength_(headerLength), recordLength_(recordLength), count_(count)
{
}

// The caller must hold mutex_ and have checked that first is below count_ and recordLength_ is not
// 0; otherwise the subtraction wraps or the division fails.
void TableRecords::Fill(std::uint64_t first, std::size_t bytes) const
{
    // For 100-byte records a jump reads 163 records (16384 / 100) and a walk 2621. A record longer
    // than the budget still gets one, and the table's end caps the number.
    const std::uint64_t wanted =
        std::min<std::uint64_t>(std::max<std::size_t>(bytes / recordLength_, 1), count_ - first);
    block_.resize(static_cast<std::size_t>(wanted) * recordLength_);
    const std::size_t got = source_->ReadAt(static_cast<std::int64_t>(headerLength_ + first * recordLength_),
                                            reinterpret_cast<std::byte*>(block_.data()), block_.size());
    blockFirst_ = first;
    // Division drops a record that was only partly read, so it is never handed out.
    blockCount_ = got / recordLength_;
}

void TableRecords::Record(std::uint64_t index, std::string& out) const
{
    out.clear();
    if (index >= count_ || recordLength_ == 0)
        return;
    const std::lock_guard lock(mutex_);
    // The first test keeps the unsigned subtraction from wrapping for an index before the block.
    const bool inBlock = index >= blockFirst_ && index - blockFirst_ < blockCount_;
    // The initial lastAsked_ is the largest value, so adding 1 wraps to 0 and a first request for
    // record 0 already counts as a walk.
    const bool walking = index == lastAsked_ || index == lastAsked_ + 1;
    if (!inBlock || !walking)
        Fill(index, walking ? WalkReadBytes : JumpReadBytes);
    lastAsked_ = index;
    // After a Fill the difference is 0, so this holds only when not even one whole record came
    // back.
    if (index - blockFirst_ >= blockCount_)
        return; // the file is shorter now
    out.assign(block_.data() + (index - blockFirst_) * recordLength_, recordLength_);
}

std::string TableRecords::FieldText(std::uint64_t index, const FieldLayout& field) const
{
    // One string per thread keeps concurrent callers apart. Record clears it first, so a missing
    // record cannot show the previous cell's bytes.
    thread_local std::string record; // keeps its room from one cell to the next
    Record(index, record);
    return quenby::FieldText(record, field.Offset, field.Length, field.FieldType);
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
    const std::uint64_t whole = got / recordLength_;
    // Cuts off the partial record and the unread rest after a short read.
    out.resize(static_cast<std::size_t>(whole) * recordLength_);
    return whole;
}

std::uint64_t TableRecords::Records(std::uint64_t first, std::uint64_t count, std::vector<char>& buffer,
                                   const char*& data) const
{
    data = nullptr;
    if (first >= count_ || recordLength_ == 0)
        return 0;
    count = std::min(count, count_ - first);
    const std::uint64_t start = headerLength_ + first * recordLength_;
    const std::uint64_t size = static_cast<std::uint64_t>(std::max<std::int64_t>(source_->Size(), 0));
    if (const std::byte* bytes = source_->InPlace()) {
        // With start 1100, size 2050 and 100-byte records, 950 bytes remain and 9 whole records
        // are held. Testing start first keeps size - start from wrapping.
        const std::uint64_t held = start < size ? std::min(count, (size - start) / recordLength_) : 0;
        if (held > 0)
            data = reinterpret_cast<const char*>(bytes + start);
        return held;
    }
    const std::size_t wanted = static_cast<std::size_t>(count) * recordLength_;
    if (buffer.size() < wanted)
        buffer.resize(wanted);
    const std::size_t got =
        source_->ReadAt(static_cast<std::int64_t>(start), reinterpret_cast<std::byte*>(buffer.data()), wanted);
    // The buffer may be larger than this batch and keep older bytes behind it, so the returned
    // count alone tells how far data may be read.
    data = buffer.data();
    return got / recordLength_;
}

std::unique_ptr<MappedBytes> TableRecords::MapRecords(std::uint64_t first, std::uint64_t count,
                                                   std::uint64_t& held) const
{
    held = 0;
    if (first >= count_ || recordLength_ == 0)
        return nullptr;
    count = std::min(count, count_ - first);
    const std::uint64_t start = headerLength_ + first * recordLength_;
    const std::uint64_t size = static_cast<std::uint64_t>(std::max<std::int64_t>(source_->Size(), 0));
    // Limiting the range to whole records within the source's size keeps the mapping from being
    // asked to reach past that end.
    const std::uint64_t whole = start < size ? std::min(count, (size - start) / recordLength_) : 0;
    if (whole == 0)
        return nullptr;
    auto mapped = source_->Map(static_cast<std::int64_t>(start), static_cast<std::size_t>(whole * recordLength_));
    if (mapped)
        held = mapped->Size() / recordLength_;
    return mapped;
}

} // namespace quenby

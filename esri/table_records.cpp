#include "table_records.h"

#include "dbf/dbf.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace quenby {

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

} // namespace

// Memory for the record bytes. Fresh pages are costly to fault in, so large blocks are mapped
// on a 2 MiB boundary and asked for huge pages; small ones come from the heap.
class TableRecords::Block {
public:
    explicit Block(std::size_t size)
    {
        if (size < HugePage) {
            heap_ = std::make_unique_for_overwrite<char[]>(size);
            data_ = heap_.get();
            return;
        }
        const std::size_t pageSize = 4096;
        mappedSize_ = RoundUp(size, pageSize);
        // Over-map by one huge page less a page, then cut away the parts outside the aligned run.
        const std::size_t spare = HugePage - pageSize;
        void* raw = ::mmap(nullptr, mappedSize_ + spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = RoundUp(start, HugePage);
        if (aligned > start)
            ::munmap(raw, aligned - start);
        const std::uintptr_t end = start + mappedSize_ + spare;
        if (end > aligned + mappedSize_)
            ::munmap(reinterpret_cast<void*>(aligned + mappedSize_), end - (aligned + mappedSize_));
        data_ = reinterpret_cast<char*>(aligned);
        // Only whole huge pages: the tail keeps small pages so memory stays close to size.
        const std::size_t wholeHugePages = mappedSize_ / HugePage * HugePage;
        ::madvise(data_, wholeHugePages, MADV_HUGEPAGE);
    }

    ~Block()
    {
        if (mappedSize_ > 0)
            ::munmap(data_, mappedSize_);
    }

    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    char* Data() const { return data_; }

private:
    std::unique_ptr<char[]> heap_;
    char* data_ = nullptr;
    std::size_t mappedSize_ = 0;
};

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

    records->block_ = std::make_unique<Block>(wanted * records->recordLength_);
    char* bytes = records->block_->Data();
    const std::string_view first = table.RecordBuffer();
    std::copy(first.begin(), first.end(), bytes);
    records->count_ = 1 + table.ReadRecords(2, wanted - 1, bytes + records->recordLength_);
    records->bytes_ = bytes;
    return records;
}

} // namespace quenby

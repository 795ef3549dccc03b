#include "memory_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

// Under AddressSanitizer blocks come from the heap instead, so that the sanitizer guards
// their ends and a fuzzer's limit on single allocations sees them.
#if defined(__SANITIZE_ADDRESS__)
#define QUENBY_HEAP_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENBY_HEAP_BLOCKS 1
#endif
#endif

namespace quenby {

#if defined(QUENBY_HEAP_BLOCKS)

MemoryBlock::MemoryBlock(std::size_t bytes)
{
    if (bytes > (std::size_t(-1) >> 2))
        throw std::bad_alloc();
    data_ = static_cast<std::byte*>(std::calloc(bytes > 0 ? bytes : 1, 1));
    if (!data_)
        throw std::bad_alloc();
    size_ = bytes;
}

MemoryBlock::~MemoryBlock()
{
    std::free(data_);
}

#else

namespace {

constexpr std::size_t PageBytes = std::size_t{4} << 10;
constexpr std::size_t LargePageBytes = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t n, std::size_t unit)
{
    return (n + unit - 1) / unit * unit;
}

void* Map(std::size_t bytes)
{
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return p;
}

} // namespace

MemoryBlock::MemoryBlock(std::size_t bytes)
{
    if (bytes > (std::size_t(-1) >> 2))
        throw std::bad_alloc();
    if (bytes < LargePageBytes) {
        size_ = RoundUp(bytes, PageBytes);
        data_ = static_cast<std::byte*>(Map(size_));
        return;
    }
    // Large pages need a block aligned to their size: map one more, then trim both ends.
    size_ = RoundUp(bytes, LargePageBytes);
    auto* raw = static_cast<std::byte*>(Map(size_ + LargePageBytes));
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    auto* aligned = raw + (RoundUp(address, LargePageBytes) - address);
    if (aligned > raw)
        ::munmap(raw, static_cast<std::size_t>(aligned - raw));
    const std::byte* rawEnd = raw + size_ + LargePageBytes;
    if (aligned + size_ < rawEnd)
        ::munmap(aligned + size_, static_cast<std::size_t>(rawEnd - (aligned + size_)));
    ::madvise(aligned, size_, MADV_HUGEPAGE); // only advice: without large pages it still works
    data_ = aligned;
}

MemoryBlock::~MemoryBlock()
{
    if (data_)
        ::munmap(data_, size_);
}

#endif

} // namespace quenby

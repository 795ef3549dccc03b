// Replaces the global operator new and delete of the program it is linked into with ones that
// count the bytes held, for the peak memory of a piece of work.
#include "allocation_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peak{0};

void Add(std::int64_t bytes)
{
    const std::int64_t now = held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::int64_t seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

} // namespace

namespace quenby::bench {

std::int64_t AllocatedBytes()
{
    return held.load(std::memory_order_relaxed);
}

std::int64_t AllocationPeak()
{
    return peak.load(std::memory_order_relaxed);
}

void ResetAllocationPeak()
{
    peak.store(held.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

} // namespace quenby::bench

// libstdc++'s array and nothrow forms call these two.
void* operator new(std::size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    Add(static_cast<std::int64_t>(malloc_usable_size(p)));
    return p;
}

void operator delete(void* p) noexcept
{
    if (p == nullptr)
        return;
    Add(-static_cast<std::int64_t>(malloc_usable_size(p)));
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

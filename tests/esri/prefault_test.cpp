// Loading storages with memory faulted in ahead of them on another thread: the same contents,
// and the pages ahead of the writer resident before it gets there.
#include "esri/chunked_storage.h"
#include "esri/prefault.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace quenby {
namespace {

// Rounds the address down to its page, since mincore takes only page-aligned starts. A failed
// call, as for unmapped memory, counts as not resident.
bool Resident(const void* address)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) / page * page);
    unsigned char state = 0;
    return ::mincore(start, page, &state) == 0 && (state & 1) != 0;
}

// Polls for some five seconds at least, because the faulting thread runs at its own pace.
bool BecomesResident(const void* address)
{
    for (int i = 0; i < 5000 && !Resident(address); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Resident(address);
}

// Elements up to and including the first of the block of 16 MiB (block k holds 1024 << k).
constexpr std::size_t IntoBigBlock = 1024 * ((std::size_t{1} << 11) - 1) + 1;

TEST(Prefault, AnArrayFilledInAScopeHoldsWhatWasPushedAndFindsTheMemoryAheadFaultedIn)
{
    ChunkedArray<std::uint64_t> array;
    const PrefaultScope scope;
    for (std::uint64_t i = 0; i < IntoBigBlock; ++i)
        array.PushBack(i * 3);
    const std::uint64_t* last = &array[IntoBigBlock - 1];
    // The last element written is the first of block 11, which holds 1024 << 11 elements of 8
    // bytes, 16 MiB. An address 6 MiB further is thus still inside that block, though nothing has
    // been written there.
    const auto* ahead = reinterpret_cast<const std::byte*>(last) + (std::size_t{6} << 20);
    EXPECT_TRUE(BecomesResident(ahead)) << "6 MiB ahead of the writer";
    // Goes on for about 6.9 MiB in the same block, past the address just checked, so pages faulted
    // in ahead get written too.
    for (std::uint64_t i = IntoBigBlock; i < 3000000; ++i)
        array.PushBack(i * 3);
    for (std::uint64_t i = 0; i < 3000000; ++i)
        ASSERT_EQ(array[i], i * 3);
}

TEST(Prefault, WithoutAScopeNothingAheadIsFaultedIn)
{
    ChunkedArray<std::uint64_t> array;
    for (std::uint64_t i = 0; i < IntoBigBlock; ++i)
        array.PushBack(i);
    const auto* ahead = reinterpret_cast<const std::byte*>(&array[IntoBigBlock - 1]) + (std::size_t{6} << 20);
    EXPECT_FALSE(Resident(ahead));
}

TEST(Prefault, StorageRunsFilledInAScopeKeepTheirContents)
{
    ChunkedStorage<std::uint32_t> storage;
    std::vector<std::pair<std::uint32_t*, std::size_t>> runs;
    // Counts on across all runs, so each element has its own value and overlapping runs would
    // show. The total of 44,743,200 fits in 32 bits.
    std::uint32_t next = 0;
    {
        const PrefaultScope scope;
        for (int round = 0; round < 40; ++round) {
            for (const std::size_t n : {std::size_t{1}, std::size_t{70000}, std::size_t{3}, std::size_t{1} << 20}) {
                std::uint32_t* run = storage.Allocate(n);
                for (std::size_t i = 0; i < n; ++i) {
                    // Must come before the write: it shows that faulting in left no mark on memory
                    // already handed out.
                    ASSERT_EQ(run[i], 0u) << "faulting in keeps fresh memory zero";
                    run[i] = next++;
                }
                runs.emplace_back(run, n);
            }
        }
        EXPECT_EQ(PrefaultScope::Current(), &scope);
    }
    EXPECT_EQ(PrefaultScope::Current(), nullptr);
    // Reads back after the scope has ended, in the order of allocation, so the contents must
    // outlive the scope.
    std::uint32_t expected = 0;
    for (const auto& [run, n] : runs)
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(run[i], expected++);
}

} // namespace
} // namespace quenby

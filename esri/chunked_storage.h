#pragma once

#include "memory_block.h"
#include "prefault.h"

#include <algorithm>
#include <bit>
#include <new>
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace quenby {

// Append-only storage that hands out contiguous runs of T whose addresses never change,
// so records can keep spans into it while more records are added. Blocks grow from
// 64 KiB to 32 MiB so that small files stay small.
template <class T>
class ChunkedStorage {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    static constexpr std::size_t FirstBlockBytes = std::size_t{64} << 10;
    static constexpr std::size_t LargestBlockBytes = std::size_t{32} << 20;

    ChunkedStorage() = default;
    ChunkedStorage(const ChunkedStorage&) = delete;
    ChunkedStorage& operator=(const ChunkedStorage&) = delete;

    // n contiguous elements for the caller to overwrite, zero in fresh memory; nullptr when n
    // is 0. Throws std::bad_alloc.
    T* Allocate(std::size_t n)
    {
        if (n == 0)
            return nullptr;
        if (capacity_ - used_ < n) {
            if (n > (std::size_t(-1) >> 1) / sizeof(T))
                throw std::bad_alloc();
            const std::size_t grown = blocks_.empty() ? FirstBlockBytes
                                                      : std::min(blocks_.back().Size() * 2, LargestBlockBytes);
            const std::size_t bytes = std::max(grown, n * sizeof(T));
            if (!spare_.empty() && spare_.back().Size() >= bytes) {
                blocks_.push_back(std::move(spare_.back()));
                spare_.pop_back();
            } else {
                spare_.clear(); // runs other than the earlier ones: the rest would not fit either
                blocks_.emplace_back(bytes);
            }
            capacity_ = blocks_.back().Size() / sizeof(T);
            used_ = 0;
            nextPrefault_ = ahead_.Start(blocks_.back().Data(), blocks_.back().Data() + blocks_.back().Size());
        }
        T* run = reinterpret_cast<T*>(blocks_.back().Data()) + used_;
        used_ += n;
        if (auto* written = reinterpret_cast<std::byte*>(run + n); written >= nextPrefault_)
            nextPrefault_ = ahead_.Reached(written);
        return run;
    }

    // Forgets every run handed out but keeps their memory: runs asked for in the same sizes
    // again take the same blocks, already paged in, holding what the earlier runs left there.
    void Rewind()
    {
        for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block)
            spare_.push_back(std::move(*block));
        blocks_.clear();
        capacity_ = 0;
        used_ = 0;
    }

private:
    std::vector<MemoryBlock> blocks_;
    std::vector<MemoryBlock> spare_; // after Rewind, the blocks to take next, the first last
    std::size_t capacity_ = 0; // elements in the last block
    std::size_t used_ = 0;     // of them handed out
    PrefaultAhead ahead_;
    std::byte* nextPrefault_ = nullptr;
};

// An append-only array whose elements never move, indexable in constant time. Block k
// holds 1024 * 2^k elements, so small arrays stay small and large ones need few blocks;
// the unused tail of the last block costs address space only.
template <class T>
class ChunkedArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static constexpr unsigned FirstBlockBits = 10;
    static constexpr std::size_t FirstBlockElements = std::size_t{1} << FirstBlockBits;

public:
    ChunkedArray() = default;
    ChunkedArray(const ChunkedArray&) = delete;
    ChunkedArray& operator=(const ChunkedArray&) = delete;

    std::size_t Size() const { return size_; }

    // index must be below Size().
    const T& operator[](std::size_t index) const
    {
        const std::size_t shifted = index + FirstBlockElements;
        const unsigned top = static_cast<unsigned>(std::bit_width(shifted)) - 1;
        return reinterpret_cast<const T*>(blocks_[top - FirstBlockBits].Data())[shifted - (std::size_t{1} << top)];
    }

    // The elements from index on that follow it in memory, up to the end of its block or of the
    // array: at least one. For walks that would otherwise locate every element. index must be
    // below Size().
    std::span<const T> RunFrom(std::size_t index) const
    {
        const std::size_t shifted = index + FirstBlockElements;
        const unsigned top = static_cast<unsigned>(std::bit_width(shifted)) - 1;
        const std::size_t blockEnd = (std::size_t{2} << top) - FirstBlockElements; // index after the block
        return {&(*this)[index], std::min(blockEnd, size_) - index};
    }

    // Throws std::bad_alloc.
    void PushBack(const T& value)
    {
        if (next_ == check_)
            Grow();
        *next_++ = value;
        ++size_;
    }

    // Empties the array but keeps its memory, already paged in, for the elements added next.
    void Rewind()
    {
        blocksInUse_ = 0;
        next_ = end_ = check_ = nullptr;
        size_ = 0;
    }

private:
    // At the end of the last block, takes the next one; keeps the memory ahead faulted in.
    void Grow()
    {
        std::byte* prefaultAt = nullptr;
        if (next_ == end_) {
            const std::size_t elements = FirstBlockElements << blocksInUse_;
            if (blocksInUse_ == blocks_.size()) {
                blocks_.reserve(blocks_.size() + 1);
                blocks_.emplace_back(elements * sizeof(T));
            }
            next_ = reinterpret_cast<T*>(blocks_[blocksInUse_].Data());
            end_ = next_ + elements;
            ++blocksInUse_;
            prefaultAt = ahead_.Start(reinterpret_cast<std::byte*>(next_), reinterpret_cast<std::byte*>(end_));
        } else {
            prefaultAt = ahead_.Reached(reinterpret_cast<std::byte*>(next_));
        }
        // The first element that reaches prefaultAt.
        auto* const begin = reinterpret_cast<T*>(blocks_[blocksInUse_ - 1].Data());
        const auto index = (static_cast<std::size_t>(prefaultAt - reinterpret_cast<std::byte*>(begin)) + sizeof(T) - 1) / sizeof(T);
        check_ = std::min(end_, begin + index);
        if (check_ == next_)
            check_ = end_;
    }

    std::vector<MemoryBlock> blocks_;
    std::size_t blocksInUse_ = 0; // blocks_ beyond them are kept from before a Rewind
    T* next_ = nullptr; // free space in the last block
    T* end_ = nullptr;
    T* check_ = nullptr; // where PushBack next calls Grow: end_ or the next prefault step
    PrefaultAhead ahead_;
    std::size_t size_ = 0;
};

} // namespace quenby

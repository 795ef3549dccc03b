#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace quenby {

// Append-only storage that hands out contiguous runs of T whose addresses never change,
// so records can keep spans into it while more records are added.
template <class T>
class ChunkedStorage {
public:
    explicit ChunkedStorage(std::size_t chunkElements = (std::size_t{16} << 20) / sizeof(T))
        : chunkElements_(chunkElements) {}

    // n contiguous, uninitialised-by-contract elements (callers overwrite them all).
    T* Allocate(std::size_t n)
    {
        if (n == 0)
            return nullptr;
        if (chunks_.empty() || capacity_ - used_ < n) {
            const std::size_t size = n > chunkElements_ ? n : chunkElements_;
            chunks_.push_back(std::make_unique_for_overwrite<T[]>(size));
            capacity_ = size;
            used_ = 0;
        }
        T* run = chunks_.back().get() + used_;
        used_ += n;
        return run;
    }

    void Clear()
    {
        chunks_.clear();
        capacity_ = used_ = 0;
    }

private:
    std::size_t chunkElements_;
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

} // namespace quenby

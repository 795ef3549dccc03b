#pragma once

#include <cstddef>
#include <utility>

namespace quenby {

// Zero-filled memory taken straight from the system; blocks of 2 MiB and more are asked
// to be backed by large pages, because faulting in fresh 4 KiB pages dominates the cost
// of loading big files. Pages not touched cost no memory. Under AddressSanitizer blocks
// come from the heap, at exactly the size asked for.
class MemoryBlock {
public:
    // Throws std::bad_alloc when the system refuses.
    explicit MemoryBlock(std::size_t bytes);
    ~MemoryBlock();
    MemoryBlock(MemoryBlock&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    MemoryBlock& operator=(MemoryBlock&& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }

    std::byte* Data() const { return data_; }
    // At least the size asked for.
    std::size_t Size() const { return size_; }

private:
    std::byte* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace quenby

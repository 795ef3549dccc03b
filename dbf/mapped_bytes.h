#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quenby {

// A part of a file mapped read-only into memory, unmapped when destroyed: a walk reads the
// bytes where the page cache holds them instead of copying them out. Another program may cut
// the file short meanwhile, and then a read past its new end raises SIGBUS: read the bytes only
// inside TouchGuarded (fault_guard.h).
class MappedBytes {
public:
    // size bytes of the open file fd from offset on; nullptr when the system refuses the mapping.
    static std::unique_ptr<MappedBytes> Map(int fd, std::int64_t offset, std::size_t size);
    ~MappedBytes();
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;

    const std::byte* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    MappedBytes(void* mapping, std::size_t mappingSize, const std::byte* data, std::size_t size)
        : mapping_(mapping), mappingSize_(mappingSize), data_(data), size_(size)
    {
    }

    void* mapping_;
    std::size_t mappingSize_;
    const std::byte* data_;
    std::size_t size_;
};

} // namespace quenby

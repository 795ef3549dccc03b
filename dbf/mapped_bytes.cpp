/*
 * Maps a byte range that may start anywhere in a file by mapping from the page boundary below it
 * and pointing data_ at the requested byte.
 */
#include "mapped_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

namespace quenby {

std::unique_ptr<MappedBytes> MappedBytes::Map(int fd, std::int64_t offset, std::size_t size)
{
    if (offset < 0 || size == 0)
        return nullptr;
    // A mapping starts on a page.
    const auto page = static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, offset 10000 gives start 8192 and lead 1808; the length grows by lead
    // so that the range's end is still covered.
    const std::int64_t start = offset - offset % page;
    const auto lead = static_cast<std::size_t>(offset - start);
    void* mapping = ::mmap(nullptr, size + lead, PROT_READ, MAP_SHARED, fd, start);
    if (mapping == MAP_FAILED)
        return nullptr;
    return std::unique_ptr<MappedBytes>(
        new MappedBytes(mapping, size + lead, static_cast<const std::byte*>(mapping) + lead, size));
}

MappedBytes::~MappedBytes()
{
    ::munmap(mapping_, mappingSize_);
}

} // namespace quenby

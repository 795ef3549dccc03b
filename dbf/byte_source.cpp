#include "byte_source.h"

#include "errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quenby {

FileByteSource::FileByteSource(const std::string& path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd_);
        throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(error));
    }
    size_ = info.st_size;
}

FileByteSource::~FileByteSource()
{
    ::close(fd_);
}

std::size_t FileByteSource::ReadAt(std::int64_t offset, std::byte* destination, std::size_t n) const
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd_, destination + done, n - done, offset + static_cast<std::int64_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // end of file or a read error: the caller sees a short read
        done += static_cast<std::size_t>(got);
    }
    return done;
}

MemoryByteSource::MemoryByteSource(std::span<const std::byte> bytes)
    : bytes_(std::make_shared<const std::vector<std::byte>>(bytes.begin(), bytes.end()))
{
}

std::size_t MemoryByteSource::ReadAt(std::int64_t offset, std::byte* destination, std::size_t n) const
{
    if (offset < 0 || offset >= Size())
        return 0;
    const std::size_t count = std::min(n, bytes_->size() - static_cast<std::size_t>(offset));
    std::memcpy(destination, bytes_->data() + offset, count);
    return count;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace quenby

#include "byte_source.h"

#include "file_errors.h"
#include "mapped_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quenby {

namespace {

// An opened regular file, or why there is none.
struct OpenedFile {
    enum class Outcome { Opened, NotFound, NotRegular, Failed };
    Outcome outcome = Outcome::Opened;
    int error = 0; // errno of the failed call
    int fd = -1;
    std::int64_t size = 0;
};

OpenedFile Failure(OpenedFile::Outcome outcome, int error = 0)
{
    OpenedFile file;
    file.outcome = outcome;
    file.error = error;
    return file;
}

OpenedFile OpenRegularFile(const std::string& path)
{
    using Outcome = OpenedFile::Outcome;
    struct stat info {};
    // The type is checked before the open: opening a FIFO for reading waits for a writer,
    // and opening a device may do something of its own.
    if (::stat(path.c_str(), &info) != 0)
        return Failure(Outcome::NotFound, errno);
    if (!S_ISREG(info.st_mode))
        return Failure(Outcome::NotRegular);
    // Non-blocking, and checked once more on the descriptor: the path may name something
    // else by now.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Failure(errno == ENOENT ? Outcome::NotFound : Outcome::Failed, errno);
    const bool described = ::fstat(fd, &info) == 0;
    if (!described || !S_ISREG(info.st_mode)) {
        const OpenedFile failure = described ? Failure(Outcome::NotRegular) : Failure(Outcome::Failed, errno);
        ::close(fd);
        return failure;
    }
    // Reads of a regular file do not block; the flag goes all the same, for file systems
    // that would honour it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    OpenedFile file;
    file.fd = fd;
    file.size = info.st_size;
    return file;
}

[[noreturn]] void ThrowOpenError(const std::string& path, const OpenedFile& file)
{
    const std::string reason =
        file.outcome == OpenedFile::Outcome::NotRegular ? "Not a regular file" : std::strerror(file.error);
    throw EFOpenError("Cannot open file \"" + path + "\". " + reason);
}

} // namespace

FileByteSource::FileByteSource(const std::string& path)
{
    const OpenedFile file = OpenRegularFile(path);
    if (file.outcome != OpenedFile::Outcome::Opened)
        ThrowOpenError(path, file);
    fd_ = file.fd;
    size_ = file.size;
}

std::unique_ptr<FileByteSource> FileByteSource::OpenIfRegular(const std::string& path)
{
    const OpenedFile file = OpenRegularFile(path);
    switch (file.outcome) {
    case OpenedFile::Outcome::Opened: return std::unique_ptr<FileByteSource>(new FileByteSource(file.fd, file.size));
    case OpenedFile::Outcome::NotFound:
    case OpenedFile::Outcome::NotRegular: return nullptr;
    case OpenedFile::Outcome::Failed: break;
    }
    ThrowOpenError(path, file);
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

std::unique_ptr<MappedBytes> ByteSource::Map(std::int64_t, std::size_t) const
{
    return nullptr;
}

std::unique_ptr<MappedBytes> FileByteSource::Map(std::int64_t offset, std::size_t size) const
{
    if (offset < 0 || offset >= size_)
        return nullptr;
    return MappedBytes::Map(fd_, offset, static_cast<std::size_t>(std::min<std::int64_t>(
                                             static_cast<std::int64_t>(size), size_ - offset)));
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

bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace quenby

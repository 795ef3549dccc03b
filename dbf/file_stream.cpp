/*
 * Serves sequential and positioned reads from one descriptor through a single buffer window,
 * described by bufferStart_ and bufferLength_. Read copies out of that window and ReadInPlace
 * lends a pointer into it after Fill has made the bytes contiguous. Both move position_, while the
 * kernel's own file offset is never used because ReadAt passes explicit offsets to pread. The
 * window survives a Seek, so going back inside it costs no system call.
 */
#include "file_stream.h"

#include "errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quenby {

FileStream::FileStream(const std::string& path, std::size_t bufferSize)
    : path_(path), buffer_(bufferSize > 0 ? bufferSize : DefaultBufferSize)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // The destructor does not run when a constructor throws, so the failure path further down
    // closes the descriptor itself.
    if (fd_ < 0)
        throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
        // A directory opens without error for reading, so it is turned away here. The reason is
        // saved before close, which may change errno.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd_);
        throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(error));
    }
    size_ = info.st_size;
}

FileStream::~FileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void FileStream::Seek(std::int64_t position)
{
    position_ = position < 0 ? 0 : position;
}

std::size_t FileStream::ReadAt(std::int64_t offset, std::byte* destination, std::size_t n) const
{
    std::size_t done = 0;
    // pread may deliver less than asked or be interrupted by a signal, so the loop goes on until n
    // bytes are in or nothing more comes.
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

bool FileStream::Fill(std::size_t n)
{
    const std::int64_t bufferEnd = bufferStart_ + static_cast<std::int64_t>(bufferLength_);
    if (position_ >= bufferStart_ && position_ + static_cast<std::int64_t>(n) <= bufferEnd)
        return true;
    if (n > buffer_.size())
        return false;
    std::size_t kept = 0;
    if (position_ >= bufferStart_ && position_ < bufferEnd) {
        // Keep the unread tail and refill behind it.
        const auto offset = static_cast<std::size_t>(position_ - bufferStart_);
        // With 8 bytes buffered from offset 0, position 6 and n 4, the 2 unread bytes move to the
        // front and the read continues at offset 8. The ranges may overlap, hence memmove.
        kept = bufferLength_ - offset;
        std::memmove(buffer_.data(), buffer_.data() + offset, kept);
    }
    bufferStart_ = position_;
    bufferLength_ = kept + ReadAt(position_ + static_cast<std::int64_t>(kept), buffer_.data() + kept,
                                  buffer_.size() - kept);
    // On false position_ has not moved, so the shorter rest can still be fetched with Read.
    return bufferLength_ >= n;
}

std::size_t FileStream::Read(void* destination, std::size_t n)
{
    auto* out = static_cast<std::byte*>(destination);
    std::size_t done = 0;
    while (done < n) {
        const std::size_t want = n - done;
        const std::int64_t bufferEnd = bufferStart_ + static_cast<std::int64_t>(bufferLength_);
        if (position_ >= bufferStart_ && position_ < bufferEnd) {
            const auto offset = static_cast<std::size_t>(position_ - bufferStart_);
            const std::size_t chunk = std::min(want, bufferLength_ - offset);
            std::memcpy(out + done, buffer_.data() + offset, chunk);
            done += chunk;
            position_ += static_cast<std::int64_t>(chunk);
            continue;
        }
        if (want >= buffer_.size()) {
            // Large reads go straight to the destination.
            const std::size_t got = ReadAt(position_, out + done, want);
            done += got;
            position_ += static_cast<std::int64_t>(got);
            // ReadAt has already retried, so a short count here means the end or an error and
            // another round would gain nothing.
            break;
        }
        bufferStart_ = position_;
        bufferLength_ = ReadAt(position_, buffer_.data(), buffer_.size());
        if (bufferLength_ == 0)
            break;
    }
    return done;
}

const std::byte* FileStream::ReadInPlace(std::size_t n)
{
    if (!Fill(n))
        return nullptr;
    // Fill leaves position_ inside the window, so the difference is a valid index even when the
    // bytes did not start at the front.
    const std::byte* data = buffer_.data() + (position_ - bufferStart_);
    position_ += static_cast<std::int64_t>(n);
    return data;
}

} // namespace quenby

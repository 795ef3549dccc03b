/*
 * Serves small reads from one buffer that mirrors a window of the source, bufferLength_ bytes from
 * bufferStart_ on. position_ moves independently of that window; Read and ReadInPlace compare the
 * two and go to the source when wanted bytes lie outside it. Read copies across refills, while
 * ReadInPlace needs its bytes in the buffer in one piece and leaves that to Fill.
 */
#include "byte_stream.h"

#include "byte_source.h"

#include <algorithm>
#include <cstring>

namespace quenby {

namespace {

// No larger than the source needs, so that a small file costs little memory, but large
// enough for the few bytes that callers take in place at a time.
std::size_t BufferSizeFor(std::int64_t sourceSize, std::size_t requested)
{
    // The floor never exceeds requested, as clamp demands. With the 1 MiB default a 100-byte
    // source gets 4096 bytes and a 10 MiB one gets 1 MiB; a request for 16 gives 16 for either.
    requested = requested > 0 ? requested : ByteStream::DefaultBufferSize;
    const std::uint64_t floor = std::min<std::size_t>(requested, 4096);
    const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(sourceSize, 0));
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(size, floor, requested));
}

} // namespace

// Sizing buffer_ from size_ works because size_ is declared before it.
ByteStream::ByteStream(const ByteSource& source, std::size_t bufferSize)
    : source_(source), size_(source.Size()), buffer_(BufferSizeFor(size_, bufferSize))
{
}

void ByteStream::Seek(std::int64_t position)
{
    position_ = position < 0 ? 0 : position;
}

bool ByteStream::Fill(std::size_t n)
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
        // With 4096 bytes buffered from offset 0, position 4090 and n 32, the last 6 bytes move to
        // the front and up to 4090 more are read from offset 4096.
        kept = bufferLength_ - offset;
        std::memmove(buffer_.data(), buffer_.data() + offset, kept);
    }
    bufferStart_ = position_;
    bufferLength_ = kept + source_.ReadAt(position_ + static_cast<std::int64_t>(kept), buffer_.data() + kept,
                                          buffer_.size() - kept);
    // After a short fill position_ has not moved, so Read can still deliver what is left.
    return bufferLength_ >= n;
}

std::size_t ByteStream::Read(void* destination, std::size_t n)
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
            const std::size_t got = source_.ReadAt(position_, out + done, want);
            done += got;
            position_ += static_cast<std::int64_t>(got);
            break;
        }
        bufferStart_ = position_;
        bufferLength_ = source_.ReadAt(position_, buffer_.data(), buffer_.size());
        if (bufferLength_ == 0)
            break;
    }
    return done;
}

const std::byte* ByteStream::ReadInPlace(std::size_t n)
{
    if (!Fill(n))
        return nullptr;
    const std::byte* data = buffer_.data() + (position_ - bufferStart_);
    position_ += static_cast<std::int64_t>(n);
    return data;
}

} // namespace quenby

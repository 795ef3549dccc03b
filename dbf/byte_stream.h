#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenby {

class ByteSource;

// Reads a byte source front to back through one large buffer, so that callers may ask for a
// few bytes at a time without a system call each. The source must outlive the stream.
class ByteStream {
public:
    static constexpr std::size_t DefaultBufferSize = std::size_t{1} << 20;

    // The buffer holds bufferSize bytes, or as many as the source has if that is fewer (but
    // at least 4 KiB or bufferSize).
    explicit ByteStream(const ByteSource& source, std::size_t bufferSize = DefaultBufferSize);
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    // The source's size when it was opened.
    std::int64_t Size() const { return size_; }
    std::int64_t Position() const { return position_; }
    // Bytes from the position to the end; negative past the end.
    std::int64_t Remaining() const { return size_ - position_; }
    // Any position is allowed; past the end, reads yield nothing.
    void Seek(std::int64_t position);

    // Copies up to n bytes; fewer only at the end of the source or on a read error.
    std::size_t Read(void* destination, std::size_t n);

    // The next n bytes inside the stream's own buffer, valid until the next call on the stream;
    // nullptr (nothing consumed) when fewer than n bytes remain or n is above BufferSize().
    const std::byte* ReadInPlace(std::size_t n);

    std::size_t BufferSize() const { return buffer_.size(); }

private:
    // Makes at least n bytes from position_ available in the buffer if the source has them.
    bool Fill(std::size_t n);

    const ByteSource& source_;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
    std::vector<std::byte> buffer_;
    std::int64_t bufferStart_ = 0; // source offset of buffer_[0]
    std::size_t bufferLength_ = 0; // valid bytes in buffer_
};

} // namespace quenby

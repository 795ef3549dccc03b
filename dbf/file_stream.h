#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quenby {

// A file opened for reading only, read through one large buffer so that callers
// may ask for a few bytes at a time without a system call each.
// Other processes may read and write the file while it is open.
class FileStream {
public:
    static constexpr std::size_t DefaultBufferSize = std::size_t{1} << 20;

    // Throws EFOpenError (Cannot open file "<path>". <reason>) when the file cannot be opened.
    explicit FileStream(const std::string& path, std::size_t bufferSize = DefaultBufferSize);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    const std::string& Path() const { return path_; }
    // The size when the file was opened.
    std::int64_t Size() const { return size_; }
    std::int64_t Position() const { return position_; }
    // Any position is allowed; past the end, reads yield nothing.
    void Seek(std::int64_t position);

    // Copies up to n bytes; fewer only at the end of the file or on a read error.
    std::size_t Read(void* destination, std::size_t n);

    // The next n bytes inside the stream's own buffer, valid until the next call on the stream;
    // nullptr (nothing consumed) when fewer than n bytes remain or n is above BufferSize().
    const std::byte* ReadInPlace(std::size_t n);

    std::size_t BufferSize() const { return buffer_.size(); }

private:
    // Makes at least n bytes from position_ available in the buffer if the file has them.
    bool Fill(std::size_t n);
    std::size_t ReadAt(std::int64_t offset, std::byte* destination, std::size_t n) const;

    std::string path_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
    std::vector<std::byte> buffer_;
    std::int64_t bufferStart_ = 0; // file offset of buffer_[0]
    std::size_t bufferLength_ = 0; // valid bytes in buffer_
};

} // namespace quenby

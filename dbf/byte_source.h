#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quenby {

// Bytes a reader takes its input from: an opened file or a block of memory. Readers ask for
// bytes at an offset, so that a test or a fuzzer hands them files that never touch a disk.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // The size at the time the source was opened.
    virtual std::int64_t Size() const = 0;
    // Copies up to n bytes from offset on; fewer only at the end of the data or on a read error.
    virtual std::size_t ReadAt(std::int64_t offset, std::byte* destination, std::size_t n) const = 0;
};

// A file opened for reading only; other processes may read and write it meanwhile.
class FileByteSource final : public ByteSource {
public:
    // Throws EFOpenError (Cannot open file "<path>". <reason>) when the file cannot be opened
    // or is a directory.
    explicit FileByteSource(const std::string& path);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    std::int64_t Size() const override { return size_; }
    std::size_t ReadAt(std::int64_t offset, std::byte* destination, std::size_t n) const override;

private:
    int fd_ = -1;
    std::int64_t size_ = 0;
};

// Bytes held in memory, shared with whoever else holds them.
class MemoryByteSource final : public ByteSource {
public:
    using Bytes = std::shared_ptr<const std::vector<std::byte>>;

    // Copies bytes.
    explicit MemoryByteSource(std::span<const std::byte> bytes);
    explicit MemoryByteSource(Bytes bytes) : bytes_(std::move(bytes)) {}

    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_->size()); }
    std::size_t ReadAt(std::int64_t offset, std::byte* destination, std::size_t n) const override;

private:
    Bytes bytes_;
};

// True when path names a regular file (after following links).
bool IsRegularFile(const std::string& path);

} // namespace quenby

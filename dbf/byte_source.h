#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quenby {

class MappedBytes;

// Bytes a reader takes its input from: an opened file or a block of memory. Readers ask for
// bytes at an offset, so that a test or a fuzzer hands them files that never touch a disk.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // The size at the time the source was opened.
    virtual std::int64_t Size() const = 0;
    // Copies up to n bytes from offset on; fewer only at the end of the data or on a read error.
    virtual std::size_t ReadAt(std::int64_t offset, std::byte* destination, std::size_t n) const = 0;
    // All Size() bytes where the source holds them in memory for as long as it lives, so that a
    // walk reads them where they are; nullptr where every read copies.
    virtual const std::byte* InPlace() const { return nullptr; }
    // Up to size bytes from offset on (not past Size()) mapped from the file, for a walk that
    // reads them under TouchGuarded; nullptr where the source is no file or the system refuses.
    virtual std::unique_ptr<MappedBytes> Map(std::int64_t offset, std::size_t size) const;
};

// A regular file opened for reading only; other processes may read and write it meanwhile.
// Opening never blocks: anything other than a regular file (a FIFO, a socket, a device, a
// folder) is refused before a read is tried, by its type before the open and by the type
// of the opened descriptor after it, so that a file swapped in between is refused too.
class FileByteSource final : public ByteSource {
public:
    // Throws EFOpenError (Cannot open file "<path>". <reason>) when the file cannot be opened;
    // the reason is "Not a regular file" for anything but a regular file.
    explicit FileByteSource(const std::string& path);
    // nullptr when nothing can be found at path or it is not a regular file; throws
    // EFOpenError when a regular file is there but cannot be opened.
    static std::unique_ptr<FileByteSource> OpenIfRegular(const std::string& path);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    std::int64_t Size() const override { return size_; }
    std::size_t ReadAt(std::int64_t offset, std::byte* destination, std::size_t n) const override;
    std::unique_ptr<MappedBytes> Map(std::int64_t offset, std::size_t size) const override;

private:
    FileByteSource(int fd, std::int64_t size) : fd_(fd), size_(size) {}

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
    const std::byte* InPlace() const override { return bytes_->data(); }

private:
    Bytes bytes_;
};

// True when path names a regular file (after following links).
bool IsRegularFile(const std::string& path);
// True when path names anything but a folder (after following links): what the programs
// call an existing file before they load it.
bool FileExists(const std::string& path);

} // namespace quenby

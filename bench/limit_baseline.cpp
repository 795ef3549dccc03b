/*
 * Gives two lower bounds for loading a shapefile: reading its bytes alone, and reading plus
 * converting coordinates. The converting pass walks the records through a buffered reader, which
 * hands out a pointer into its block once enough bytes are there. Control follows each record's
 * header and shape type, and the points go one after another into a single array sized from the
 * file's length.
 */
#include "limit_baseline.h"

#include "esri/chunked_storage.h"
#include "esri/geometry.h"
#include "esri/map_units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quenby::bench {
namespace {

// The unread bytes are those from position_ up to length_. Need may move them to the front, so a
// pointer from Data() holds only until the next Need or Skip. Callers must ask Need for no more
// than the buffer's 1 MiB.
class BlockReader {
public:
    explicit BlockReader(const std::string& path) : buffer_(1 << 20)
    {
        fd_ = ::open(path.c_str(), O_RDONLY);
        if (fd_ < 0)
            throw std::runtime_error("cannot open " + path);
        struct stat info {};
        ::fstat(fd_, &info);
        size_ = static_cast<std::uint64_t>(info.st_size);
    }
    ~BlockReader() { ::close(fd_); }

    std::uint64_t Size() const { return size_; }

    // At least n bytes at Data(), or false at the end of the file.
    bool Need(std::size_t n)
    {
        if (length_ - position_ >= n)
            return true;
        // With 6 unread bytes and Need(8), the 6 move to the front and read() gets room for
        // 1048570 more. The ranges can overlap, hence memmove.
        std::memmove(buffer_.data(), buffer_.data() + position_, length_ - position_);
        length_ -= position_;
        position_ = 0;
        while (length_ < n) {
            const ssize_t got = ::read(fd_, buffer_.data() + length_, buffer_.size() - length_);
            if (got <= 0)
                return false;
            length_ += static_cast<std::size_t>(got);
        }
        return true;
    }
    const unsigned char* Data() const { return buffer_.data() + position_; }
    std::size_t Available() const { return length_ - position_; }
    void Consume(std::size_t n) { position_ += n; }
    bool Skip(std::uint64_t n)
    {
        while (n > 0) {
            if (!Need(1))
                return false;
            const std::size_t step = std::min<std::uint64_t>(n, length_ - position_);
            position_ += step;
            n -= step;
        }
        return true;
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::vector<unsigned char> buffer_;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
};

// Each byte is widened to unsigned before its shift, so a high top byte cannot overflow a signed
// int. The bytes 00 00 27 0A give 9994.
std::int32_t BigEndian(const unsigned char* p)
{
    return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                     (std::uint32_t{p[2]} << 8) | p[3]);
}

// Copies the bytes as they lie, which gives the right value on a little-endian machine; memcpy
// also allows any alignment.
std::int32_t LittleEndian(const unsigned char* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

double Double(const unsigned char* p)
{
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

} // namespace

std::uint64_t ReadAndConvertOnly(const std::string& path)
{
    BlockReader in(path);
    // One array for every point the file could hold, on large pages like the loader's.
    MemoryBlock block((in.Size() / 16 + 1) * sizeof(TPoint));
    auto* points = reinterpret_cast<TPoint*>(block.Data());
    std::uint64_t count = 0;
    // With 50 bytes buffered and 5 points wanted, the first run takes 3 points (48 bytes), and
    // Need then joins the 2 bytes left to the next block. Each point stored uses up 16 bytes of
    // the file, so count stays within the array.
    auto convert = [&](std::int64_t n) {
        while (n > 0) {
            if (!in.Need(16))
                return false;
            // Every whole point already in the buffer, in one run.
            const std::int64_t run = std::min<std::int64_t>(n, static_cast<std::int64_t>(in.Available() / 16));
            const unsigned char* p = in.Data();
            for (std::int64_t i = 0; i < run; ++i, p += 16) {
                points[count].X = ToMapUnits(Double(p));
                points[count].Y = ToMapUnits(Double(p + 8));
                ++count;
            }
            in.Consume(static_cast<std::size_t>(run) * 16);
            n -= run;
        }
        return true;
    };
    if (!in.Skip(100))
        return 0;
    while (in.Need(8)) {
        // The record number in the first 4 bytes is not needed. The length counts 16-bit words.
        const std::int32_t contentLength = BigEndian(in.Data() + 4);
        in.Consume(8);
        // If the type cannot be read, fewer than 4 bytes are left, so the loop's own test ends it
        // next.
        if (contentLength <= 0 || !in.Need(4))
            continue;
        const std::int32_t type = LittleEndian(in.Data());
        in.Consume(4);
        if (type == 1) {
            convert(1);
        } else if (type == 3 || type == 5) {
            // The 40 bytes are a box of 32 and the counts of parts and points; the part starts
            // after them are skipped.
            if (!in.Need(40))
                break;
            const std::int32_t parts = LittleEndian(in.Data() + 32);
            const std::int32_t n = LittleEndian(in.Data() + 36);
            in.Consume(40);
            in.Skip(4 * static_cast<std::uint64_t>(parts));
            convert(n);
        } else if (type == 8) {
            if (!in.Need(36))
                break;
            const std::int32_t n = LittleEndian(in.Data() + 32);
            in.Consume(36);
            convert(n);
        } else if (type != 0) {
            // The length includes the 4 bytes of the type already taken: 20 words leave 40 - 4 =
            // 36 bytes. These shapes add nothing to the count.
            in.Skip(2 * static_cast<std::uint64_t>(contentLength) - 4);
        }
    }
    // Lets the compiler drop none of the stores into the array.
    __asm__ volatile("" : : "r"(points) : "memory");
    return count;
}

std::uint64_t ReadOnly(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    std::vector<unsigned char> buffer(1 << 20);
    std::uint64_t total = 0;
    ssize_t got;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
        total += static_cast<std::uint64_t>(got);
    ::close(fd);
    return total;
}

} // namespace quenby::bench

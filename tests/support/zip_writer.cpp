/*
 * Builds a zip archive in memory, appending little-endian fields to one growing buffer. A first
 * pass writes each entry's local header and body and keeps the values it declared; a second pass
 * repeats them in the central directory, and the end records follow. Overrides in an entry change
 * only what the headers declare, never the body. Offsets are buffer sizes taken at the moment of
 * writing, so the order of the appends matters.
 */
#include "zip_writer.h"

#include <libdeflate.h>

#include <stdexcept>

namespace quenby::test {

namespace {

class Out {
public:
    Out& U16(std::uint64_t v) { return Le(v, 2); }
    Out& U32(std::uint64_t v) { return Le(v, 4); }
    Out& U64(std::uint64_t v) { return Le(v, 8); }
    void Raw(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    std::vector<std::uint8_t> bytes;

private:
    // Appends the low n bytes of v, lowest first, and drops the rest: U32(0x04034b50) gives 50 4B
    // 03 04.
    Out& Le(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
};

// Gives a raw deflate stream, without zlib header or checksum, as zip method 8 expects. The buffer
// has the worst-case size, so a result of 0 is not a matter of space.
std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& data)
{
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(c, data.size()));
    const std::size_t n = libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    if (n == 0)
        throw std::runtime_error("deflate failed");
    out.resize(n);
    return out;
}

// In a 32-bit size or offset field, this says that the real value is in the Zip64 data.
constexpr std::uint32_t Max32 = 0xFFFFFFFF;

} // namespace

ZipEntry Stored(std::string name, std::vector<std::uint8_t> data)
{
    ZipEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}

ZipEntry Deflated(std::string name, std::vector<std::uint8_t> data)
{
    ZipEntry e = Stored(std::move(name), std::move(data));
    e.deflate = true;
    return e;
}

std::vector<std::uint8_t> ZipArchiveBytes(const std::vector<ZipEntry>& entries, bool zip64)
{
    struct Written {
        std::uint64_t offset, compressed, size;
        std::uint32_t crc;
        std::uint16_t method, flags;
    };
    Out out;
    std::vector<Written> written;
    for (const ZipEntry& e : entries) {
        const std::vector<std::uint8_t> body = e.deflate ? Compress(e.data) : e.data;
        Written w;
        // Taken before the local header is appended, since the directory must point at the header
        // and not at the body.
        w.offset = out.bytes.size();
        w.compressed = body.size();
        w.size = e.size.value_or(e.data.size());
        w.crc = e.crc.value_or(libdeflate_crc32(0, e.data.data(), e.data.size()));
        w.method = e.method.value_or(e.deflate ? 8 : 0);
        w.flags = static_cast<std::uint16_t>((e.encrypted ? 1 : 0) | (e.utf8Name ? 0x800 : 0));
        written.push_back(w);

        out.U32(0x04034b50);
        out.U16(e.zip64 ? 45 : 20);
        out.U16(w.flags);
        out.U16(w.method);
        // The DOS date packs years since 1980, month and day as 0 << 9 | 1 << 5 | 1 = 0x21.
        out.U16(0).U16(0x21); // 1980-01-01 00:00
        out.U32(w.crc);
        out.U32(e.zip64 ? Max32 : w.compressed);
        out.U32(e.zip64 ? Max32 : w.size);
        out.U16(e.name.size());
        // 2 bytes of id, 2 of length and 16 for the two sizes.
        out.U16(e.zip64 ? 20 : 0);
        out.Raw(e.name.data(), e.name.size());
        if (e.zip64) {
            out.U16(1).U16(16);
            out.U64(w.size);
            out.U64(w.compressed);
        }
        out.Raw(body.data(), body.size());
    }
    const std::uint64_t directoryStart = out.bytes.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& e = entries[i];
        const Written& w = written[i];
        out.U32(0x02014b50);
        out.U16(3 << 8 | (e.zip64 ? 45 : 20)); // made on Unix
        out.U16(e.zip64 ? 45 : 20);
        out.U16(w.flags);
        out.U16(w.method);
        out.U16(0).U16(0x21);
        out.U32(w.crc);
        out.U32(e.zip64 ? Max32 : w.compressed);
        out.U32(e.zip64 ? Max32 : w.size);
        out.U16(e.name.size());
        // 28 here, because the directory's extra field also carries the 8-byte offset.
        out.U16(e.zip64 ? 28 : 0);
        out.U16(0); // comment
        out.U16(0); // disk
        out.U16(0); // internal attributes
        out.U32(0); // external attributes
        out.U32(e.zip64 ? Max32 : w.offset);
        out.Raw(e.name.data(), e.name.size());
        if (e.zip64) {
            out.U16(1).U16(24);
            out.U64(w.size);
            out.U64(w.compressed);
            out.U64(w.offset);
        }
    }
    // Also the position of the Zip64 end record, if there is one, which the locator after it
    // points back to.
    const std::uint64_t directoryEnd = out.bytes.size();
    const std::uint64_t directorySize = directoryEnd - directoryStart;
    if (zip64) {
        out.U32(0x06064b50);
        // Counts what follows this field in the record: 4 bytes of versions, 8 of disk numbers and
        // 32 of counts, size and start.
        out.U64(44);
        out.U16(45).U16(45);
        out.U32(0).U32(0);
        out.U64(entries.size()).U64(entries.size());
        out.U64(directorySize).U64(directoryStart);
        out.U32(0x07064b50);
        out.U32(0);
        out.U64(directoryEnd);
        out.U32(1);
    }
    out.U32(0x06054b50);
    out.U16(0).U16(0);
    out.U16(zip64 ? 0xFFFF : entries.size());
    out.U16(zip64 ? 0xFFFF : entries.size());
    out.U32(zip64 ? Max32 : directorySize);
    out.U32(zip64 ? Max32 : directoryStart);
    out.U16(0);
    return out.bytes;
}

} // namespace quenby::test

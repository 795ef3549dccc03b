#pragma once

#include "dbf/byte_source.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace quenby {

struct ZipArchiveBytes;

// One file inside a zip archive, as its central directory describes it.
struct ZipMember {
    std::uint64_t index = 0;
    std::string name;              // its path inside the archive, as UTF-8
    std::int64_t size = 0;         // declared size of its data
    std::int64_t compressedSize = 0;
    std::uint32_t crc = 0;
    std::uint16_t method = 0;      // compression method
    bool encrypted = false;
    std::optional<std::int64_t> modified; // seconds since the epoch, as libzip reads its local time
};

// A zip archive opened for reading through libzip. Members are read without unpacking them
// to disk: a stored member in place, from the archive's own bytes; a deflated one inflated,
// as a stream or whole into memory. Several threads may read members at once: every call
// into libzip takes the archive's lock. Shared by the byte sources of its members, which
// keep it open.
class ZipArchive : public std::enable_shared_from_this<ZipArchive> {
public:
    // Opens the archive whose bytes source holds; path names it in messages. Throws
    // EArchiveError when it is no zip archive or its directory is damaged.
    static std::shared_ptr<ZipArchive> Open(std::unique_ptr<ByteSource> source, const std::string& path);
    // The same for the file at path; throws EFOpenError when it cannot be opened.
    static std::shared_ptr<ZipArchive> OpenFile(const std::string& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::string& Path() const { return path_; }
    // The files it holds in the directory's order, folders left out.
    const std::vector<ZipMember>& Members() const { return members_; }
    // The member named name, else the first in byte order whose name matches ignoring case;
    // nullptr when there is none.
    const ZipMember* Find(std::string_view name) const;

    // The member's bytes for a reader that goes front to back: its checksum is compared once
    // the last byte has been read. Throws EArchiveError when it cannot be read; its reads throw
    // EArchiveError when its data turns out damaged.
    std::unique_ptr<ByteSource> OpenStream(const ZipMember& member);
    // The member's bytes for reads anywhere: a large stored member in place (its checksum is not
    // compared; a read of damaged data comes back short), a small one copied into memory and
    // checked, a deflated one inflated whole into memory and checked. Throws EArchiveError.
    std::unique_ptr<ByteSource> OpenWhole(const ZipMember& member);

    // "Cannot read "<member>" from the archive "<path>": <reason>".
    std::string MemberMessage(const ZipMember& member, std::string_view reason) const;

private:
    friend class ZipMemberSource;
    ZipArchive(std::unique_ptr<ByteSource> source, std::string path);
    // Refuses what cannot be read: encrypted, another method, a size no deflate stream gives.
    void CheckReadable(const ZipMember& member) const;
    std::unique_ptr<ByteSource> Inflated(const ZipMember& member);

    std::unique_ptr<ByteSource> source_; // the archive's bytes, read through libzip's callbacks
    std::unique_ptr<ZipArchiveBytes> bytes_; // what those callbacks keep
    std::string path_;
    zip* archive_ = nullptr;
    std::vector<ZipMember> members_;
    mutable std::mutex lock_;
};

// "Cannot read the archive "<path>": <reason>".
std::string ArchiveMessage(const std::string& path, std::string_view reason);

} // namespace quenby

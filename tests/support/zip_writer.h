#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quenby::test {

// One file of a test archive, and the ways to make it wrong.
struct ZipEntry {
    std::string name;                 // bytes as stored in the archive
    std::vector<std::uint8_t> data;
    bool deflate = false;             // else stored
    bool utf8Name = false;            // general-purpose flag bit 11
    bool zip64 = false;               // sizes and offset in a Zip64 extra field
    bool encrypted = false;           // flag bit 0 set; the data stay as they are
    std::optional<std::uint16_t> method; // written instead of the real method
    std::optional<std::uint32_t> crc;    // written instead of the real checksum
    std::optional<std::uint64_t> size;   // declared instead of the real uncompressed size
};

// The bytes of a zip archive holding entries in their order, written field by field, so that
// tests control every header (libzip and Python's zipfile read these archives alike). With
// zip64, the archive ends with Zip64 directory records too.
std::vector<std::uint8_t> ZipArchiveBytes(const std::vector<ZipEntry>& entries, bool zip64 = false);

// A stored entry and a deflated entry.
ZipEntry Stored(std::string name, std::vector<std::uint8_t> data);
ZipEntry Deflated(std::string name, std::vector<std::uint8_t> data);

} // namespace quenby::test

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quenby::test {

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of name inside the folder, as text.
    std::string File(std::string_view name) const;
    // Writes bytes to name inside the folder and returns its path.
    std::string Write(std::string_view name, const std::vector<std::uint8_t>& bytes) const;
    std::string Write(std::string_view name, std::string_view text) const;

private:
    std::filesystem::path path_;
};

// The whole content of the file at path; empty when there is none to read.
std::string ReadFile(const std::filesystem::path& path);

// Builds binary files field by field.
class Bytes {
public:
    Bytes& U8(std::uint8_t v);
    Bytes& I16LE(std::int16_t v);
    Bytes& U16LE(std::uint16_t v);
    Bytes& I32LE(std::int32_t v);
    Bytes& U32LE(std::uint32_t v);
    Bytes& I32BE(std::int32_t v);
    Bytes& F64LE(double v);
    Bytes& Text(std::string_view text);
    // text, cut or padded with zero bytes to width
    Bytes& Padded(std::string_view text, std::size_t width, std::uint8_t pad = 0);
    Bytes& Repeat(std::uint8_t v, std::size_t count);
    Bytes& Append(const std::vector<std::uint8_t>& more);

    std::size_t Size() const { return data_.size(); }
    const std::vector<std::uint8_t>& Data() const { return data_; }
    operator const std::vector<std::uint8_t>&() const { return data_; }

private:
    std::vector<std::uint8_t> data_;
};

} // namespace quenby::test

/*
 * Gives tests a folder of their own on disk and a builder for the bytes they put in it.
 * Constructing a TempDir makes the folder, the Write methods fill files in it, and its destructor
 * removes the whole tree. The builder methods append to one byte vector and return the builder, so
 * the order of calls is the order of bytes in the file.
 */
#include "fixture_files.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace quenby::test {

TempDir::TempDir()
{
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("quenby-test-" + std::to_string(random()));
        // False means a folder of that name exists already, so another name is tried and no two
        // owners share one.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    // With an error code, remove_all does not throw a file system error, which would end the
    // process if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TempDir::File(std::string_view name) const
{
    return (path_ / std::string(name)).string();
}

std::string TempDir::Write(std::string_view name, const std::vector<std::uint8_t>& bytes) const
{
    const std::string path = File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string TempDir::Write(std::string_view name, std::string_view text) const
{
    return Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

Bytes& Bytes::U8(std::uint8_t v)
{
    data_.push_back(v);
    return *this;
}

// The cast keeps the two's complement bits: -2 becomes 0xFFFE and is written as FE FF.
Bytes& Bytes::I16LE(std::int16_t v) { return U16LE(static_cast<std::uint16_t>(v)); }

Bytes& Bytes::U16LE(std::uint16_t v)
{
    U8(static_cast<std::uint8_t>(v));
    return U8(static_cast<std::uint8_t>(v >> 8));
}

Bytes& Bytes::I32LE(std::int32_t v) { return U32LE(static_cast<std::uint32_t>(v)); }

Bytes& Bytes::U32LE(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        U8(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
}

Bytes& Bytes::I32BE(std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    // Highest byte first: 9994 is 0x270A and gives 00 00 27 0A, where U32LE would give 0A 27 00
    // 00.
    for (int i = 3; i >= 0; --i)
        U8(static_cast<std::uint8_t>(u >> (8 * i)));
    return *this;
}

Bytes& Bytes::F64LE(double v)
{
    std::uint64_t bits;
    // Copies the bit pattern, since a cast would convert the number: 1.0 becomes six zero bytes,
    // then F0 3F.
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        U8(static_cast<std::uint8_t>(bits >> (8 * i)));
    return *this;
}

Bytes& Bytes::Text(std::string_view text)
{
    data_.insert(data_.end(), text.begin(), text.end());
    return *this;
}

Bytes& Bytes::Padded(std::string_view text, std::size_t width, std::uint8_t pad)
{
    // "NAME" at width 11 gives four letters and seven pad bytes; a text of width or more gets no
    // pad at all.
    for (std::size_t i = 0; i < width; ++i)
        U8(i < text.size() ? static_cast<std::uint8_t>(text[i]) : pad);
    return *this;
}

Bytes& Bytes::Repeat(std::uint8_t v, std::size_t count)
{
    data_.insert(data_.end(), count, v);
    return *this;
}

Bytes& Bytes::Append(const std::vector<std::uint8_t>& more)
{
    data_.insert(data_.end(), more.begin(), more.end());
    return *this;
}

} // namespace quenby::test

/*
 * Parses a dBase table's 32-byte header and its field descriptors once, at construction, and
 * answers later questions from those copies. The constructors end in ReadHeader, which throws
 * before an object exists if the header is short or its records are too long. Records works out
 * how many records the source can deliver and passes the shared source on, so the records do not
 * depend on the TDBF staying alive.
 */
#include "dbf.h"

#include "byte_source.h"
#include "file_errors.h"
#include "table_records.h"

#include <algorithm>

namespace quenby {

namespace {

// Little-endian: bytes 0x41 0x01 give 0x0141, which is 321.
std::uint16_t U16At(const std::array<std::uint8_t, 32>& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not land
// in the sign bit of an int.
std::uint32_t U32At(const std::array<std::uint8_t, 32>& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

} // namespace

TDBF::TDBF(const std::string& fileName) : TDBF(std::make_shared<FileByteSource>(fileName)) {}

TDBF::TDBF(std::shared_ptr<const ByteSource> source) : source_(std::move(source))
{
    ReadHeader();
}

TDBF::~TDBF() = default;

std::uint32_t TDBF::RecordCount() const { return U32At(FHeader, 4); }
std::uint16_t TDBF::HeaderLength() const { return U16At(FHeader, 8); }
std::uint16_t TDBF::RecordLength() const { return U16At(FHeader, 10); }

void TDBF::ReadHeader()
{
    if (source_->ReadAt(0, reinterpret_cast<std::byte*>(FHeader.data()), FHeader.size()) < FHeader.size())
        throw EDBFError("Incorrect header length");
    if (RecordLength() > MaxRecordLength)
        throw EDBFError("Record is too long");

    // The descriptor area ends at a 0x0D terminator, at the header length (a descriptor
    // reaching past it is none) or at the end of the file: only descriptors that lie whole
    // before both ends are read.
    const std::int64_t areaEnd = std::min<std::int64_t>(HeaderLength(), source_->Size());
    // A header length of 97 leaves an area of 65 bytes: two whole descriptors and one byte over,
    // where the terminator usually stands. A length of 32 or less leaves no fields.
    if (areaEnd > 32) {
        std::vector<std::byte> area(static_cast<std::size_t>(areaEnd - 32));
        const std::size_t got = source_->ReadAt(32, area.data(), area.size());
        descriptors_.reserve(got / 32);
        // Bounded by got, not by the area's size, so a short read adds no descriptors made of zero
        // bytes.
        for (std::size_t at = 0; at + 32 <= got; at += 32) {
            if (area[at] == std::byte{0x0D})
                break;
            Descriptor& descriptor = descriptors_.emplace_back();
            std::copy_n(reinterpret_cast<const std::uint8_t*>(area.data() + at), descriptor.size(), descriptor.begin());
        }
    }
    // Byte 0 of a dBase record is its deletion flag, so fields start at 1: lengths 10, 5 and 8
    // give offsets 1, 11 and 16. The entries run parallel to descriptors_.
    std::size_t offset = 1;
    fieldOffsets_.reserve(descriptors_.size());
    for (const Descriptor& descriptor : descriptors_) {
        fieldOffsets_.push_back(offset);
        offset += descriptor[16];
    }
}

TDBFFieldInfo TDBF::GetFieldInfo(int index) const
{
    TDBFFieldInfo info;
    if (index < 0 || index >= Count())
        return info;
    const Descriptor& descriptor = descriptors_[static_cast<std::size_t>(index)];
    std::size_t nameLength = 11;
    while (nameLength > 0 && descriptor[nameLength - 1] == 0)
        --nameLength;
    info.Name.assign(reinterpret_cast<const char*>(descriptor.data()), nameLength);
    info.Address = U32At(descriptor, 12);
    info.FieldType = static_cast<char>(descriptor[11]);
    info.Length = descriptor[16];
    info.Decimals = descriptor[17];
    return info;
}

FieldLayout TDBF::GetFieldLayout(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    const Descriptor& descriptor = descriptors_[static_cast<std::size_t>(index)];
    return {fieldOffsets_[static_cast<std::size_t>(index)], descriptor[16], static_cast<char>(descriptor[11])};
}

std::shared_ptr<const TableRecords> TDBF::Records() const
{
    const std::uint64_t declared = std::max<std::uint64_t>(RecordCount(), 1);
    const std::size_t recordLength = RecordLength();
    // Returns early because the count below divides by the record length.
    if (recordLength == 0)
        return std::make_shared<const TableRecords>(nullptr, 0, 0, declared);
    // Never more records than the file holds complete: the declared count is not trusted.
    const std::uint64_t headerLength = HeaderLength();
    const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(source_->Size(), 0));
    // The comparison keeps the unsigned subtraction from wrapping. With a size of 155, header
    // length 97 and record length 24, 58 / 24 gives 2 complete records, so a declared count of 5
    // becomes 2.
    const std::uint64_t complete = size > headerLength ? (size - headerLength) / recordLength : 0;
    return std::make_shared<const TableRecords>(source_, headerLength, recordLength, std::min(declared, complete));
}

} // namespace quenby

#include "dbf.h"

#include "file_errors.h"
#include "field_text.h"
#include "byte_source.h"
#include "byte_stream.h"

#include <algorithm>

namespace quenby {

namespace {

std::uint16_t U16At(const std::array<std::uint8_t, 32>& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t U32At(const std::array<std::uint8_t, 32>& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

} // namespace

TDBF::TDBF(const std::string& fileName) : TDBF(std::make_unique<FileByteSource>(fileName)) {}

TDBF::TDBF(std::unique_ptr<ByteSource> source)
    : FSource(std::move(source)), FStream(std::make_unique<ByteStream>(*FSource))
{
    ReadHeader();
}

TDBF::~TDBF() = default;

std::int64_t TDBF::FileSize() const { return FStream->Size(); }
std::uint32_t TDBF::RecordCount() const { return U32At(FHeader, 4); }
std::uint16_t TDBF::HeaderLength() const { return U16At(FHeader, 8); }
std::uint16_t TDBF::RecordLength() const { return U16At(FHeader, 10); }

std::uint64_t TDBF::RecordOffset(std::uint64_t recNo) const
{
    // 64-bit, so tables of 2 GiB and more are read right.
    return HeaderLength() + (recNo - 1) * RecordLength();
}

void TDBF::ReadHeader()
{
    if (FStream->Read(FHeader.data(), FHeader.size()) < FHeader.size())
        throw EDBFError("Incorrect header length");
    if (RecordLength() > MaxRecordLength)
        throw EDBFError("Record is too long");
    FRecordBuffer.reset();

    // The descriptor area ends at a 0x0D terminator, at the header length or at the end of the file.
    const std::int64_t headerLength = HeaderLength();
    descriptors_.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, headerLength - 32) / 32));
    Descriptor scratch;
    while (FStream->Read(scratch.data(), scratch.size()) == scratch.size()) {
        if (scratch[0] == 0x0D || FStream->Position() > headerLength)
            break;
        descriptors_.push_back(scratch);
    }
    std::size_t offset = 1;
    fieldOffsets_.reserve(descriptors_.size());
    for (const Descriptor& descriptor : descriptors_) {
        fieldOffsets_.push_back(offset);
        offset += descriptor[16];
    }

    FStream->Seek(headerLength);
    const std::size_t recordLength = RecordLength();
    if (recordLength > 0)
        FRecordBuffer = std::make_unique_for_overwrite<char[]>(recordLength);
    FEof = FStream->Read(FRecordBuffer.get(), recordLength) < recordLength;
    FRecNo = FEof ? 0 : 1;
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

std::size_t TDBF::FieldOffset(int index) const
{
    return index >= 0 && index < Count() ? fieldOffsets_[static_cast<std::size_t>(index)] : 0;
}

std::string_view TDBF::RecordBuffer() const
{
    return FRecordBuffer ? std::string_view(FRecordBuffer.get(), RecordLength()) : std::string_view{};
}

std::string TDBF::GetFieldValue(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    const Descriptor& descriptor = descriptors_[static_cast<std::size_t>(index)];
    return FieldText(RecordBuffer(), fieldOffsets_[static_cast<std::size_t>(index)], descriptor[16],
                     static_cast<char>(descriptor[11]));
}

void TDBF::Next()
{
    if (FRecNo >= RecordCount()) {
        FEof = true;
        return;
    }
    ++FRecNo;
    FStream->Seek(static_cast<std::int64_t>(RecordOffset(FRecNo)));
    const std::size_t recordLength = FRecordBuffer ? RecordLength() : 0;
    FEof = FStream->Read(FRecordBuffer.get(), recordLength) < recordLength;
}

std::size_t TDBF::ReadRecords(std::uint64_t firstRecNo, std::size_t count, char* destination)
{
    const std::size_t recordLength = RecordLength();
    if (count == 0 || recordLength == 0 || firstRecNo == 0)
        return 0;
    FStream->Seek(static_cast<std::int64_t>(RecordOffset(firstRecNo)));
    return FStream->Read(destination, count * recordLength) / recordLength;
}

} // namespace quenby

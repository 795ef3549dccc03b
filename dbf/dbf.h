#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quenby {

class ByteSource;
class ByteStream;

// What a field descriptor says about one field. The zero value describes no field.
struct TDBFFieldInfo {
    std::string Name;          // descriptor bytes 0-10 up to the last non-zero byte (zero bytes before it stay)
    std::uint32_t Address = 0; // bytes 12-15, never used to locate data
    char FieldType = '\0';     // byte 11
    std::int32_t Length = 0;   // byte 16
    std::int32_t Decimals = 0; // byte 17
};

// Reads a dBase table front to back, one record at a time, and renders the current record's
// fields as text. Opens a file for reading only. After construction the reader stands on
// record 1, or has no current record (Eof() true, RecNo() 0) when that record is incomplete.
class TDBF {
public:
    using Descriptor = std::array<std::uint8_t, 32>;
    static constexpr std::uint16_t MaxRecordLength = 10000;

    // Throws EFOpenError when the file cannot be opened, EDBFError "Incorrect header length"
    // when it holds fewer than 32 bytes and "Record is too long" for records above 10000 bytes.
    explicit TDBF(const std::string& fileName);
    // Reads the table from source instead; throws the header errors as above.
    explicit TDBF(std::unique_ptr<ByteSource> source);
    ~TDBF();
    TDBF(const TDBF&) = delete;
    TDBF& operator=(const TDBF&) = delete;

    // Number of fields.
    int Count() const { return static_cast<int>(descriptors_.size()); }

    // The zero information for an index outside 0..Count()-1.
    TDBFFieldInfo GetFieldInfo(int index) const;
    std::uint8_t GetLanguageDriver() const { return FHeader[29]; }
    // Date of last update as header bytes 1-3 hold it: years since 1900, month, day.
    std::array<std::uint8_t, 3> LastUpdate() const { return {FHeader[1], FHeader[2], FHeader[3]}; }
    // Text of field index of the current record; empty outside 0..Count()-1 or without a record buffer.
    std::string GetFieldValue(int index) const;
    // Loads the next record, or sets Eof() once the declared count is reached or a record is incomplete.
    void Next();

    bool Eof() const { return FEof; }
    std::uint32_t RecNo() const { return FRecNo; }

    // Size of the table when it was opened.
    std::int64_t FileSize() const;
    std::uint32_t RecordCount() const;
    std::uint16_t HeaderLength() const;
    std::uint16_t RecordLength() const;
    // Offset of field index inside a record: 1 plus the lengths of the fields before it.
    std::size_t FieldOffset(int index) const;
    // The current record's bytes; empty when there is no record buffer.
    std::string_view RecordBuffer() const;

    // Reads count whole records from record number firstRecNo (counted from 1) on into destination,
    // which must hold count * RecordLength() bytes, and returns how many came complete.
    // The current record stays as it is.
    std::size_t ReadRecords(std::uint64_t firstRecNo, std::size_t count, char* destination);

private:
    void ReadHeader();
    std::uint64_t RecordOffset(std::uint64_t recNo) const;

    std::unique_ptr<ByteSource> FSource;
    std::unique_ptr<ByteStream> FStream;
    std::array<std::uint8_t, 32> FHeader{};
    std::unique_ptr<char[]> FRecordBuffer; // RecordLength() bytes, or none
    std::uint32_t FRecNo = 1;
    bool FEof = true;
    std::vector<Descriptor> descriptors_;
    std::vector<std::size_t> fieldOffsets_; // FieldOffset of each field
};

} // namespace quenby

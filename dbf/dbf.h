#pragma once

#include "field_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quenby {

class ByteSource;
class TableRecords;

// What a field descriptor says about one field. The zero value describes no field.
struct TDBFFieldInfo {
    std::string Name;          // descriptor bytes 0-10 up to the last non-zero byte (zero bytes before it stay)
    std::uint32_t Address = 0; // bytes 12-15, never used to locate data
    char FieldType = '\0';     // byte 11
    std::int32_t Length = 0;   // byte 16
    std::int32_t Decimals = 0; // byte 17
};

// Reads the header and field descriptors of a dBase table and hands out its records, which
// are read from the table's bytes when they are asked for (TableRecords) and rendered as text
// field by field (FieldText). Opens a file for reading only.
class TDBF {
public:
    using Descriptor = std::array<std::uint8_t, 32>;
    static constexpr std::uint16_t MaxRecordLength = 10000;

    // Throws EFOpenError when the file cannot be opened, EDBFError "Incorrect header length"
    // when it holds fewer than 32 bytes and "Record is too long" for records above 10000 bytes.
    explicit TDBF(const std::string& fileName);
    // Reads the table from source instead; throws the header errors as above. The records
    // read from source as long as any of them is held.
    explicit TDBF(std::shared_ptr<const ByteSource> source);
    ~TDBF();
    TDBF(const TDBF&) = delete;
    TDBF& operator=(const TDBF&) = delete;

    // Number of fields.
    int Count() const { return static_cast<int>(descriptors_.size()); }

    // The zero information for an index outside 0..Count()-1.
    TDBFFieldInfo GetFieldInfo(int index) const;
    // Where field index lies in each record: at 1 plus the lengths of the fields before it.
    // The zero layout, which renders as empty text, for an index outside 0..Count()-1.
    FieldLayout GetFieldLayout(int index) const;
    std::uint8_t GetLanguageDriver() const { return FHeader[29]; }
    // Date of last update as header bytes 1-3 hold it: years since 1900, month, day.
    std::array<std::uint8_t, 3> LastUpdate() const { return {FHeader[1], FHeader[2], FHeader[3]}; }

    // The header's record count, header length and record length.
    std::uint32_t RecordCount() const;
    std::uint16_t HeaderLength() const;
    std::uint16_t RecordLength() const;

    // The records a walk from the first one on delivers: the first whatever the declared count
    // says, then up to the declared count, each only while the table (at its size when opened)
    // holds it complete. A record length of 0 delivers max(count, 1) empty records. Nothing
    // is read until a record is asked for.
    std::shared_ptr<const TableRecords> Records() const;

private:
    void ReadHeader();

    std::shared_ptr<const ByteSource> source_;
    std::array<std::uint8_t, 32> FHeader{};
    std::vector<Descriptor> descriptors_;
    std::vector<std::size_t> fieldOffsets_; // where each field begins in a record
};

} // namespace quenby

#pragma once

#include "support/fixture_files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quenby::test {

struct DbfField {
    DbfField(std::string name, char type, std::uint8_t length, std::uint8_t decimals = 0)
        : name(std::move(name)), type(type), length(length), decimals(decimals) {}

    std::string name; // up to 11 bytes, filled up with zero bytes
    char type;
    std::uint8_t length;
    std::uint8_t decimals;
};

// A dBase table file built field by field. Unset counts and lengths are derived from the
// fields and records; set them to write a header that disagrees with the data.
struct DbfTable {
    explicit DbfTable(std::vector<DbfField> fields = {}) : fields(std::move(fields)) {}

    std::vector<DbfField> fields;
    std::vector<std::string> records; // whole records, deletion flag included
    std::uint8_t languageDriver = 0x57;
    std::optional<std::uint32_t> recordCount;
    std::optional<std::uint16_t> recordLength;
    std::optional<std::uint16_t> headerLength;
    bool terminator = true;
    bool endOfFileMarker = true;

    std::uint16_t DerivedRecordLength() const
    {
        std::uint16_t length = 1;
        for (const DbfField& field : fields)
            length = static_cast<std::uint16_t>(length + field.length);
        return length;
    }

    // A record that is not deleted, with each value padded with spaces to its field's length.
    std::string Row(const std::vector<std::string>& values) const
    {
        std::string record = " ";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::string value = i < values.size() ? values[i] : std::string();
            value.resize(fields[i].length, ' ');
            record += value;
        }
        return record;
    }

    std::vector<std::uint8_t> Bytes() const
    {
        const auto derivedHeaderLength =
            static_cast<std::uint16_t>(32 + 32 * fields.size() + (terminator ? 1 : 0));
        test::Bytes bytes;
        bytes.U8(0x03).U8(124).U8(1).U8(1);
        bytes.U32LE(recordCount.value_or(static_cast<std::uint32_t>(records.size())));
        bytes.U16LE(headerLength.value_or(derivedHeaderLength));
        bytes.U16LE(recordLength.value_or(DerivedRecordLength()));
        bytes.Repeat(0, 17).U8(languageDriver).Repeat(0, 2);
        for (const DbfField& field : fields) {
            bytes.Padded(field.name, 11).U8(static_cast<std::uint8_t>(field.type)).U32LE(0);
            bytes.U8(field.length).U8(field.decimals).Repeat(0, 14);
        }
        if (terminator)
            bytes.U8(0x0D);
        for (const std::string& record : records)
            bytes.Text(record);
        if (endOfFileMarker)
            bytes.U8(0x1A);
        return bytes.Data();
    }
};

} // namespace quenby::test

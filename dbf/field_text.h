#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quenby {

// Where a field lies in each record of a table, deletion flag included, and the type letter
// that chooses its text. The zero value renders as empty text.
struct FieldLayout {
    std::size_t Offset = 0;
    std::size_t Length = 0;
    char FieldType = '\0';
};

// The text of one field of a record, chosen by the field's dBase type letter:
//   C     the field's bytes without trailing zero bytes and spaces;
//   N, F  the field's bytes without leading zero bytes and spaces;
//   L     "TRUE" when the byte at the field's offset is 'T', else "FALSE";
//   D     "MM/DD/YYYY" from the 8 bytes at the field's offset (DateText);
//   other types give empty text.
// record is the whole record, deletion flag included. Only bytes inside it are read: a field
// reaching past its end gives the bytes that lie inside. An empty record gives empty text.
std::string FieldText(std::string_view record, std::size_t offset, std::size_t length, char fieldType);

// The date text of up to 8 bytes: year (bytes 1-4), month (5-6) and day (7-8), each read as
// a signed integer (leading spaces and a sign allowed, a zero byte ends the part) with the
// defaults 2005, 12 and 22 for parts that are not numbers; printed as "%2.2u/%2.2u/%4.4u"
// of month, day and year, each cut to its low 16 bits.
std::string DateText(std::string_view bytes);

} // namespace quenby

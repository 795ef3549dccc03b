#pragma once

#include <cstddef>
#include <cstdint>

namespace quenby {

enum class NumberComparison { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// out[i] = 1 where the number field [offset, offset + length) of record i (of count records of
// recordLength bytes from records on) holds a number (as FieldNumber reads it) that compares
// with constant as asked, else 0 (also for a blank or unreadable field). Reads nothing outside
// the records and neither allocates nor locks, so that it may read a file's mapped bytes under
// TouchGuarded.
void CompareNumberField(const char* records, std::size_t recordLength, std::size_t count, std::size_t offset,
                        std::size_t length, NumberComparison comparison, double constant, std::uint8_t* out);

} // namespace quenby

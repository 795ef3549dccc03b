#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quenby {

class FilterExpression;
class TESRIAttributes;
class WorkControl;

// Which of the rows 0..rowCount-1 match expression: one byte per row, 1 where it matches. Rows
// past the table's records are tested as records of empty fields. Works on two threads, counts
// rows in control and throws WorkCancelled when control is cancelled.
std::vector<std::uint8_t> FilterRows(const FilterExpression& expression, const TESRIAttributes& columns,
                                     std::uint32_t rowCount, const std::string& encodingName, WorkControl& control);

} // namespace quenby

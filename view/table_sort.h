#pragma once

#include <QLocale>

#include <cstdint>
#include <string>
#include <vector>

namespace quenby {

class TESRIAttribute;
class WorkControl;

enum class SortDirection { Ascending, Descending };

// How texts compare: decoded from the table's encoding, then in a locale's order with numbers
// inside them compared as numbers ("Arzt" before "Ärzte" before "Arzu", "a2" before "a10").
struct TextOrder {
    std::string encodingName; // as TextDecoder takes it
    QLocale locale;
};

// The rows 0..rowCount-1 ordered by column: N and F as numbers, D as dates, L as false, true,
// unknown, other types as texts in order's locale. Blank and unreadable numbers, blank dates and
// unknown truth values come last in either direction; rows with equal values keep their order.
// Rows past the table's records count as blank. Works on two threads, counts rows in control
// and throws WorkCancelled when control is cancelled. Holds 14 bytes per row at most while it
// works (a key of 8 bytes, the order it returns of 4 and 2 more), and what ranking the distinct
// texts of a column needs.
std::vector<std::uint32_t> SortRows(const TESRIAttribute& column, std::uint32_t rowCount, SortDirection direction,
                                    const TextOrder& order, WorkControl& control);

} // namespace quenby

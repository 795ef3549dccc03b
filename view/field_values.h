#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quenby {

// What the bytes of one table field mean to sorting, filtering and statistics. field is the
// field's bytes as the record holds them (see ScanColumn), type its dBase type letter.

// The field holds nothing: only spaces and zero bytes (a logical field: not T, F, Y, N).
bool FieldIsEmpty(std::string_view field, char type);

// The field's text as the grid shows it (before decoding): a character field without trailing
// spaces and zero bytes, a number without leading ones. Dates and logicals: use FieldText.
std::string_view TrimmedFieldText(std::string_view field, char type);

// The field as a finite number: [spaces][sign]digits[.digits][(E|e)[sign]digits][spaces], the
// way a table stores numbers whatever the user's locale; nullopt for a blank or other text.
std::optional<double> FieldNumber(std::string_view field);

// The date of a date field as year * 2^32 + month * 2^16 + day, the parts read as the grid
// shows them (so that the order follows what the user sees); nullopt for a blank field.
std::optional<std::uint64_t> FieldDate(std::string_view field);
// A date written by a user: YYYY-MM-DD, YYYYMMDD or MM/DD/YYYY, in the form FieldDate gives;
// nullopt for any other text.
std::optional<std::uint64_t> DateFromText(std::string_view text);

// A logical field: T true, F and N (either case) false, anything else unknown. Only T shows
// as TRUE in the grid, so only T counts as true.
enum class Truth : std::uint8_t { False, True, Unknown };
Truth FieldTruth(std::string_view field);

} // namespace quenby

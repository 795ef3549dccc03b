#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quenby {

class TESRIAttributes;
class TextDecoder;

// A condition that cannot be used, with what is wrong and the character (from 0) where it is.
class FilterError : public std::runtime_error {
public:
    FilterError(const QString& message, int position);
    const QString& Message() const { return message_; }
    int Position() const { return position_; }
    // "<message> at character <position + 1>"
    QString Describe() const;

private:
    QString message_;
    int position_;
};

// A condition on a table's records, written as GIS users know it:
//   "POP" > 10000 AND ("NAME" LIKE 'San%' OR NAME IN ('Oslo', 'Bergen')) AND NOT "CODE" IS NULL
// Operators =, <> (also !=), <, <=, >, >=, LIKE and ILIKE (% any text, _ one character; ILIKE
// ignores case), [NOT] IN (...), IS [NOT] NULL (an empty field), NOT, AND, OR, parentheses;
// numbers, texts in single quotes ('' for a quote), TRUE and FALSE; field names bare or in
// double quotes, found with or without regard to case. Keywords in any case.
// Numbers compare as numbers, dates (written YYYY-MM-DD, YYYYMMDD or MM/DD/YYYY) as dates,
// texts as decoded texts; a comparison with an empty number or date is neither true nor false,
// so that NOT does not bring it in.
class FilterExpression {
public:
    struct Node;

    // Throws FilterError when the text is not a condition or names a field the table lacks.
    FilterExpression(const QString& text, const TESRIAttributes& columns);
    ~FilterExpression();
    FilterExpression(FilterExpression&&) noexcept;
    FilterExpression& operator=(FilterExpression&&) noexcept;

    // One thread's way through the records: decodes texts with its own decoder.
    class Evaluator {
    public:
        Evaluator(const FilterExpression& expression, const std::string& encodingName);
        ~Evaluator();
        // record: a whole record of the table (empty where the row has none).
        bool Matches(std::string_view record);
        // Matches for count whole records of recordLength bytes each from records on: out[i] is 1
        // where record i matches, else 0.
        void MatchRecords(const char* records, std::size_t recordLength, std::size_t count, std::uint8_t* out);
        // The same for records in a file's mapped bytes (see TableRecords::MapRecords), read
        // where they are under TouchGuarded. Returns false when the file no longer holds them
        // all (it was cut short), out then holding nothing of use.
        bool MatchMappedRecords(const char* records, std::size_t recordLength, std::size_t count, std::uint8_t* out);

    private:
        struct Impl;
        // LIKE on a text field with an ASCII pattern, where ASCII bytes decode as ASCII.
        bool IsAsciiLike(const Node& root, std::size_t recordLength) const;

        std::unique_ptr<Impl> impl_;
    };

    const Node& Root() const { return *root_; }

private:
    std::unique_ptr<Node> root_;
};

} // namespace quenby

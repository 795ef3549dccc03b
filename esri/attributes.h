#pragma once

#include "dbf/field_text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenby {

// One cell: the field's text with the number and truth value read from it.
struct TESRIAttributeValue {
    // AsFloat: text with leading/trailing spaces, a sign, digits with the current C locale's
    // decimal separator and an exponent (E or e), up to a zero byte if there is one; 0 for any
    // other text or a value out of range.
    // AsBoolean: the text in ASCII capitals, without leading and trailing characters at or
    // below the space, is one of "TRUE", "-1", "1", "YES", "Y".
    explicit TESRIAttributeValue(std::string text);

    std::string AsString;  // 8-bit text as the table reader renders it
    double AsFloat = 0;    // the text as a number with the locale's decimal separator; 0 when not one
    bool AsBoolean = false;
};

class TableRecords; // the table's record bytes, shared by all columns

// One column: name, type letter and one value per record delivered by the table reader.
// Values are rendered from the table's bytes when asked for, not stored one by one.
class TESRIAttribute {
public:
    // field locates the column's field inside each record of records and gives its type.
    TESRIAttribute(std::string name, std::shared_ptr<const TableRecords> records, FieldLayout field);
    ~TESRIAttribute();

    const std::string Name;
    const char FieldType;

    int Count() const;
    // The value at index, or nullopt when index is outside 0..Count()-1.
    std::optional<TESRIAttributeValue> GetValue(int index) const;
    // Just the text of the value at index; empty outside 0..Count()-1.
    std::string ValueText(int index) const;

    // Where the field lies in each record of Records(), for walks over a whole column.
    const std::shared_ptr<const TableRecords>& Records() const { return records_; }
    const FieldLayout& Field() const { return field_; }

private:
    std::shared_ptr<const TableRecords> records_;
    FieldLayout field_;
};

// The attribute table: one column per field, in field order.
class TESRIAttributes {
public:
    TESRIAttributes();
    ~TESRIAttributes();

    int Count() const { return static_cast<int>(columns_.size()); }
    // The column at index, or nullptr when index is outside 0..Count()-1.
    const TESRIAttribute* GetAttribute(int index) const
    {
        return index >= 0 && index < Count() ? columns_[static_cast<std::size_t>(index)].get() : nullptr;
    }

    void Add(std::unique_ptr<TESRIAttribute> column) { columns_.push_back(std::move(column)); }

private:
    std::vector<std::unique_ptr<TESRIAttribute>> columns_;
};

} // namespace quenby

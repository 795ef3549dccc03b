#pragma once

#include "dbf/byte_source.h"
#include "dbf/dbf.h"
#include "dbf/field_text.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenby::test {

using TableTexts = std::vector<std::vector<std::string>>;

// The texts of every field of every record of a dBase table, each record cut out of a copy of
// the whole table: what the records read in place must give, in any order of asking. The
// records are those the header declares (at least one) that the bytes hold complete.
inline TableTexts TableTextsFromCopy(const std::vector<std::uint8_t>& bytes)
{
    const TDBF table(std::make_shared<MemoryByteSource>(std::as_bytes(std::span(bytes))));
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::uint64_t declared = std::max<std::uint64_t>(table.RecordCount(), 1);
    const std::size_t length = table.RecordLength();
    TableTexts texts;
    for (std::uint64_t i = 0; i < declared; ++i) {
        const std::uint64_t start = table.HeaderLength() + i * length;
        if (length > 0 && start + length > all.size())
            break;
        const std::string_view record = length > 0 ? all.substr(start, length) : std::string_view{};
        std::vector<std::string>& row = texts.emplace_back();
        for (int f = 0; f < table.Count(); ++f) {
            const FieldLayout field = table.GetFieldLayout(f);
            row.push_back(FieldText(record, field.Offset, field.Length, field.FieldType));
        }
    }
    return texts;
}

inline std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace quenby::test

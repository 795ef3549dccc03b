// libFuzzer target: a dBase table read from the input's bytes as the viewer reads its
// companion table: field information of every field, then the records read in place and
// every field of them rendered as a grid cell's text, first in a walk from the first record
// on, then jumping about as a scrolled grid asks. Any crash, sanitizer report or exception
// other than the reader's own header errors is a finding.
#include "dbf/byte_source.h"
#include "dbf/dbf.h"
#include "dbf/file_errors.h"
#include "dbf/table_records.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const quenby::TDBF table(std::make_shared<quenby::MemoryByteSource>(std::as_bytes(std::span(data, size))));
        std::size_t rendered = 0;
        // Indexes -1 and Count() ask for fields that are not there.
        for (int i = -1; i <= table.Count(); ++i)
            rendered += table.GetFieldInfo(i).Name.size();
        rendered += table.GetLanguageDriver();

        const std::shared_ptr<const quenby::TableRecords> records = table.Records();
        const auto renderRecord = [&](std::uint64_t index) {
            for (int i = -1; i <= table.Count(); ++i)
                rendered += records->FieldText(index, table.GetFieldLayout(i)).size();
        };
        // Records of length 0 hold nothing and count up to the declared count, up to 4 billion:
        // as many as the input has bytes cover every path. Index Count() is not there.
        const std::uint64_t asked = std::min<std::uint64_t>(records->Count(), size + 2);
        for (std::uint64_t index = 0; index <= asked; ++index)
            renderRecord(index);
        // Jumps back and forth, each to a record the input's bytes choose.
        for (std::size_t at = 0; at + 1 < std::min<std::size_t>(size, 64); at += 2)
            renderRecord((std::uint64_t{data[at]} << 8 | data[at + 1]) % (asked + 1));
        if (rendered == SIZE_MAX)
            return 1; // keeps the rendering from being optimised away
    } catch (const quenby::EDBFError&) {
    }
    return 0;
}

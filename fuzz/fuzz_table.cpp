// libFuzzer target: a dBase table read from the input's bytes, field information of every
// field, every record walked and every field of it rendered. Any crash, sanitizer report or
// exception other than the reader's own header errors is a finding.
#include "dbf/byte_source.h"
#include "dbf/dbf.h"
#include "dbf/file_errors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        quenby::TDBF table(std::make_unique<quenby::MemoryByteSource>(std::as_bytes(std::span(data, size))));
        std::size_t rendered = 0;
        // Indexes -1 and Count() ask for fields that are not there.
        for (int i = -1; i <= table.Count(); ++i)
            rendered += table.GetFieldInfo(i).Name.size();
        rendered += table.GetLanguageDriver();
        // Records of length 0 hold nothing, and the walk counts up to the declared count,
        // up to 4 billion: as many steps as the input has bytes cover every path.
        const std::uint64_t walkLimit = table.RecordLength() > 0 ? UINT64_MAX : size + 2;
        for (std::uint64_t walked = 0; !table.Eof() && walked < walkLimit; ++walked) {
            for (int i = -1; i <= table.Count(); ++i)
                rendered += table.GetFieldValue(i).size();
            table.Next();
        }
        if (rendered == SIZE_MAX)
            return 1; // keeps the rendering from being optimised away
    } catch (const quenby::EDBFError&) {
    }
    return 0;
}

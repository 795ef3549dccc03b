#include "code_page_file.h"

#include "errors.h"
#include "dbf/byte_source.h"

#include <array>

namespace quenby {

std::string ReadCodePageFileLine(const ByteSource& source)
{
    std::string line;
    std::array<std::byte, 4096> chunk;
    const std::int64_t size = source.Size();
    for (std::int64_t offset = 0;;) {
        const std::size_t got = source.ReadAt(offset, chunk.data(), chunk.size());
        if (got == 0) {
            if (offset < size)
                throw EInOutError("Cannot read the code-page file");
            return line;
        }
        for (std::size_t i = 0; i < got; ++i) {
            const char c = static_cast<char>(chunk[i]);
            if (c == '\n' || c == '\x1A')
                return line;
            if (c != '\r')
                line += c;
        }
        offset += static_cast<std::int64_t>(got);
    }
}

} // namespace quenby

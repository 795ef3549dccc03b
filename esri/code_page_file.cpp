/*
 * Reads a bounded prefix of the source into a fixed buffer, then copies its characters into a
 * string until a line end stops the copy.
 */
#include "code_page_file.h"

#include "load_errors.h"
#include "dbf/byte_source.h"

#include <algorithm>
#include <array>

namespace quenby {

std::string ReadCodePageFileLine(const ByteSource& source)
{
    std::array<std::byte, CodePageLineLimit> head;
    const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(source.Size(), 0, head.size()));
    std::size_t got = 0;
    // ReadAt may deliver fewer bytes than asked for, so reading goes on until wanted is reached;
    // zero bytes before that counts as a failure.
    while (got < wanted) {
        const std::size_t n = source.ReadAt(static_cast<std::int64_t>(got), head.data() + got, wanted - got);
        if (n == 0)
            throw EInOutError("Cannot read the code-page file");
        got += n;
    }
    std::string line;
    for (std::size_t i = 0; i < got; ++i) {
        const char c = static_cast<char>(head[i]);
        if (c == '\n' || c == '\x1A')
            break;
        if (c != '\r')
            line += c;
    }
    return line;
}

} // namespace quenby

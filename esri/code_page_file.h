#pragma once

#include <cstddef>
#include <string>

namespace quenby {

class ByteSource;

// No code page is named by a longer first line than this, so no more of a code-page file
// is ever read, whatever its size.
inline constexpr std::size_t CodePageLineLimit = 4096;

// The first line of a code-page file: the bytes before the first line feed or Ctrl-Z (26),
// or up to the end of the file, without any carriage return (one before the line feed ends
// no line; a lone one is left out and the line goes on); only the first CodePageLineLimit
// bytes are looked at. An empty file gives empty text. Throws EInOutError when reading fails.
std::string ReadCodePageFileLine(const ByteSource& source);

} // namespace quenby

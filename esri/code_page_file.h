#pragma once

#include <string>

namespace quenby {

class ByteSource;

// The first line of a code-page file: the bytes before the first line feed or Ctrl-Z (26),
// or up to the end of the file, without any carriage return (one before the line feed ends
// no line; a lone one is left out and the line goes on). An empty file gives empty text.
// Throws EInOutError when reading fails.
std::string ReadCodePageFileLine(const ByteSource& source);

} // namespace quenby

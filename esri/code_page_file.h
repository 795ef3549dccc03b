#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quenby {

// The first line of a code-page file: the bytes before the first line feed or Ctrl-Z (26),
// or up to the end of the file, without any carriage return (one before the line feed ends
// no line; a lone one is left out and the line goes on). An empty file gives empty text.
// Throws EFOpenError when the file cannot be opened and EInOutError when reading fails.
std::string ReadCodePageFileLine(const std::string& path);

// The encoding a code-page file's line names, when the platform can decode it: "UTF-8";
// a code page number, alone or after "CP", "ANSI", "WINDOWS-", "IBM" or "OEM";
// an ISO 8859 part ("ISO-8859-5", "8859-5", "88595" ...); or any other name the platform's
// decoder accepts. Case and leading/trailing blanks do not matter. The result is the
// encoding's canonical name ("windows-1251", "ISO-8859-1" ...); nullopt for every other text.
std::optional<std::string> EncodingOfCodePageText(std::string_view line);

// True when the platform can decode the encoding of that name.
bool CanDecodeEncoding(const std::string& name);

} // namespace quenby

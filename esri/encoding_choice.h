#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenby {

// The encoding a table's texts are shown in, from what the files say, first match wins:
//   1. the code-page file's first line, when there is a code-page file and the line names an
//      encoding the platform decodes (EncodingOfCodePageText);
//   2. the table's language driver, when there is a table whose header was read and the
//      character-set table's first row for that driver names a code page the platform decodes;
//   3. the code page that the character set stands for (0 -> windows-1252, 204 -> windows-1251 ...);
//   4. ISO-8859-1, which every platform decodes.
// The result is always a name a TextDecoder accepts.
std::string DisplayEncoding(const std::optional<std::string>& codePageLine, std::optional<std::uint8_t> languageDriver,
                            std::uint8_t charset);

// Which of the rules of DisplayEncoding chose the encoding.
enum class EncodingSource { CodePageFile, LanguageDriver, Charset, Fallback };
EncodingSource DisplayEncodingSource(const std::optional<std::string>& codePageLine,
                                     std::optional<std::uint8_t> languageDriver, std::uint8_t charset);

// The encoding a code-page file's line names, when the platform can decode it: "UTF-8";
// a code page number, alone or after "CP", "ANSI", "WINDOWS-", "IBM" or "OEM";
// an ISO 8859 part ("ISO-8859-5", "8859-5", "88595" ...); or any other name the platform's
// decoder accepts. Case and leading/trailing blanks do not matter. The result is the
// encoding's canonical name ("windows-1251", "ISO-8859-1" ...); nullopt for every other text.
std::optional<std::string> EncodingOfCodePageText(std::string_view line);

// True when the platform can decode the encoding of that name.
bool CanDecodeEncoding(const std::string& name);

} // namespace quenby

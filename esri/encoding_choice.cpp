/*
 * Turns what the files say about a table's text into the name of an encoding that Qt can decode. A
 * code-page line is trimmed, then tried as UTF-8, as a code page number, as an ISO 8859 part and
 * last as a decoder name, while the language driver and the character set are tried through their
 * code pages. The helpers answer nullopt when they find no usable name, which lets the caller move
 * on to its next candidate.
 */
#include "encoding_choice.h"

#include "charset.h"
#include "text_decoder.h"
#include "text_util.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>

namespace quenby {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) { return Trimmed(text, IsBlank); }

// The number that the whole text is made of, digits only; nullopt otherwise.
std::optional<int> WholeNumber(std::string_view text)
{
    // Six digits give at most 999999, which fits an int, so from_chars below cannot fail and its
    // result needs no check.
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The gate for names built from numbers and tables: one that Qt has no decoder for becomes
// nullopt, so the search goes on.
std::optional<std::string> Decodable(std::string name)
{
    if (name.empty() || !CanDecodeEncoding(name))
        return std::nullopt;
    return name;
}

// "1251", "CP1251", "ANSI 1251", "WINDOWS-1251", "IBM866", "OEM 866" ...
std::optional<std::string> ByCodePageNumber(std::string_view upper)
{
    constexpr std::array<std::string_view, 5> prefixes{"CP", "ANSI", "WINDOWS-", "IBM", "OEM"};
    for (std::string_view prefix : prefixes) {
        if (upper.starts_with(prefix)) {
            // "OEM 866" leaves " 866" here, and the second trim makes it "866"; without that the
            // blank would fail the digits-only test.
            upper.remove_prefix(prefix.size());
            upper = Trim(upper);
            break;
        }
    }
    const std::optional<int> number = WholeNumber(upper);
    if (!number)
        return std::nullopt;
    return Decodable(EncodingNameOfCodePage(*number));
}

// "ISO-8859-5", "ISO8859-5", "8859-5", "88595"
std::optional<std::string> ByIsoPart(std::string_view upper)
{
    // Longer prefixes must come first: if "8859" were tried before "8859-", the text "8859-5"
    // would leave "-5", which is no whole number, and the function would give up.
    for (std::string_view prefix : {"ISO-8859-", "ISO8859-", "8859-", "8859"}) {
        if (upper.starts_with(prefix)) {
            const std::optional<int> part = WholeNumber(upper.substr(prefix.size()));
            if (part && *part >= 1 && *part <= 16)
                return Decodable("ISO-8859-" + std::to_string(*part));
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Any name the platform's decoder knows, reported by the decoder's own name for it.
// "System" and "Locale" name no encoding of their own: they follow the machine's settings.
std::optional<std::string> ByDecoderName(std::string_view name)
{
    const std::string text(name);
    // Qt gets a C string, which ends at the first NUL, so such a text would be judged by its
    // beginning alone.
    if (text.find('\0') != std::string::npos)
        return std::nullopt;
    if (const auto builtIn = QStringConverter::encodingForName(text.c_str()); builtIn == QStringConverter::System)
        return std::nullopt;
    const QStringDecoder decoder(text.c_str());
    if (!decoder.isValid())
        return std::nullopt;
    // The decoder's own name is used only if it opens a decoder again; otherwise the text that has
    // just worked is kept.
    if (const char* canonical = decoder.name(); canonical && *canonical && CanDecodeEncoding(canonical))
        return std::string(canonical);
    return text;
}

// The encoding of the code page in the character-set table's row for a language driver.
std::optional<std::string> EncodingOfLanguageDriver(std::uint8_t languageDriver)
{
    // Driver 0 is taken as naming nothing, which leaves the choice to the character set.
    if (languageDriver == 0)
        return std::nullopt;
    for (const TCharset& row : CharsetTable) {
        if (row.LanguageDriver != languageDriver)
            continue;
        int codePage = 0;
        std::from_chars(row.CodePage.data(), row.CodePage.data() + row.CodePage.size(), codePage);
        // The first matching row decides: if its code page cannot be decoded, later rows for the
        // same driver are not tried.
        return Decodable(EncodingNameOfCodePage(codePage));
    }
    return std::nullopt;
}

} // namespace

bool CanDecodeEncoding(const std::string& name)
{
    return !name.empty() && QStringDecoder(name.c_str()).isValid();
}

std::optional<std::string> EncodingOfCodePageText(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty())
        return std::nullopt;
    const std::string upper = UpperAscii(trimmed);
    if (upper == "UTF-8" || upper == "UTF8")
        return Decodable("UTF-8");
    if (auto encoding = ByCodePageNumber(upper))
        return encoding;
    // A text of digits alone gets here only after failing as a code page number.
    if (auto encoding = ByIsoPart(upper))
        return encoding;
    return ByDecoderName(trimmed);
}

std::string DisplayEncoding(const std::optional<std::string>& codePageLine, std::optional<std::uint8_t> languageDriver,
                            std::uint8_t charset)
{
    if (codePageLine)
        if (std::optional<std::string> encoding = EncodingOfCodePageText(*codePageLine))
            return *encoding;
    if (languageDriver)
        if (std::optional<std::string> encoding = EncodingOfLanguageDriver(*languageDriver))
            return *encoding;
    if (std::optional<std::string> encoding = Decodable(EncodingNameOfCodePage(CodePageOfCharset(charset))))
        return *encoding;
    return "ISO-8859-1";
}

// Repeats the tests of DisplayEncoding in the same order, so a rule changed in one must be changed
// in the other, or the reported source no longer fits the encoding shown.
EncodingSource DisplayEncodingSource(const std::optional<std::string>& codePageLine,
                                     std::optional<std::uint8_t> languageDriver, std::uint8_t charset)
{
    if (codePageLine && EncodingOfCodePageText(*codePageLine))
        return EncodingSource::CodePageFile;
    if (languageDriver && EncodingOfLanguageDriver(*languageDriver))
        return EncodingSource::LanguageDriver;
    if (Decodable(EncodingNameOfCodePage(CodePageOfCharset(charset))))
        return EncodingSource::Charset;
    return EncodingSource::Fallback;
}

} // namespace quenby

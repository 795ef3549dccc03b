/*
 * Compares and capitalises text byte by byte, changing ASCII letters alone, so the result does not
 * depend on the locale.
 */
#include "text_util.h"

#include <algorithm>

namespace quenby {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    // Sizes go first: std::equal would otherwise read past the end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string UpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

} // namespace quenby

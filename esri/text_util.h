#pragma once

#include <string>
#include <string_view>

namespace quenby {

// ASCII letters compared without regard to case; every other byte as it is.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// The text with the ASCII letters a-z made capital; every other byte as it is.
std::string UpperAscii(std::string_view text);

// The text without the leading and trailing characters for which isBlank is true.
template <class IsBlank>
std::string_view Trimmed(std::string_view text, IsBlank isBlank)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace quenby

/*
 * Puts all 128 ASCII bytes through the decoder in one call and compares the result unit by unit,
 * so one differing character is enough for false.
 */
#include "ascii_text.h"

#include "esri/text_decoder.h"

#include <QString>

#include <string>

namespace quenby {

bool DecodesAsciiAsAscii(const TextDecoder& decoder)
{
    std::string ascii;
    for (int c = 0; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    const QString decoded = decoder.Decode(ascii);
    // Equal lengths also keep the index in the loop below within decoded.
    if (decoded.size() != static_cast<qsizetype>(ascii.size()))
        return false;
    for (std::size_t i = 0; i < ascii.size(); ++i)
        if (decoded[static_cast<qsizetype>(i)].unicode() != static_cast<char16_t>(ascii[i]))
            return false;
    return true;
}

} // namespace quenby

/*
 * Feeds bytes in a named encoding to a TextDecoder and compares the result with UTF-16 text
 * written out by hand. The two tables of cases go through ExpectDecodes, which builds a new
 * decoder for each row and checks Decode and DecodeToUtf8 together. Bytes that mean nothing in an
 * encoding are expected to come out as U+FFFD, not as an error, while an unknown encoding name
 * makes the constructor throw. The last test ties EncodingNameOfCodePage to the decoder: the names
 * it gives must be ones the constructor accepts.
 */
#include "esri/text_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace quenby {
namespace {

using namespace std::string_literals;

// Both forms of the decoder must agree.
void ExpectDecodes(const std::string& encoding, const std::string& bytes, const std::u16string& expected)
{
    const TextDecoder decoder(encoding);
    const QString text = decoder.Decode(bytes);
    // Built from the code units as they are: fromUtf16 would drop a leading byte order mark.
    const QString want(reinterpret_cast<const QChar*>(expected.data()), static_cast<qsizetype>(expected.size()));
    EXPECT_EQ(text, want) << encoding << " \"" << bytes << '"';
    // toStdString gives UTF-8. The comparison is with the text just decoded, not with want, so a
    // failure here means that the two forms differ.
    EXPECT_EQ(decoder.DecodeToUtf8(bytes), text.toStdString()) << encoding << " \"" << bytes << '"';
}

TEST(TextDecoder, SingleByteCodePages)
{
    struct Case {
        const char* encoding;
        std::string bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"windows-1251", "\xC0", u"\u0410"},
        {"windows-1251", "\xCC\xEE\xF1\xEA\xE2\xE0", u"Москва"},
        {"windows-1250", "\x8A\x9A\xA3\xB3\xC8\xE8\xD8\xF8", u"ŠšŁłČčŘř"},
        {"windows-1252", "Na\xE7\xE3o \x80", u"Nação €"},
        {"windows-1252", "\x81\x8D\x8F\x90\x9D", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"}, // undefined bytes
        {"windows-1251", "\x98", u"\uFFFD"},
        {"windows-1253", "\xC1\xE1", u"Αα"},
        {"windows-874", "\x80\xA1", u"€ก"},
        {"IBM866", "\x80\xAF\xE0", u"Апр"},
        {"IBM437", "\x82\x1A\x7F", u"é\x1A\x7F"}, // control characters stand for themselves
        {"ISO-8859-1", "\xE9\xFF", u"éÿ"},
        {"windows-1252", "plain ASCII\x01\0"s, u"plain ASCII\x01"s + u'\0'},
        {"windows-1252", "", u""},
    };
    for (const Case& c : cases)
        ExpectDecodes(c.encoding, c.bytes, c.expected);
}

TEST(TextDecoder, MultiByteCodePagesAndUtf8)
{
    struct Case {
        const char* encoding;
        std::string bytes;
        std::u16string expected;
    };
    // A hexadecimal escape takes in every hex digit after it, so 0x1A followed by the letter b has
    // to be split into two literals. The overlong UTF-8 pair C0 80 gives two replacement
    // characters, one for each byte.
    const Case cases[] = {
        {"Shift_JIS", "\x93\x8C\x8B\x9E", u"東京"},
        {"Shift_JIS", "\xB1\xB2", u"ｱｲ"},             // half-width katakana
        {"Shift_JIS", "A\x82", u"A\uFFFD"},           // a lead byte at the end
        {"Shift_JIS", "\x82 X", u"\uFFFD X"},         // a lead byte without its trail byte
        {"Shift_JIS", "\xA0", u"\uFFFD"},
        {"Shift_JIS", "a\x1A" "b", u"a\x1A" "b"},     // a real SUB stays
        {"Shift_JIS", "\x7F\x1C\x93\x8C\x82\x01", u"\x7F\x1C東\uFFFD\x01"}, // controls stand for themselves
        {"GBK", "\xB1\xB1\xBE\xA9", u"北京"},
        {"Big5", "\xA5\x78\xA5\x5F", u"台北"},
        {"windows-949", "\xBC\xAD\xBF\xEF", u"서울"},
        {"UTF-8", "Tentud\xC3\xAD" "a", u"Tentudía"},
        {"UTF-8", "\xEF\xBB\xBFx", u"\uFEFFx"},       // a byte order mark is a character here
        {"UTF-8", "x\xC3", u"x\uFFFD"},
        {"UTF-8", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"UTF-8", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"KOI8-R", "\xF0\xD2\xC9", u"При"},
    };
    for (const Case& c : cases)
        ExpectDecodes(c.encoding, c.bytes, c.expected);
}

TEST(TextDecoder, ATextDoesNotCarryIntoTheNext)
{
    // One decoder serves the three calls. If the lone lead byte 0x82 were kept, the 0xA0 of the
    // next call would complete it to U+3042, which the last call gets from both bytes in one text.
    const TextDecoder decoder("Shift_JIS");
    EXPECT_EQ(decoder.Decode("\x82"), QString(QChar(0xFFFD)));
    EXPECT_EQ(decoder.Decode("\xA0"), QString(QChar(0xFFFD)));
    EXPECT_EQ(decoder.Decode("\x82\xA0"), QString(QChar(0x3042)));
}

TEST(TextDecoder, UnknownEncodingIsRefused)
{
    EXPECT_THROW(TextDecoder("no-such-encoding"), std::invalid_argument);
    EXPECT_THROW(TextDecoder(""), std::invalid_argument);
    EXPECT_EQ(TextDecoder("windows-1251").Name(), "windows-1251");
}

TEST(EncodingNameOfCodePage, EveryNameCanBeDecoded)
{
    for (const int codePage : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 932, 936, 949, 950, 437,
                               737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 864, 865, 866, 869}) {
        const std::string name = EncodingNameOfCodePage(codePage);
        ASSERT_FALSE(name.empty()) << codePage;
        // With parentheses the statement would declare a variable called name instead of building
        // a decoder from it.
        EXPECT_NO_THROW(TextDecoder{name}) << codePage << " " << name;
    }
    EXPECT_EQ(EncodingNameOfCodePage(1251), "windows-1251");
    EXPECT_EQ(EncodingNameOfCodePage(866), "IBM866");
    EXPECT_EQ(EncodingNameOfCodePage(932), "Shift_JIS");
    EXPECT_EQ(EncodingNameOfCodePage(12345), "");
}

} // namespace
} // namespace quenby

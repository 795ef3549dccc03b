#include "dbf/field_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quenby {
namespace {

using namespace std::string_literals;

struct FieldCase {
    char type;
    std::string field; // the field's bytes; the record is a deletion flag followed by them
    std::string expected;
};

TEST(FieldText, RendersEachTypeFromTheFieldBytes)
{
    const FieldCase cases[] = {
        // C: trailing zero bytes and spaces go, leading spaces and inner zero bytes stay.
        {'C', "  AB  ", "  AB"},
        {'C', "AB\0\0 \0"s, "AB"},
        {'C', "A\0B  "s, "A\0B"s},
        {'C', "      ", ""},
        // N, F: leading zero bytes and spaces go, the rest stays as stored.
        {'N', "  12.50 ", "12.50 "},
        {'N', "\0 \0 5"s, "5"},
        {'N', "        ", ""},
        {'F', "  -1.5e3", "-1.5e3"},
        // L: only a capital T is true.
        {'L', "T", "TRUE"},
        {'L', "t", "FALSE"},
        {'L', "Y", "FALSE"},
        {'L', " ", "FALSE"},
        // D: year, month, day with the defaults 2005, 12, 22 for parts that are not numbers.
        {'D', "20100801", "08/01/2010"},
        {'D', "        ", "12/22/2005"},
        {'D', std::string(8, '\0'), "12/22/2005"},
        {'D', "2010  01", "12/01/2010"},
        {'D', "2010\0\0\0\0"s, "12/22/2010"},
        {'D', "20\0x1301"s, "13/01/0020"},  // a zero byte ends the part; no range check
        {'D', "  99 1 2", "01/02/0099"},   // leading spaces allowed
        {'D', "+123+1-1", "01/65535/0123"}, // signs allowed; low 16 bits printed unsigned
        {'D', "1 2 - 3x", "12/22/2005"},    // inner space, lone sign, trailing letter
        {'D', "20105 7 ", "12/22/2010"},    // a space after the digits spoils the part
        // Every other type letter gives empty text.
        {'M', "0000000012", ""},
        {'B', "12345678", ""},
        {'G', "1", ""},
        {'I', "\x01\0\0\0"s, ""},
        {'\0', "ABC", ""},
    };
    for (const FieldCase& c : cases) {
        const std::string record = " " + c.field;
        EXPECT_EQ(FieldText(record, 1, c.field.size(), c.type), c.expected)
            << "type '" << c.type << "' field \"" << c.field << '"';
    }
}

TEST(FieldText, DateTakesEightBytesWhateverTheDeclaredLength)
{
    const std::string record = " 20100801XY";
    EXPECT_EQ(FieldText(record, 1, 3, 'D'), "08/01/2010");
    EXPECT_EQ(FieldText(record, 1, 0, 'D'), "08/01/2010");
}

TEST(FieldText, NeverReadsPastTheRecord)
{
    struct Case {
        std::string record;
        std::size_t offset;
        std::size_t length;
        char type;
        std::string expected;
    };
    const Case cases[] = {
        {" ABCDE", 3, 10, 'C', "CDE"},
        {" ABCDE", 6, 10, 'C', ""},
        {" ABCDE", 60, 10, 'C', ""},
        {"   1.5", 1, 200, 'N', "1.5"},
        {" 201008", 1, 8, 'D', "08/22/2010"},
        {" 20", 1, 8, 'D', "12/22/0020"},
        {" ABC", 4, 8, 'D', "12/22/2005"},
        {" ABC", 4, 1, 'L', "FALSE"},
        {" T", 1, 1, 'L', "TRUE"},
    };
    for (const Case& c : cases) {
        // A copy whose end is the end of its allocation, so a read past it shows under sanitizers.
        const std::string exact = c.record;
        EXPECT_EQ(FieldText(exact, c.offset, c.length, c.type), c.expected)
            << '"' << c.record << "\" at " << c.offset << " type " << c.type;
    }
}

TEST(FieldText, EmptyRecordGivesEmptyTextForEveryType)
{
    for (const char type : {'C', 'N', 'F', 'L', 'D', 'M'})
        EXPECT_EQ(FieldText({}, 1, 5, type), "") << type;
}

} // namespace
} // namespace quenby

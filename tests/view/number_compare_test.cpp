// A number field against a constant, read a block of records at a time: the same truth as the
// field's number read on its own (FieldNumber) gives, for every way a table writes a number or
// something else, wherever the field lies in the record and the record in the block.
#include "view/number_compare.h"

#include "view/field_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenby {
namespace {

TEST(NumberCompare, AgreesWithTheFieldsNumberReadAlone)
{
    const std::vector<std::string> texts = {
        "", "   ", "0", "-0", "+5", "+-5", "-+5", "1.", ".5", "-.5", "1.2.3", "1e5", "-1.5E-3", "1 2", " -", ".",
        "abc", std::string("\0\0 42\0", 6), "9999999.999", "-72970.828", "00012", "1-2", "--1", "12.", "5 ",
        "123456789012345", "1234567890.12345", "1234567890123456", "0.000000000000001", "-99999999999999", "4a",
        "inf", "nan", "0x1A", "\xE9", "7\t"};
    const double constants[] = {0, -0.5, 12, 1e5, 42, 1234567890.12345, -72970.828};
    const NumberComparison comparisons[] = {NumberComparison::Equal,     NumberComparison::NotEqual,
                                            NumberComparison::Less,      NumberComparison::LessEqual,
                                            NumberComparison::Greater,   NumberComparison::GreaterEqual};
    const auto holds = [](double value, NumberComparison comparison, double constant) {
        switch (comparison) {
        case NumberComparison::Equal: return value == constant;
        case NumberComparison::NotEqual: return value != constant;
        case NumberComparison::Less: return value < constant;
        case NumberComparison::LessEqual: return value <= constant;
        case NumberComparison::Greater: return value > constant;
        case NumberComparison::GreaterEqual: return value >= constant;
        }
        return false;
    };
    struct Layout {
        std::size_t offset, length, recordLength;
    };
    // The field at a record's start and after other bytes; narrower than 16 bytes, 16 and wider;
    // texts too long for a field are cut as a table would hold them.
    for (const Layout layout : {Layout{0, 12, 13}, Layout{20, 12, 40}, Layout{3, 1, 4}, Layout{1, 16, 17},
                                Layout{5, 18, 23}, Layout{30, 8, 38}}) {
        // Each text once right-aligned, once left-aligned; neighbours full of digits.
        std::vector<std::string> fields;
        for (const std::string& text : texts) {
            const std::string cut = text.substr(0, layout.length);
            fields.push_back(std::string(layout.length - cut.size(), ' ') + cut);
            fields.push_back(cut + std::string(layout.length - cut.size(), ' '));
        }
        std::string block;
        for (const std::string& field : fields) {
            std::string record(layout.recordLength, '7');
            record.replace(layout.offset, layout.length, field);
            block += record;
        }
        for (const NumberComparison comparison : comparisons) {
            for (const double constant : constants) {
                std::vector<std::uint8_t> out(fields.size(), 2);
                CompareNumberField(block.data(), layout.recordLength, fields.size(), layout.offset, layout.length,
                                   comparison, constant, out.data());
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    const std::optional<double> value = FieldNumber(fields[i]);
                    EXPECT_EQ(out[i], value && holds(*value, comparison, constant) ? 1 : 0)
                        << "'" << fields[i] << "' " << static_cast<int>(comparison) << " " << constant
                        << " at offset " << layout.offset;
                }
            }
        }
    }
}

} // namespace
} // namespace quenby

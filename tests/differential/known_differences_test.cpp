// Small files on which Quenby's readers and shapelib's differ as intended: the differential
// checks let each difference pass under its name, and find nothing else in them.
#include "differential/main_file_check.h"
#include "differential/table_check.h"

#include "support/shapefile_writer.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace quenby::differential {
namespace {

using test::Bytes;
using test::XY;
using K = KnownDifference;

// Joins the names with single spaces in the order of the set, for the failure messages of both
// tests. An empty set gives an empty string.
std::string Known(const Comparison& c)
{
    std::string names;
    for (const KnownDifference k : c.known)
        names += std::string(names.empty() ? "" : " ") + std::string(Name(k));
    return names;
}

// Lays the records one after another behind the header, byte for byte, so a record malformed on
// purpose reaches both readers as it was built.
std::vector<std::uint8_t> MainFile(const std::vector<Bytes>& records)
{
    Bytes file = test::ShpHeader();
    for (const Bytes& r : records)
        file.Append(r);
    return file;
}

TEST(KnownDifferences, MainFiles)
{
    // The base record of most cases: 8 bytes of record header and 112 of content, which are 4 for
    // the type, 32 for the box, 8 for the two counts, 4 for one part start and 64 for four points.
    const Bytes square = test::PolyRecord(1, 5, {0, 0, 1, 1}, {0}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}});
    Bytes truncated = square;
    std::vector<std::uint8_t> cut = MainFile({square, square});
    // Takes away the Y of the second square's closing point. The first square stays whole, which
    // is why that case still expects one compared shape.
    cut.resize(cut.size() - 8);
    const std::vector<XY> six = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {-1.5, 2.25}};
    std::vector<XY> eighteen;
    // Quarters and halves are exact in binary and give whole map units (0.25 * 3 becomes 750000),
    // so no rounding of the product can add a difference to the multipatch case.
    for (int i = 0; i < 18; ++i)
        eighteen.push_back({0.25 * i, 7.0 - 0.5 * i});
    Bytes longContent; // a polygon whose content length says 16 bytes more than its body holds
    // Keeps the record number in bytes 0 to 3, replaces the length and copies the body from byte
    // 8. The length counts 16-bit words: (120 - 8 + 16) / 2 = 64 instead of 56. The next record
    // still starts right behind the real body, 16 bytes before the place this length points to.
    longContent.Append({square.Data().begin(), square.Data().begin() + 4})
        .I32BE(static_cast<std::int32_t>((square.Size() - 8 + 16) / 2))
        .Append({square.Data().begin() + 8, square.Data().end()});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::set<KnownDifference> known;
        // Shapes compared, not records: the first case has four records but expects 3, as its null
        // shape is not counted. A shape with a known difference may still count, as the point
        // whose product rounds twice does.
        long compared;
    };
    // Where a damaged record is followed by a sound square, the count shows whether reading went
    // on: a polygon without its Z values is left out, and the 1 is the square after it. The five
    // multipatch parts starting at 0, 4, 8, 12 and 15 share eighteen points, so they hold 4, 4, 4,
    // 3 and 3.
    const Case cases[] = {
        {"sound polygons, a null shape and points", MainFile({square, test::NullRecord(2), test::PointRecord(3, {1.5, -2}),
                                                               test::MultiPointRecord(4, {{1, 2}, {3, 4}})}),
         {}, 3},
        {"a content length longer than the body", MainFile({longContent, square}), {}, 2},
        {"a record cut short", cut, {K::WholeFileRefused}, 1},
        {"part starts out of order",
         MainFile({test::PolyRecord(1, 5, {0, 0, 1, 1}, {0, 3, 2}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}})}),
         {K::PartStartsKept}, 1},
        {"more part starts than points", MainFile({test::PolyRecord(1, 3, {0, 0, 1, 1}, {0, 1, 2}, {{0, 0}, {1, 1}})}),
         {K::PartStartsKept}, 0},
        {"a polygon with Z and without its Z values", MainFile({test::ZMRecord(square, 15, {}), square}),
         {K::ZValuesNotNeeded}, 1},
        {"a polygon with M values", MainFile({test::ZMRecord(square, 25, {0, 1, 0, 0, 1, 1})}), {}, 1},
        {"a multipatch of a strip, a fan, rings and a part type of no meaning",
         MainFile({test::MultiPatchRecord(1, {0, 4, 8, 12, 15}, {0, 1, 2, 3, 9}, eighteen), square}), {}, 2},
        {"a multipatch without its Z values", MainFile({test::MultiPatchRecord(1, {0}, {0}, six, false), square}),
         {K::ZValuesNotNeeded}, 1},
        {"multipatch part starts out of order", MainFile({test::MultiPatchRecord(1, {3, 1, 4}, {5, 0, 1}, six)}),
         {K::MultipatchPartsSkipped}, 1},
        {"a multipatch part past its points", MainFile({test::MultiPatchRecord(1, {0, 2}, {1, 5}, {{0, 0}, {1, 0}})}),
         {K::MultipatchPartsSkipped}, 1},
        {"a multipatch part of no points", MainFile({test::MultiPatchRecord(1, {0, 0, 3}, {2, 1, 0}, six)}),
         {K::MultipatchPartsSkipped}, 1},
        {"a coordinate whose product rounds twice", MainFile({test::PointRecord(1, {1118650745009.433, 0})}),
         {K::ExtendedPrecisionProduct}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Comparison result = CompareMainFile(std::as_bytes(std::span(c.file)));
        EXPECT_EQ(result.finding, "");
        // The sets must be equal, so a case fails when an expected difference no longer appears as
        // well as when another one joins it.
        EXPECT_EQ(result.known, c.known) << Known(result);
        EXPECT_EQ(result.compared, c.compared);
    }
}

TEST(KnownDifferences, Tables)
{
    using test::DbfField;
    using test::DbfTable;
    // The widths 6, 8, 8 and 1 plus the deletion flag make records of 24 bytes, so the case that
    // sets a record length of 20 leaves too little room for the fields.
    DbfTable sound({DbfField("NAME", 'C', 6), DbfField("AREA", 'N', 8, 3), DbfField("SEEN", 'D', 8),
                    DbfField("OK", 'L', 1)});
    // A row begins with its deletion flag. The third one swaps that byte for an asterisk, which
    // marks the record as deleted without moving its fields.
    sound.records = {sound.Row({"  ab", "  12.500", "20100801", "T"}), sound.Row({"x\0y", "\0 1", "2010  01", "t"}),
                     "*" + sound.Row({"gone", "-1", "", "?"}).substr(1)};
    // Changes a copy, so no case sees another's change. The rows are already laid out by then: a
    // new field name or decimal count alters the description of the fields and leaves the record
    // text as it was.
    const auto variant = [&](auto change) {
        DbfTable t = sound;
        change(t);
        return t.Bytes();
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::set<KnownDifference> known;
        // Cells compared: three records of four fields give 12, the deleted record included. The
        // cases that expect 0 stop before any cell is compared.
        long compared;
    };
    const Case cases[] = {
        {"a sound table with a deleted record", sound.Bytes(), {}, 12},
        {"records longer than 10000 bytes", variant([](DbfTable& t) { t.recordLength = 10001; }),
         {K::RecordLongerThan10000}, 0},
        {"a record length of 0", variant([](DbfTable& t) { t.recordLength = 0; }), {K::RecordLengthZero}, 0},
        {"fields wider than the record", variant([](DbfTable& t) { t.recordLength = 20; }),
         {K::FieldsWiderThanRecord}, 0},
        {"a header length of 32", variant([](DbfTable& t) { t.headerLength = 32; }), {K::HeaderLengthBelow33}, 0},
        {"a file that ends among the descriptors", [&] {
             std::vector<std::uint8_t> cut = sound.Bytes();
             // The header and each descriptor take 32 bytes, so the first descriptor ends at 64
             // and the cut falls 6 bytes into the second.
             cut.resize(70);
             return cut;
         }(),
         {K::DescriptorsCutShort}, 0},
        {"a header that declares no record", variant([](DbfTable& t) { t.recordCount = 0; }),
         {K::FirstRecordUndeclared}, 0},
        {"decimals on a text field", variant([](DbfTable& t) { t.fields[0].decimals = 2; }),
         {K::DecimalsOfOtherTypes}, 12},
        {"a record cut short after the last whole one", variant([](DbfTable& t) {
             // Three of the 24 bytes: the flag and two characters of the first field. The header
             // counts this record too, yet the case expects just the 12 cells of the three whole
             // ones.
             t.records.push_back(" ab");
             t.recordCount = 4;
             // Without the marker byte the file ends inside the record itself.
             t.endOfFileMarker = false;
         }),
         {}, 12},
        {"a field name ending in a space", variant([](DbfTable& t) { t.fields[0].name = "NAME "; }), {}, 12},
        {"an 11-byte field name ending in a space", variant([](DbfTable& t) { t.fields[0].name = "NAME567890 "; }),
         {K::NameAfterZeroByte}, 12},
        {"a zero byte inside a field name", variant([](DbfTable& t) { t.fields[0].name = std::string("NA\0ME", 5); }),
         {K::NameAfterZeroByte}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Comparison result = CompareTable(std::as_bytes(std::span(c.file)));
        // A finding is a disagreement that has no name among the known differences, so it must be
        // empty even where differences are expected.
        EXPECT_EQ(result.finding, "");
        EXPECT_EQ(result.known, c.known) << Known(result);
        EXPECT_EQ(result.compared, c.compared);
    }
}

} // namespace
} // namespace quenby::differential

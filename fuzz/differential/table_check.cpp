/*
 * Runs one table through three readers: Quenby's data set, Quenby's bare table reader and
 * shapelib. CompareTable goes from the coarse to the fine: acceptance, field descriptors, record
 * count, then the values, and each stage relies on the one before having matched or differed in a
 * listed way. A listed difference goes into result.known and the comparison goes on where it still
 * can; anything else fills result.finding and ends it. Expected texts are built from the raw
 * record bytes shapelib reads, and shapelib's own text serves as a second check.
 */
#include "table_check.h"

#include "shapelib_memory.h"

#include "dbf/byte_source.h"
#include "dbf/dbf.h"
#include "esri/dataset.h"
#include "esri/shapefile_sources.h"

#include <shapefil.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quenby::differential {

namespace {

// A main file of one null shape, so that the data set goes on to its table.
constexpr std::array<std::uint8_t, 112> NullShapeMainFile = [] {
    // A 100-byte file header, an 8-byte record header and 4 bytes of content make 112, which must
    // match the 56 words stated at byte 27. File code, lengths and record number are big-endian,
    // the version little-endian. The shape types at bytes 32 and 108 stay 0, the null shape.
    std::array<std::uint8_t, 112> bytes{};
    bytes[2] = 0x27, bytes[3] = 0x0a;      // file code 9994
    bytes[27] = 56;                        // length in 16-bit words
    bytes[28] = 0xe8, bytes[29] = 0x03;    // version 1000
    bytes[103] = 1;                        // record number 1
    bytes[107] = 2;                        // content: the shape type alone
    return bytes;
}();

// Little-endian, and unchecked: the caller must know that the four bytes from at on are there.
std::uint32_t U32At(std::span<const std::byte> b, std::size_t at)
{
    return std::to_integer<std::uint32_t>(b[at]) | std::to_integer<std::uint32_t>(b[at + 1]) << 8 |
           std::to_integer<std::uint32_t>(b[at + 2]) << 16 | std::to_integer<std::uint32_t>(b[at + 3]) << 24;
}
std::uint32_t U16At(std::span<const std::byte> b, std::size_t at)
{
    return std::to_integer<std::uint32_t>(b[at]) | std::to_integer<std::uint32_t>(b[at + 1]) << 8;
}

bool BlankOrZero(char c) { return c == ' ' || c == '\0'; }

// The part of the range the record holds, cut short at its end. An offset past the end gives an
// empty view, where substr alone would throw.
std::string_view Clip(std::string_view record, std::size_t offset, std::size_t length)
{
    return offset < record.size() ? record.substr(offset, length) : std::string_view{};
}

// One part of a date as the platform's text-to-integer conversion reads it: up to a zero byte,
// leading spaces, an optional sign, then digits and nothing else.
std::optional<long> DatePart(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return std::nullopt;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+')
        ++i;
    if (i == text.size())
        return std::nullopt;
    long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// Turns YYYYMMDD into MM/DD/YYYY, so 20240305 gives 03/05/2024. Each part that is no number falls
// back on its own: an empty field gives 12/22/2005, and 2024 followed by four spaces gives
// 12/22/2024.
std::string DateText(std::string_view bytes)
{
    const auto part = [&](std::size_t at, std::size_t n, long fallback) {
        const long v = DatePart(at < bytes.size() ? bytes.substr(at, n) : std::string_view{}).value_or(fallback);
        // Keeps the low 16 bits, so a month of -1 comes out as 65535. With no part above five
        // digits, the text fits its 32 bytes.
        return static_cast<unsigned>(static_cast<unsigned long>(v) & 0xffffu);
    };
    char text[32];
    const unsigned year = part(0, 4, 2005), month = part(4, 2, 12), day = part(6, 2, 22);
    std::snprintf(text, sizeof text, "%2.2u/%2.2u/%4.4u", month, day, year);
    return text;
}

// The text Quenby's table reader makes of a field of record (deletion flag included).
std::string FieldText(std::string_view record, std::size_t offset, std::size_t length, char type)
{
    std::string_view field = Clip(record, offset, length);
    // Character fields lose blanks and zero bytes at the end, numbers at the front: in an N field,
    // two spaces, 12 and a space become 12 and a space.
    switch (type) {
    case 'C':
        while (!field.empty() && BlankOrZero(field.back()))
            field.remove_suffix(1);
        return std::string(field);
    case 'N':
    case 'F':
        while (!field.empty() && BlankOrZero(field.front()))
            field.remove_prefix(1);
        return std::string(field);
    case 'L':
        return offset < record.size() && record[offset] == 'T' ? "TRUE" : "FALSE";
    case 'D':
        // Takes 8 bytes whatever the field's length, so a shorter field reads on into the bytes
        // that follow it in the record.
        return DateText(Clip(record, offset, 8));
    default:
        return {};
    }
}

std::string_view TrimSpaces(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// A field name as shapelib gives it from the 11 name bytes of its descriptor (Quenby's name
// filled up with zero bytes): up to the first zero byte, and spaces dropped from the end of
// the 11 bytes (never the first), which reach a name only when it fills all of them.
std::string ShapelibName(const std::string& quenbyName)
{
    // NAME and seven spaces fill all 11 bytes and become NAME, while AB and one space has a zero
    // byte at index 10 and keeps its space.
    std::string bytes = quenbyName;
    bytes.resize(11, '\0');
    for (std::size_t i = 10; i > 0 && bytes[i] == ' '; --i)
        bytes[i] = '\0';
    return bytes.substr(0, bytes.find('\0'));
}

struct DbfCloser {
    void operator()(DBFInfo* h) const { DBFClose(h); }
};
using Table = std::unique_ptr<DBFInfo, DbfCloser>;

std::string Printable(std::string_view s)
{
    std::string out = "\"";
    for (const char c : s) {
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            out += c;
        } else {
            char hex[8];
            // The cast keeps a byte above 127 from being widened as a negative number: 0xe9 prints
            // as \xe9.
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            out += hex;
        }
    }
    return out + "\"";
}

// Why shapelib may refuse a table Quenby reads; nullopt for no known reason.
std::optional<KnownDifference> RefusalReason(std::span<const std::byte> table)
{
    // Bytes 8 to 11 are read without a size check; CompareTable asks for a reason only after
    // Quenby has accepted the header. The first reason that fits is given.
    const std::uint32_t headerLength = U16At(table, 8);
    const std::uint32_t recordLength = U16At(table, 10);
    if (recordLength == 0)
        return KnownDifference::RecordLengthZero;
    if (headerLength <= 32)
        return KnownDifference::HeaderLengthBelow33;
    // Must come before the walk over the descriptors, whose only bound is the header length.
    if (table.size() < headerLength)
        return KnownDifference::DescriptorsCutShort;
    // Starts at 1 for the deletion flag. Two fields of 10 and 5 bytes make 16, so a record length
    // of 15 is too small.
    std::uint32_t width = 1;
    for (std::size_t at = 32; at + 32 <= headerLength; at += 32) {
        if (std::to_integer<int>(table[at]) == 0x0d)
            break;
        width += std::to_integer<std::uint32_t>(table[at + 16]);
    }
    if (width > recordLength)
        return KnownDifference::FieldsWiderThanRecord;
    return std::nullopt;
}

} // namespace

Comparison CompareTable(std::span<const std::byte> table)
{
    Comparison result;
    const TESRIDataSet dataSet("input.shp",
                               ShapefileBytes(std::as_bytes(std::span(NullShapeMainFile)), table));
    std::unique_ptr<TDBF> header;
    // The bare reader is needed for the fields' lengths and decimals later on. Any standard
    // exception from it counts as refusing the header and leaves the pointer null.
    try {
        header = std::make_unique<TDBF>(std::make_unique<MemoryByteSource>(table));
    } catch (const std::exception&) {
    }
    // Declared ahead of both shapelib handles, so that it is destroyed after they are closed.
    ShapelibMemoryFiles files({{"input.dbf", table}});
    const Table shapelib(DBFOpenLL("input.dbf", "rb", files.Hooks()));

    const bool quenbyReads = dataSet.HasAttributes();
    if (quenbyReads != (header != nullptr)) {
        result.finding = "the data set and the table reader disagree on whether the header is sound";
        return result;
    }
    if (!quenbyReads) {
        if (shapelib) {
            // The size test comes first because U16At does not check. A record length of 10001 is
            // a known difference, 10000 a finding.
            if (table.size() >= 32 && U16At(table, 10) > 10000)
                result.known.insert(KnownDifference::RecordLongerThan10000);
            else
                result.finding = "shapelib reads a table whose header Quenby refuses";
        }
        return result;
    }
    if (!shapelib) {
        if (const std::optional<KnownDifference> reason = RefusalReason(table))
            result.known.insert(*reason);
        else
            result.finding = "shapelib refuses a table Quenby reads";
        return result;
    }

    const TESRIAttributes& columns = *dataSet.Attributes();
    std::ostringstream fail;
    const int fieldCount = DBFGetFieldCount(shapelib.get());
    if (columns.Count() != fieldCount) {
        fail << "Quenby reads " << columns.Count() << " fields, shapelib " << fieldCount;
        result.finding = fail.str();
        return result;
    }
    for (int f = 0; f < fieldCount; ++f) {
        const TESRIAttribute& column = *columns.GetAttribute(f);
        const TDBFFieldInfo info = header->GetFieldInfo(f);
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(shapelib.get(), f, name, &width, &decimals);
        const char type = DBFGetNativeFieldType(shapelib.get(), f);
        // Names are compared in shapelib's form; a name that this form changes is noted as known
        // rather than reported.
        const std::string quenbyName = ShapelibName(column.Name);
        if (quenbyName != column.Name)
            result.known.insert(KnownDifference::NameAfterZeroByte);
        if (quenbyName != name || column.FieldType != type || info.Length != width) {
            fail << "field " << f << ": Quenby " << Printable(column.Name) << " " << Printable({&column.FieldType, 1})
                 << " length " << info.Length << ", shapelib " << Printable(name) << " " << Printable({&type, 1})
                 << " length " << width;
            break;
        }
        if (info.Decimals != decimals) {
            // Quenby's 2 against shapelib's 0 is a known difference for a C field but a finding
            // for an N field.
            if (type != 'N' && type != 'F' && decimals == 0) {
                result.known.insert(KnownDifference::DecimalsOfOtherTypes);
            } else {
                fail << "field " << f << ": Quenby's decimals " << info.Decimals << ", shapelib's " << decimals;
                break;
            }
        }
    }
    // Both breaks above end here. With no fields there is no column to take a record count or
    // values from, so that case returns with no finding.
    if (!fail.str().empty() || fieldCount == 0) {
        result.finding = fail.str();
        return result;
    }

    // The records shapelib delivers: up to the declared count while the file holds them. Each
    // is copied at once: a read that fails leaves the part it got in shapelib's buffer of the
    // record read before, which shapelib then hands out again as that record.
    const int declared = DBFGetRecordCount(shapelib.get());
    const std::size_t recordLength = static_cast<std::size_t>(shapelib->nRecordLength);
    std::vector<std::string> records;
    while (static_cast<int>(records.size()) < declared) {
        const char* tuple = DBFReadTuple(shapelib.get(), static_cast<int>(records.size()));
        if (!tuple)
            break;
        // The length is passed because a record may contain zero bytes.
        records.emplace_back(tuple, recordLength);
    }
    const int delivered = static_cast<int>(records.size());
    const int quenbyCount = columns.GetAttribute(0)->Count();
    if (quenbyCount != delivered) {
        const std::uint32_t declaredInFile = U32At(table, 4);
        const std::uint32_t headerLength = U16At(table, 8), recordLength = U16At(table, 10);
        // Whole records behind the header: 165 bytes with a header of 65 and records of 20 give 5.
        const std::uint64_t available = table.size() > headerLength ? (table.size() - headerLength) / recordLength : 0;
        if (declaredInFile == 0 && delivered == 0 && quenbyCount == 1) {
            result.known.insert(KnownDifference::FirstRecordUndeclared);
        } else if (declaredInFile >= 0x80000000u &&
                   static_cast<std::uint64_t>(quenbyCount) == std::min<std::uint64_t>(declaredInFile, available)) {
            // Quenby's count is the declared one taken as unsigned, cut to what the file holds:
            // 0x80000002 declared with room for 3 gives 3. The records both deliver are still
            // compared.
            result.known.insert(KnownDifference::RecordCountTopBit);
        } else {
            fail << "Quenby delivers " << quenbyCount << " records, shapelib " << delivered;
            result.finding = fail.str();
            return result;
        }
    }

    // shapelib's texts from a table opened afresh, whose buffer no failed read has touched.
    const Table texts(DBFOpenLL("input.dbf", "rb", files.Hooks()));
    for (int r = 0; r < std::min(quenbyCount, delivered); ++r) {
        const std::string& record = records[static_cast<std::size_t>(r)];
        for (int f = 0; f < fieldCount; ++f) {
            const TESRIAttribute& column = *columns.GetAttribute(f);
            const auto offset = static_cast<std::size_t>(shapelib->panFieldOffset[f]);
            const auto length = static_cast<std::size_t>(shapelib->panFieldSize[f]);
            const char type = shapelib->pachFieldType[f];
            const std::string quenby = column.ValueText(r);
            const std::string expected = FieldText(record, offset, length, type);
            ++result.compared;
            if (quenby != expected) {
                fail << "record " << r << " field " << f << ": Quenby " << Printable(quenby) << ", the bytes shapelib reads "
                     << Printable(Clip(record, offset, length)) << " make " << Printable(expected);
                result.finding = fail.str();
                return result;
            }
            // shapelib's own text, where it holds the whole field: trimmed at both ends.
            const std::string_view bytes = Clip(record, offset, length);
            const char* shapelibText = DBFReadStringAttribute(texts.get(), r, f);
            if (!shapelibText) {
                fail << "record " << r << " field " << f << ": shapelib has no text";
                result.finding = fail.str();
                return result;
            }
            const std::string_view text = shapelibText;
            // Stays true where shapelib's text cannot stand for the field; the raw bytes have then
            // been the only check. A zero byte would end the C string early, so C, N and F fields
            // with one are left out. A date must have 8 bytes without blanks or zeros and is
            // rendered again from shapelib's text. A logical is compared by its first letter
            // alone.
            bool same = true;
            if ((type == 'C' || type == 'N' || type == 'F') && bytes.find('\0') == std::string_view::npos)
                same = TrimSpaces(quenby) == text;
            else if (type == 'D' && length == 8 && bytes.find_first_of(std::string_view(" \0", 2)) == std::string_view::npos)
                same = DateText(text) == quenby;
            else if (type == 'L' && length >= 1 && !BlankOrZero(bytes[0]))
                same = (text.substr(0, 1) == "T") == (quenby == "TRUE");
            if (!same) {
                fail << "record " << r << " field " << f << ": Quenby " << Printable(quenby) << ", shapelib "
                     << Printable(text);
                result.finding = fail.str();
                return result;
            }
        }
    }
    return result;
}

} // namespace quenby::differential

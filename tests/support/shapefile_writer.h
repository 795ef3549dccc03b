#pragma once

#include "support/fixture_files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quenby::test {

// A coordinate of the main file.
struct XY {
    double X = 0;
    double Y = 0;
};

// A coordinate of the main file that becomes exactly units map units.
inline double Units(std::int64_t units)
{
    return static_cast<double>(units) / 1e6;
}

// ---- main files, record by record ----

// The 100-byte header of a main file; the reader keeps it without looking at it.
Bytes ShpHeader(std::int32_t shapeType = 5);
// A record header whose content length counts the body's 16-bit words.
Bytes RecordHeader(std::int32_t recNo, std::size_t bodyBytes);
Bytes NullRecord(std::int32_t recNo);
Bytes PointRecord(std::int32_t recNo, XY p);
// box: Xmin, Ymin, Xmax, Ymax. shapeType 5 for a polygon, 3 for a polyline.
Bytes PolyRecord(std::int32_t recNo, std::int32_t shapeType, const std::vector<double>& box,
                 const std::vector<std::int32_t>& parts, const std::vector<XY>& points);
// A one-part polygon with the box 0, 0, 1, 1.
Bytes PolygonRecord(std::int32_t recNo, const std::vector<XY>& points);
Bytes MultiPointRecord(std::int32_t recNo, const std::vector<XY>& points);
// A record of a shape type the reader passes over, with bodyBytes bytes after its shape type.
Bytes OtherRecord(std::int32_t recNo, std::int32_t shapeType, std::size_t bodyBytes);
// plainRecord turned into one with Z or M values: its shape type replaced by shapeType and the
// doubles of zm (the Z range and values, the M range and values, as the type has them) written
// after its body; the content length counts them.
Bytes ZMRecord(const Bytes& plainRecord, std::int32_t shapeType, const std::vector<double>& zm);
// A multipatch record with the box 0, 0, 9, 9: parts of the given types over points (x, y),
// followed by the Z range and a Z value of each point unless zValues is false.
Bytes MultiPatchRecord(std::int32_t recNo, const std::vector<std::int32_t>& starts,
                       const std::vector<std::int32_t>& types, const std::vector<XY>& points, bool zValues = true);

// A main file built shape by shape, records numbered from 1, each box the bounds of its points
// unless one is given.
class MainFileBuilder {
public:
    MainFileBuilder& Polygon(const std::vector<std::int32_t>& parts, const std::vector<XY>& points,
                             std::optional<std::vector<double>> box = std::nullopt);
    MainFileBuilder& Polyline(const std::vector<std::int32_t>& parts, const std::vector<XY>& points,
                              std::optional<std::vector<double>> box = std::nullopt);
    MainFileBuilder& Point(XY point);
    MainFileBuilder& MultiPoint(const std::vector<XY>& points);
    MainFileBuilder& Null();
    // Header and records.
    std::vector<std::uint8_t> Bytes() const;

private:
    MainFileBuilder& Poly(std::int32_t type, const std::vector<std::int32_t>& parts, const std::vector<XY>& points,
                          std::optional<std::vector<double>> box);

    test::Bytes records_;
    std::int32_t recNo_ = 0;
};

// ---- dBase tables ----

struct DbfField {
    DbfField(std::string name, char type, std::uint8_t length, std::uint8_t decimals = 0)
        : name(std::move(name)), type(type), length(length), decimals(decimals) {}

    std::string name; // up to 11 bytes, filled up with zero bytes
    char type;
    std::uint8_t length;
    std::uint8_t decimals;
};

// A dBase table file built field by field. Unset counts and lengths are derived from the
// fields and records; set them to write a header that disagrees with the data.
struct DbfTable {
    explicit DbfTable(std::vector<DbfField> fields = {}) : fields(std::move(fields)) {}

    std::vector<DbfField> fields;
    std::vector<std::string> records; // whole records, deletion flag included
    std::uint8_t languageDriver = 0x57;
    std::optional<std::uint32_t> recordCount;
    std::optional<std::uint16_t> recordLength;
    std::optional<std::uint16_t> headerLength;
    bool terminator = true;
    bool endOfFileMarker = true;

    std::uint16_t DerivedRecordLength() const;
    // A record that is not deleted, with each value padded with spaces to its field's length.
    std::string Row(const std::vector<std::string>& values) const;
    std::vector<std::uint8_t> Bytes() const;
};

// A table with the given fields, records (one text per field, padded with blanks) and
// language-driver byte.
std::vector<std::uint8_t> DbfFile(const std::vector<DbfField>& fields,
                                  const std::vector<std::vector<std::string>>& records, std::uint8_t languageDriver = 0);

} // namespace quenby::test

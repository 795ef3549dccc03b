/*
 * Writes the bytes of shapefile main files and dBASE tables for tests. Free functions make single
 * records, each with its own header; MainFileBuilder numbers and collects them, and puts the file
 * header in front when its bytes are asked for. DbfTable does the same for tables, deriving
 * lengths and counts unless the test sets them. Boxes, types and counts are written as given, so a
 * test can also make files that contradict themselves.
 */
#include "support/shapefile_writer.h"

namespace quenby::test {

namespace {

// Returns least X, least Y, greatest X, greatest Y, the order in which a record stores its box.
// The first point replaces the starting zeros, so they stay only when there are no points.
std::vector<double> BoundsOf(const std::vector<XY>& points)
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const XY& p = points[i];
        if (i == 0 || p.X < minX) minX = p.X;
        if (i == 0 || p.Y < minY) minY = p.Y;
        if (i == 0 || p.X > maxX) maxX = p.X;
        if (i == 0 || p.Y > maxY) maxY = p.Y;
    }
    return {minX, minY, maxX, maxY};
}

} // namespace

Bytes ShpHeader(std::int32_t shapeType)
{
    Bytes b;
    // 100 bytes in all: 4 + 20 + 4 + 4 + 4 + 64. The zero after the gap is the file length at
    // offset 24, which MainFileBuilder::Bytes fills in later.
    b.I32BE(9994).Repeat(0, 20).I32BE(0).I32LE(1000).I32LE(shapeType).Repeat(0, 64);
    return b;
}

Bytes RecordHeader(std::int32_t recNo, std::size_t bodyBytes)
{
    Bytes b;
    // The length counts 16-bit words and leaves out these 8 header bytes: a point's body of 20
    // bytes is written as 10.
    b.I32BE(recNo).I32BE(static_cast<std::int32_t>(bodyBytes / 2));
    return b;
}

Bytes NullRecord(std::int32_t recNo)
{
    Bytes b = RecordHeader(recNo, 4);
    b.I32LE(0);
    return b;
}

Bytes PointRecord(std::int32_t recNo, XY p)
{
    Bytes b = RecordHeader(recNo, 20);
    b.I32LE(1).F64LE(p.X).F64LE(p.Y);
    return b;
}

Bytes PolyRecord(std::int32_t recNo, std::int32_t shapeType, const std::vector<double>& box,
                 const std::vector<std::int32_t>& parts, const std::vector<XY>& points)
{
    // 44 is the type (4), the box (32) and the two counts (8). One part with five points gives 44
    // + 4 + 80 = 128 bytes, or 64 words. The box must hold exactly four values for this length to
    // be true.
    Bytes b = RecordHeader(recNo, 44 + 4 * parts.size() + 16 * points.size());
    b.I32LE(shapeType);
    for (double v : box)
        b.F64LE(v);
    b.I32LE(static_cast<std::int32_t>(parts.size())).I32LE(static_cast<std::int32_t>(points.size()));
    for (std::int32_t part : parts)
        b.I32LE(part);
    for (const XY& p : points)
        b.F64LE(p.X).F64LE(p.Y);
    return b;
}

Bytes PolygonRecord(std::int32_t recNo, const std::vector<XY>& points)
{
    // The box is 0..1 both ways whatever the points are.
    return PolyRecord(recNo, 5, {0, 0, 1, 1}, {0}, points);
}

Bytes MultiPointRecord(std::int32_t recNo, const std::vector<XY>& points)
{
    // 40 is the type (4), the box (32) and the point count (4); this kind has no parts.
    Bytes b = RecordHeader(recNo, 40 + 16 * points.size());
    b.I32LE(8);
    for (double v : BoundsOf(points))
        b.F64LE(v);
    b.I32LE(static_cast<std::int32_t>(points.size()));
    for (const XY& p : points)
        b.F64LE(p.X).F64LE(p.Y);
    return b;
}

Bytes OtherRecord(std::int32_t recNo, std::int32_t shapeType, std::size_t bodyBytes)
{
    // Here bodyBytes leaves out the 4 bytes of the type, unlike the parameter of RecordHeader, so
    // they are added.
    Bytes b = RecordHeader(recNo, 4 + bodyBytes);
    b.I32LE(shapeType).Repeat(0x41, bodyBytes);
    return b;
}

Bytes ZMRecord(const Bytes& plainRecord, std::int32_t shapeType, const std::vector<double>& zm)
{
    Bytes body;
    body.I32LE(shapeType);
    const std::vector<std::uint8_t>& plain = plainRecord.Data();
    // Skips the 8 header bytes and the 4 of the old type, keeping the rest of the plain record.
    // Below, only the record number is taken from the old header, and the length is worked out
    // anew: a point with two more values has 20 + 16 = 36 bytes, or 18 words.
    body.Append({plain.begin() + 12, plain.end()});
    for (double v : zm)
        body.F64LE(v);
    Bytes b;
    b.Append({plain.begin(), plain.begin() + 4}).I32BE(static_cast<std::int32_t>(body.Size() / 2)).Append(body);
    return b;
}

Bytes MultiPatchRecord(std::int32_t recNo, const std::vector<std::int32_t>& starts,
                       const std::vector<std::int32_t>& types, const std::vector<XY>& points, bool zValues)
{
    Bytes body;
    body.I32LE(31).F64LE(0).F64LE(0).F64LE(9).F64LE(9);
    body.I32LE(static_cast<std::int32_t>(starts.size())).I32LE(static_cast<std::int32_t>(points.size()));
    for (std::int32_t s : starts)
        body.I32LE(s);
    for (std::int32_t t : types)
        body.I32LE(t);
    for (const XY& p : points)
        body.F64LE(p.X).F64LE(p.Y);
    if (zValues) {
        // The range of Z comes first, then one Z for each point.
        body.F64LE(0).F64LE(5);
        for (std::size_t i = 0; i < points.size(); ++i)
            body.F64LE(5);
    }
    // The body is built before its header so that its size can be measured, with or without Z
    // values.
    Bytes record = RecordHeader(recNo, body.Size());
    record.Append(body);
    return record;
}

MainFileBuilder& MainFileBuilder::Poly(std::int32_t type, const std::vector<std::int32_t>& parts,
                                       const std::vector<XY>& points, std::optional<std::vector<double>> box)
{
    // The number goes up with each record added, so records are numbered in the order of the
    // calls. A box from the caller is stored unchecked; without one it is computed from the
    // points.
    records_.Append(PolyRecord(++recNo_, type, box ? *box : BoundsOf(points), parts, points));
    return *this;
}

MainFileBuilder& MainFileBuilder::Polygon(const std::vector<std::int32_t>& parts, const std::vector<XY>& points,
                                          std::optional<std::vector<double>> box)
{
    return Poly(5, parts, points, std::move(box));
}

MainFileBuilder& MainFileBuilder::Polyline(const std::vector<std::int32_t>& parts, const std::vector<XY>& points,
                                           std::optional<std::vector<double>> box)
{
    return Poly(3, parts, points, std::move(box));
}

MainFileBuilder& MainFileBuilder::Point(XY point)
{
    records_.Append(PointRecord(++recNo_, point));
    return *this;
}

MainFileBuilder& MainFileBuilder::MultiPoint(const std::vector<XY>& points)
{
    records_.Append(MultiPointRecord(++recNo_, points));
    return *this;
}

MainFileBuilder& MainFileBuilder::Null()
{
    records_.Append(NullRecord(++recNo_));
    return *this;
}

std::vector<std::uint8_t> MainFileBuilder::Bytes() const
{
    std::vector<std::uint8_t> file = ShpHeader(5).Data();
    // Counts header and records together, though the records are appended only after the length is
    // set: 100 bytes and one point record of 28 give 64 words.
    const auto words = static_cast<std::uint32_t>((file.size() + records_.Size()) / 2);
    for (int i = 0; i < 4; ++i) // the file length in 16-bit words, big-endian, at offset 24
        file[24 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(words >> (24 - 8 * i));
    file.insert(file.end(), records_.Data().begin(), records_.Data().end());
    return file;
}

std::uint16_t DbfTable::DerivedRecordLength() const
{
    // Starts at 1 for the deletion mark before the fields: fields of 10 and 5 make a record of 16.
    std::uint16_t length = 1;
    for (const DbfField& field : fields)
        length = static_cast<std::uint16_t>(length + field.length);
    return length;
}

std::string DbfTable::Row(const std::vector<std::string>& values) const
{
    std::string record = " ";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string value = i < values.size() ? values[i] : std::string();
        // Fills with blanks on the right or cuts to the field's width, so numbers must come
        // already aligned. Missing values become blanks, and values beyond the last field are
        // ignored.
        value.resize(fields[i].length, ' ');
        record += value;
    }
    return record;
}

std::vector<std::uint8_t> DbfTable::Bytes() const
{
    // 32 bytes, 32 more for each field and one for the terminator: two fields give 97.
    const auto derivedHeaderLength = static_cast<std::uint16_t>(32 + 32 * fields.size() + (terminator ? 1 : 0));
    // Inside this method plain Bytes means the method itself, so the builder's name needs its
    // namespace.
    test::Bytes bytes;
    bytes.U8(0x03).U8(124).U8(1).U8(1);
    // A count or length set by the test wins over the derived one, and nothing else in the file is
    // adapted to it.
    bytes.U32LE(recordCount.value_or(static_cast<std::uint32_t>(records.size())));
    bytes.U16LE(headerLength.value_or(derivedHeaderLength));
    bytes.U16LE(recordLength.value_or(DerivedRecordLength()));
    // The language driver lands at offset 29, after 12 bytes and 17 zeros; two more zeros complete
    // the first 32.
    bytes.Repeat(0, 17).U8(languageDriver).Repeat(0, 2);
    for (const DbfField& field : fields) {
        // Each descriptor takes 32 bytes: 11 + 1 + 4 + 1 + 1 + 14.
        bytes.Padded(field.name, 11).U8(static_cast<std::uint8_t>(field.type)).U32LE(0);
        bytes.U8(field.length).U8(field.decimals).Repeat(0, 14);
    }
    if (terminator)
        bytes.U8(0x0D);
    // Records go out as they are, without padding; Row gives them the derived length.
    for (const std::string& record : records)
        bytes.Text(record);
    if (endOfFileMarker)
        bytes.U8(0x1A);
    return bytes.Data();
}

std::vector<std::uint8_t> DbfFile(const std::vector<DbfField>& fields,
                                  const std::vector<std::vector<std::string>>& records, std::uint8_t languageDriver)
{
    DbfTable table(fields);
    table.languageDriver = languageDriver;
    for (const auto& values : records)
        table.records.push_back(table.Row(values));
    return table.Bytes();
}

} // namespace quenby::test

/*
 * Builds shapefile main files and dBase tables in memory, byte by byte, for tests to load. Each
 * shape method assembles its content and hands it to Record, which numbers it and appends it to a
 * shared buffer; Bytes then puts the file header in front, since the total length is known only at
 * that point. The methods return the builder so that calls can be chained, and record order is
 * call order.
 */
#include "shapefile_fixture.h"

namespace quenby::test {

namespace {

void Box(test::Bytes& out, const std::vector<XY>& points)
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const XY& p = points[i];
        // The first point seeds all four limits; starting from zero alone would pull the origin
        // into every box. Points (2, 3) and (5, 1) give 2, 1, 5, 3, and an empty list gives four
        // zeros.
        if (i == 0 || p.X < minX) minX = p.X;
        if (i == 0 || p.Y < minY) minY = p.Y;
        if (i == 0 || p.X > maxX) maxX = p.X;
        if (i == 0 || p.Y > maxY) maxY = p.Y;
    }
    out.F64LE(minX).F64LE(minY).F64LE(maxX).F64LE(maxY);
}

} // namespace

void MainFileBuilder::Record(const test::Bytes& content)
{
    // Numbers start at 1, and the length counts 16-bit words of content without this 8-byte record
    // header: a point has 4 + 16 = 20 bytes, so 10.
    records_.I32BE(++recNo_).I32BE(static_cast<std::int32_t>(content.Size() / 2)).Append(content);
}

// Each entry of parts is the index in points where that part starts. Points are written as given,
// so a caller who wants a closed ring must repeat its first point.
void MainFileBuilder::Poly(std::int32_t type, const std::vector<std::int32_t>& parts, const std::vector<XY>& points)
{
    test::Bytes content;
    content.I32LE(type);
    Box(content, points);
    content.I32LE(static_cast<std::int32_t>(parts.size())).I32LE(static_cast<std::int32_t>(points.size()));
    for (std::int32_t start : parts)
        content.I32LE(start);
    for (const XY& p : points)
        content.F64LE(p.X).F64LE(p.Y);
    Record(content);
}

MainFileBuilder& MainFileBuilder::Polygon(const std::vector<std::int32_t>& parts, const std::vector<XY>& points)
{
    Poly(5, parts, points);
    return *this;
}

MainFileBuilder& MainFileBuilder::Polyline(const std::vector<std::int32_t>& parts, const std::vector<XY>& points)
{
    Poly(3, parts, points);
    return *this;
}

MainFileBuilder& MainFileBuilder::Point(XY point)
{
    test::Bytes content;
    content.I32LE(1).F64LE(point.X).F64LE(point.Y);
    Record(content);
    return *this;
}

MainFileBuilder& MainFileBuilder::MultiPoint(const std::vector<XY>& points)
{
    test::Bytes content;
    content.I32LE(8);
    Box(content, points);
    content.I32LE(static_cast<std::int32_t>(points.size()));
    for (const XY& p : points)
        content.F64LE(p.X).F64LE(p.Y);
    Record(content);
    return *this;
}

MainFileBuilder& MainFileBuilder::Null()
{
    test::Bytes content;
    content.I32LE(0);
    Record(content);
    return *this;
}

std::vector<std::uint8_t> MainFileBuilder::Bytes() const
{
    test::Bytes file;
    // The length is in 16-bit words and includes the 100-byte header: one null record takes 8 + 4
    // bytes, so (100 + 12) / 2 = 56.
    const auto words = static_cast<std::int32_t>((100 + records_.Size()) / 2);
    file.I32BE(9994).Repeat(0, 20).I32BE(words).I32LE(1000).I32LE(5).Repeat(0, 64);
    file.Append(records_.Data());
    return file.Data();
}

std::vector<std::uint8_t> DbfFile(const std::vector<DbfField>& fields, const std::vector<std::vector<std::string>>& records,
                                  std::uint8_t languageDriver)
{
    // Starts at 1 for the deletion flag in front of each record; fields of 12 and 5 give 18.
    std::uint16_t recordLength = 1;
    for (const DbfField& f : fields)
        recordLength = static_cast<std::uint16_t>(recordLength + f.Length);
    // A 32-byte header, 32 bytes per field and the terminator 0x0D: 97 for two fields.
    const auto headerLength = static_cast<std::uint16_t>(32 + 32 * fields.size() + 1);

    test::Bytes file;
    file.U8(3).U8(124).U8(1).U8(1).U32LE(static_cast<std::uint32_t>(records.size()));
    file.U16LE(headerLength).U16LE(recordLength).Repeat(0, 17).U8(languageDriver).Repeat(0, 2);
    for (const DbfField& f : fields)
        file.Padded(f.Name, 11).U8(static_cast<std::uint8_t>(f.Type)).U32LE(0).U8(f.Length).U8(0).Repeat(0, 14);
    file.U8(0x0D);
    for (const auto& record : records) {
        file.U8(' ');
        // A record with too few texts gets blank fields, so that all records keep the declared
        // length.
        for (std::size_t i = 0; i < fields.size(); ++i)
            file.Padded(i < record.size() ? record[i] : std::string(), fields[i].Length, ' ');
    }
    file.U8(0x1A);
    return file.Data();
}

} // namespace quenby::test

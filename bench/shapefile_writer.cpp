/*
 * Writes a shapefile's geometry, index and table side by side as a stream, without keeping earlier
 * records in memory. The constructor reserves the headers with zeros, each added shape goes to the
 * geometry file and the index, and each row goes to the table. Box, sizes and counts grow along
 * the way, and Finish goes back to fill in the headers. Add one row per shape, in the same order,
 * and call Finish once at the end.
 */
#include "shapefile_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quenby::bench {
namespace {

void PutI32LE(unsigned char* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

// Record headers and index entries are big-endian while the shape contents are little-endian, so
// both forms are needed.
void PutI32BE(unsigned char* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * (3 - i)));
}

void PutF64(unsigned char* p, double v) { std::memcpy(p, &v, 8); }

std::FILE* OpenForWriting(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    // The buffer must be set before the first write. At 4 MiB it gathers the many small records
    // into few system calls.
    std::setvbuf(f, nullptr, _IOFBF, 4 << 20);
    return f;
}

} // namespace

ShapefileWriter::ShapefileWriter(const std::string& basePath, std::int32_t shapeType, std::vector<Field> fields)
    : shapeType_(shapeType), fields_(std::move(fields))
{
    shp_ = OpenForWriting(basePath + ".shp");
    dbf_ = OpenForWriting(basePath + ".dbf");
    shx_ = OpenForWriting(basePath + ".shx");
    unsigned char header[100] = {};
    WriteShp(header, sizeof header);
    if (std::fwrite(header, 1, sizeof header, shx_) != sizeof header)
        throw std::runtime_error("write failed");

    for (const Field& f : fields_)
        recordLength_ = static_cast<std::uint16_t>(recordLength_ + f.length);
    unsigned char dbfHeader[32] = {};
    WriteDbf(dbfHeader, sizeof dbfHeader);
    for (const Field& f : fields_) {
        unsigned char d[32] = {};
        // At most 10 of the name's 11 bytes are filled, so a zero always ends it.
        std::memcpy(d, f.name.data(), std::min<std::size_t>(f.name.size(), 10));
        d[11] = static_cast<unsigned char>(f.type);
        d[16] = f.length;
        d[17] = f.decimals;
        WriteDbf(d, sizeof d);
    }
    // This byte ends the field descriptions and is the + 1 in Finish's header length.
    const unsigned char terminator = 0x0D;
    WriteDbf(&terminator, 1);
}

// Finish sets the pointers to null, so files are closed here only if it did not get that far.
ShapefileWriter::~ShapefileWriter()
{
    if (shp_)
        std::fclose(shp_);
    if (dbf_)
        std::fclose(dbf_);
    if (shx_)
        std::fclose(shx_);
}

// Offset and length are stored in 16-bit words: a record at byte 100 with 20 content bytes gives
// 50 and 10. The offset is capped so that the cast cannot turn it negative.
void ShapefileWriter::WriteShx(std::uint64_t offset, std::size_t contentBytes)
{
    unsigned char entry[8];
    PutI32BE(entry, static_cast<std::int32_t>(std::min<std::uint64_t>(offset / 2, 0x7FFFFFFF)));
    PutI32BE(entry + 4, static_cast<std::int32_t>(contentBytes / 2));
    if (std::fwrite(entry, 1, sizeof entry, shx_) != sizeof entry)
        throw std::runtime_error("write failed");
}

void ShapefileWriter::ExtendBox(double x, double y)
{
    // The first point sets all four sides, so the box's starting values never count as a point.
    if (boxEmpty_) {
        box_[0] = box_[2] = x;
        box_[1] = box_[3] = y;
        boxEmpty_ = false;
        return;
    }
    box_[0] = std::min(box_[0], x);
    box_[1] = std::min(box_[1], y);
    box_[2] = std::max(box_[2], x);
    box_[3] = std::max(box_[3], y);
}

void ShapefileWriter::WriteShp(const void* data, std::size_t n)
{
    if (std::fwrite(data, 1, n, shp_) != n)
        throw std::runtime_error("write failed");
}

void ShapefileWriter::WriteDbf(const void* data, std::size_t n)
{
    if (std::fwrite(data, 1, n, dbf_) != n)
        throw std::runtime_error("write failed");
}

void ShapefileWriter::AddPoly(const std::vector<std::int32_t>& parts, const std::vector<double>& points)
{
    AddPolyZM(parts, points, {}, {});
}

// Points are x, y pairs and there must be at least one; z and m are both empty or hold one value
// per point. The shape type comes from the constructor and must fit the choice.
void ShapefileWriter::AddPolyZM(const std::vector<std::int32_t>& parts, const std::vector<double>& points,
                                const std::vector<double>& z, const std::vector<double>& m)
{
    const std::size_t numPoints = points.size() / 2;
    const bool withZM = !z.empty();
    const std::size_t zmBytes = withZM ? 2 * (16 + 8 * numPoints) : 0;
    // One part and 10 points take 4 + 32 + 8 + 4 + 160 = 208 bytes, and Z and M add 2 * (16 + 80)
    // = 192 more.
    const std::size_t content = 4 + 32 + 8 + 4 * parts.size() + 16 * numPoints + zmBytes;
    scratch_.assign(8 + content, 0);
    unsigned char* p = scratch_.data();
    PutI32BE(p, ++recNo_);
    PutI32BE(p + 4, static_cast<std::int32_t>(content / 2));
    PutI32LE(p + 8, shapeType_);
    double box[4] = {points[0], points[1], points[0], points[1]};
    for (std::size_t i = 0; i < numPoints; ++i) {
        box[0] = std::min(box[0], points[2 * i]);
        box[1] = std::min(box[1], points[2 * i + 1]);
        box[2] = std::max(box[2], points[2 * i]);
        box[3] = std::max(box[3], points[2 * i + 1]);
    }
    for (int i = 0; i < 4; ++i)
        PutF64(p + 12 + 8 * i, box[i]);
    PutI32LE(p + 44, static_cast<std::int32_t>(parts.size()));
    PutI32LE(p + 48, static_cast<std::int32_t>(numPoints));
    // The part starts begin after the 8-byte record header, the type, the box and the two counts.
    unsigned char* q = p + 52;
    for (std::int32_t start : parts) {
        PutI32LE(q, start);
        q += 4;
    }
    std::memcpy(q, points.data(), 16 * numPoints);
    q += 16 * numPoints;
    if (withZM) {
        // Z comes before M, each as its minimum, its maximum and then the values.
        for (const std::vector<double>* values : {&z, &m}) {
            PutF64(q, *std::min_element(values->begin(), values->end()));
            PutF64(q + 8, *std::max_element(values->begin(), values->end()));
            std::memcpy(q + 16, values->data(), 8 * numPoints);
            q += 16 + 8 * numPoints;
        }
    }
    // Two opposite corners are enough to take in the whole shape.
    ExtendBox(box[0], box[1]);
    ExtendBox(box[2], box[3]);
    // shpBytes_ is still the offset where this record starts, so it is advanced only afterwards.
    WriteShx(shpBytes_, content);
    WriteShp(p, scratch_.size());
    shpBytes_ += scratch_.size();
}

void ShapefileWriter::AddPoint(double x, double y)
{
    unsigned char p[28];
    PutI32BE(p, ++recNo_);
    // The content is 20 bytes, the type and two doubles, which makes 10 words.
    PutI32BE(p + 4, 10);
    PutI32LE(p + 8, 1);
    PutF64(p + 12, x);
    PutF64(p + 20, y);
    ExtendBox(x, y);
    WriteShx(shpBytes_, 20);
    WriteShp(p, sizeof p);
    shpBytes_ += sizeof p;
}

void ShapefileWriter::AddRow(const std::vector<std::string>& values)
{
    // The blanks serve as padding and, in the first byte, mark the row as not deleted.
    scratch_.assign(recordLength_, ' ');
    std::size_t offset = 1;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field& f = fields_[i];
        // A missing value becomes an empty text and leaves its field blank; the reference keeps
        // the temporary string alive.
        const std::string& v = i < values.size() ? values[i] : std::string();
        // Longer values are cut to the field. In an 'N' field of length 10 at offset 25, "42" goes
        // to 25 + 10 - 2 = 33.
        const std::size_t n = std::min<std::size_t>(v.size(), f.length);
        // Numbers are right-aligned, texts left-aligned.
        const std::size_t at = f.type == 'N' ? offset + f.length - n : offset;
        std::memcpy(scratch_.data() + at, v.data(), n);
        offset += f.length;
    }
    WriteDbf(scratch_.data(), scratch_.size());
    ++rows_;
}

void ShapefileWriter::Finish()
{
    // The end mark must follow the last row, so it is written before the seek back to the header.
    const unsigned char eof = 0x1A;
    WriteDbf(&eof, 1);

    unsigned char header[100] = {};
    PutI32BE(header, 9994);
    PutI32BE(header + 24, static_cast<std::int32_t>(std::min<std::uint64_t>(shpBytes_ / 2, 0x7FFFFFFF)));
    PutI32LE(header + 28, 1000);
    PutI32LE(header + 32, shapeType_);
    for (int i = 0; i < 4; ++i)
        PutF64(header + 36 + 8 * i, box_[i]);
    std::fseek(shp_, 0, SEEK_SET);
    WriteShp(header, sizeof header);
    // The index's size is its current position, so it must be read before the seek. The same
    // header then serves both files, with only the length changed.
    const std::uint64_t shxBytes = static_cast<std::uint64_t>(std::ftell(shx_));
    PutI32BE(header + 24, static_cast<std::int32_t>(shxBytes / 2));
    std::fseek(shx_, 0, SEEK_SET);
    if (std::fwrite(header, 1, sizeof header, shx_) != sizeof header)
        throw std::runtime_error("write failed");

    unsigned char dbfHeader[32] = {};
    dbfHeader[0] = 0x03;
    // A fixed date keeps the output the same on every run.
    dbfHeader[1] = 126;
    dbfHeader[2] = 1;
    dbfHeader[3] = 1;
    PutI32LE(dbfHeader + 4, static_cast<std::int32_t>(rows_));
    // Four fields give 32 + 128 + 1 = 161 bytes. Only the first 32 are rewritten; the field
    // descriptions stay.
    const auto headerLength = static_cast<std::uint16_t>(32 + 32 * fields_.size() + 1);
    dbfHeader[8] = static_cast<unsigned char>(headerLength);
    dbfHeader[9] = static_cast<unsigned char>(headerLength >> 8);
    dbfHeader[10] = static_cast<unsigned char>(recordLength_);
    dbfHeader[11] = static_cast<unsigned char>(recordLength_ >> 8);
    dbfHeader[29] = 0x57;
    std::fseek(dbf_, 0, SEEK_SET);
    WriteDbf(dbfHeader, sizeof dbfHeader);

    std::fclose(shp_);
    std::fclose(dbf_);
    std::fclose(shx_);
    shp_ = dbf_ = shx_ = nullptr;
}

} // namespace quenby::bench

#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quenby::bench {

// Writes a shapefile main file (.shp), its index (.shx) and its table (.dbf) record by record through large
// buffers. Only what the benchmarks need: one shape type per file, C and N fields.
class ShapefileWriter {
public:
    struct Field {
        std::string name;
        char type;       // 'C' or 'N'
        std::uint8_t length;
        std::uint8_t decimals;
    };

    ShapefileWriter(const std::string& basePath, std::int32_t shapeType, std::vector<Field> fields);
    ~ShapefileWriter();

    // parts: start index of each part; points: x, y pairs.
    void AddPoly(const std::vector<std::int32_t>& parts, const std::vector<double>& points);
    // The same with one Z and one M value per point, written after the points with their ranges
    // (a PolyLineZ or PolygonZ file).
    void AddPolyZM(const std::vector<std::int32_t>& parts, const std::vector<double>& points,
                   const std::vector<double>& z, const std::vector<double>& m);
    void AddPoint(double x, double y);
    // One text per field, cut or padded to the field's length.
    void AddRow(const std::vector<std::string>& values);
    // Patches the headers' lengths and counts and closes both files.
    void Finish();

    std::uint64_t ShpBytes() const { return shpBytes_; }

private:
    void WriteShp(const void* data, std::size_t n);
    void WriteDbf(const void* data, std::size_t n);
    void WriteShx(std::uint64_t offset, std::size_t contentBytes);
    void ExtendBox(double x, double y);

    std::FILE* shp_ = nullptr;
    std::FILE* dbf_ = nullptr;
    std::FILE* shx_ = nullptr;
    std::int32_t shapeType_;
    std::vector<Field> fields_;
    std::uint16_t recordLength_ = 1;
    std::uint64_t shpBytes_ = 100;
    std::uint32_t rows_ = 0;
    std::int32_t recNo_ = 0;
    std::vector<unsigned char> scratch_;
    double box_[4] = {0, 0, 0, 0};
    bool boxEmpty_ = true;
};

} // namespace quenby::bench

#pragma once

#include "support/fixture_files.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quenby::test {

// A coordinate of the main file that becomes exactly units map units.
inline double Units(std::int64_t units)
{
    return static_cast<double>(units) / 1e6;
}

struct XY {
    double X = 0;
    double Y = 0;
};

// A main file built record by record (shape types 1, 3, 5, 8 and 0).
class MainFileBuilder {
public:
    MainFileBuilder& Polygon(const std::vector<std::int32_t>& parts, const std::vector<XY>& points);
    MainFileBuilder& Polyline(const std::vector<std::int32_t>& parts, const std::vector<XY>& points);
    MainFileBuilder& Point(XY point);
    MainFileBuilder& MultiPoint(const std::vector<XY>& points);
    MainFileBuilder& Null();
    // Header and records.
    std::vector<std::uint8_t> Bytes() const;

private:
    void Poly(std::int32_t type, const std::vector<std::int32_t>& parts, const std::vector<XY>& points);
    void Record(const test::Bytes& content);

    test::Bytes records_;
    std::int32_t recNo_ = 0;
};

struct DbfField {
    std::string Name;
    char Type = 'C';
    std::uint8_t Length = 10;
};

// A dBase table with the given fields, records (one text per field, padded with blanks) and
// language-driver byte.
std::vector<std::uint8_t> DbfFile(const std::vector<DbfField>& fields, const std::vector<std::vector<std::string>>& records,
                                  std::uint8_t languageDriver = 0);

} // namespace quenby::test

#pragma once

#include "support/memory_shapefile.h"
#include "support/shapefile_writer.h"

#include "view/document.h"

#include <memory>
#include <string>
#include <vector>

namespace quenby::test {

// One point per record with the given table in code page 1252.
inline std::unique_ptr<Document> TableDocument(const std::vector<DbfField>& fields,
                                               const std::vector<std::vector<std::string>>& rows)
{
    MainFileBuilder points;
    for (std::size_t i = 0; i < rows.size(); ++i)
        points.Point({static_cast<double>(i), 0});
    return std::make_unique<Document>(DataSetFromBytes(points.Bytes(), DbfFile(fields, rows, 0x57)));
}

// The same with one column.
inline std::unique_ptr<Document> ColumnDocument(const DbfField& field, const std::vector<std::string>& values)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string& value : values)
        rows.push_back({value});
    return TableDocument({field}, rows);
}

} // namespace quenby::test

#pragma once

#include "esri/dataset.h"
#include "esri/shapefile_sources.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenby::test {

// A data set read from files held in memory; a companion given as nullopt is absent.
// name stands for the main file's path in messages.
inline std::unique_ptr<TESRIDataSet> DataSetFromBytes(const std::vector<std::uint8_t>& main,
                                                      const std::optional<std::vector<std::uint8_t>>& table = std::nullopt,
                                                      const std::optional<std::string_view>& codePage = std::nullopt,
                                                      const std::string& name = "memory.shp")
{
    std::optional<std::span<const std::byte>> tableBytes;
    if (table)
        tableBytes = std::as_bytes(std::span(*table));
    std::optional<std::span<const std::byte>> codePageBytes;
    if (codePage)
        codePageBytes = std::as_bytes(std::span(codePage->data(), codePage->size()));
    const ShapefileBytes files(std::as_bytes(std::span(main)), tableBytes, codePageBytes);
    return std::make_unique<TESRIDataSet>(name, files);
}

} // namespace quenby::test

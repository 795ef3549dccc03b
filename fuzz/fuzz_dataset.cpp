// libFuzzer target: a main file, its table and its code-page file from one input, loaded as
// the viewer loads them, every cell rendered and decoded. Any crash, sanitizer report or
// exception other than the loader's own errors is a finding.
//
// Input layout: two little-endian 32-bit lengths (main file, table), then the main file's
// bytes, the table's bytes, and the rest as the code-page file.
#include "esri/errors.h"
#include "esri/shapefile_sources.h"
#include "view/document.h"

#include <cstdint>
#include <new>
#include <span>

namespace {

std::uint32_t Length(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    std::size_t shpSize = Length(data), dbfSize = Length(data + 4);
    data += 8;
    size -= 8;
    shpSize = shpSize < size ? shpSize : size;
    dbfSize = dbfSize < size - shpSize ? dbfSize : size - shpSize;
    const std::span<const std::byte> bytes = std::as_bytes(std::span(data, size));
    const quenby::ShapefileBytes files(bytes.first(shpSize), bytes.subspan(shpSize, dbfSize),
                                       bytes.subspan(shpSize + dbfSize));

    try {
        const quenby::Document document(std::make_unique<quenby::TESRIDataSet>("input.shp", files));
        for (int c = 0; c < document.GridColCount(); ++c)
            for (int r = 0; r < document.GridRowCount() && r < 10000; ++r)
                document.CellText(c, r);
    } catch (const quenby::EStructureError&) {
    } catch (const quenby::EInvalidOp&) {
    } catch (const quenby::EFOpenError&) {
    } catch (const quenby::EInOutError&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

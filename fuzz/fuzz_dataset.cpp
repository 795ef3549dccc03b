// libFuzzer target: a main file, its table and its code-page file from one input (the layout
// of fuzz_input.h), loaded as the viewer loads them, every cell rendered and decoded. Any
// crash, sanitizer report or exception other than the loader's own errors is a finding; so is
// std::bad_alloc, which is left to end the run: a file of the input's size never justifies
// running out of memory.
#include "fuzz_input.h"

#include "esri/load_errors.h"
#include "esri/shapefile_sources.h"
#include "view/document.h"

#include <cstdint>
#include <memory>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quenby::fuzz::ShapefileInput input;
    if (!quenby::fuzz::SplitShapefileInput(std::as_bytes(std::span(data, size)), input))
        return 0;
    const quenby::ShapefileBytes files(input.main, input.table, input.codePage);
    try {
        const quenby::Document document(std::make_unique<quenby::TESRIDataSet>("input.shp", files));
        qsizetype rendered = document.Title(QStringLiteral("input.shp")).size();
        for (int c = -1; c <= document.GridColCount(); ++c)
            for (int r = -1; r <= document.GridRowCount() && r < 10000; ++r)
                rendered += document.CellText(c, r).size();
        if (rendered < 0)
            return 1;
    } catch (const quenby::EStructureError&) {
    } catch (const quenby::EInvalidOp&) {
    }
    return 0;
}

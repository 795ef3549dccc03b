// libFuzzer target: a zip archive, every shapefile in it (the first four) loaded as the viewer
// loads it, every cell rendered and decoded, and every member (the first eight) read through
// front to back and whole. Any crash, sanitizer report or exception other than the loader's
// and the archive's own errors is a finding; so is std::bad_alloc: no archive of the input's
// size may ask for more memory than a few of its members' declared sizes.
#include "esri/load_errors.h"
#include "esri/zip_archive.h"
#include "esri/zip_shapefile.h"
#include "view/document.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace {

void ReadThrough(quenby::ByteSource& source)
{
    std::vector<std::byte> block(64 * 1024);
    for (std::int64_t offset = 0; offset < source.Size();) {
        const std::size_t got = source.ReadAt(offset, block.data(), block.size());
        if (got == 0)
            break;
        offset += static_cast<std::int64_t>(got);
    }
}

void LoadShapefile(const std::shared_ptr<quenby::ZipArchive>& archive, const quenby::ZipMember& main)
{
    const quenby::ZipShapefile files(archive, main);
    const std::string name = "input.zip/" + main.name;
    const quenby::Document document(std::make_unique<quenby::TESRIDataSet>(name, files));
    qsizetype rendered = document.Title(QString::fromStdString(name)).size();
    for (int c = 0; c < document.GridColCount(); ++c)
        for (int r = 0; r < document.GridRowCount() && r < 1000; ++r)
            rendered += document.CellText(c, r).size();
    if (rendered < 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::shared_ptr<quenby::ZipArchive> archive;
    try {
        archive = quenby::ZipArchive::Open(
            std::make_unique<quenby::MemoryByteSource>(std::as_bytes(std::span(data, size))), "input.zip");
    } catch (const quenby::EArchiveError&) {
        return 0;
    }
    const std::vector<quenby::ZipMember> shapefiles = quenby::ArchiveShapefiles(*archive);
    for (std::size_t i = 0; i < shapefiles.size() && i < 4; ++i) {
        try {
            LoadShapefile(archive, shapefiles[i]);
        } catch (const quenby::EArchiveError&) {
        } catch (const quenby::EStructureError&) {
        } catch (const quenby::EInvalidOp&) {
        } catch (const quenby::EInOutError&) {
            // a table read in place from damaged archive bytes
        }
    }
    const std::vector<quenby::ZipMember>& members = archive->Members();
    for (std::size_t i = 0; i < members.size() && i < 8; ++i) {
        try {
            ReadThrough(*archive->OpenStream(members[i]));
            ReadThrough(*archive->OpenWhole(members[i]));
        } catch (const quenby::EArchiveError&) {
        }
    }
    return 0;
}

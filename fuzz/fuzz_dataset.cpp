// libFuzzer target: a main file, its table and its code-page file from one input, loaded as
// the viewer loads them, every cell rendered and decoded. Any crash, sanitizer report or
// exception other than the loader's own errors is a finding.
//
// Input layout: two little-endian 32-bit lengths (main file, table), then the main file's
// bytes, the table's bytes, and the rest as the code-page file.
#include "esri/dataset.h"
#include "esri/errors.h"
#include "esri/text_decoder.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/quenby-fuzz-XXXXXX";
        if (!::mkdtemp(name))
            std::abort();
        return std::string(name);
    }();
    return folder;
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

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
    const std::string base = Folder() + "/input";
    Write(base + ".shp", data, shpSize);
    Write(base + ".dbf", data + shpSize, dbfSize);
    Write(base + ".cpg", data + shpSize + dbfSize, size - shpSize - dbfSize);

    try {
        const quenby::TESRIDataSet dataSet(base + ".shp");
        const quenby::TextDecoder decoder(dataSet.Encoding());
        if (const auto* attributes = dataSet.Attributes()) {
            for (int c = 0; c < attributes->Count(); ++c) {
                const auto* column = attributes->GetAttribute(c);
                decoder.DecodeToUtf8(column->Name);
                for (int r = 0; r < column->Count() && r < 10000; ++r)
                    decoder.DecodeToUtf8(column->GetValue(r)->AsString);
            }
        }
    } catch (const quenby::EStructureError&) {
    } catch (const quenby::EInvalidOp&) {
    } catch (const quenby::EFOpenError&) {
    } catch (const quenby::EInOutError&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

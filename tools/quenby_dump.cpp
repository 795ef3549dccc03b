// quenby-dump: loads a shapefile as the viewer does and prints what it holds as JSON.
#include "dataset_json.h"
#include "json_writer.h"

#include "dbf/byte_source.h"
#include "esri/archive_path.h"
#include "esri/errors.h"
#include "view/document.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace {

constexpr const char* Usage = "usage: quenby-dump [--summary] [--fit-coordinates] <file.shp>\n";

constexpr int ExitLoadFailed = 1;
constexpr int ExitBadUsage = 2;

int Run(int argc, char* argv[])
{
    bool summary = false;
    bool fitCoordinates = false;
    bool optionsEnded = false;
    std::string path;
    int paths = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (!optionsEnded && arg == "--version") {
            std::puts("quenby-dump " QUENBY_VERSION);
            return 0;
        }
        if (!optionsEnded && arg == "--summary") {
            summary = true;
        } else if (!optionsEnded && arg == "--fit-coordinates") {
            fitCoordinates = true;
        } else if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "quenby-dump: unknown option %s\n%s", argv[i], Usage);
            return ExitBadUsage;
        } else {
            path = arg;
            ++paths;
        }
    }
    if (paths != 1) {
        std::fputs(Usage, stderr);
        return ExitBadUsage;
    }

    // The path goes to the system as the bytes it came in; only the JSON output makes text of it.
    if (!quenby::ShapefileExists(path)) {
        std::fprintf(stderr, "File \"%s\" does not exist\n", path.c_str());
        return ExitLoadFailed;
    }
    const quenby::Document document(path, quenby::LoadOptions{fitCoordinates});
    quenby::JsonWriter out(stdout);
    quenby::WriteDataSetJson(out, document, summary, fitCoordinates);
    if (!out.Flush()) {
        std::fputs("quenby-dump: cannot write the output\n", stderr);
        return ExitLoadFailed;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", quenby::ErrorText(e).c_str());
        return ExitLoadFailed;
    }
}

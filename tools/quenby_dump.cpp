// quenby-dump: loads a shapefile as the viewer does and prints what it holds as JSON.
#include "dataset_json.h"
#include "json_writer.h"

#include "cli/command_line.h"
#include "dbf/byte_source.h"
#include "esri/archive_path.h"
#include "esri/load_errors.h"
#include "view/document.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

constexpr const char* Usage = "usage: quenby-dump [--summary] [--fit-coordinates] <file.shp>\n";

constexpr int ExitLoadFailed = 1;

// What the command line asks for.
struct Arguments {
    bool summary = false;
    bool fitCoordinates = false;
    std::string path;
};

// Every option the tool takes is declared here. Returns the arguments, or the exit code when
// the command line alone decides how the program ends (--help, --version, bad usage).
std::variant<Arguments, int> ReadCommandLine(int argc, char* argv[])
{
    quenby::CommandLine commandLine("quenby-dump", Usage);
    commandLine.AddFlag(QStringLiteral("summary"), QStringLiteral("Leaves out the records and the values."));
    commandLine.AddFlag(QStringLiteral("fit-coordinates"), QStringLiteral("Loads with fitted coordinates."));
    if (const std::optional<int> exitCode = commandLine.Parse(argc, argv))
        return *exitCode;
    const std::vector<std::string> paths = commandLine.Positional();
    if (paths.size() != 1)
        return commandLine.UsageOnly();
    return Arguments{commandLine.IsSet(QStringLiteral("summary")), commandLine.IsSet(QStringLiteral("fit-coordinates")),
                     paths.front()};
}

int Run(int argc, char* argv[])
{
    const std::variant<Arguments, int> commandLine = ReadCommandLine(argc, argv);
    if (const int* exitCode = std::get_if<int>(&commandLine))
        return *exitCode;
    const auto& [summary, fitCoordinates, path] = std::get<Arguments>(commandLine);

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

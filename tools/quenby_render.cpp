// quenby-render: loads a shapefile as the viewer does and writes the picture that the viewer's
// map box shows right after the load, frame included, as a PNG. Needs no display: it paints
// into an image and never starts a window system connection.
#include "cli/command_line.h"
#include "esri/archive_path.h"
#include "esri/load_errors.h"
#include "view/document.h"
#include "view/map_picture.h"
#include "view/png_file.h"
#include "view/view_transform.h"

#include <QCoreApplication>
#include <QImage>

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

constexpr const char* Usage =
    "usage: quenby-render [--fit-coordinates] <file.shp> <out.png> [--size WxH | --size N] [--scale R]\n";

constexpr int ExitFailed = 1;

// The map box of the window as it starts, once a file with a table is loaded.
constexpr int DefaultWidth = 643;
constexpr int DefaultHeight = 344;
constexpr int MaxSide = 16384;
constexpr double MaxScale = 8;

struct Size {
    int width = DefaultWidth;
    int height = DefaultHeight;
};

std::optional<int> Side(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 || value > MaxSide)
        return std::nullopt;
    return value;
}

// "WxH" or "N" (N x N).
std::optional<Size> ParseSize(std::string_view text)
{
    const std::size_t x = text.find_first_of("xX");
    const std::optional<int> width = Side(text.substr(0, x));
    const std::optional<int> height = x == std::string_view::npos ? width : Side(text.substr(x + 1));
    if (!width || !height)
        return std::nullopt;
    return Size{*width, *height};
}

// A number above 0 up to MaxScale, as C writes it ("2", "1.5").
std::optional<double> ParseScale(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(value > 0) ||
        !(value <= MaxScale))
        return std::nullopt;
    return value;
}

// What the command line asks for.
struct Arguments {
    Size size;
    double scale = 1; // device pixels per box pixel
    bool fitCoordinates = false;
    std::string input;
    std::string output;
};

// Every option the tool takes is declared here. Options may come before or after the paths.
// Returns the arguments, or the exit code when the command line alone decides how the program
// ends (--help, --version, bad usage).
std::variant<Arguments, int> ReadCommandLine(int argc, char* argv[])
{
    const QString sizeOption = QStringLiteral("size");
    const QString scaleOption = QStringLiteral("scale");
    const QString fitCoordinatesOption = QStringLiteral("fit-coordinates");
    quenby::CommandLine commandLine("quenby-render", Usage);
    commandLine.AddValue(sizeOption, QStringLiteral("WxH"),
                         QStringLiteral("The picture's size: W x H pixels, or N x N."));
    commandLine.AddValue(
        scaleOption, QStringLiteral("R"),
        QStringLiteral("Draws as a screen of R device pixels per pixel shows the map: W x R by H x R pixels."));
    commandLine.AddFlag(fitCoordinatesOption, QStringLiteral("Loads with fitted coordinates."));
    if (const std::optional<int> exitCode = commandLine.Parse(argc, argv))
        return *exitCode;
    Arguments arguments;
    arguments.fitCoordinates = commandLine.IsSet(fitCoordinatesOption);
    if (commandLine.IsSet(sizeOption)) {
        const std::string value = commandLine.Value(sizeOption);
        const std::optional<Size> size = ParseSize(value);
        if (!size)
            return commandLine.BadUsage("bad size " + value + ": WxH or N, 1 to " + std::to_string(MaxSide));
        arguments.size = *size;
    }
    if (commandLine.IsSet(scaleOption)) {
        const std::string value = commandLine.Value(scaleOption);
        const std::optional<double> scale = ParseScale(value);
        if (!scale)
            return commandLine.BadUsage("bad scale " + value + ": a number above 0, up to 8");
        const int width = quenby::DeviceLength(arguments.size.width, *scale);
        const int height = quenby::DeviceLength(arguments.size.height, *scale);
        if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
            return commandLine.BadUsage("bad scale " + value + ": the picture would be " + std::to_string(width) + "x" +
                                        std::to_string(height) + " pixels, sides 1 to " + std::to_string(MaxSide));
        arguments.scale = *scale;
    }
    const std::vector<std::string> paths = commandLine.Positional();
    if (paths.size() > 2)
        return commandLine.BadUsage("too many paths");
    if (paths.size() < 2)
        return commandLine.UsageOnly();
    arguments.input = paths[0];
    arguments.output = paths[1];
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::variant<Arguments, int> commandLine = ReadCommandLine(argc, argv);
    if (const int* exitCode = std::get_if<int>(&commandLine))
        return *exitCode;
    const auto& [size, scale, fitCoordinates, input, output] = std::get<Arguments>(commandLine);

    if (!quenby::ShapefileExists(input)) {
        std::fprintf(stderr, "File \"%s\" does not exist\n", input.c_str());
        return ExitFailed;
    }
    try {
        const quenby::Document document(input, quenby::LoadOptions{fitCoordinates});
        const QImage picture =
            quenby::MapPicture(document, size.width, size.height, quenby::PictureStyle{scale, false});
        if (picture.isNull())
            throw std::bad_alloc();
        // Qt's own PNG writer: no image plugins are looked for or loaded (SVG, JPEG ...), which
        // saves their loading on every thumbnail.
        QCoreApplication::setLibraryPaths({});
        quenby::WritePngAtomically(picture, output);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", quenby::ErrorText(e).c_str());
        return ExitFailed;
    }
    return 0;
}

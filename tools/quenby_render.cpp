// quenby-render: loads a shapefile as the viewer does and writes the picture that the viewer's
// map box shows right after the load, frame included, as a PNG. Needs no display: it paints
// into an image and never starts a window system connection.
#include "esri/errors.h"
#include "view/document.h"
#include "view/map_picture.h"
#include "view/png_file.h"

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

namespace {

constexpr const char* Usage = "usage: quenby-render [--fit-coordinates] <file.shp> <out.png> [--size WxH | --size N]\n";

constexpr int ExitFailed = 1;
constexpr int ExitBadUsage = 2;

// The map box of the window as it starts, once a file with a table is loaded.
constexpr int DefaultWidth = 643;
constexpr int DefaultHeight = 344;
constexpr int MaxSide = 16384;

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

// A path that names something other than a directory, as the viewer asks before loading.
bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

int BadUsage(const std::string& complaint)
{
    std::fprintf(stderr, "quenby-render: %s\n%s", complaint.c_str(), Usage);
    return ExitBadUsage;
}

} // namespace

int main(int argc, char* argv[])
{
    Size size;
    bool fitCoordinates = false;
    bool optionsEnded = false;
    std::string paths[2];
    int pathCount = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (!optionsEnded && arg == "--version") {
            std::puts("quenby-render " QUENBY_VERSION);
            return 0;
        }
        if (!optionsEnded && (arg == "--size" || arg.starts_with("--size="))) {
            std::string_view value;
            if (arg != "--size")
                value = arg.substr(7);
            else if (i + 1 < argc)
                value = argv[++i];
            else
                return BadUsage("--size needs a value");
            const std::optional<Size> parsed = ParseSize(value);
            if (!parsed)
                return BadUsage("bad size " + std::string(value) + ": WxH or N, 1 to " + std::to_string(MaxSide));
            size = *parsed;
        } else if (!optionsEnded && arg == "--fit-coordinates") {
            fitCoordinates = true;
        } else if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return BadUsage("unknown option " + std::string(arg));
        } else {
            if (pathCount == 2)
                return BadUsage("too many paths");
            paths[pathCount++] = arg;
        }
    }
    if (pathCount != 2) {
        std::fputs(Usage, stderr);
        return ExitBadUsage;
    }
    const std::string& input = paths[0];
    const std::string& output = paths[1];

    if (!FileExists(input)) {
        std::fprintf(stderr, "File \"%s\" does not exist\n", input.c_str());
        return ExitFailed;
    }
    try {
        const quenby::Document document(input, quenby::LoadOptions{fitCoordinates});
        const QImage picture = quenby::MapPicture(document, size.width, size.height);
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

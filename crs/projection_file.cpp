/*
 * Finds the .prj text that belongs to a shapefile, on disk or inside a zip archive, and turns it
 * into a coordinate system plus a first line fit for display. The form of the path picks the byte
 * source, and from there both cases share ReadProjectionFile. A standard exception on the way ends
 * as a reading without a System, which a caller can tell from nullopt, the answer when there is no
 * .prj at all.
 */
#include "projection_file.h"

#include "esri/archive_path.h"
#include "esri/companion_files.h"
#include "esri/zip_archive.h"
#include "dbf/byte_source.h"

#include <QString>

#include <exception>
#include <string_view>
#include <vector>

namespace quenby {

namespace {

// Counted in UTF-16 units of the decoded QString, not in bytes of the file.
constexpr qsizetype FirstLineLimit = 200;

std::string FirstLineOf(std::string_view text)
{
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    QString decoded = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    for (QChar& c : decoded)
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    decoded = decoded.trimmed();
    if (decoded.size() > FirstLineLimit)
        decoded.truncate(FirstLineLimit);
    return decoded.toStdString();
}

// The text without a leading UTF-8 byte order mark and surrounding blanks.
std::string_view WktPart(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The .prj member beside a main file inside a zip archive; nullptr when there is none.
std::unique_ptr<ByteSource> OpenArchiveProjectionFile(const ArchivePath& shapefile)
{
    const std::shared_ptr<ZipArchive> archive = ZipArchive::OpenFile(shapefile.archive);
    const ZipMember* member = archive->Find(ReplaceExtension(shapefile.member, "prj"));
    if (member == nullptr)
        return nullptr;
    // One too long to be understood is read only as far as its first line: never inflated whole.
    if (member->size > static_cast<std::int64_t>(ProjectionFileLimit))
        return archive->OpenStream(*member);
    return archive->OpenWhole(*member);
}

} // namespace

// FirstLine is set before the WKT is parsed, so it survives both the early return for a long text
// and an exception from the parser.
ProjectionFileReading ReadProjectionFile(const ByteSource& source)
{
    ProjectionFileReading reading;
    try {
        // The extra byte tells a text of exactly 65536 bytes, which is still parsed, from a longer
        // one: n reaches 65537 only when the text is too long.
        std::vector<std::byte> bytes(ProjectionFileLimit + 1);
        const std::size_t n = source.ReadAt(0, bytes.data(), bytes.size());
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min(n, bytes.size()));
        reading.FirstLine = FirstLineOf(text);
        if (n > ProjectionFileLimit)
            return reading;
        reading.System = CoordinateSystemFromWkt(WktPart(text));
    } catch (const std::exception&) {
        reading.System.reset(); // unreadable: not understood
    }
    return reading;
}

std::optional<ProjectionFileReading> ReadProjectionFileOf(const std::string& shpPath)
{
    try {
        const std::optional<ArchivePath> inArchive = SplitArchivePath(shpPath);
        // A path that names an archive but no member in it takes the plain branch, as a file with
        // its companion beside it.
        const std::unique_ptr<ByteSource> source =
            inArchive && !inArchive->member.empty()
                ? OpenArchiveProjectionFile(*inArchive)
                : FileByteSource::OpenIfRegular(FindCompanionFile(ReplaceExtension(shpPath, "prj")));
        if (!source)
            return std::nullopt;
        return ReadProjectionFile(*source);
    } catch (const std::exception&) {
        return ProjectionFileReading{}; // there, but it cannot be opened
    }
}

std::string NotUnderstoodText()
{
    return "not understood";
}

} // namespace quenby

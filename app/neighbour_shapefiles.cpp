/*
 * Lists the shapefiles beside a given one, in its folder or its archive, and finds the next or
 * previous by name. Both public lookups go through NeighboursOf, which splits the path, gathers
 * the names and sorts them by ShapefileNameLess. NeighbourShapefile searches with that same order,
 * as its binary searches require. The given file need not be in the list itself.
 */
#include "neighbour_shapefiles.h"

#include "esri/archive_path.h"
#include "esri/text_util.h"
#include "esri/zip_archive.h"
#include "esri/zip_shapefile.h"

#include <QCollator>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace quenby {

namespace {

const QCollator& NameCollator()
{
    // Built once, at the first call; a default locale set later does not change the order.
    static const QCollator collator = [] {
        QLocale locale;
        // Qt's collator compares bare code points in the C locale, numbers included: names
        // would come in another order on a system without a locale set.
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English);
        QCollator made(locale);
        // Digits compare as numbers, so map2 comes before map10.
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseSensitive);
        return made;
    }();
    return collator;
}

bool IsMainFileName(std::string_view name)
{
    constexpr std::string_view Extension = ".shp";
    // The case of the extension does not matter, and a name that is nothing but the extension is
    // no match.
    return name.size() > Extension.size() && EqualIgnoringCase(name.substr(name.size() - Extension.size()), Extension);
}

// A neighbour: the name its place in the order comes from, and the path a load takes.
struct Neighbour {
    QByteArray name;
    QByteArray path;
};

std::vector<Neighbour> FolderNeighbours(const std::string& folder)
{
    std::vector<Neighbour> found;
    std::error_code error;
    // With the error_code forms a folder that cannot be read does not throw: the list stays empty,
    // or ends where reading failed.
    std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
    for (auto end = std::filesystem::directory_iterator(); !error && entries != end; entries.increment(error)) {
        std::string name = entries->path().filename().string();
        // Kept apart from error, so an entry whose kind cannot be read is skipped without ending
        // the loop.
        std::error_code kindError;
        if (!IsMainFileName(name) || !entries->is_regular_file(kindError))
            continue;
        // folder is empty or ends in a slash, so the two simply join; for a bare file name the
        // path stays bare although "." was read.
        found.push_back({QByteArray::fromStdString(name), QByteArray::fromStdString(folder + name)});
    }
    return found;
}

std::vector<Neighbour> ArchiveNeighbours(const std::string& archivePath)
{
    const std::shared_ptr<ZipArchive> archive = ZipArchive::OpenFile(archivePath);
    std::vector<Neighbour> found;
    for (const ZipMember& member : ArchiveShapefiles(*archive))
        found.push_back({QByteArray::fromStdString(member.name), QByteArray::fromStdString(archivePath + "/" + member.name)});
    return found;
}

// The neighbours of the shapefile at path, and the name path has among them.
std::vector<Neighbour> NeighboursOf(const QByteArray& path, QByteArray& ownName)
{
    const std::string text = path.toStdString();
    std::vector<Neighbour> found;
    if (const std::optional<ArchivePath> inArchive = SplitArchivePath(text)) {
        ownName = QByteArray::fromStdString(inArchive->member);
        found = ArchiveNeighbours(inArchive->archive);
    } else {
        const std::size_t slash = text.find_last_of('/');
        // "maps/a.shp" gives the folder "maps/" and the own name "a.shp".
        const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
        ownName = QByteArray::fromStdString(text.substr(folder.size()));
        found = FolderNeighbours(folder);
    }
    std::sort(found.begin(), found.end(),
              [](const Neighbour& a, const Neighbour& b) { return ShapefileNameLess(a.name, b.name); });
    return found;
}

} // namespace

bool ShapefileNameLess(const QByteArray& a, const QByteArray& b)
{
    const int order = NameCollator().compare(QFile::decodeName(a), QFile::decodeName(b));
    // The collator can rate different names as equal; their bytes then decide, so that only
    // identical names tie.
    return order != 0 ? order < 0 : a < b;
}

std::vector<QByteArray> NeighbourShapefiles(const QByteArray& path)
{
    QByteArray ownName;
    std::vector<QByteArray> paths;
    for (Neighbour& neighbour : NeighboursOf(path, ownName))
        paths.push_back(std::move(neighbour.path));
    return paths;
}

std::optional<QByteArray> NeighbourShapefile(const QByteArray& path, int step)
{
    QByteArray ownName;
    const std::vector<Neighbour> neighbours = NeighboursOf(path, ownName);
    // Only the sign of step counts: 5 moves one file on, just as 1 does.
    if (step > 0) {
        // The first name after the own one, even when that is gone: with a and c in the list, b
        // leads on to c.
        const auto next = std::upper_bound(neighbours.begin(), neighbours.end(), ownName,
                                           [](const QByteArray& name, const Neighbour& n) { return ShapefileNameLess(name, n.name); });
        if (next != neighbours.end())
            return next->path;
    } else if (step < 0) {
        // The first name not before the own one; the file ahead of it is the answer, and at the
        // beginning there is none.
        const auto first = std::lower_bound(neighbours.begin(), neighbours.end(), ownName,
                                            [](const Neighbour& n, const QByteArray& name) { return ShapefileNameLess(n.name, name); });
        if (first != neighbours.begin())
            return std::prev(first)->path;
    }
    // A step of 0 ends here, as does a step past either end: the order does not wrap round.
    return std::nullopt;
}

} // namespace quenby

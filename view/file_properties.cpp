/*
 * Gathers what is known about an open shapefile and lays it out as plain text.
 * CollectFileProperties looks at the disk or the zip archive for the main file and its companions,
 * and takes the rest from the data set and its projection file. FilePropertiesText then works from
 * the collected structure alone, without touching the files again. Missing things travel through
 * that structure as empty optionals, invalid times or zero sizes, and become words such as "none"
 * and "gone" only in the text.
 */
#include "file_properties.h"

#include "esri/archive_path.h"
#include "esri/companion_files.h"
#include "esri/encoding_choice.h"
#include "esri/text_decoder.h"
#include "esri/text_util.h"
#include "esri/zip_archive.h"
#include "dbf/byte_source.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace quenby {

namespace {

// A file that is not there keeps size 0 and an invalid time, which FileLine prints as "gone". The
// path is held as bytes, so it passes through decodeName before Qt sees it.
FileEntry EntryOf(const std::string& path)
{
    FileEntry entry;
    entry.Path = path;
    const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(path)));
    if (info.exists()) {
        entry.Size = info.size();
        entry.Modified = info.lastModified();
    }
    return entry;
}

// Finds companions by listing the folder and comparing the start of each name. Only the last dot
// ends the stem: for "roads.v2.shp" the prefix is "roads.v2.", so "roads.v2.dbf" belongs to it and
// "roads.dbf" does not.
std::vector<FileEntry> CompanionsOf(const std::string& mainPath)
{
    const std::size_t slash = mainPath.find_last_of('/');
    // folder keeps its trailing slash, so it can be put straight before a file name. It is empty
    // for a bare name, in which case the current directory is listed.
    const std::string folder = slash == std::string::npos ? std::string() : mainPath.substr(0, slash + 1);
    const std::string name = mainPath.substr(folder.size());
    const std::size_t dot = name.find_last_of('.');
    const std::string prefix = (dot == std::string::npos ? name : name.substr(0, dot)) + ".";

    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms are used so that a folder that cannot be opened or read to its end does
    // not throw: the loop stops and the names found so far are kept.
    std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
    for (auto end = std::filesystem::directory_iterator(); !error && entries != end; entries.increment(error)) {
        std::string candidate = entries->path().filename().string();
        // The main file itself and a name with nothing after the prefix are left out. The length
        // test also comes before the substr comparison, and the disk is asked about the file only
        // when its name fits.
        if (candidate != name && candidate.size() > prefix.size() &&
            EqualIgnoringCase(std::string_view(candidate).substr(0, prefix.size()), prefix) &&
            IsRegularFile(folder + candidate))
            names.push_back(std::move(candidate));
    }
    // Directory iteration has no defined order, so the names are sorted to give the same list each
    // time.
    std::sort(names.begin(), names.end());
    std::vector<FileEntry> companions;
    for (const std::string& n : names)
        companions.push_back(EntryOf(folder + n));
    return companions;
}

// The name's part up to its last "." and that ".": the start every companion's name shares.
std::string CompanionPrefix(std::string_view name)
{
    const std::size_t dot = name.find_last_of('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot)) + ".";
}

FileEntry MemberEntry(const std::string& archivePath, const ZipMember& member)
{
    FileEntry entry;
    entry.Path = archivePath + "/" + member.name;
    entry.Size = member.size;
    if (member.modified)
        entry.Modified = QDateTime::fromSecsSinceEpoch(*member.modified);
    return entry;
}

// The main file inside an archive and the members of its folder there that are its companions,
// as CompanionsOf finds them on disk. An archive that cannot be read shows the main file gone.
void ArchiveEntriesOf(const ArchivePath& shapefile, FileProperties& properties)
{
    // The path is set before the archive is opened, so that both early returns still leave an
    // entry that names the main file, with size 0 and no time.
    properties.Main.Path = shapefile.archive + "/" + shapefile.member;
    std::shared_ptr<ZipArchive> archive;
    try {
        archive = ZipArchive::OpenFile(shapefile.archive);
    } catch (const std::exception&) {
        return;
    }
    const ZipMember* main = archive->Find(shapefile.member);
    if (main == nullptr)
        return;
    properties.Main = MemberEntry(shapefile.archive, *main);
    // Splits the member's name into folder and file name: "maps/roads.shp" has folderLength 5 and
    // prefix "roads.". A member at the top of the archive has folderLength 0.
    const std::size_t slash = main->name.find_last_of('/');
    const std::size_t folderLength = slash == std::string::npos ? 0 : slash + 1;
    const std::string prefix = CompanionPrefix(std::string_view(main->name).substr(folderLength));
    // These point into the archive's member list, so archive has to stay alive until the entries
    // are made from them.
    std::vector<const ZipMember*> companions;
    for (const ZipMember& member : archive->Members()) {
        const std::string_view name = member.name;
        // Keeps other members that lie directly in the main member's folder. The size test comes
        // first because the later substr calls start at folderLength and would throw on a shorter
        // name. The folder must match exactly, while the stem ignores case; a further "/" means a
        // subfolder and rules the member out. The main member is told by its index, not by its
        // name.
        if (member.index == main->index || name.size() <= folderLength + prefix.size() ||
            name.substr(0, folderLength) != std::string_view(main->name).substr(0, folderLength) ||
            name.find('/', folderLength) != std::string_view::npos ||
            !EqualIgnoringCase(name.substr(folderLength, prefix.size()), prefix))
            continue;
        companions.push_back(&member);
    }
    std::sort(companions.begin(), companions.end(),
              [](const ZipMember* a, const ZipMember* b) { return a->name < b->name; });
    for (const ZipMember* member : companions)
        properties.Companions.push_back(MemberEntry(shapefile.archive, *member));
}

// Copied with memcpy because the value may lie at an address not aligned for its type. The bytes
// are taken in the host's order, so the little-endian value comes out right on a little-endian
// machine; DoubleLE works the same way.
std::int32_t Int32LE(const std::uint8_t* p)
{
    std::int32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

double DoubleLE(const std::uint8_t* p)
{
    double value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Puts the choice made by DisplayEncodingSource into words. The code-page line and the language
// driver are optionals read here without a test, so each case relies on being chosen only when its
// value is present.
QString EncodingOriginOf(const TESRIDataSet& dataSet)
{
    switch (DisplayEncodingSource(dataSet.CodePageLine(), dataSet.LanguageDriver(), dataSet.Charset())) {
    case EncodingSource::CodePageFile: {
        const std::string file = FindCompanionFile(dataSet.CpgFileName());
        const std::size_t slash = file.find_last_of('/');
        return QStringLiteral("code-page file %1, which says \"%2\"")
            .arg(QFile::decodeName(QByteArray::fromStdString(slash == std::string::npos ? file : file.substr(slash + 1))),
                 QString::fromLatin1(QByteArray::fromStdString(*dataSet.CodePageLine())));
    }
    case EncodingSource::LanguageDriver:
        // Padded to two hexadecimal digits: driver 87 reads 0x57 and driver 3 reads 0x03.
        return QStringLiteral("the table's language driver 0x%1")
            .arg(QString::number(*dataSet.LanguageDriver(), 16).toUpper().rightJustified(2, QLatin1Char('0')));
    case EncodingSource::Charset:
        // Character set 0 is worded like the fallback, so the number 0 is not shown.
        if (dataSet.Charset() == 0)
            return QStringLiteral("the default");
        return QStringLiteral("character set %1").arg(dataSet.Charset());
    case EncodingSource::Fallback:
        break;
    }
    return QStringLiteral("the default");
}

QString Number(double value)
{
    // Fixed notation would print a huge value as a long row of digits, so from 1e15 on the general
    // form is used, with 17 significant digits, enough to tell any two doubles apart. Infinities
    // and NaN take this way too.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return QString::number(value, 'g', 17);
    return QString::number(value, 'f', 6);
}

QString ExtentText(double minX, double minY, double maxX, double maxY)
{
    return QStringLiteral("(%1, %2) - (%3, %4)").arg(Number(minX), Number(minY), Number(maxX), Number(maxY));
}

QString SizeText(std::int64_t size)
{
    return QStringLiteral("%1 bytes").arg(size);
}

QString FileLine(const FileEntry& entry, bool wholePath)
{
    QString shown = QFile::decodeName(QByteArray::fromStdString(entry.Path));
    if (!wholePath)
        shown = QFileInfo(shown).fileName();
    const QString modified = entry.Modified.isValid()
                                 ? entry.Modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                 : QStringLiteral("gone");
    // The three-argument form of arg replaces all places at once, so a file name that itself holds
    // "%2" is left as it is.
    return QStringLiteral("%1  %2  %3").arg(shown, SizeText(entry.Size), modified);
}

// Called once with read true and once with false, it splits the same tally in two by
// IsReadShapeType. With 12 polygons and 3 null records the first call gives "Polygon 12" and the
// second "Null 3". Types with no records are left out.
QString CountsText(const RecordTally& tally, bool read)
{
    QStringList parts;
    for (int type = 0; type < RecordTally::TypeCount; ++type) {
        const std::int64_t count = tally.ByType[static_cast<std::size_t>(type)];
        if (count > 0 && IsReadShapeType(type) == read)
            parts << QStringLiteral("%1 %2").arg(ShapeTypeName(type)).arg(count);
    }
    // Records of types outside the table and records without content were not read, so they are
    // counted only on the "passed over" side.
    if (!read) {
        if (tally.OtherTypes > 0)
            parts << QStringLiteral("other types %1").arg(tally.OtherTypes);
        if (tally.HeaderOnly > 0)
            parts << QStringLiteral("without content %1").arg(tally.HeaderOnly);
    }
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

QString Padded(const QString& text, qsizetype width)
{
    return text.leftJustified(width, QLatin1Char(' '));
}

} // namespace

QString ShapeTypeName(std::int32_t shapeType)
{
    switch (shapeType) {
    case 0: return QStringLiteral("Null");
    case 1: return QStringLiteral("Point");
    case 3: return QStringLiteral("PolyLine");
    case 5: return QStringLiteral("Polygon");
    case 8: return QStringLiteral("MultiPoint");
    case 11: return QStringLiteral("PointZ");
    case 13: return QStringLiteral("PolyLineZ");
    case 15: return QStringLiteral("PolygonZ");
    case 18: return QStringLiteral("MultiPointZ");
    case 21: return QStringLiteral("PointM");
    case 23: return QStringLiteral("PolyLineM");
    case 25: return QStringLiteral("PolygonM");
    case 28: return QStringLiteral("MultiPointM");
    case 31: return QStringLiteral("MultiPatch");
    default: break;
    }
    return QStringLiteral("unknown (%1)").arg(shapeType);
}

// Has to agree with the types the loader puts into the lists, since CountsText sorts the tally by
// it. Type 0, Null, has a name in ShapeTypeName but is not among the types read.
bool IsReadShapeType(std::int32_t shapeType)
{
    switch (shapeType) {
    case 1: case 3: case 5: case 8: case 11: case 13: case 15: case 18: case 21: case 23: case 25: case 28: case 31:
        return true;
    default:
        return false;
    }
}

FileProperties CollectFileProperties(const TESRIDataSet& dataSet)
{
    FileProperties properties;
    const std::optional<ArchivePath> inArchive = SplitArchivePath(dataSet.ShpFileName());
    // A path that names an archive but no member in it is treated like an ordinary file on disk.
    if (inArchive && !inArchive->member.empty()) {
        ArchiveEntriesOf(*inArchive, properties);
    } else {
        properties.Main = EntryOf(dataSet.ShpFileName());
        properties.Companions = CompanionsOf(dataSet.ShpFileName());
    }
    const auto& header = dataSet.FileHeader();
    // In the shapefile header the shape type is a 32-bit integer at byte 32, followed by the
    // extent as four doubles at bytes 36, 44, 52 and 60. The header array must therefore hold at
    // least 68 bytes.
    properties.HeaderShapeType = Int32LE(header.data() + 32);
    for (std::size_t i = 0; i < 4; ++i)
        properties.HeaderExtent[i] = DoubleLE(header.data() + 36 + 8 * i);
    properties.Tally = dataSet.Tally();
    properties.Projection = ReadProjectionFileOf(dataSet.ShpFileName());
    properties.Encoding = dataSet.Encoding();
    properties.EncodingOrigin = EncodingOriginOf(dataSet);
    properties.Table = dataSet.Table();
    return properties;
}

// Builds the text as a list of lines and joins them at the end. The table comes last, so that a
// data set without one can return early; both ways out end the text with a line break.
QString FilePropertiesText(const FileProperties& p)
{
    QStringList lines;
    lines << QStringLiteral("Main file: ") + FileLine(p.Main, true);
    if (p.Companions.empty())
        lines << QStringLiteral("Companion files: none");
    else {
        lines << QStringLiteral("Companion files:");
        for (const FileEntry& entry : p.Companions)
            lines << QStringLiteral("  ") + FileLine(entry, false);
    }

    lines << QString() << QStringLiteral("Shape type in the header: %1").arg(ShapeTypeName(p.HeaderShapeType));
    lines << QStringLiteral("Records read: ") + CountsText(p.Tally, true);
    lines << QStringLiteral("Records passed over: ") + CountsText(p.Tally, false);
    lines << QStringLiteral("Extent in the header: ") +
                 ExtentText(p.HeaderExtent[0], p.HeaderExtent[1], p.HeaderExtent[2], p.HeaderExtent[3]);
    lines << QStringLiteral("Extent of the records: ") +
                 (p.Tally.HasExtent() ? ExtentText(p.Tally.MinX, p.Tally.MinY, p.Tally.MaxX, p.Tally.MaxY)
                                      : QStringLiteral("none"));

    lines << QString();
    // There are three cases: no .prj file, one whose content was not understood, for which its
    // first line is shown, and one that gave a coordinate system.
    if (!p.Projection)
        lines << QStringLiteral("Coordinate system: none");
    else if (!p.Projection->System)
        lines << QStringLiteral("Coordinate system: %1, %2")
                     .arg(QString::fromStdString(p.Projection->FirstLine),
                          QString::fromStdString(NotUnderstoodText()));
    else {
        const CoordinateSystem& system = *p.Projection->System;
        lines << QStringLiteral("Coordinate system: ") + QString::fromStdString(system.Name);
        lines << QStringLiteral("EPSG code: ") +
                     (system.EpsgCode ? QString::number(*system.EpsgCode) : QStringLiteral("none"));
        lines << QStringLiteral("Kind: ") + QString::fromUtf8(KindName(system.Kind));
        lines << QStringLiteral("Unit: ") + QString::fromStdString(system.UnitName);
    }

    lines << QString() << QStringLiteral("Encoding: %1, from %2")
                              .arg(QString::fromStdString(p.Encoding), p.EncodingOrigin);
    if (!p.Table) {
        lines << QStringLiteral("Table: none");
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    const TableFacts& table = *p.Table;
    lines << QStringLiteral("Table records: %1").arg(table.RecordCount);
    lines << QStringLiteral("Record length: %1 bytes").arg(table.RecordLength);
    lines << QStringLiteral("Header length: %1 bytes").arg(table.HeaderLength);
    // The year is stored as an offset from 1900: the bytes 124, 3, 5 read 2024-03-05, with zeros
    // filling month and day to two digits.
    lines << QStringLiteral("Last update: %1-%2-%3")
                 .arg(1900 + table.LastUpdate[0], 4, 10, QLatin1Char('0'))
                 .arg(table.LastUpdate[1], 2, 10, QLatin1Char('0'))
                 .arg(table.LastUpdate[2], 2, 10, QLatin1Char('0'));

    lines << QString() << QStringLiteral("Fields: %1").arg(table.Fields.size());
    // Starts at the width of the heading "Name". The names are decoded before they are measured,
    // because the column is aligned in characters and a decoded name can be shorter than its
    // bytes.
    qsizetype nameWidth = 4;
    const TextDecoder decoder(p.Encoding);
    QStringList names;
    for (const TDBFFieldInfo& field : table.Fields) {
        names << decoder.Decode(field.Name);
        nameWidth = std::max(nameWidth, names.back().size());
    }
    lines << QStringLiteral("  ") + Padded(QStringLiteral("Name"), nameWidth) + QStringLiteral("  Type  Length  Decimals");
    for (std::size_t i = 0; i < table.Fields.size(); ++i) {
        const TDBFFieldInfo& field = table.Fields[i];
        // The widths 4, 6 and 8 are those of the headings Type, Length and Decimals, and have to
        // change with them. The name goes through the multi-argument arg, so a "%" in it is not
        // taken for a place to fill.
        lines << QStringLiteral("  %1  %2  %3  %4")
                     .arg(Padded(names[static_cast<qsizetype>(i)], nameWidth),
                          Padded(QString::fromLatin1(QByteArray(1, field.FieldType)), 4),
                          QString::number(field.Length).rightJustified(6), QString::number(field.Decimals).rightJustified(8));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace quenby

// Files to open besides File > Open's: the next and previous shapefile of the open one's
// folder or archive, the recently opened ones, and the folder the Open dialog starts in.
#include "form_quenby.h"

#include "neighbour_shapefiles.h"
#include "quenby_application.h"
#include "settings.h"

#include "esri/archive_path.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>

#include <exception>
#include <filesystem>

namespace quenby {

namespace {

constexpr qsizetype RecentFilesKept = 10;

// path made absolute, so that another start from another folder finds it; a path into an
// archive keeps its member as it is.
QByteArray AbsoluteShapefilePath(const QByteArray& path)
{
    const auto absolute = [](const std::string& p) {
        std::error_code error;
        const std::filesystem::path made = std::filesystem::absolute(p, error);
        return error ? p : made.lexically_normal().string();
    };
    const std::string text = path.toStdString();
    if (const std::optional<ArchivePath> inArchive = SplitArchivePath(text))
        return QByteArray::fromStdString(absolute(inArchive->archive) + (inArchive->member.empty() ? "" : "/" + inArchive->member));
    return QByteArray::fromStdString(absolute(text));
}

// The folder holding the file at path, or for a path into an archive the archive's folder.
QByteArray FolderOf(const QByteArray& path)
{
    const std::string text = path.toStdString();
    const std::optional<ArchivePath> inArchive = SplitArchivePath(text);
    const std::filesystem::path file = inArchive ? inArchive->archive : text;
    return QByteArray::fromStdString(file.parent_path().string());
}

} // namespace

void TFormQuenby::CreateFileCommands()
{
    RecentFiles1 = new QMenu(QStringLiteral("&Recent files"), File1);
    RecentFiles1->setObjectName(QStringLiteral("RecentFiles1"));
    File1->insertMenu(Close1, RecentFiles1);

    NextShapefile1 = new QAction(QStringLiteral("&Next shapefile"), File1);
    NextShapefile1->setObjectName(QStringLiteral("NextShapefile1"));
    NextShapefile1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    File1->insertAction(Close1, NextShapefile1);
    connect(NextShapefile1, &QAction::triggered, this, [this] { NextShapefile1Click(); });

    PreviousShapefile1 = new QAction(QStringLiteral("Pre&vious shapefile"), File1);
    PreviousShapefile1->setObjectName(QStringLiteral("PreviousShapefile1"));
    PreviousShapefile1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    File1->insertAction(Close1, PreviousShapefile1);
    connect(PreviousShapefile1, &QAction::triggered, this, [this] { PreviousShapefile1Click(); });

    FillRecentFiles();
}

void TFormQuenby::NextShapefile1Click()
{
    OpenNeighbour(+1);
}

void TFormQuenby::PreviousShapefile1Click()
{
    OpenNeighbour(-1);
}

void TFormQuenby::OpenNeighbour(int step)
{
    if (FLeafPath.isEmpty())
        return;
    try {
        if (const std::optional<QByteArray> neighbour = NeighbourShapefile(FLeafPath, step))
            LoadFile(*neighbour);
    } catch (...) {
        QuenbyApplication::ReportError(std::current_exception());
    }
}

QByteArrayList TFormQuenby::RecentFiles() const
{
    QByteArrayList files;
    for (const QVariant& entry : OpenSettings()->value(QLatin1String(RecentFilesSetting)).toList())
        if (const QByteArray path = entry.toByteArray(); !path.isEmpty() && !files.contains(path))
            files << path;
    return files.mid(0, RecentFilesKept);
}

void TFormQuenby::SetRecentFiles(const QByteArrayList& files)
{
    QVariantList entries;
    for (const QByteArray& path : files)
        entries << path;
    OpenSettings()->setValue(QLatin1String(RecentFilesSetting), entries);
    FillRecentFiles();
}

void TFormQuenby::RememberOpened(const QByteArray& path)
{
    const QByteArray absolute = AbsoluteShapefilePath(path);
    QByteArrayList files = RecentFiles();
    // Every activation loads the file again: the settings are written only when they change.
    const QByteArray folder = FolderOf(absolute);
    if (!files.isEmpty() && files.first() == absolute &&
        OpenSettings()->value(QLatin1String(LastFolderSetting)).toByteArray() == folder)
        return;
    files.removeAll(absolute);
    files.prepend(absolute);
    SetRecentFiles(files.mid(0, RecentFilesKept));
    OpenSettings()->setValue(QLatin1String(LastFolderSetting), folder);
}

void TFormQuenby::FillRecentFiles()
{
    RecentFiles1->clear();
    const QByteArrayList files = RecentFiles();
    for (const QByteArray& path : files) {
        QString text = QFile::decodeName(path);
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = RecentFiles1->addAction(text);
        connect(entry, &QAction::triggered, this, [this, path] { RecentFile1Click(path); });
    }
    RecentFiles1->setEnabled(!files.isEmpty());
}

void TFormQuenby::RecentFile1Click(const QByteArray& path)
{
    // Gone: it leaves the list, and the load says so as File > Open does.
    if (!ShapefileExists(path.toStdString())) {
        QByteArrayList files = RecentFiles();
        files.removeAll(path);
        SetRecentFiles(files);
    }
    try {
        LoadFile(path);
    } catch (...) {
        QuenbyApplication::ReportError(std::current_exception());
    }
}

QString TFormQuenby::OpenDialogFolder() const
{
    if (FDocument)
        return QFile::decodeName(FolderOf(AbsoluteShapefilePath(QByteArray::fromStdString(FDocument->DataSet().ShpFileName()))));
    const QString last = QFile::decodeName(OpenSettings()->value(QLatin1String(LastFolderSetting)).toByteArray());
    if (!last.isEmpty() && QDir(last).exists())
        return last;
    return {};
}

} // namespace quenby

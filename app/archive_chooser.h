#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QTreeWidget;

namespace quenby {

class ZipArchive;

// One shapefile of an archive, as the chooser lists it.
struct ArchiveChoice {
    QByteArray member; // its path inside the archive, as the archive names it (UTF-8)
    QString kind;      // the shape type its header names ("Polygon", "PolyLineZ", ...)
    std::int64_t size = 0; // of its main file
};

// The shapefiles of archive, in its order, with their kinds. Throws EArchiveError.
QList<ArchiveChoice> ArchiveChoices(ZipArchive& archive);

// Asks which of an archive's shapefiles to open (the archive's path as text, its choices);
// the index chosen, or nullopt when the user cancels.
using ArchiveChooserFunction = std::function<std::optional<int>(const QString&, const QList<ArchiveChoice>&)>;

// The path a load of path opens: path itself, unless it names a zip archive that holds several
// shapefiles; then the archive's path, "/" and the member that choose picks; nullopt when the
// user cancels. An archive that cannot be read is left to the load, which reports it.
std::optional<QByteArray> ChooseArchiveShapefile(const QByteArray& path, const ArchiveChooserFunction& choose);

// The window's chooser: the archive's shapefiles with their paths, kinds and sizes, the first
// selected; Enter or a double click opens the selected one.
class ArchiveChooser : public QDialog {
    Q_OBJECT
public:
    ArchiveChooser(const QString& archive, const QList<ArchiveChoice>& choices, QWidget* parent = nullptr);

    // The selected row; nullopt when none is.
    std::optional<int> Selected() const;
    QTreeWidget* List() const { return list_; }

    // Shows the chooser modally over parent: the row chosen, or nullopt when cancelled.
    static std::optional<int> Ask(QWidget* parent, const QString& archive, const QList<ArchiveChoice>& choices);

private:
    QTreeWidget* list_ = nullptr;
};

} // namespace quenby

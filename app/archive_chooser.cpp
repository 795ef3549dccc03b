/*
 * Settles which shapefile of a zip archive a load opens. ChooseArchiveShapefile opens the archive,
 * has ArchiveChoices list its shapefiles and, when there are at least two, hands the list to
 * choose and builds the path to load from the index it gets back. ArchiveChooser shows such a list
 * as a dialog, and Ask returns the row picked. That index is the one link between dialog and path,
 * so the rows have to stay in the order of the choices.
 */
#include "archive_chooser.h"

#include "esri/archive_path.h"
#include "esri/load_errors.h"
#include "esri/zip_archive.h"
#include "esri/zip_shapefile.h"
#include "view/file_properties.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace quenby {

namespace {

// The kind a main file's header names; "Unknown" where the header could not be read.
QString KindOf(std::optional<std::int32_t> type)
{
    return type ? ShapeTypeName(*type) : QStringLiteral("Unknown");
}

} // namespace

QList<ArchiveChoice> ArchiveChoices(ZipArchive& archive)
{
    QList<ArchiveChoice> choices;
    // Errors from listing the archive leave this function; those from reading one member's type
    // are caught below, so a damaged member does not hide the others.
    for (const ZipMember& member : ArchiveShapefiles(archive)) {
        std::optional<std::int32_t> type;
        try {
            type = ArchiveShapeType(archive, member);
        } catch (const EArchiveError&) {
            // An unreadable member is listed all the same: choosing it shows why it cannot be read.
        }
        choices.append({QByteArray::fromStdString(member.name), KindOf(type), member.size});
    }
    return choices;
}

std::optional<QByteArray> ChooseArchiveShapefile(const QByteArray& path, const ArchiveChooserFunction& choose)
{
    // A path outside an archive, or one that already names a member, is returned as it came,
    // without a question.
    const std::optional<ArchivePath> inArchive = SplitArchivePath(path.toStdString());
    if (!inArchive || !inArchive->member.empty())
        return path;
    QList<ArchiveChoice> choices;
    try {
        const std::shared_ptr<ZipArchive> archive = ZipArchive::OpenFile(inArchive->archive);
        choices = ArchiveChoices(*archive);
    } catch (const std::exception&) {
        return path; // the load says what is wrong with it
    }
    // With one shapefile or none there is nothing to ask, and the load gets the bare archive path.
    if (choices.size() < 2)
        return path;
    // The archive's path is in the file system's encoding, unlike the member names, which are
    // UTF-8.
    const std::optional<int> chosen = choose(QFile::decodeName(QByteArray::fromStdString(inArchive->archive)), choices);
    // An index outside the list counts as a cancel, so the lookup below stays in range.
    if (!chosen || *chosen < 0 || *chosen >= choices.size())
        return std::nullopt;
    // Archive "maps/a.zip" and member "roads/main.shp" give "maps/a.zip/roads/main.shp".
    return QByteArray::fromStdString(inArchive->archive) + '/' + choices[*chosen].member;
}

ArchiveChooser::ArchiveChooser(const QString& archive, const QList<ArchiveChoice>& choices, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ArchiveChooser"));
    setWindowTitle(QStringLiteral("Open a shapefile of ") + archive);
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("ArchiveList"));
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setHeaderLabels({QStringLiteral("Path"), QStringLiteral("Kind"), QStringLiteral("Size")});
    const QLocale locale;
    for (const ArchiveChoice& choice : choices) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, QString::fromUtf8(choice.member));
        item->setText(1, choice.kind);
        item->setText(2, locale.formattedDataSize(choice.size));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Otherwise the header would stretch the Size column too, taking width from the paths.
    list_->header()->setStretchLastSection(false);
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    connect(list_, &QTreeWidget::itemActivated, this, &QDialog::accept);
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Open)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 320);
    list_->setFocus();
}

std::optional<int> ArchiveChooser::Selected() const
{
    QTreeWidgetItem* item = list_->currentItem();
    if (item == nullptr)
        return std::nullopt;
    // Rows are added in the order of the choices and not sorted, so the row number is also the
    // index into them.
    return list_->indexOfTopLevelItem(item);
}

std::optional<int> ArchiveChooser::Ask(QWidget* parent, const QString& archive, const QList<ArchiveChoice>& choices)
{
    ArchiveChooser chooser(archive, choices, parent);
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    return chooser.Selected();
}

} // namespace quenby

// File > Save map picture...: the map as the box shows it, written as a PNG where the user chose.
#include "form_quenby.h"

#include "map_box.h"
#include "picture_size_dialog.h"

#include "view/png_file.h"
#include "view/saved_picture.h"

#include <QFile>
#include <QFileDialog>

#include <exception>
#include <new>
#include <stdexcept>

namespace quenby {

// Asks for a size and a path, then hands both to SaveMapPicture. FPictureTarget, when set,
// supplies the answer in place of the two dialogs. Cancelling either dialog gives no target, and
// nothing is written.
void TFormQuenby::SaveMapPicture1Click()
{
    if (!FDocument)
        return;
    const std::optional<PictureTarget> target = FPictureTarget ? FPictureTarget(img->Map().BoxSize()) : [this]() -> std::optional<PictureTarget> {
        PictureSizeDialog sizeDialog(img->Map().BoxSize(), this);
        if (sizeDialog.exec() != QDialog::Accepted)
            return std::nullopt;
        QFileDialog fileDialog(this, QStringLiteral("Save map picture"));
        fileDialog.setAcceptMode(QFileDialog::AcceptSave);
        fileDialog.setNameFilters({QStringLiteral("PNG picture (*.png)")});
        // A name typed without a suffix gets one: "town" becomes "town.png".
        fileDialog.setDefaultSuffix(QStringLiteral("png"));
        if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
            return std::nullopt;
        return PictureTarget{fileDialog.selectedFiles().first(), sizeDialog.ChosenSize()};
    }();
    if (!target)
        return;
    try {
        // SaveMapPicture reports every refusal of its own by throwing, so this is where a failure
        // becomes a message to the user.
        SaveMapPicture(target->Path, target->Size);
    } catch (const std::exception& e) {
        FShowMessage(QString::fromLocal8Bit(e.what()));
    }
}

void TFormQuenby::SaveMapPicture(const QString& path, QSize size)
{
    if (!FDocument)
        throw std::runtime_error("no map to save");
    // Checked before any drawing: 1 and MaxSide themselves pass, while 0 x 600 throws.
    if (size.width() < 1 || size.height() < 1 || size.width() > PictureSizeDialog::MaxSide ||
        size.height() > PictureSizeDialog::MaxSide)
        throw std::runtime_error("a picture's sides must be 1 to 16384 pixels");
    // The view and selection are the box's own; only the size differs. A null QImage is how Qt
    // reports pixels it could not allocate.
    const QImage picture = SavedMapPicture(FDocument->Layers(), View(), Selected(), size, FSmoothEdges);
    if (picture.isNull())
        throw std::runtime_error("Out of memory");
    WritePngAtomically(picture, QFile::encodeName(path).toStdString());
}

} // namespace quenby

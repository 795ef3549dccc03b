/*
 * Builds a small form that asks for a picture's width and height. Both spin boxes come from one
 * helper that holds them to 1 to MaxSide, so ChosenSize can pass their values on unchecked. The
 * caller runs the dialog and asks for the size once it is accepted.
 */
#include "picture_size_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

namespace quenby {

namespace {

QSpinBox* NewSideBox(int value, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    // Comes before setValue: a new QSpinBox goes up to 99 only and would cut 800 down to that.
    box->setRange(1, PictureSizeDialog::MaxSide);
    box->setSuffix(QStringLiteral(" px"));
    // A side of 0 starts as 1, one of 20000 as 16384.
    box->setValue(std::clamp(value, 1, PictureSizeDialog::MaxSide));
    return box;
}

} // namespace

PictureSizeDialog::PictureSizeDialog(QSize boxSize, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PictureSizeDlg"));
    setWindowTitle(QStringLiteral("Save map picture"));
    auto* layout = new QFormLayout(this);
    layout->addRow(new QLabel(QStringLiteral("The map as it is shown, at the size of the map box or another:"), this));
    width_ = NewSideBox(boxSize.width(), this);
    width_->setObjectName(QStringLiteral("PictureWidth"));
    height_ = NewSideBox(boxSize.height(), this);
    height_->setObjectName(QStringLiteral("PictureHeight"));
    layout->addRow(QStringLiteral("&Width:"), width_);
    layout->addRow(QStringLiteral("&Height:"), height_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

// Reads the boxes as they stand, after Cancel too, so the caller checks the dialog's result first.
QSize PictureSizeDialog::ChosenSize() const
{
    return {width_->value(), height_->value()};
}

} // namespace quenby

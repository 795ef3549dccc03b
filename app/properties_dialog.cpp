/*
 * Shows a data set's properties as read-only text in a window that can stay open beside the main
 * one. SetDataSet turns the data set into text once and keeps no pointer to it, so later changes
 * show only after another call. Copy takes its text from the same widget, so the clipboard gets
 * what is on view.
 */
#include "properties_dialog.h"

#include "view/file_properties.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quenby {

PropertiesDialog::PropertiesDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PropertiesDlg"));
    setWindowTitle(QStringLiteral("Properties"));
    setModal(false);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("PropertiesText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The field table lines up in columns.
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setAccessibleName(QStringLiteral("Properties"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // ActionRole leaves the dialog open after a click; the Close button arrives as rejected.
    copy_ = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    copy_->setObjectName(QStringLiteral("CopyButton"));
    connect(copy_, &QPushButton::clicked, this, [this] { Copy(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    resize(760, 560);
    // Starts in the empty state, with Copy disabled; needs text_ and copy_ to exist already.
    SetDataSet(nullptr);
}

// dataSet has to live only for the length of this call.
void PropertiesDialog::SetDataSet(const TESRIDataSet* dataSet)
{
    text_->setPlainText(dataSet ? FilePropertiesText(CollectFileProperties(*dataSet)) : QString());
    copy_->setEnabled(dataSet != nullptr);
}

QString PropertiesDialog::Text() const
{
    return text_->toPlainText();
}

void PropertiesDialog::Copy() const
{
    QApplication::clipboard()->setText(Text());
}

} // namespace quenby

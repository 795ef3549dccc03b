/*
 * Shows statistics text that its owner supplies, with a button that copies all of it. The dialog
 * works nothing out itself: the owner calls SetText for progress and result, and listens to closed
 * to learn that the user has gone.
 */
#include "statistics_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quenby {

StatisticsDialog::StatisticsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("StatisticsDialog"));
    setWindowTitle(tr("Column statistics"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("StatisticsText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setMinimumSize(360, 280);
    layout->addWidget(text_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy = buttons->addButton(tr("Copy"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(Text()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void StatisticsDialog::SetText(const QString& text)
{
    text_->setPlainText(text);
}

QString StatisticsDialog::Text() const
{
    return text_->toPlainText();
}

// Accepting and rejecting a QDialog both pass through here, so Escape and the Close button need no
// handling of their own. The signal comes after the base call, when the dialog is already hidden.
void StatisticsDialog::done(int result)
{
    QDialog::done(result);
    emit closed();
}

} // namespace quenby

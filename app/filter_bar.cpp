/*
 * Turns edits of a condition line into two signals and shows the answer beside it; no filtering
 * happens here. Enter sends the text through applyRequested, a blanked text or the close button
 * sends clearRequested, and the owner reports back through SetStatus() or ShowError().
 */
#include "filter_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace quenby {

FilterBar::FilterBar(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new QLabel(tr("Filter:"), this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("FilterText"));
    edit_->setAccessibleName(tr("Condition on the records"));
    edit_->setPlaceholderText(QStringLiteral("\"POP\" > 10000 AND \"NAME\" LIKE 'San%'"));
    edit_->setClearButtonEnabled(true);
    layout->addWidget(edit_, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("FilterStatus"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(status_);
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("\u2715"));
    close->setAccessibleName(tr("Close the filter and show every record"));
    close->setAutoRaise(true);
    layout->addWidget(close);

    connect(edit_, &QLineEdit::returnPressed, this, [this] { emit applyRequested(edit_->text()); });
    // textChanged also fires for SetText(), so replacing a text with a blank one from code emits
    // clearRequested too. Spaces alone count as empty.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.trimmed().isEmpty())
            emit clearRequested();
    });
    connect(close, &QToolButton::clicked, this, [this] {
        // Hiding does not touch the text, so Open() can offer it again, selected for overtyping.
        hide();
        emit clearRequested();
    });
    hide();
}

void FilterBar::Open()
{
    show();
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

QString FilterBar::Text() const
{
    return edit_->text();
}

void FilterBar::SetText(const QString& text)
{
    edit_->setText(text);
}

QString FilterBar::Status() const
{
    return status_->text();
}

void FilterBar::SetStatus(const QString& status)
{
    status_->setText(status);
}

void FilterBar::ShowError(const QString& message, int position)
{
    status_->setText(message);
    edit_->setFocus(Qt::OtherFocusReason);
    // Setting the cursor drops any selection, so the next key typed does not replace the whole
    // condition.
    edit_->setCursorPosition(position);
}

} // namespace quenby

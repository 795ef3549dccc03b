/*
 * Ties the lists of a dialog's completers to the dialog's visibility: lists open when it finishes
 * are hidden at once, and a filter on each list catches those shown later. It covers the
 * completers that exist at the time of the call.
 */
#include "dialog_completer_popups.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFileDialog>
#include <QObject>
#include <QTimer>

namespace quenby {

namespace {

class PopupWithDialog : public QObject {
public:
    PopupWithDialog(QFileDialog* dialog, QAbstractItemView* popup) : QObject(popup), dialog_(dialog), popup_(popup)
    {
        popup->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Hiding waits for the event loop because the list is still in the middle of being shown
        // here. With the popup as context, the call is dropped if the popup goes first.
        if (watched == popup_ && event->type() == QEvent::Show && !dialog_->isVisible())
            QTimer::singleShot(0, popup_, [popup = popup_] { popup->hide(); });
        return false;
    }

private:
    QFileDialog* dialog_;
    QAbstractItemView* popup_;
};

} // namespace

void KeepCompleterPopupsWithDialog(QFileDialog* dialog)
{
    for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
        QAbstractItemView* popup = completer->popup(); // made here when the completer has none yet
        new PopupWithDialog(dialog, popup);            // owned by the popup
    }
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        for (QCompleter* completer : dialog->findChildren<QCompleter*>())
            completer->popup()->hide();
    });
}

} // namespace quenby

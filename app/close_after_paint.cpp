/*
 * Waits for the first paint of the child named "img" that comes with a document open, then queues
 * the window's close.
 */
#include "close_after_paint.h"

#include "form_quenby.h"

#include <QEvent>
#include <QTimer>

namespace quenby {

CloseAfterPaint::CloseAfterPaint(TFormQuenby* window) : QObject(window), window_(window)
{
    if (QWidget* mapBox = window->findChild<QWidget*>(QStringLiteral("img")))
        mapBox->installEventFilter(this);
}

bool CloseAfterPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && window_->OpenDocument() != nullptr) {
        // Removed first, so that later paints do not queue a second close.
        watched->removeEventFilter(this);
        // After the paint under way is done.
        QTimer::singleShot(0, window_, [window = window_] { window->close(); });
    }
    return false;
}

} // namespace quenby

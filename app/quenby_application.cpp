#include "quenby_application.h"

#include <QMessageBox>

#include <exception>
#include <new>

namespace quenby {

QuenbyApplication::QuenbyApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void QuenbyApplication::ShowError(const QString& message)
{
    if (errorSink_) {
        errorSink_(message);
        return;
    }
    QMessageBox::critical(activeWindow(), applicationName(), message);
}

bool QuenbyApplication::notify(QObject* receiver, QEvent* event)
{
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Out of memory");
    } catch (const std::exception& error) {
        message = QString::fromLocal8Bit(error.what());
    }
    // The box comes up once the failed event is done with, from the event loop, so that it
    // never runs inside the dispatch of another event (an activation, a paint).
    QMetaObject::invokeMethod(this, [this, message] { ShowError(message); }, Qt::QueuedConnection);
    return false;
}

} // namespace quenby

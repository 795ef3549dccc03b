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
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        ShowError(QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

} // namespace quenby

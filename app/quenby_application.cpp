#include "quenby_application.h"

#include "settings.h"

#include "esri/load_errors.h"

#include <QFile>
#include <QIcon>
#include <QMessageBox>

namespace quenby {

namespace {

QString TextOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(ErrorText(e));
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

QuenbyApplication::QuenbyApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Lets the desktop match the windows to the installed entry and its icon (Wayland's app id).
    setDesktopFileName(QStringLiteral("io.github.quenby.Quenby"));
    // The organisation of the one settings file the choices are kept in (OpenSettings).
    setOrganizationName(QLatin1String(SettingsOrganization));
    // Every window's icon; a build without the icon file has none (QIcon of a missing file
    // would not be null, so the file is asked for first).
    const QString icon = QStringLiteral(":/icons/quenby.svg");
    if (QFile::exists(icon))
        setWindowIcon(QIcon(icon));
}

void QuenbyApplication::ReportError(std::exception_ptr error)
{
    const QString message = TextOf(error);
    auto* application = qobject_cast<QuenbyApplication*>(QCoreApplication::instance());
    if (application == nullptr)
        return;
    QMetaObject::invokeMethod(application, [application, message] { application->ShowError(message); },
                              Qt::QueuedConnection);
}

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
    } catch (...) {
        ReportError(std::current_exception());
    }
    return false;
}

} // namespace quenby

#pragma once

#include <QApplication>

#include <functional>

namespace quenby {

// The application object. An exception that leaves an event handler does not end the
// program: its message is shown in an error box, and the event loop goes on.
class QuenbyApplication : public QApplication {
    Q_OBJECT
public:
    using ErrorSink = std::function<void(const QString& message)>;

    QuenbyApplication(int& argc, char** argv);

    // Replaces the error box (tests record the message instead).
    void SetErrorSink(ErrorSink sink) { errorSink_ = std::move(sink); }
    // Shows message as the default error handler does.
    void ShowError(const QString& message);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    ErrorSink errorSink_;
};

} // namespace quenby

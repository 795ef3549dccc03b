#pragma once

#include <QApplication>

#include <exception>
#include <functional>

namespace quenby {

// The application object. An error is shown in an error box, and the event loop goes on:
// handlers report the errors they catch with ReportError, and an exception that leaves an
// event handler all the same is reported the same way as a last resort.
class QuenbyApplication : public QApplication {
    Q_OBJECT
public:
    using ErrorSink = std::function<void(const QString& message)>;

    QuenbyApplication(int& argc, char** argv);

    // Shows the error's text (ErrorText) in the error box once the event under way is done
    // with, from the event loop, so that the box never runs inside the dispatch of another
    // event (an activation, a paint).
    static void ReportError(std::exception_ptr error);

    // Replaces the error box (tests record the message instead).
    void SetErrorSink(ErrorSink sink) { errorSink_ = std::move(sink); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void ShowError(const QString& message);

    ErrorSink errorSink_;
};

} // namespace quenby

#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace quenby {

// Tells the user's activations of a window from its coming back from a box or dialog of the
// program's own: a box that closes hands the activation back, and that is no new activation.
// When the focus goes from such a box anywhere but back to the window (another program, or
// nowhere, as under X without a window manager), the window's next activation is the user's.
class ActivationWatch : public QObject {
public:
    explicit ActivationWatch(QWidget* window);

    // The window lost the activation; the program's own window that took it, if one did, is
    // watched from now on.
    void Deactivated();
    // The window has been activated: true when the user did it, false when it comes back from
    // a box or dialog of the program's own.
    bool TakeActivation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QWidget* own);
    void Forget();

    QWidget* window_;
    QPointer<QWidget> own_;       // the program's own window the activation went to
    bool comingBack_ = false;     // the next activation comes back from it
};

} // namespace quenby

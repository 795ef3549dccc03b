#include "activation_watch.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

namespace quenby {

ActivationWatch::ActivationWatch(QWidget* window) : QObject(window), window_(window) {}

void ActivationWatch::Deactivated()
{
    QWidget* active = QApplication::activeWindow();
    QWidget* own = active != nullptr && active != window_ ? active : QApplication::activeModalWidget();
    if (own != nullptr && own != window_)
        Watch(own);
    else
        Forget();
}

bool ActivationWatch::TakeActivation()
{
    const bool user = !comingBack_;
    Forget();
    return user;
}

void ActivationWatch::Watch(QWidget* own)
{
    if (own_ != nullptr && own_ != own)
        own_->removeEventFilter(this);
    own_ = own;
    own_->installEventFilter(this);
    comingBack_ = true;
}

void ActivationWatch::Forget()
{
    if (own_ != nullptr)
        own_->removeEventFilter(this);
    own_ = nullptr;
    comingBack_ = false;
}

bool ActivationWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Qt activates the next window before it deactivates the last one: when the watched box
    // loses the activation, the window that has it now is known.
    if (watched == own_ && event->type() == QEvent::ActivationChange && !own_->isActiveWindow()) {
        QWidget* next = QApplication::activeWindow();
        if (next == nullptr)
            Forget(); // the focus left the program: coming back is the user's doing
        else if (next != window_)
            Watch(next); // on to another window of our own
    } else if (watched == own_ && event->type() == QEvent::Hide && !own_->isActiveWindow()) {
        Forget(); // closed while the user was elsewhere: it hands nothing back
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quenby

#pragma once

#include <QGuiApplication>

namespace quenby {

// Shows the wait cursor over the application's windows while it lives: for work that holds
// up the event loop, such as loading a file.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace quenby

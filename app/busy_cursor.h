#pragma once

#include <QGuiApplication>

namespace quenby {

// The wait cursor over every window of the program while it lives, so that a long load reads
// as work and not as a hang. The cursor comes back on every way out of the scope, an error
// included.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace quenby

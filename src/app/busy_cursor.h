#pragma once

#include <QApplication>

namespace quillon::app {

// The wait cursor over the whole application while a phone is being talked to.
class BusyCursorScope {
public:
    BusyCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursorScope() { QApplication::restoreOverrideCursor(); }
    BusyCursorScope(const BusyCursorScope&) = delete;
    BusyCursorScope& operator=(const BusyCursorScope&) = delete;
};

} // namespace quillon::app

#pragma once

#include <QApplication>
#include <QCursor>

namespace QT_EXT {

// Shows the busy cursor for as long as the object exists; overrides nest as
// in Qt, so several holders may overlap.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace QT_EXT

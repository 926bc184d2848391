#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace QT_EXT {

// Shows a busy cursor for as long as the object exists; overrides nest as in
// Qt, so several holders may overlap. Without a GUI (a command-line run) it
// does nothing.
class BusyCursor
{
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::BusyCursor)
        : m_active(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(QCursor(shape));
    }
    ~BusyCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_active;
};

} // namespace QT_EXT

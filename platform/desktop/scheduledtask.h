#pragma once

#include "tasktrigger.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace PlatformDesktop {

// One task of the system scheduler as the backends store it: which program
// runs with which arguments, when, and under which name.
struct ScheduledTask
{
    QString name;
    QString comment;
    QString program;
    QStringList arguments;
    QString account; // the user it runs as; always the current user here
    TaskTrigger trigger;
    bool deleteWhenDone = false; // one-time tasks remove themselves after running

    QVariantMap toMap() const;
    static ScheduledTask fromMap(const QVariantMap &map, bool *ok = nullptr);

    // One line of compact, percent-encoded JSON, for stores that keep the
    // record inside another file's text (unit files, the crontab).
    QByteArray toEncodedLine() const;
    static ScheduledTask fromEncodedLine(const QByteArray &line, bool *ok = nullptr);
};

} // namespace PlatformDesktop

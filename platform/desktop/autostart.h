#pragma once

#include <QString>
#include <QStringList>

namespace PlatformDesktop {

// Starting a program with the desktop session: one XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<name>.desktop) per name.
class AutoStart
{
public:
    // The folder of the current user's autostart entries.
    static QString autostartDir();

    // The entry file for a name; the name is reduced to a safe file name.
    static QString entryPath(const QString &name);

    static bool isEnabled(const QString &name);

    // Writes (on) or removes (off) the entry. The program and its arguments
    // are quoted for the Exec key, so no argument is ever read by a shell.
    static bool setEnabled(const QString &name, const QString &program,
                           const QStringList &arguments, bool on);

    // The Exec value for a program and its arguments, as written in the entry.
    static QString execLine(const QString &program, const QStringList &arguments);
};

} // namespace PlatformDesktop

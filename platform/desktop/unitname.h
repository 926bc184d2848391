#pragma once

#include <QString>

namespace PlatformDesktop {

// File and unit names made from task names, which come from user text.
// The escaping is the one systemd uses for its unit names: letters, digits,
// "_" and ":" stay, every other byte of the UTF-8 text becomes "\xNN", so the
// name is always a single safe file name and can be turned back.
class UnitName
{
public:
    static QString prefix() { return QStringLiteral("ondavia-"); }

    // prefix() + the escaped task name.
    static QString fromTaskName(const QString &taskName);

    // The task name of a unit base name; empty when it is not one of ours.
    static QString toTaskName(const QString &unitBase);

    static QString escape(const QString &text);
    static QString unescape(const QString &text, bool *ok = nullptr);
};

} // namespace PlatformDesktop

/*
 * Manages per-user desktop autostart by writing, removing and reading one .desktop file per name.
 * isEnabled and setEnabled both get the path from entryPath, so they agree on the file, whose name
 * is cleaned to stay inside the autostart folder. The command line is escaped twice, first per
 * argument for the Exec key and then as a whole for the file format. No state is kept between
 * calls: the file itself is the setting.
 */
#include "autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace PlatformDesktop {

namespace {

// Slashes are replaced so that a name cannot lead out of the folder, and a leading dot because it
// would hide the file. "..a b" becomes "_.a_b", and an empty name becomes "_".
QString safeEntryName(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        out += plain ? c : QLatin1Char('_');
    }
    while (out.startsWith(QLatin1Char('.')))
        out[0] = QLatin1Char('_');
    if (out.isEmpty())
        out = QStringLiteral("_");
    return out;
}

// One argument of an Exec key: quoted when it holds anything but plain
// characters; then backslash, double quote, backquote and dollar are
// escaped. The value is then written with the string escapes of the format,
// which double every backslash once more.
QString quoteExecArgument(const QString &arg, bool always = false)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs its quotes, or it would vanish between two spaces.
    bool needsQuotes = always || arg.isEmpty();
    for (const QChar c : arg) {
        if (reserved.contains(c)) {
            needsQuotes = true;
            break;
        }
    }
    QString out;
    if (needsQuotes)
        out += QLatin1Char('"');
    for (const QChar c : arg) {
        if (needsQuotes && (c == QLatin1Char('"') || c == QLatin1Char('`')
                            || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            out += QLatin1Char('\\');
        // A single percent sign starts a field code in Exec, so 50% is written as 50%%.
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    if (needsQuotes)
        out += QLatin1Char('"');
    return out;
}

// Runs after the quoting: the argument a$b is quoted as "a\$b" and leaves here as "a\\$b". A raw
// line break would end the key, so it is written as \n.
QString escapeStringValue(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

} // namespace

QString AutoStart::autostartDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/autostart");
}

QString AutoStart::entryPath(const QString &name)
{
    return autostartDir() + QLatin1Char('/') + safeEntryName(name) + QStringLiteral(".desktop");
}

// An entry counts as on when its file exists, can be opened and has no Hidden=true line; no other
// key is looked at.
bool AutoStart::isEnabled(const QString &name)
{
    const QString path = entryPath(name);
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // An entry switched off by the desktop's own settings says Hidden=true.
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.compare(QLatin1String("Hidden=true"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

QString AutoStart::execLine(const QString &program, const QStringList &arguments)
{
    QStringList parts;
    parts << quoteExecArgument(program, true);
    for (const QString &arg : arguments)
        parts << quoteExecArgument(arg);
    return escapeStringValue(parts.join(QLatin1Char(' ')));
}

bool AutoStart::setEnabled(const QString &name, const QString &program,
                           const QStringList &arguments, bool on)
{
    const QString path = entryPath(name);
    if (!on) {
        // Switching off an entry that does not exist counts as success.
        if (!QFileInfo::exists(path))
            return true;
        return QFile::remove(path);
    }
    if (program.isEmpty() || !QDir().mkpath(autostartDir()))
        return false;

    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + escapeStringValue(name) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + execLine(program, arguments) + QLatin1Char('\n');
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");

    // QSaveFile writes to a temporary file and replaces the entry at commit, so a failed write
    // leaves the old one whole. commit also reports earlier write errors, which is why the result
    // of write is not checked.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace PlatformDesktop

/*
 * Decides where a program keeps its settings and data, and stores fonts and window geometry there.
 * The constructor and setup() set the process-wide names, format and path that each
 * default-constructed QSettings here relies on, so they must run before anything is loaded or
 * saved. setup() also finds out whether this is a portable copy, and dataFolder() follows that
 * answer. Helpers for removing paths and escaping XML stand apart from this state.
 */
#include "settings.h"

#include "cookiejar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace QT_EXT {

namespace {

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

// Returns false and leaves the font untouched when the key is missing or empty, so the caller can
// apply its own default.
bool fontFromSetting(QFont &font, const QString &key)
{
    const QVariant stored = QSettings().value(key);
    if (!stored.isValid() || stored.toString().isEmpty())
        return false;
    font.fromString(stored.toString());
    return true;
}

Settings::Settings(QObject *parent, const QString &applicationName, const QString &organizationName,
                   bool keepSettingsBesideProgram)
    : QObject(parent),
      m_organizationName(organizationName),
      m_organizationDomain(organizationName),
      m_applicationName(applicationName)
{
    QCoreApplication::setOrganizationName(m_organizationName);
    QCoreApplication::setApplicationName(m_applicationName);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    if (keepSettingsBesideProgram)
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, applicationFolder());
}

void Settings::setup()
{
    // Must come first: dataFolder() reads the flag set here, and so does the choice of settings
    // path below.
    detectPortable();
    const QString data = dataFolder();
    if (!m_portable && !QFileInfo::exists(data))
        QDir().mkpath(data);
    if (!m_organizationName.isEmpty())
        QCoreApplication::setOrganizationName(m_organizationName);
    if (!m_organizationDomain.isEmpty())
        QCoreApplication::setOrganizationDomain(m_organizationDomain);
    if (!m_applicationName.isEmpty())
        QCoreApplication::setApplicationName(m_applicationName);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Replaces any path the constructor chose. It affects only QSettings objects created
    // afterwards.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       m_portable ? data : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString Settings::programFilesFolder()
{
    return QStringLiteral("/usr");
}

QStringList Settings::systemPrefixes()
{
    return {programFilesFolder(), QStringLiteral("/usr/local"), QStringLiteral("/opt")};
}

// False when the folder is one of the prefixes or lies below one. Comparing with a slash added
// keeps whole folder names apart: "/opt/tool" is below "/opt", but "/optical" is not. Cleaning
// both paths first removes trailing slashes and ".." parts that would spoil the comparison.
bool Settings::isPortableFolder(const QString &folder, const QStringList &prefixes, Qt::CaseSensitivity cs)
{
    const QString clean = QDir::cleanPath(folder);
    for (const QString &prefix : prefixes) {
        const QString p = QDir::cleanPath(prefix);
        if (clean.compare(p, cs) == 0 || clean.startsWith(withSlash(p), cs))
            return false;
    }
    return true;
}

void Settings::reloadCookieSettings()
{
    if (CookieJar *jar = cookieJar())
        jar->loadSettings();
}

// Outside the system folders, either sign is enough: an entry named "portable", or an ini file at
// organization/application.ini, which is where QSettings puts it when its path is this folder.
bool Settings::isPortableCopy(const QString &folder, const QString &organizationName, const QString &applicationName)
{
    if (!isPortableFolder(folder, systemPrefixes(), Qt::CaseInsensitive))
        return false;
    const QDir dir(folder);
    return QFileInfo::exists(dir.filePath(QStringLiteral("portable")))
        || QFileInfo(dir.filePath(organizationName + QLatin1Char('/') + applicationName + QStringLiteral(".ini"))).isFile();
}

void Settings::detectPortable()
{
    m_portable = isPortableCopy(applicationFolder(), m_organizationName, m_applicationName);
}

QString Settings::applicationFolder() const
{
    return m_applicationFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_applicationFolder;
}

QString Settings::applicationFilePath(const QString &fileName) const
{
    return QDir(applicationFolder()).filePath(fileName);
}

QString Settings::dataFolder() const
{
    if (m_portable)
        return applicationFolder();
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + m_applicationName;
}

QString Settings::dataFilePath(const QString &fileName) const
{
    return QDir(dataFolder()).filePath(fileName);
}

// Tries the font saved for this kind first, under a key such as "SettingsFonts3". Kind 0 then
// falls back to the application font, and if that is not stored either, the font keeps the value
// the caller passed in.
void Settings::loadFont(QFont &font, int kind)
{
    if (fontFromSetting(font, QStringLiteral("%1%2").arg(QStringLiteral("SettingsFonts")).arg(kind)))
        return;
    switch (kind) {
    case 0:
        loadAppFont(font);
        break;
    case 3:
        font.setFamily(QStringLiteral("Segoe UI"));
        font.setPointSize(8);
        break;
    default:
        font.setFamily(QStringLiteral("Segoe UI"));
        font.setPointSize(9);
        break;
    }
}

void Settings::saveFont(const QFont &font, int kind)
{
    QSettings().setValue(QStringLiteral("%1%2").arg(QStringLiteral("SettingsFonts")).arg(kind), font.toString());
}

bool Settings::loadAppFont(QFont &font)
{
    return fontFromSetting(font, QStringLiteral("AppFont"));
}

void Settings::saveAppFont(const QFont &font)
{
    QSettings().setValue(QStringLiteral("AppFont"), font.toString());
}

void Settings::restoreWindowGeometry(QWidget *window)
{
    if (!window)
        return;
    // The key is built from the object name, so windows with the same name share one stored
    // geometry.
    const QVariant stored = QSettings().value(QStringLiteral("Window%1").arg(window->objectName()));
    if (stored.isValid())
        window->restoreGeometry(stored.toByteArray());
}

void Settings::saveWindowGeometry(QWidget *window)
{
    if (!window)
        return;
    QSettings().setValue(QStringLiteral("Window%1").arg(window->objectName()), window->saveGeometry());
}

void Settings::removePath(const QString &path, bool onlyEmptyFolder)
{
    if (onlyEmptyFolder) {
        // rmdir() refuses a folder that still has entries, so its contents stay.
        QDir().rmdir(path);
        return;
    }
    const QFileInfo info(path);
    // A link to a folder is removed as a link; what it points to stays.
    if (info.isDir() && !info.isSymLink()) {
        const QDir dir(path);
        const QStringList entries = dir.entryList();
        for (const QString &entry : entries) {
            // Following these entries would make the recursion revisit this folder or climb into
            // its parent.
            if (entry == QLatin1String(".") || entry == QLatin1String(".."))
                continue;
            removePath(withSlash(path) + entry, false);
        }
        QDir().rmpath(path);
    } else {
        QFile::remove(path);
    }
}

void Settings::xmlEscape(QString &text)
{
    // The ampersand must go first; later it would also change the entities added below, turning
    // "&lt;" into "&amp;lt;".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
}

} // namespace QT_EXT

/*
 * Reads and writes the values through short-lived QSettings objects, which take their format and
 * place from Qt's defaults. The constructor sets those defaults, so it has to run before the
 * static address getters are used. A folder given to setIniFolder wins over the portable one and
 * counts from the next construction.
 */
#include "appsettings.h"

#include <QSettings>

namespace {

QString g_iniFolder;

QString siteBase(const QString &key)
{
    QString url = QSettings().value(key).toString().trimmed();
    // "site//" becomes "site", so playerSitePage can join base and path with exactly one slash.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace

AppSettings::AppSettings(QObject *parent)
    : QT_EXT::Settings(parent, QStringLiteral("MiniVideoPlayerOD"), QStringLiteral("Quenvale"))
{
    detectPortable();
    QSettings::setDefaultFormat(QSettings::IniFormat);
    if (!g_iniFolder.isEmpty())
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, g_iniFolder);
    else if (isPortable())
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, applicationFolder());
    // Otherwise Qt's own user folder for INI files: the XDG configuration home.
}

void AppSettings::setIniFolder(const QString &folder)
{
    g_iniFolder = folder;
}

int AppSettings::appVolume() const
{
    bool ok = false;
    const int volume = QSettings().value(QStringLiteral("AppVolume"), -1).toInt(&ok);
    // Text that is no number converts to 0, a real volume; ok turns it into -1.
    return ok ? volume : -1;
}

void AppSettings::setAppVolume(int volume)
{
    QSettings().setValue(QStringLiteral("AppVolume"), volume);
}

QString AppSettings::playerSiteUrl()
{
    return siteBase(QLatin1String(PlayerSiteKey));
}

QString AppSettings::videoSiteUrl()
{
    return siteBase(QLatin1String(VideoSiteKey));
}

QString AppSettings::playerSitePage(const QString &path)
{
    const QString base = playerSiteUrl();
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + path;
}

/*
 * Opens the helper's ini file, beside the program for a portable copy and in the user's
 * configuration folder otherwise, and reads single values from it as trimmed text.
 */
#include "browsersettings.h"

#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

namespace BrowserSettings {

std::unique_ptr<QSettings> open()
{
    // A portable copy keeps its settings beside it, by the rule of all three programs.
    const QString organization = QStringLiteral("Quenvale");
    const QString application = QStringLiteral("OndaviaBrowser");
    const QString folder = QCoreApplication::applicationDirPath();
    if (QT_EXT::Settings::isPortableCopy(folder, organization, application))
        return std::make_unique<QSettings>(
            QDir(folder).filePath(organization + QLatin1Char('/') + application + QStringLiteral(".ini")),
            QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, organization, application);
}

// A missing key and a blank value both give empty text, so callers need one test for "not set".
QString value(const char *key)
{
    return open()->value(QLatin1String(key)).toString().trimmed();
}

QString tuneInDirectoryHost()
{
    const QString text = value(TuneInDirectoryUrl);
    if (text.isEmpty())
        return QString();
    // fromUserInput puts a scheme before a bare host name; plain QUrl would read the name as a
    // path and host() would be empty.
    const QUrl url = QUrl::fromUserInput(text);
    return url.host().toLower();
}

} // namespace BrowserSettings

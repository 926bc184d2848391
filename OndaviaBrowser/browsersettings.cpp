#include "browsersettings.h"

#include <QUrl>

namespace BrowserSettings {

std::unique_ptr<QSettings> open()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quenvale"),
                                       QStringLiteral("OndaviaBrowser"));
}

QString value(const char *key)
{
    return open()->value(QLatin1String(key)).toString().trimmed();
}

QString tuneInDirectoryHost()
{
    const QString text = value(TuneInDirectoryUrl);
    if (text.isEmpty())
        return QString();
    const QUrl url = QUrl::fromUserInput(text);
    return url.host().toLower();
}

} // namespace BrowserSettings

/*
 * Passes requests on to the application settings and the message boxes, so that callers need to
 * include neither.
 */
#include "databaseenvironment.h"

#include "settings/appsettings.h"

#include "messageboxes.h"

#include <QDir>

namespace DatabaseEnvironment {

QString databasePath(const QString &name)
{
    return QDir::toNativeSeparators(AppSettings::instance().GetDatabasePath(name));
}

int maxStationHistory()
{
    return static_cast<int>(AppSettings::instance().GetMaxStationHistory());
}

// Joins the parts without adding a separator, so the folder address must end in "/". The id "s12"
// gives that folder followed by "logos/s12.jpg".
QString stationLogoUrl(const QString &stationId)
{
    const QString images = AppSettings::GetWebImagesFolderUrl();
    if (images.isEmpty() || stationId.isEmpty())
        return QString();
    return images + QStringLiteral("logos/") + stationId + QStringLiteral(".jpg");
}

void showInformation(const QString &text)
{
    QT_EXT::msgInformation(text);
}

void showError(const QString &text)
{
    QT_EXT::msgError(text);
}

} // namespace DatabaseEnvironment

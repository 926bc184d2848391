/*
 * Holds the pointer to the installed window, which the WindowObjects functions look up anew on
 * each call, and builds the restart notice.
 */
#include "mainwindowapi.h"

#include "core/programobjects.h"

#include <QCoreApplication>

namespace {
MainWindowApi *g_api = nullptr;
}

MainWindowApi *mainWindowApi()
{
    return g_api;
}

void setMainWindowApi(MainWindowApi *api)
{
    g_api = api;
}

QString restartRequiredText(const QString &option)
{
    QString text = QCoreApplication::translate("Vantrelo", "A restart is required for this option");
    QString name = option;
    // "&Mute " ends up as "Mute" in quotes; an option of only "&" or blanks adds nothing to the
    // sentence.
    name.remove(QLatin1Char('&'));
    if (!name.trimmed().isEmpty())
        text += QStringLiteral(": \"") + name.trimmed() + QLatin1Char('"');
    return text;
}

namespace WindowObjects {

QFont *font()
{
    if (const MainWindowApi *window = mainWindowApi())
        return window->programFont();
    return &g_appFont;
}

FavoriteStations *favorites()
{
    if (const MainWindowApi *window = mainWindowApi())
        return window->favoriteStore();
    return &g_favoriteStations;
}

ScheduleList *schedules()
{
    // A null from the window is passed on; the global list stands in only while no window is
    // installed.
    if (const MainWindowApi *window = mainWindowApi())
        return window->scheduleStore();
    return &g_scheduleList;
}

} // namespace WindowObjects

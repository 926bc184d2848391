#include "mainwindowapi.h"

#include "core/programobjects.h"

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
    if (const MainWindowApi *window = mainWindowApi())
        return window->scheduleStore();
    return &g_scheduleList;
}

} // namespace WindowObjects

#pragma once

// The objects that live for the whole run of the main program and are reached
// without being handed around. They exist before main() (empty, or holding
// their constant), are filled by the main window's construction and deferred
// start-up, and are destroyed after main() returns in the reverse order of
// their creation.

#include <QFont>
#include <QString>

class FavoriteStations;
class Presets;
class RecentStationList;
class ScheduleList;

// Recording folder formats, compared with a whole folder-format text.
constexpr const char FOLDER_STATION_NAME[] = "{FOLDER_STATION_NAME}";
constexpr const char FOLDER_NONE[] = "{FOLDER_NONE}";

// The id of the message announcing that the taskbar was created again; the
// desktop layer has no such broadcast, so it stays 0 and matches nothing.
extern quint32 g_taskbarCreatedMessage;

extern QFont g_appFont;
// The user's schedules; the main window's construction loads them.
extern ScheduleList g_scheduleList;
extern RecentStationList g_recentStations;
extern FavoriteStations g_favoriteStations;
// The quick presets ("presets") and the toolbar presets (named "toolbar",
// without backup, by the main window).
extern Presets g_quickPresets;
extern Presets g_toolbarPresets;

// The Last.fm session state shared by every stream's Last.fm client.
extern QString g_sRadioSession;
extern QString g_sScrobbleSession2;
extern QString g_sSubmissionURL;
extern QString g_sSessionKey;

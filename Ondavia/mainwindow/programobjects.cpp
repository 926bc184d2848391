#include "core/programobjects.h"

#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "presets/recentstationlist.h"
#include "streams/schedulelist.h"

// Defined in one file, so that they are created in this order and destroyed
// in the reverse order.
quint32 g_taskbarCreatedMessage = 0;
QFont g_appFont;
ScheduleList g_scheduleList;
RecentStationList g_recentStations;
FavoriteStations g_favoriteStations;
Presets g_quickPresets;
Presets g_toolbarPresets;

QString g_sRadioSession;
QString g_sScrobbleSession2;
QString g_sSubmissionURL;
QString g_sSessionKey;

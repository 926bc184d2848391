// What a station list's station menu asks of the window beyond starting and
// stopping: whether a station is a quick preset, and the station actions.
// The services some of the actions lead to (TuneIn) belong to later areas of
// the window; until they are
// there an action is reported on the status line and changes nothing. The
// station properties, the report and the like live with the station reports.
#include "mainwindow/vantrelo.h"
#include "presets/favoritesindex.h"
#include "stationservice/stationsapi.h"

#include "panels/treestations.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "presets/stationfavoritesdatabase.h"

bool Vantrelo::isPresetStation(const QString &stationId) const
{
    return !stationId.isEmpty() && quickPresets()->containsId(stationId);
}

// Whether a station is on a toolbar, and adding it to one: the station
// toolbars (vantrelo_toolbars.cpp).

void Vantrelo::clearPlayCount(const Preset &station)
{
    const QSharedPointer<Preset> favorite = findFavorite(station.stationId());
    if (!favorite)
        return;
    favorite->setPlayed(0);
    if (StationFavoritesDatabase *database = StationFavoritesDatabase::instance())
        database->setPlayCount(station.stationId(), 0);
}

bool Vantrelo::lookUpStation(Preset &station, bool interactive)
{
    // The station directory's client of the searches looks the station up.
    if (!m_stationsApi) {
        showSearchUnavailable(tr("Checking for an updated station"));
        return false;
    }
    Preset copy(station);
    if (const PresetPtr favourite = findFavoriteStation(station.stationId()))
        copy = *favourite;
    const int found = m_stationsApi->api().refreshStation(copy, interactive);
    // A station the directory knows: the record asked about, its entries
    // in the lists and views and a favourite's own record take the new one.
    if (found > 0) {
        station = copy;
        updateStationEntry(&station, false);
    }
    return found != 0;
}

void Vantrelo::showStationListMenu(Preset &station, QWidget *stationList, bool showMenu)
{
    if (auto *list = qobject_cast<TreeStations *>(stationList))
        list->selectStationRow(&station, showMenu);
}

void Vantrelo::spreadStationUpdate(const Preset &station)
{
    slot_streamUpdated(&station);
}

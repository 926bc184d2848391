// What a station list's station menu asks of the window beyond starting and
// stopping: whether a station is a quick preset or on a toolbar, and the
// station actions. The dialogs and services some of the actions lead to (the
// toolbar dialog, TuneIn) belong to later areas of the window; until they are
// there an action is reported on the status line and changes nothing. The
// station properties, the report and the like live with the station reports.
#include "mainwindow/vantrelo.h"
#include "stationservice/favoritesindex.h"
#include "stationservice/stationsapi.h"

#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "settings/stationfavoritesdatabase.h"

bool Vantrelo::isPresetStation(const QString &stationId) const
{
    return !stationId.isEmpty() && quickPresets()->containsId(stationId);
}

bool Vantrelo::isStationOnToolbar(const QString &stationId) const
{
    return !stationId.isEmpty() && toolbarPresets()->containsId(stationId);
}

void Vantrelo::addStationToToolbar(const Preset &station)
{
    // The toolbars' dialog picks the toolbar of the new button.
    Q_UNUSED(station);
    showSearchUnavailable(tr("Adding to a toolbar"));
}

void Vantrelo::searchTuneIn(const Preset &station)
{
    // The TuneIn search goes to the browser helper or the Websites page.
    Q_UNUSED(station);
    showSearchUnavailable(tr("TuneIn search"));
}

void Vantrelo::clearPlayCount(const Preset &station)
{
    const QSharedPointer<Preset> favorite = findFavorite(station.stationId());
    if (!favorite)
        return;
    favorite->setPlayed(0);
    if (StationFavoritesDatabase *database = StationFavoritesDatabase::instance())
        database->setPlayCount(station.stationId(), 0);
}

void Vantrelo::lookUpStation(const Preset &station, bool interactive)
{
    // The station directory's client of the searches looks the station up.
    if (!m_stationsApi) {
        showSearchUnavailable(tr("Checking for an updated station"));
        return;
    }
    Preset copy(station);
    if (const PresetPtr favourite = findFavoriteStation(station.stationId()))
        copy = *favourite;
    const int found = m_stationsApi->api().refreshStation(copy, interactive);
    // The station's entries in the lists and views take the new record once
    // the station lists are part of the window.
    Q_UNUSED(found);
}

/*
 * Fills a station view from the favourites store and then from the external records of the station
 * database. loadList() empties the view and, unless forced, calls loadFavorites(), which
 * searchFinished() also calls when an online favourites edit has ended. loadFavorites() lets
 * events run between stations, so it can be entered again while it works; m_loadingFavorites and
 * m_loadPending turn such a nested call into one more pass of the outer loop. The sort column and
 * direction are read from the settings in the constructor and written back by sortStations().
 */
#include "panels/treefavoritesview.h"
#include "logcategories.h"

#include "core/mainwindowapi.h"
#include "panels/treefavorites.h"
#include "presets/favoritestations.h"
#include "presets/preset.h"
#include "settings/appsettings.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QUrl>

TreeFavoritesView::TreeFavoritesView(QWidget *parent)
    : TreeStationView(parent)
{
    AppSettings &settings = AppSettings::instance();
    setFavoritesMode(true);
    setShowFavoriteMarks(false);
    m_showLogos = true;
    const int column = settings.GetSortFavsView();
    // Never stored: most played first.
    m_sortColumn = column == 0 ? SortPlayed : column;
    m_sortOrder = settings.GetSortFavsViewDir();
    updateSortChecks();
    setItemsPerPage(settings.GetMaxStationsPerPage(), false);
}

bool TreeFavoritesView::readShowLogosSetting()
{
    m_showLogos = true;
    return true;
}

void TreeFavoritesView::loadList(bool force)
{
    clearStations();
    setLoadingMessageText(tr("Loading ") + tr("favorites") + QStringLiteral("..."));
    setLoaded(true);
    if (!force)
        loadFavorites();
}

void TreeFavoritesView::stationLogo(const Preset &preset, QString &logo)
{
    // The logo file on this computer, else the logo the station's record
    // names, as the other station lists show it.
    const QString path = preset.logoPath(true);
    // A recorded path whose file is gone falls back to the record's logo as well. The full
    // encoding keeps the address valid inside HTML: "my logo.png" ends in "my%20logo.png".
    logo = !path.isEmpty() && QFileInfo::exists(path) ? QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                                                       : preset.logoPath(false);
}

bool TreeFavoritesView::showsOwnLogo(const Preset &) const
{
    // Every favourite the database keeps is marked as kept outside the
    // station service; its logo is its own all the same.
    return true;
}

void TreeFavoritesView::sortStations()
{
    TreeStationView::sortStations();
    AppSettings &settings = AppSettings::instance();
    settings.SetSortFavsView(m_sortColumn);
    // Stored as 1 ascending, 0 descending.
    settings.SetSortFavsViewDir(m_sortOrder == 1 ? 1 : 0);
}

void TreeFavoritesView::searchFinished(int requestId, bool)
{
    // Only the end of an online favourites edit reloads the view.
    if (requestId != LumetraAPI::SyncStepId || !api()
        || api()->requestKind() != BASS::BaseRadioAPI::KindFavorites)
        return;
    loadFavorites();
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(QString(), 0);
}

// Overridden to add nothing: loadFavorites() adds its stations through addStationEntry() instead.
void TreeFavoritesView::addEntry(const PresetPtr &)
{
    qCDebug(lcStations) << "onPresetFound cache";
}

void TreeFavoritesView::showNothingFound()
{
    QString body;
    for (const QString &paragraph : TreeFavorites::noFavoritesText().split(QStringLiteral("\n\n")))
        body += QStringLiteral("<p>") + paragraph.toHtmlEscaped() + QStringLiteral("</p>");
    showBody(QStringLiteral("<div id=\"idNoFavorites\">") + body + QStringLiteral("</div>"));
}

bool TreeFavoritesView::loadFavorites()
{
    // A nested call comes from an event handled in processEvents() below. It returns false at
    // once, so false does not prove that there are no favourites. Several such calls during one
    // pass cost a single extra pass.
    if (m_loadingFavorites) {
        m_loadPending = true;
        return false;
    }
    m_loadingFavorites = true;
    int count = 0;
    do {
        m_loadPending = false;
        count = 0;
        showLoadingPage();
        FavoriteStations *store = WindowObjects::favorites();
        if (store && store->stations().isEmpty())
            store->load();
        setLoadingMessage(tr("Saving") + QStringLiteral("..."), true);

        // The favourites as they are now: a removal while the events run
        // is seen before the station is added.
        const QList<QSharedPointer<Preset>> favorites = store ? store->stations().values()
                                                              : QList<QSharedPointer<Preset>>();
        // The list is a copy that holds shared pointers, so changes to the store while events run
        // neither break the loop nor free a station in use. Without a store the list is empty, so
        // the store pointer is valid inside the loop.
        for (const QSharedPointer<Preset> &favorite : favorites) {
            if (!favorite || !store->find(favorite->stationId()))
                continue;
            favorite->setFavorite(true);
            registerFavoriteStation(favorite);
            addStationEntry(favorite, true);
            QCoreApplication::processEvents();
            ++count;
            if (m_loadPending)
                break;
        }
        // In a do-while loop, continue jumps to the condition; the flag is still set there, so the
        // next pass starts, resets flag and count and reads the store again.
        if (m_loadPending) {
            clearStations();
            setLoaded(true);
            continue;
        }

        QList<Preset *> external;
        StationFavoritesDatabase::instance()->selectExternal(external);
        for (Preset *record : qAsConst(external)) {
            if (!record)
                continue;
            // The shared pointer takes over the raw record before the pending check. That is why
            // an abandoned pass skips on with continue: a break would leave the remaining records
            // without an owner.
            PresetPtr station(record);
            if (m_loadPending)
                continue;
            // A station of the favourites is listed once, as the favourite.
            if (station->stationId().isEmpty() || containsStation(station->stationId()))
                continue;
            station->setFavorite(true);
            registerFavoriteStation(station);
            addStationEntry(station, true);
            setLoadingMessage(tr("Saving") + QStringLiteral(" %1 ").arg(count) + tr("stations"), true);
            QCoreApplication::processEvents();
            ++count;
        }
        if (m_loadPending) {
            clearStations();
            setLoaded(true);
        }
    } while (m_loadPending);
    showFirstPage(true);
    m_loadingFavorites = false;
    return count > 0;
}

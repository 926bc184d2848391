// The HTML station list: members, construction and destruction, and the
// operations on the station set.

#include "htmlviews/treestationview.h"

#include <QTimer>

#include "busycursor.h"
#include "formatting.h"
#include "core/mainwindowapi.h"
#include "settings/appsettings.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"
#include "station.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QMenu>
#include <QWebElement>
#include <QWebPage>

// Sets up everything a drawing needs, but draws no list: the steps that could redraw are told not
// to, as there are no stations yet.
TreeStationView::TreeStationView(QWidget *parent)
    : WebBrowserPage(parent), m_api(std::make_unique<LumetraAPI>())
{
    AppSettings &settings = AppSettings::instance();
    m_showBrowserOnly = settings.GetShowBrowserOnlyStations();
    m_showLogos = settings.GetShowStationLogos();

    setLoadingMessageText(tr("Loading ") + tr("stations") + QStringLiteral("..."));
    showEmptyPage();

    // The view sends requests through its own m_api and hears of results only by these signals;
    // the destructor cuts them again.
    connect(m_api.get(), &LumetraAPI::signal_presetFound, this, &TreeStationView::slot_presetFound);
    connect(m_api.get(), &BASS::BaseRadioAPI::signal_requestStarted, this, &TreeStationView::slot_lmAPIStarted);
    connect(m_api.get(), &BASS::BaseRadioAPI::signal_requestFinished, this, &TreeStationView::slot_lmAPIFinished);
    connect(m_api.get(), &BASS::BaseRadioAPI::signal_networkProgress, this, &TreeStationView::slot_lmAPIProgress);
    connect(m_api.get(), &LumetraAPI::signal_httpReady, this, &TreeStationView::slot_lmAPI_httpReady);

    setItemsPerPage(settings.GetMaxStationsPerPage(), false);

    // The stored order is read under the plain key; the user's choices are
    // stored under the view's object name.
    int column = 0;
    int order = 0;
    settings.GetStationSortInfo(QString(), column, order);
    // Column 0 means that no order is stored, and the members keep their initial values.
    if (column > 0) {
        m_sortColumn = column;
        m_sortOrder = order;
    }

    // In Qt menu texts "&" marks the accelerator letter. It is taken out, so a translation like
    // "&Add to Favorites" becomes "Add to Favorites".
    m_textAddFavorite = tr("Add to Favorites").remove(QLatin1Char('&'));
    m_textRemoveFavorite = tr("Remove from favorites").remove(QLatin1Char('&'));
    m_textPlay = tr("Play");
    m_textMenu = tr("Menu");
    m_textSortHint = tr("Click here to ") + tr("sort");
    m_textFilterHint = tr("Click here to ") + tr("filter");
    m_textClearFilter = tr("Clear Filters");
    m_textWebsite = tr("Website");
    m_textOtherStreams = QStringLiteral("Set default stream");
    m_textOtherStreamsTitle = tr("Click to change the default stream");
    m_textScheduleTitle = tr("Schedule station for recording");
    m_textMetadataTitle = tr("Track information");

    m_imageMetadata = resourceUrl(QStringLiteral("tick.png"));
    m_imageDefaultStation = resourceUrl(QStringLiteral("RadioStation.png"));
    m_imagePlay = resourceUrl(QStringLiteral("play_large_over.png"));
    m_imagePlayOver = resourceUrl(QStringLiteral("play_large_over.png"));
    m_imageStop = resourceUrl(QStringLiteral("stop_large_over.png"));
    m_imageMenu = resourceUrl(QStringLiteral("bullet_arrow_down.png"));
    m_imageFavorite = resourceUrl(QStringLiteral("star_active.png"));
    m_imageNotFavorite = resourceUrl(QStringLiteral("star_blank.png"));
    m_imageScheduled = resourceUrl(QStringLiteral("scheduled.png"));
    m_imageSchedule = resourceUrl(QStringLiteral("scheduled.png"));

    for (int sortColumn : {SortPlayed, SortName, SortCountry, SortGenre, SortBitrate, SortStreamType, SortLastPlayed})
        addSortAction(sortColumn);
    // Comes after the loop, when the sort actions exist, and after the stored order has been read.
    updateSortChecks();

    for (int filterColumn :
         {FilterCountry, FilterState, FilterGenre, FilterStreamType, FilterBitrate, FilterName, FilterTrackInfo})
        addFilterMenu(filterColumn);

    clearFilterState(false);

    ColorSet colorSet;
    settings.GetStationListColors(colorSet.theme);
    settings.GetStationListAltColors(colorSet.alternate);
    settings.GetStationListHeaderColors(colorSet.header);
    settings.GetStationListNameColors(colorSet.name);
    setColors(colorSet, false);

    // The web page's own reload command is also handled by the view.
    if (QAction *reload = page()->action(QWebPage::Reload))
        connect(reload, &QAction::triggered, this, &TreeStationView::slot_browserReload);

    if (const QFont *font = WindowObjects::font())
        setFont(*font);
}

TreeStationView::~TreeStationView()
{
    // No reply may reach a view that is going away.
    if (m_api) {
        // Disconnecting comes first: a signal sent while the requests are being stopped would
        // otherwise still run a slot of this half-destroyed view.
        m_api->disconnect(this);
        m_api->stopAllRequests();
    }
    // With the signals cut, no finished request can release its cursor any more, so those left are
    // deleted here.
    clearBusyCursors();
}

// A new font means drawing the list again; before a list is loaded, refresh returns without doing
// anything.
void TreeStationView::changeEvent(QEvent *event)
{
    WebBrowserPage::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refresh();
}

// ---- operations with no behaviour of their own here ------------------------------

bool TreeStationView::readShowLogosSetting()
{
    m_showLogos = AppSettings::instance().GetShowStationLogos();
    return m_showLogos;
}

void TreeStationView::cancelRequests()
{
    if (m_api)
        m_api->stopAllRequests();
}

void TreeStationView::cancelRequest(int requestId)
{
    if (m_api)
        m_api->stopRequest(requestId);
}

// This and the next two are empty hooks for derived views; clear() calls afterClear as its last
// step.
void TreeStationView::loadList(bool) {}
void TreeStationView::updatePlayCount(const QString &) {}
void TreeStationView::afterClear() {}

// Only an edit request counts as busy; a running station query does not.
bool TreeStationView::isBusy()
{
    return m_api && m_api->isEditRequest();
}

// Unchecks every action it is given, even when there is no menu to add it to; null entries are
// skipped. The column number is not needed here.
void TreeStationView::addFilterActions(int, QMenu *menu, const QList<QAction *> &actions)
{
    for (QAction *action : actions) {
        if (!action)
            continue;
        action->setChecked(false);
        if (menu)
            menu->addAction(action);
    }
}

// Counts the list m_shownStations points at, which is 0 while it points at none.
int TreeStationView::stationCount()
{
    return m_shownStations ? m_shownStations->size() : 0;
}

void TreeStationView::stationLogo(const Preset &preset, QString &logo)
{
    logo = preset.logoPath(false);
}

bool TreeStationView::showsOwnLogo(const Preset &preset) const
{
    return !preset.isExternal();
}

void TreeStationView::addEntry(const PresetPtr &entry)
{
    addStationEntry(entry, true);
}

// ---- the station set --------------------------------------------------------------

void TreeStationView::addStation(const Preset &preset, bool redraw)
{
    // Filters are dropped first, so the station cannot end up hidden by them.
    if (isFiltered())
        clearFilters();
    // A station already held is overwritten in place, not replaced: the index and the lists keep
    // pointing at the same object. The comparison skips copying an object onto itself when the
    // caller passes the view's own station.
    if (Preset *registered = m_stationIndex.value(preset.stationId())) {
        if (registered != &preset)
            *registered = preset;
    } else {
        addStationEntry(PresetPtr(new Preset(preset)), true);
    }
    // With redraw false a caller can add many stations and sort and draw once at the end.
    if (redraw) {
        sortStations();
        refresh();
    }
}

void TreeStationView::removeStation(const QString &stationId, bool redraw)
{
    if (stationId.isEmpty() || !m_stationIndex.contains(stationId))
        return;
    // The index holds plain pointers, while the lists hold the shared ones that keep the station
    // alive. Taking the id out first means the index never names a station that is already gone.
    m_stationIndex.remove(stationId);
    // Stops at the first match, which is enough because addStationEntry refuses an id that is
    // already there. The loop must also end here, since removeAt shifts the entries behind it.
    auto removeFirst = [&stationId](QList<PresetPtr> &list) {
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i) && list.at(i)->stationId() == stationId) {
                list.removeAt(i);
                return;
            }
        }
    };
    removeFirst(m_stations);
    // A filtered page must not keep showing (or hand out) a station the view
    // no longer holds.
    removeFirst(m_filteredStations);
    m_tuneInQueue.removeAll(stationId);
    // A look-up in flight for it finds no station when its reply comes.
    for (TuneInRequest &request : m_tuneInRequests) {
        // The request itself stays in the container, so its reply can still be matched to it; only
        // its link to the station is cut.
        if (request.stationId == stationId)
            request.stationId.clear();
    }
    // The station may have been the last one with its country or genre, so the filter values have
    // to be collected again.
    m_filterValuesCollected = false;
    if (redraw)
        refresh();
}

// Null for an unknown id. The pointer is borrowed from the view and must not be kept across a call
// that removes or clears stations.
Preset *TreeStationView::findStation(const QString &stationId) const
{
    return m_stationIndex.value(stationId);
}

bool TreeStationView::containsStation(const QString &stationId) const
{
    return m_stationIndex.contains(stationId);
}

void TreeStationView::clearStations()
{
    // Comes first, so a refresh triggered on the way finds nothing loaded and does not draw a
    // half-emptied list.
    m_loaded = false;
    m_filterValuesCollected = false;
    // Both the waiting look-ups and the notes on those in flight go, since all the stations they
    // were made for are going.
    m_tuneInQueue.clear();
    m_tuneInRequests.clear();
    // A first page still due would otherwise be drawn for a list that no longer exists.
    if (m_firstPageTimer)
        m_firstPageTimer->stop();
    // Emptied before m_stations, for the same reason as in removeStation: its pointers do not keep
    // the stations alive.
    m_stationIndex.clear();
    resetFilterValues(true);
    clearFilterState(false);
    m_stations.clear();
    m_lastSearch.clear();
    // Sent last, so a listener that looks at the view finds it already empty.
    emit signal_RemoveAll();
}

// clearStations alone leaves the old page on screen; this also replaces it with the empty one.
void TreeStationView::clear()
{
    clearStations();
    showEmptyPage();
    afterClear();
}

void TreeStationView::refresh()
{
    if (!m_loaded)
        return;
    m_showBrowserOnly = AppSettings::instance().GetShowBrowserOnlyStations();
    // Stays on the page the user is on; a current page of 0 means none was shown yet, and page 1
    // is drawn.
    showPage(currentPage() > 0 ? currentPage() : 1, true);
}

// Besides drawing, this marks the list as loaded, and from then on refresh works and
// addStationEntry stops writing the loading count.
void TreeStationView::showFirstPage(bool sort)
{
    if (sort)
        sortStations();
    showPage(1, true);
    setLoaded(true);
}

// Stores the choice without redrawing; the caller has to refresh.
void TreeStationView::setListLayout(bool list)
{
    m_listLayout = list;
}

void TreeStationView::setColors(const ColorSet &colors, bool redraw)
{
    m_colors = colors;
    if (redraw)
        refresh();
}

// Null both for a link that carries no station id and for an id the view does not hold.
Preset *TreeStationView::presetFromLink(const QString &url)
{
    QString command;
    QString id;
    parseLink(url, command, id);
    if (id.isEmpty())
        return nullptr;
    return findStation(id);
}

// Brings the view's copy of a station up to date with the favorite of the same id, then redraws
// only that station's details. Nothing happens when either is missing.
void TreeStationView::updateFromFavorite(const QString &stationId)
{
    Preset *station = findStation(stationId);
    if (!station)
        return;
    const PresetPtr favorite = findFavoriteStation(stationId);
    // In some lists the two can be one and the same object, and there is then nothing to copy.
    if (!favorite || favorite.data() == station)
        return;
    *station = *favorite;
    updateStationDetails(*station);
}

void TreeStationView::clearBusyCursors()
{
    qDeleteAll(m_requestCursors);
    m_requestCursors.clear();
}

// Fills the list once; later calls return at once. The wording of "cmd13" therefore follows
// m_favoritesMode as it was at the first call.
void TreeStationView::buildStationMenuActions()
{
    if (!m_stationMenuActions.isEmpty())
        return;
    struct Command
    {
        QString text;
        const char *command;
        const char *icon;
        QString tip;
    };
    const QString dots = QStringLiteral("...");
    const QList<Command> commands = {
        {tr("Play"), "cmd6", "play_large.png", tr("Play")},
        {tr("Open website"), "cmd20", "regions.ico", tr("Open website")},
        {tr("Search Tunein"), "cmd21", "tunein.ico", tr("Search the RadioTime for this station")},
        {tr("Schedule recording") + dots, "cmd22", "recent.ico",
         tr("This will schedule the selected station for recording")},
        {tr("Add to toolbar"), "cmd24", "add_to_toolbar.ico", tr("This will add the selected station to your main toolbar")},
        {tr("Remove from toolbar"), "cmd25", "failed.ico",
         tr("This will remove the selected station from your main toolbar")},
        m_favoritesMode ? Command{tr("Edit station") + dots, "cmd13", "RadioStation.ico", tr("Edit station")}
                        : Command{tr("Station Properties") + dots, "cmd13", "RadioStation.ico", tr("Station Properties")},
        {tr("Check for updated station"), "cmd14", "Network.png", tr("Check for any updates to this station")},
        {tr("Add to Favorites"), "cmd7", "Add_Favorite.png", tr("This will add the selected station to your favorites")},
        {tr("Remove from favorites"), "cmd8", "Remove_Favorite.png",
         tr("This will remove the selected station from your favorites")},
        {tr("Change Default Stream"), "cmd12", "mp3_stream.png", tr("Click to change the default stream")},
        {tr("Add to presets"), "cmd32", "add_preset.ico", tr("This will add the selected station to your presets")},
    };
    for (const Command &command : commands) {
        auto *action = new QAction(QIcon(QStringLiteral(":/Vantrelo/Resources/") + QLatin1String(command.icon)),
                                   command.text, this);
        action->setStatusTip(command.tip);
        // The command string is the action's identity: stationMenuAction finds the action by it,
        // whatever language its text is in.
        action->setData(QString::fromLatin1(command.command));
        m_stationMenuActions.append(action);
    }
}

// Null for an unknown command, and also before buildStationMenuActions has run. "cmd6", for
// example, gives the Play action.
QAction *TreeStationView::stationMenuAction(const QString &command) const
{
    for (QAction *action : m_stationMenuActions) {
        if (action->data().toString() == command)
            return action;
    }
    return nullptr;
}

// ---- station intake -----------------------------------------------------------------

void TreeStationView::addStationEntry(const PresetPtr &entry, bool check)
{
    if (!entry)
        return;
    const QString id = entry->stationId();
    // An id already held ends the call and the new entry is dropped; unlike addStation, this does
    // not update the station that is there.
    if (id.isEmpty() || m_stationIndex.contains(id))
        return;
    // The favorite mark is set from the main window's favorites, overriding what the entry
    // carried; without a window it is off. Callers that pass false keep the entry's own mark.
    if (check) {
        const MainWindowApi *window = mainWindowApi();
        const QSharedPointer<Preset> favorite = window ? window->findFavorite(id) : QSharedPointer<Preset>();
        if (!favorite) {
            entry->setFavorite(false);
        } else {
            entry->setFavorite(true);
            entry->followCurrentStream(*favorite);
        }
    }
    // The index takes a plain pointer, so the entry must also go into m_stations, which keeps it
    // alive.
    m_stationIndex.insert(id, entry.data());
    // The whole list holds every station the index names: a filtered page
    // shows the new one only when it passes the page's filters, and it is
    // there once the filters are cleared.
    m_stations.append(entry);
    if (isFiltered() && passesFilters(*entry))
        m_filteredStations.append(entry);
    // The new station may bring a value the filter menus do not have yet.
    m_filterValuesCollected = false;
    // The count goes to a loading page only: a drawn list is never replaced
    // by an empty page because one more station arrived. The page shows it
    // once the entries of this turn of the event loop are in (it cannot
    // repaint in between), so a reply of thousands of stations writes the
    // page once, not once per station.
    if (m_loaded)
        return;
    // Two flags share the work: this one says that a count is due, the other that a call is
    // already queued. When one reply adds 3000 stations, the first posts the call and the other
    // 2999 find it posted, so the page is written once.
    m_loadingCountPending = true;
    if (!m_loadingCountPosted) {
        m_loadingCountPosted = true;
        QMetaObject::invokeMethod(this, &TreeStationView::showLoadingCount, Qt::QueuedConnection);
    }
}

void TreeStationView::showLoadingCount()
{
    // Reset before anything else, so stations that arrive after this call can queue the next one.
    m_loadingCountPosted = false;
    if (!m_loadingCountPending)
        return;
    m_loadingCountPending = false;
    // Only a loading page has the element: a drawn list stays as it is.
    QWebElement message = documentElement().findFirst(QStringLiteral("#idLoadingMess"));
    if (!message.isNull())
        message.setInnerXml(QStringLiteral("Loading %1...")
                                .arg(QT_EXT::countText(m_shownStations->size(), QStringLiteral("station"),
                                                       QStringLiteral("stations"))));
}

void TreeStationView::addFoundStation(const BASS::Station *station)
{
    // Checked before the record is turned into a preset, which saves that work for stations the
    // view already has.
    if (!station || m_stationIndex.contains(station->stationID()))
        return;
    addStationFromRecord(station);
}

// An incomplete record is dropped without notice. The favorites check is on, so a found station
// shows at once whether it is a favorite.
void TreeStationView::addStationFromRecord(const BASS::Station *station)
{
    if (!station || !station->isComplete())
        return;
    PresetPtr entry(new Preset);
    entry->setFromStation(*station);
    addStationEntry(entry, true);
}

void TreeStationView::importPresets(const QList<Preset *> &presets)
{
    showLoadingPage();
    // Lets the loading page appear before the loop below holds up the event loop.
    QCoreApplication::processEvents();
    // Each preset is copied, so the caller keeps its own objects and may delete them afterwards.
    // Null entries are skipped, and an id that occurs twice is taken once, from its first preset.
    // The copies keep their favorite marks.
    for (const Preset *preset : presets) {
        if (preset)
            addStationEntry(PresetPtr(new Preset(*preset)), false);
    }
    setLoaded(true);
    showFirstPage(true);
}

// What the HTML station list does with its own link commands, its menus, the
// replies of its station-service client and its look-ups. Station commands
// go to the main window through mainWindowApi(); a command for a station the
// view does not hold does nothing.

#include "htmlviews/treestationview.h"

#include "baseradioxmlrequest.h"
#include "busycursor.h"
#include "core/mainwindowapi.h"
#include "desktophelpers.h"
#include "environment.h"
#include "menurunner.h"
#include "formatting.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"
#include "settings/clangmanager.h"
#include "settings/serviceaddresses.h"
#include "stationservice/lumetraapi.h"
#include "webviewtools.h"
#include "jsonvariant.h"
#include "messageboxes.h"
#include "qtextparse.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/favoritesindex.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebPage>

namespace {

// Opens a station's web site: only web addresses leave the program.
void openWebsite(const QString &address)
{
    // An entry typed without a scheme parses as a plain path with an empty host, so it is dropped
    // silently just like a file or script address.
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    QT_EXT::openUrl(url.toString(QUrl::FullyEncoded));
}

} // namespace

void TreeStationView::loadStarted() {}

void TreeStationView::loadFinished(bool) {}

// Page clicks, the right click in contextMenuEvent() and menu choices from slot_contextMenu() all
// run their commands here. The base class is asked first, and a refusal from it ends the call. The
// caller gets accept back as false on both paths, so no command link is ever loaded as a page.
void TreeStationView::linkClicked(const QUrl &url, bool &accept)
{
    WebBrowserPage::linkClicked(url, accept);
    if (!accept)
        return;
    // The view never navigates away from its own page.
    accept = false;
    if (QWebPage *webPage = page())
        QT_EXT::blurFocusedLink(webPage);

    const QString link = url.toString(QUrl::FullyEncoded);
    // The command must follow some other text in the link: indexOf() gives -1 when it is missing
    // and 0 when the link starts with it, and both are turned away.
    if (!link.contains(linkBase()) || link.indexOf(QLatin1String("cmd")) < 1)
        return;
    QString command;
    QString id;
    parseLink(link, command, id);

    // Commands that need no station.
    if (command == QLatin1String("cmd16")) {
        refreshContents();
        return;
    }
    if (command == QLatin1String("cmd17") || command == QLatin1String("cmd18")
        || command == QLatin1String("cmd19")) {
        // For these three commands the id part carries a genre, country or tag text, not a station
        // id. They have to be handled before the look-up in m_stationIndex, which would find no
        // station and drop them.
        showValueMenu(command, id.trimmed());
        return;
    }

    Preset *station = m_stationIndex.value(id);
    if (id.isEmpty() || !station)
        return;
    // The command may take the station off this list (a favourite removed
    // from the favourites' own grid): its record stays until the command is
    // done.
    PresetPtr held;
    // m_stationIndex hands out a bare pointer that keeps nothing alive, so the owning pointer is
    // searched for in both lists. Addresses are compared rather than ids, so that the object held
    // is the very one the commands below receive.
    for (const QList<PresetPtr> *list : {&m_stations, &m_filteredStations}) {
        for (const PresetPtr &entry : *list) {
            if (entry.data() == station)
                held = entry;
        }
    }
    MainWindowApi *window = mainWindowApi();

    if (command == QLatin1String("cmd6")) {
        if (!window)
            return;
        // One link serves as play and stop: a station the window reports as open is stopped, any
        // other is connected.
        if (window->isStationOpen(id))
            window->stopStationId(id, true);
        else
            window->connectPreset(*station, true, true);
    } else if (command == QLatin1String("cmd30")) {
        // m_inLeftRelease is set only while mouseReleaseEvent() runs the base handler, so this
        // branch sees real left clicks on the name. Right clicks and clicks on a picture link with
        // the same command skip it and open the menu at once.
        if (m_inLeftRelease && nameLinkStationAt(m_releasePos) == id) {
            // The second click of a double click on the name.
            if (m_doubleClickedName == id) {
                // The mark set by mouseDoubleClickEvent() swallows one click and is then cleared,
                // so the next single click on the same name opens the menu again.
                m_doubleClickedName.clear();
                return;
            }
            if (!m_nameClickTimer) {
                m_nameClickTimer = new QTimer(this);
                m_nameClickTimer->setSingleShot(true);
                connect(m_nameClickTimer, &QTimer::timeout, this, &TreeStationView::openPendingNameMenu);
            }
            // The menu waits for the double-click interval, since a single click can't yet be told
            // from the first half of a double one. The id is kept instead of the pointer because
            // the station may leave the list before the timer fires; openPendingNameMenu() looks
            // it up again.
            m_pendingNameClick = id;
            m_nameClickTimer->start(QApplication::doubleClickInterval());
            return;
        }
        showStationMenu(*station);
    } else if (command == QLatin1String("cmd20")) {
        openWebsite(station->website());
    } else if (command == QLatin1String("cmd12")) {
        // This local menu can go away at the end of the branch: the stream actions are children of
        // the view and stay until the next fillStreamsMenu() deletes them.
        QMenu menu(this);
        fillStreamsMenu(&menu, *station, true);
        QT_EXT::execMenu(&menu, QCursor::pos());
    } else if (!window) {
        // Ends the chain when there is no main window, so the branches below may use the pointer
        // unchecked. Commands that can do without the window must stay above this one.
        return;
    } else if (command == QLatin1String("cmd21")) {
        window->searchTuneIn(*station);
    } else if (command == QLatin1String("cmd7")) {
        window->addToFavoritesPrompt(*station, false);
    } else if (command == QLatin1String("cmd8")) {
        window->removeFromFavoritesPrompt(*station);
    } else if (command == QLatin1String("cmd32")) {
        window->addToQuickPresets(*station);
    } else if (command == QLatin1String("cmd24")) {
        window->addStationToToolbar(*station);
    } else if (command == QLatin1String("cmd25")) {
        window->removeStationFromToolbar(id);
    } else if (command == QLatin1String("cmd13")) {
        // Outside the favourites the properties only show the station.
        window->showStationProperties(*station, !m_favoritesMode);
    } else if (command == QLatin1String("cmd14")) {
        // The list's own record takes the answer; its row shows it.
        if (window->lookUpStation(*station, true))
            updateStationDetails(*station);
    } else if (command == QLatin1String("cmd22")) {
        window->addSchedule(*station);
    } else if (command == QLatin1String("cmd23")) {
        window->showStationSchedules(*station);
    }
}

// Value is the genre, country or tag text from the clicked link. The command decides what a search
// means: cmd18 looks for a country, cmd17 for a genre, and the remaining one for a tag.
void TreeStationView::showValueMenu(const QString &command, const QString &value)
{
    QMenu menu(this);
    QAction *filter = menu.addAction(tr("Filter"));
    filter->setStatusTip(tr("Filter current list"));
    menu.addSeparator();
    QAction *search = menu.addAction(tr("Search"));
    search->setStatusTip(tr("Search station database"));
    menu.addSeparator();
    QAction *featured = menu.addAction(tr("Featured"));
    featured->setStatusTip(tr("Featured stations"));

    QPointer<TreeStationView> self(this);
    QAction *chosen = QT_EXT::execMenu(&menu, QCursor::pos());
    if (!self || !chosen)
        return;
    const bool country = command == QLatin1String("cmd18");
    if (chosen == filter) {
        // Only cmd18 filters by country. Tags have no filter of their own here and are matched as
        // genres.
        applyTextFilter(value, country ? FilterCountry : FilterGenre);
    } else if (chosen == search) {
        if (country)
            searchCountry(value);
        else if (command == QLatin1String("cmd17"))
            searchGenre(value);
        else
            searchTag(value);
    } else if (chosen == featured) {
        if (MainWindowApi *window = mainWindowApi())
            window->showFeaturedSearch(value, QString());
    }
}

// Builds a page's label from its first and last station, using the field the list is sorted by.
// For a page that does not exist, or one with a null entry at either end, title is left as the
// caller passed it.
void TreeStationView::pageTitle(int page, QString &title)
{
    const int count = stationCount();
    const int first = firstRowOfPage(page);
    if (first < 0 || first >= count || first >= m_shownStations->size())
        return;
    // The last page may be short. With 25 rows a page and 120 stations, a page starting at row 50
    // ends at min(74, 119) = 74, while one starting at row 100 ends at min(124, 119) = 119. Taking
    // the smaller of the two counts keeps at() inside the list.
    const int last = qMin(first + rowsPerPage() - 1, qMin(count, m_shownStations->size()) - 1);
    const PresetPtr a = m_shownStations->at(first);
    const PresetPtr b = m_shownStations->at(last);
    if (!a || !b)
        return;
    const QString dash = QStringLiteral(" - ");
    switch (m_sortColumn) {
    case SortName: {
        // A page running from "alpha" to "delta" is titled "A - D". If the last station has no
        // name, the dash is left out too and only the first letter remains.
        const QString firstName = a->stationName();
        const QString lastName = b->stationName();
        title = firstName.left(1);
        if (!lastName.isEmpty())
            title += dash + lastName.left(1);
        title = title.toUpper();
        break;
    }
    case SortCountry: {
        const CLangManager &language = CLangManager::instance();
        title = language.originalCountry(a->country()) + dash + language.originalCountry(b->country());
        break;
    }
    case SortGenre:
        title = a->genre() + dash + b->genre();
        break;
    case SortStreamType:
        title = a->streamTypeName() + dash + b->streamTypeName();
        break;
    case SortLastPlayed:
        title = a->lastPlayedText(false) + dash + b->lastPlayedText(false);
        break;
    default:
        title = pageRangeTitle(*a, *b);
        break;
    }
}

void TreeStationView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!event)
        return;
    event->accept();
    QWebPage *webPage = page();
    if (!webPage)
        return;
    // With text selected, the browser's own menu is shown instead, even when the pointer is over a
    // station link.
    if (!webPage->selectedText().isEmpty()) {
        AppWebBrowser::contextMenuEvent(event);
        return;
    }
    QWebFrame *frame = webPage->currentFrame();
    if (!frame)
        return;
    QString link = frame->hitTestContent(event->pos()).linkUrl().toString(QUrl::FullyEncoded);
    if (link.contains(QLatin1String("cmd30")) || link.contains(QLatin1String("cmd6"))) {
        // A right click on a play link asks for the station menu.
        link.replace(QLatin1String("_cmd6"), QLatin1String("_cmd30"));
        // Passing the cmd6 link on unchanged would start or stop the station, hence the swap to
        // cmd30. No left release is under way here, so linkClicked() opens the menu without
        // waiting for the double-click interval.
        bool accept = true;
        linkClicked(QUrl(link), accept);
        return;
    }

    const QPoint at = QCursor::pos();
    // The keys are read before the menu opens, as they choose its entries. Control leaves only the
    // import, and wins when Shift is held as well; Shift puts the two batch updates above the sort
    // menu.
    const Qt::KeyboardModifiers modifiers = QT_EXT::keyboardModifiers();
    QMenu menu(this);
    QAction *import = nullptr;
    QAction *updateIds = nullptr;
    QAction *updateOnNow = nullptr;
    if (modifiers & Qt::ControlModifier) {
        import = menu.addAction(tr("Import Stations"));
    } else {
        if (modifiers & Qt::ShiftModifier) {
            updateIds = menu.addAction(QStringLiteral("Update IDs"));
            menu.addSeparator();
            updateOnNow = menu.addAction(QStringLiteral("Update playing now"));
            menu.addSeparator();
        }
        if (QMenu *sort = sortMenu())
            menu.addMenu(sort);
    }
    QPointer<TreeStationView> self(this);
    QAction *chosen = QT_EXT::execMenu(&menu, at);
    if (!self || !chosen)
        return;
    // Entries that were not offered are still null, and chosen is not null here, so they can't
    // match by accident. A choice from the sort sub-menu matches none of these and needs nothing
    // more from this method.
    if (chosen == updateIds)
        startTuneInIdUpdates();
    else if (chosen == updateOnNow)
        startTuneInOnNowUpdates();
    else if (chosen == import && mainWindowApi())
        mainWindowApi()->importStations(shownStations(), true);
}

void TreeStationView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event)
        event->ignore();
}

void TreeStationView::refreshContents()
{
    // m_lastSearch tells where the contents came from: runSearch() fills it, so an empty one means
    // a plain list that loadList() can load again.
    if (m_lastSearch.isEmpty())
        loadList(true);
    else
        runSearch(m_api.get(), m_lastSearch, true);
}

void TreeStationView::requestStarted(int) {}

void TreeStationView::searchFinished(int, bool error)
{
    // The id is reset after a failure too. Returning before the timer starts keeps the error text
    // that slot_lmAPIFinished() put on the page, which loading the first page would replace.
    m_searchRequestId = 0;
    if (error)
        return;
    // Page 1, sorted, 200 ms after a successful end: a single-shot timer
    // of the view, so a later end restarts it and a dropped view stops it.
    if (!m_firstPageTimer) {
        m_firstPageTimer = new QTimer(this);
        m_firstPageTimer->setObjectName(QStringLiteral("firstPageTimer"));
        m_firstPageTimer->setSingleShot(true);
        connect(m_firstPageTimer, &QTimer::timeout, this, &TreeStationView::slot_loadFirstPageSort);
    }
    m_firstPageTimer->start(FirstPageDelayMs);
}

// This and the two searches below differ only in the prefix given to playText(), which tells
// genre, tag and country apart. They return true even when there is no main window to ask.
bool TreeStationView::searchGenre(const QString &text)
{
    if (MainWindowApi *window = mainWindowApi())
        window->playText(text, QStringLiteral("g:"), true);
    return true;
}

bool TreeStationView::searchTag(const QString &text)
{
    if (MainWindowApi *window = mainWindowApi())
        window->playText(text, QStringLiteral("t:"), true);
    return true;
}

bool TreeStationView::searchCountry(const QString &text)
{
    if (MainWindowApi *window = mainWindowApi())
        window->playText(text, QStringLiteral("country:"), true);
    return true;
}

// Fills a temporary menu with the view's lasting command actions, chosen by the station's state. A
// choice goes to slot_contextMenu(), which turns it into the matching page link, so menu and page
// share the code in linkClicked().
void TreeStationView::showStationMenu(Preset &preset)
{
    buildStationMenuActions();
    MainWindowApi *window = mainWindowApi();
    const QString id = preset.stationId();
    const bool favorite = preset.isFavorite();

    QMenu menu(this);
    connect(&menu, &QMenu::triggered, this, &TreeStationView::slot_contextMenu);
    // A command without an action is skipped quietly, so the lines below need no checks of their
    // own.
    auto add = [&](const char *command) {
        if (QAction *action = stationMenuAction(QLatin1String(command)))
            menu.addAction(action);
    };
    add("cmd6");
    // Separators can be added freely: QMenu by default merges neighbouring ones and hides those at
    // either end, so a skipped entry leaves no double line.
    menu.addSeparator();
    add(favorite ? "cmd8" : "cmd7");
    menu.addSeparator();
    if (!window || !window->isPresetStation(id))
        add("cmd32");
    add(window && window->isStationOnToolbar(id) ? "cmd25" : "cmd24");
    if (favorite) {
        menu.addSeparator();
        add("cmd22");
    }
    if (!preset.website().isEmpty()) {
        // The action is shared by all stations and would otherwise show the address of the station
        // whose menu was opened before.
        if (QAction *site = stationMenuAction(QStringLiteral("cmd20")))
            site->setStatusTip(preset.website());
        menu.addSeparator();
        add("cmd20");
    }
    if (AppSettings::instance().IsAdminUser()) {
        menu.addSeparator();
        add("cmd21");
    }
    menu.addSeparator();
    if (preset.streamCount() > 1) {
        menu.addSeparator();
        // The sub-menu is created once and then reused, because it belongs to the view and
        // outlives the temporary menu around it. It appears only when there is more than one
        // stream to choose from.
        if (!m_streamsMenu) {
            m_streamsMenu = new QMenu(m_textOtherStreams, this);
            m_streamsMenu->setObjectName(QStringLiteral("streamsMenu"));
        } else {
            m_streamsMenu->clear();
        }
        fillStreamsMenu(m_streamsMenu, preset, false);
        menu.addMenu(m_streamsMenu);
    }
    if (favorite) {
        menu.addSeparator();
        add("cmd14");
        menu.addSeparator();
        add("cmd13");
    }
    // Must be set before the menu opens, since slot_contextMenu() reads it while execMenu() is
    // still running. Keeping the id rather than the record lets linkClicked() check that the
    // station is still listed.
    m_menuStation = id;
    QT_EXT::setMenuAccelerators(menu.actions(), true);
    QT_EXT::execMenu(&menu, QCursor::pos());
    // The command actions stay with the view; the sub-menu too.
    for (QAction *action : menu.actions())
        menu.removeAction(action);
}

// Starts a search in place of the current contents. A missing or busy client leaves the view and
// its last search as they are, so a second request during a running one is ignored, not queued.
void TreeStationView::runSearch(LumetraAPI *client, const QString &text, bool force)
{
    if (!client || client->isBusy())
        return;
    // A copy first: a reload passes the view's own last search, which
    // clearing the view empties.
    const QString search = text;
    clear();
    // Has to come after clear(), which empties this member; refreshContents() later uses it to
    // repeat the search.
    m_lastSearch = search;
    m_searchRequestId = client->search(search, force ? 1 : 0);
    if (m_searchRequestId == 0 && LumetraAPI::siteBase().isEmpty())
        ServiceAddresses::reportMissing(QStringLiteral("StationServiceUrl"));
}

// Fills the menu with one checkable entry per stream. The view keeps a single entry list for all
// its streams menus, so filling one deletes the actions of the one filled before, and only the
// latest menu has working entries.
void TreeStationView::fillStreamsMenu(QMenu *menu, Preset &preset, bool flag)
{
    if (!menu)
        return;
    for (const StreamMenuEntryPtr &entry : qAsConst(m_streamMenuEntries))
        delete entry->action;
    m_streamMenuEntries.clear();
    for (const PresetStreamPtr &stream : preset.streams()) {
        if (!stream)
            continue;
        auto entry = StreamMenuEntryPtr::create();
        entry->action = new QAction(stream->streamTypeName() + QStringLiteral(" - ") + stream->bitrate(), this);
        entry->action->setCheckable(true);
        entry->action->setChecked(stream->isCurrent());
        entry->action->setStatusTip(stream->url());
        entry->flag = flag;
        entry->stationId = preset.stationId();
        // A copy: the choice applies what the menu showed, even when the
        // station's streams change meanwhile.
        entry->stream = PresetStreamPtr::create(*stream);
        // The action names its entry by (station id, stream id), never by
        // an address.
        entry->action->setData(QStringList{entry->stationId, stream->streamId()});
        m_streamMenuEntries.append(entry);
    }
    // Higher stream type first, then lower bitrate first. Streams given as type/bitrate 1/64,
    // 2/128, 2/64 come out as 2/64, 2/128, 1/64. The stable sort leaves equal streams in the
    // station's own order.
    std::stable_sort(m_streamMenuEntries.begin(), m_streamMenuEntries.end(),
                     [](const StreamMenuEntryPtr &a, const StreamMenuEntryPtr &b) {
                         if (a->stream->streamType() != b->stream->streamType())
                             return a->stream->streamType() > b->stream->streamType();
                         return a->stream->bitrateValue() < b->stream->bitrateValue();
                     });
    for (const StreamMenuEntryPtr &entry : qAsConst(m_streamMenuEntries))
        menu->addAction(entry->action);
    // The sub-menu of the station menu is filled again and again. Without this disconnect each
    // filling would add a connection, and one choice would run the slot several times.
    disconnect(menu, &QMenu::triggered, this, &TreeStationView::slot_StreamsMenu);
    connect(menu, &QMenu::triggered, this, &TreeStationView::slot_StreamsMenu);
}


// ---- TuneIn batches ------------------------------------------------------------------

void TreeStationView::startTuneInIdUpdates()
{
    if (!m_tuneInQueue.isEmpty()) {
        // A batch runs: the second choice cancels it. Requests already sent
        // still get their replies handled.
        m_tuneInQueue.clear();
        QT_EXT::msgInformation(QStringLiteral("Canceled"), QString(), this);
        return;
    }
    // Ids are queued instead of pointers, as the batch outlasts this call and stations may leave
    // the list meanwhile; nextTuneInLookUp() skips those it no longer finds.
    for (const PresetPtr &station : qAsConst(*m_shownStations)) {
        if (station)
            m_tuneInQueue.append(station->stationId());
    }
    if (!m_tuneInQueue.isEmpty())
        nextTuneInLookUp(true);
}

void TreeStationView::startTuneInOnNowUpdates()
{
    if (!m_tuneInQueue.isEmpty()) {
        m_tuneInQueue.clear();
        QT_EXT::msgInformation(QStringLiteral("Canceled"), QString(), this);
        return;
    }
    for (const PresetPtr &station : qAsConst(*m_shownStations)) {
        if (!station)
            continue;
        bool ok = false;
        // Only stations with a numeric, non-zero id can be asked about: " 4711 " passes after
        // trimming, while "s4711", "0" and an empty id are left out of the batch.
        const qlonglong id = station->radiotimeId().trimmed().toLongLong(&ok);
        if (ok && id != 0)
            m_tuneInQueue.append(station->stationId());
    }
    if (!m_tuneInQueue.isEmpty())
        nextTuneInLookUp(false);
}

// Sends a single request and returns; slot_lmAPI_httpReady() calls it again after the reply, so
// the batch goes station by station. The search flag is stored with the request, because it
// decides how the reply is read and what the next request asks.
void TreeStationView::nextTuneInLookUp(bool search)
{
    if (!m_api)
        return;
    while (!m_tuneInQueue.isEmpty()) {
        const QString id = m_tuneInQueue.takeFirst();
        Preset *station = findStation(id);
        if (!station)
            continue;
        updateComment(*station, tr("Downloading") + QStringLiteral("..."));
        const int requestId = search ? m_api->tuneInSearch(*station) : m_api->openTuneInStation(*station, false);
        // No request: the batch ends here; the stations still queued stay
        // queued until the next start cancels them.
        if (requestId != 0)
            m_tuneInRequests.insert(requestId, TuneInRequest{id, search});
        return;
    }
}

void TreeStationView::updateCommentMarkup(const Preset &preset, const QString &html)
{
    const QString id = preset.stationId();
    if (!containsStation(id))
        return;
    // A listed station may have no row on the page now shown, in which case nothing is found and
    // nothing changes. The html goes in as markup, so callers must escape outside text first, and
    // the station's record does not receive it.
    QWebElement element = documentElement().findFirst(idSelector(elementId(QStringLiteral("idStationComment"), id)));
    if (!element.isNull())
        element.setInnerXml(html);
}

// The requests of the view's client it follows: those the client queued,
// and the unqueued station edits under id 100.
bool TreeStationView::followsRequest(int requestId) const
{
    return requestId == 100 || (m_api && m_api->findRequest(requestId));
}

void TreeStationView::slot_lmAPIStarted(int requestId)
{
    if (!followsRequest(requestId))
        return;
    // One cursor object is kept per request id until slot_lmAPIFinished() deletes it. The check
    // keeps a repeated start from overwriting the pointer and leaving the first cursor without an
    // owner.
    if (!m_requestCursors.contains(requestId))
        m_requestCursors.insert(requestId, new QT_EXT::BusyCursor);
    emit signal_downloadStarted(requestId, this);
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(tr("Searching") + QStringLiteral("..."), 0);
    showLoadingPage();
    requestStarted(requestId);
}

void TreeStationView::slot_lmAPIFinished(int requestId, bool error)
{
    // Comes before the check below so that the busy cursor goes away even if the client no longer
    // knows the request. For an id without a cursor take() gives null, and deleting null does
    // nothing.
    delete m_requestCursors.take(requestId);
    // The count of the last stations before anything replaces the page.
    showLoadingCount();
    if (!followsRequest(requestId))
        return;
    if (m_api) {
        if (const QSharedPointer<BASS::BaseRadioXmlRequest> request = m_api->findRequest(requestId)) {
            // A transport failure (refused, cut, an HTTP error status) shows
            // its text, whether or not the service's status was read: a
            // failed search never leaves the loading page standing.
            if (error && (request->id() != 0 || request->resultCode() != 0) && !request->isStopped()) {
                QString text = request->errorString();
                if (text.isEmpty())
                    text = tr("Network error");
                showBody(text.toHtmlEscaped());
            } else if (!request->errorMessage().isEmpty()) {
                // An answer that carries a service message counts as a failure from here on.
                // Otherwise searchFinished() would start its timer and the first page would
                // replace this text.
                showBody(tr("No stations found"));
                error = true;
            }
        }
    }
    if (MainWindowApi *window = mainWindowApi())
        window->clearStatusMessage();
    emit signal_downloadFinished(requestId, this);
    searchFinished(requestId, error);
}

void TreeStationView::slot_lmAPIProgress(qint64, qint64, int percent)
{
    MainWindowApi *window = mainWindowApi();
    if (!window || percent <= 0)
        return;
    const QString text = tr("Loading ") + QString::number(percent) + QStringLiteral("%");
    m_loadingCountPending = false;
    window->showStatusMessage(text, 0);
    setLoadingMessage(text, true);
}

void TreeStationView::slot_stationFound(const BASS::Station *station)
{
    addFoundStation(station);
}

void TreeStationView::slot_presetFound(const PresetPtr &preset)
{
    addEntry(preset);
}

void TreeStationView::slot_StreamsMenu(QAction *action)
{
    if (!action)
        return;
    StreamMenuEntryPtr chosen;
    // The clicked action is matched by its address to the entry it was made for, which holds the
    // station id and the copied stream.
    for (const StreamMenuEntryPtr &entry : qAsConst(m_streamMenuEntries)) {
        if (entry->action == action) {
            chosen = entry;
            break;
        }
    }
    if (!chosen || !chosen->stream)
        return;
    // Looked up again by id, since the station may have left the view while the menu was open; the
    // choice is then dropped.
    Preset *station = findStation(chosen->stationId);
    if (!station)
        return;
    station->updateStream(*chosen->stream, true);
    emit signal_streamUpdated(station);
}


void TreeStationView::slot_browserReload() {}

void TreeStationView::slot_loadFirstPageSort()
{
    showFirstPage(true);
}

void TreeStationView::slot_loadFirstPageNoSort()
{
    showFirstPage(false);
}

void TreeStationView::slot_contextMenu(QAction *action)
{
    if (!action || m_menuStation.isEmpty())
        return;
    // A menu also reports choices made in its sub-menus, so stream actions arrive here as well.
    // Their data is a list of two strings, which converts to an empty string, and
    // slot_StreamsMenu() alone acts on them.
    const QString command = action->data().toString();
    if (command.isEmpty())
        return;
    // A menu entry does exactly what the same link on the page does.
    QString link = QStringLiteral("{CMD}");
    replaceTagWithLink(link, "{CMD}", command, m_menuStation);
    // Has to start as true: linkClicked() gives up without running the command when accept is
    // false after the base class has seen it.
    bool accept = true;
    linkClicked(QUrl(link), accept);
}

void TreeStationView::slot_lmAPI_httpReady(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info || !m_tuneInRequests.contains(info->id))
        return;
    // Taking the entry out means each reply is handled once. Replies to other requests of the
    // client have no entry and were turned away above.
    const TuneInRequest request = m_tuneInRequests.take(info->id);
    Preset *station = findStation(request.stationId);
    if (!station) {
        // The view dropped the station meanwhile: it is not touched, the
        // batch goes on with the next one.
        nextTuneInLookUp(request.search);
        return;
    }
    if (info->error) {
        // The error text stays in the station's comment; the batch ends.
        station->setComment(info->errorText);
        return;
    }
    if (request.search) {
        // Two skips move to the actions block and then to the play link inside the text after it;
        // a position that did not move means the mark was not found. If the text after the opening
        // bracket is "4711,0", reading up to the comma gives "4711". A missing mark leaves idText
        // empty, which fails the number test below.
        QT_EXT::QtTextParse scan(info->text);
        const uint start = scan.pos();
        scan.skipPast(QStringLiteral("<div class=\"actions\">"), true, true);
        QString idText;
        if (scan.pos() != start) {
            const uint atActions = scan.pos();
            scan.skipPast(QStringLiteral("<a href=\"javascript:play("), true, true);
            if (scan.pos() != atActions)
                idText = scan.readUpTo(QStringLiteral(","), true);
        }
        bool ok = false;
        const qlonglong tuneInId = idText.trimmed().toLongLong(&ok);
        if (ok && tuneInId != 0) {
            const QString text = QString::number(tuneInId);
            updateComment(*station, text);
            // Must be set before storeTuneInId(), which copies the id from this record to the
            // favourite.
            station->setRadiotimeId(text);
            storeTuneInId(*station);
        } else {
            updateComment(*station, tr("Nothing found"));
        }
    } else {
        // Takes the title of the first schedule entry: a title of "Morning Show" becomes "On Now:
        // Morning Show", with the label in italics. Both parts are escaped because the result is
        // set as markup. Passing them to arg() together keeps a "%1" inside a title from being
        // replaced.
        QString onNow;
        bool ok = false;
        const QVariantMap map = QT_EXT::parseJson(info->text, &ok).toMap();
        if (ok && map.contains(QStringLiteral("Schedule"))) {
            const QVariantList schedule = map.value(QStringLiteral("Schedule")).toList();
            const QVariantMap first = schedule.isEmpty() ? QVariantMap() : schedule.first().toMap();
            if (first.contains(QStringLiteral("Title")))
                onNow = QStringLiteral("<i>%1</i>: %2")
                            .arg(tr("On Now").toHtmlEscaped(),
                                 first.value(QStringLiteral("Title")).toString().toHtmlEscaped());
        }
        // Without a title the comment is emptied, which removes the "Downloading..." that
        // nextTuneInLookUp() put there.
        if (onNow.isEmpty())
            updateComment(*station, QString());
        else
            updateCommentMarkup(*station, onNow);
    }
    if (!m_tuneInQueue.isEmpty())
        nextTuneInLookUp(request.search);
}

void TreeStationView::storeTuneInId(const Preset &station)
{
    // Only a stored favourite has a row to take the id. The stored record
    // takes it, so the listed copy's own fields never replace the
    // favourite's options.
    if (!station.isFavorite())
        return;
    const MainWindowApi *window = mainWindowApi();
    // The main window's record is preferred, with the view's own look-up as the fallback, also
    // when there is no window. If neither knows the favourite, or there is no database, the id
    // stays on the listed record only.
    QSharedPointer<Preset> favorite = window ? window->findFavorite(station.stationId()) : QSharedPointer<Preset>();
    if (!favorite)
        favorite = findFavoriteStation(station.stationId());
    StationFavoritesDatabase *database = StationFavoritesDatabase::instance();
    if (!favorite || !database)
        return;
    favorite->setRadiotimeId(station.radiotimeId());
    database->updateStation(*favorite);
}

// ---- clicks on a station's name -------------------------------------------------------

QString TreeStationView::nameLinkStationAt(const QPoint &pos)
{
    QWebPage *webPage = page();
    QWebFrame *frame = webPage ? webPage->frameAt(pos) : nullptr;
    if (!frame)
        return QString();
    const QWebHitTestResult hit = frame->hitTestContent(pos);
    // The name's link holds the name in bold; the logo and menu links hold
    // pictures.
    const QWebElement link = hit.linkElement();
    if (link.isNull() || link.findFirst(QStringLiteral("b")).isNull())
        return QString();
    QString command;
    QString id;
    parseLink(hit.linkUrl().toString(QUrl::FullyEncoded), command, id);
    if (command != QLatin1String("cmd30") || !m_stationIndex.contains(id))
        return QString();
    return id;
}

void TreeStationView::openPendingNameMenu()
{
    const QString id = m_pendingNameClick;
    // Cleared before the menu opens, because a click handled while the menu is running may store a
    // new id that clearing afterwards would wipe out.
    m_pendingNameClick.clear();
    if (Preset *station = m_stationIndex.value(id))
        showStationMenu(*station);
}

void TreeStationView::mousePressEvent(QMouseEvent *event)
{
    // A double click whose release produced no link click leaves its mark behind. Dropping it at
    // the next press keeps that later click from being swallowed.
    m_doubleClickedName.clear();
    WebBrowserPage::mousePressEvent(event);
}

void TreeStationView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler is where the click on a link is reported, so flag and position must be set
    // before it runs. The flag is taken back right after, so that calls to linkClicked() from
    // menus are not mistaken for mouse clicks.
    m_inLeftRelease = event->button() == Qt::LeftButton;
    m_releasePos = event->pos();
    WebBrowserPage::mouseReleaseEvent(event);
    m_inLeftRelease = false;
}

void TreeStationView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QString id = event->button() == Qt::LeftButton ? nameLinkStationAt(event->pos()) : QString();
    Preset *station = id.isEmpty() ? nullptr : m_stationIndex.value(id);
    if (!station) {
        WebBrowserPage::mouseDoubleClickEvent(event);
        return;
    }
    // A double click plays the station, as in every station list; the
    // menu of its first click stays shut.
    if (m_nameClickTimer)
        m_nameClickTimer->stop();
    m_pendingNameClick.clear();
    // The order of events is press, release, double click, release. The first release started the
    // menu timer stopped above; the second one reports the link again, and linkClicked() uses this
    // mark to ignore it.
    m_doubleClickedName = id;
    event->accept();
    if (MainWindowApi *window = mainWindowApi())
        window->connectPreset(*station, true, true);
}

// ---- station tooltips ---------------------------------------------------------------

void TreeStationView::showStatusText(const QString &text)
{
    // Hovered links show no status texts here; a link that asks for a
    // tooltip gets it after a second's rest.
    if (text.indexOf(QLatin1String("_tt")) < 1)
        return;
    m_pendingToolTipLink = text;
    QTimer::singleShot(1000, this, &TreeStationView::slot_showToolTip);
}

void TreeStationView::slot_showToolTip()
{
    const QPoint global = QCursor::pos();
    const QPoint at = mapFromGlobal(global);
    QWebPage *webPage = page();
    QWebFrame *frame = webPage ? webPage->currentFrame() : nullptr;
    if (!frame || m_pendingToolTipLink.isEmpty())
        return;
    // The link under the pointer is tested again when the timer fires. If the pointer has moved
    // off the link in the meantime, the two addresses differ and no tooltip appears.
    const QString link = frame->hitTestContent(at).linkUrl().toString(QUrl::FullyEncoded);
    // The hovered text and the hit test may spell the address differently.
    if (link.isEmpty() || link != QUrl(m_pendingToolTipLink).toString(QUrl::FullyEncoded))
        return;
    QString command;
    QString id;
    parseLink(link, command, id);
    const Preset *station = findStation(id);
    if (!station)
        return;
    // The favourite's own record is preferred for the text, and the listed one serves when the
    // station is no favourite. Either way the station must still be in this view.
    const PresetPtr favorite = findFavoriteStation(id);
    const QString text = (favorite ? favorite.data() : station)->toolTip(true);
    QToolTip::showText(global, text, this);
}

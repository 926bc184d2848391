// What the HTML station list does with its own link commands, its menus, the
// replies of its station-service client and its look-ups. Station commands
// go to the main window through mainWindowApi(); a command for a station the
// view does not hold does nothing.

#include "htmlviews/treestationview.h"

#include "baseradioxmlrequest.h"
#include "busycursor.h"
#include "core/mainwindowapi.h"
#include "desktophelpers.h"
#include "menurunner.h"
#include "presets/preset.h"
#include "stationservice/lumetraapi.h"
#include "webviewtools.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

namespace {

// Opens a station's web site: only web addresses leave the program.
void openWebsite(const QString &address)
{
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
        showValueMenu(command, id.trimmed());
        return;
    }

    Preset *station = m_stationIndex.value(id);
    if (id.isEmpty() || !station)
        return;
    MainWindowApi *window = mainWindowApi();

    if (command == QLatin1String("cmd6")) {
        if (!window)
            return;
        if (window->isStationOpen(id))
            window->stopStationId(id, true);
        else
            window->connectPreset(*station, true, true);
    } else if (command == QLatin1String("cmd30")) {
        showStationMenu(*station);
    } else if (command == QLatin1String("cmd20")) {
        openWebsite(station->website());
    } else if (command == QLatin1String("cmd12")) {
        QMenu menu(this);
        fillStreamsMenu(&menu, *station, true);
        QT_EXT::execMenu(&menu, QCursor::pos());
    } else if (!window) {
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
        window->lookUpStation(*station, true);
    } else if (command == QLatin1String("cmd22")) {
        window->addSchedule(*station);
    } else if (command == QLatin1String("cmd23")) {
        window->showStationSchedules(*station);
    }
}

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

void TreeStationView::showStatusText(const QString &) {}

void TreeStationView::pageTitle(int, QString &) {}

void TreeStationView::contextMenuEvent(QContextMenuEvent *event)
{
    if (event)
        event->accept();
}

void TreeStationView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event)
        event->ignore();
}

void TreeStationView::refreshContents()
{
    if (m_lastSearch.isEmpty())
        loadList(true);
    else
        runSearch(m_api.get(), m_lastSearch, true);
}

void TreeStationView::requestStarted(int) {}

void TreeStationView::searchFinished(int, bool error)
{
    m_searchRequestId = 0;
    if (!error)
        QTimer::singleShot(200, this, &TreeStationView::slot_loadFirstPageSort);
}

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

void TreeStationView::showStationMenu(Preset &preset)
{
    m_menuStation = preset.stationId();
}

void TreeStationView::runSearch(LumetraAPI *client, const QString &text, bool force)
{
    if (!client || client->isBusy())
        return;
    clear();
    m_lastSearch = text;
    m_searchRequestId = client->search(text, force ? 1 : 0);
}

void TreeStationView::fillStreamsMenu(QMenu *, Preset &, bool) {}

void TreeStationView::startTuneInIdUpdates() {}

void TreeStationView::startTuneInOnNowUpdates() {}

void TreeStationView::nextTuneInLookUp(bool) {}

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
    delete m_requestCursors.take(requestId);
    if (!followsRequest(requestId))
        return;
    if (m_api) {
        if (const QSharedPointer<BASS::BaseRadioXmlRequest> request = m_api->findRequest(requestId)) {
            if (error && request->resultCode() != 0 && !request->isStopped()) {
                showBody(request->errorString().toHtmlEscaped());
            } else if (!request->errorMessage().isEmpty()) {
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

void TreeStationView::slot_StreamsMenu(QAction *) {}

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
    const QString command = action->data().toString();
    if (command.isEmpty())
        return;
    // A menu entry does exactly what the same link on the page does.
    QString link = QStringLiteral("{CMD}");
    replaceTagWithLink(link, "{CMD}", command, m_menuStation);
    bool accept = true;
    linkClicked(QUrl(link), accept);
}

void TreeStationView::slot_lmAPI_httpReady(const QT_EXT::QHttpExt::httpInfo *) {}

void TreeStationView::slot_showToolTip() {}

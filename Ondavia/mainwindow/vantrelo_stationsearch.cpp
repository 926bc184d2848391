// The station searches of the window: the search dispatcher, its signals,
// the search shortcuts the panels call and the results of a finished search.
#include "mainwindow/vantrelo.h"

#include "browser/browsercategory.h"
#include "panels/treequicksearchframe.h"
#include "stationservice/searchquery.h"
#include "stationservice/stationsapi.h"

#include <QStatusBar>

void Vantrelo::createStationsApi()
{
    m_stationsApi = new StationsAPI(this);
    setupBrowsePanel();
}

void Vantrelo::showSearchPanel()
{
    showPanel(BrowserCategory::Browse);
}

void Vantrelo::searchStations(const SearchQuery &query, bool force)
{
    if (!m_stationsApi) {
        showSearchUnavailable(tr("Station search"));
        return;
    }
    showSearchPanel();
    m_stationsApi->searchQuery(query, force);
}

void Vantrelo::searchText(const QString &text)
{
    if (text.isEmpty())
        return;
    if (!m_stationsApi) {
        showSearchUnavailable(tr("Station search"));
        return;
    }
    showSearchPanel();
    m_stationsApi->search(text, false);
}

void Vantrelo::searchByCountry(const QString &country, bool prefixed)
{
    if (country.isEmpty())
        return;
    searchText((prefixed ? QStringLiteral("c:") : QStringLiteral("country:")) + country);
}

void Vantrelo::searchByGenre(const QString &genre, bool shortPrefix)
{
    if (genre.isEmpty())
        return;
    searchText((shortPrefix ? QStringLiteral("g:") : QStringLiteral("genre:")) + genre);
}

void Vantrelo::searchByTags(const QString &tags, bool shortPrefix)
{
    if (tags.isEmpty())
        return;
    searchText((shortPrefix ? QStringLiteral("t:") : QStringLiteral("tags:")) + tags);
}

void Vantrelo::searchByState(const QString &state, bool shortPrefix)
{
    if (state.isEmpty())
        return;
    // A text holding "|" is already a whole search.
    if (state.contains(QLatin1Char('|'))) {
        searchText(state);
        return;
    }
    searchText((shortPrefix ? QStringLiteral("s:") : QStringLiteral("state:")) + state);
}

void Vantrelo::searchByCountryName(const QString &country)
{
    if (!country.isEmpty())
        searchText(QStringLiteral("country:") + country);
}

void Vantrelo::searchByGenreName(const QString &genre)
{
    if (!genre.isEmpty())
        searchText(QStringLiteral("genre:") + genre);
}

void Vantrelo::searchByStationQuery(const QString &text)
{
    if (text.isEmpty())
        return;
    SearchQuery query;
    query.countryState = text;
    searchStations(query, false);
}

void Vantrelo::searchShoutcastByGenre(const QString &genre)
{
    if (genre.isEmpty())
        return;
    if (!m_stationsApi) {
        showSearchUnavailable(tr("Shoutcast search"));
        return;
    }
    // The directory's genre search takes the genre's name itself: a kind
    // word in front of it would match no genre.
    m_stationsApi->searchShoutcast(genre);
    showSearchPanel();
}

void Vantrelo::cancelSearch()
{
    if (m_stationsApi)
        m_stationsApi->cancel();
}

void Vantrelo::slot_searchStarted(int mode, const QString &term)
{
    // The term titles the result tab of its kind (and is what "Save
    // Search" saves for the text tab).
    m_searchMode = mode;
    m_searchTerm = term;
    if (TreeQuickSearchFrame *panel = browsePanel())
        panel->setListText(mode, term);
}

void Vantrelo::slot_searchStarted(int mode)
{
    m_searchMode = mode;
    showBusyIndicator(true);
    showBrowsePanel();
    if (TreeQuickSearchFrame *panel = browsePanel())
        panel->setCurrentList(mode);
}

void Vantrelo::slot_searchFinished(int mode)
{
    m_searchMode = mode;
    showBusyIndicator(false);
    m_searchResults.clear();
    if (!m_stationsApi)
        return;
    // The download is over (done, failed or stopped): its progress does not
    // stay on the status bar.
    const QString progress = tr("Downloading") + QStringLiteral(": ");
    if (statusBar()->currentMessage().startsWith(progress))
        statusBar()->clearMessage();
    // Shared records: the tab keeps its stations when a later search
    // empties the dispatcher's list; only the tab of this search changes.
    m_stationsApi->copyResults(m_searchResults);
    TreeQuickSearchFrame *panel = browsePanel();
    if (!panel) {
        // Finished before the start-up made the pages: shown once they are.
        if (!m_browserPanelsMade)
            m_pendingSearchMode = mode;
        return;
    }
    if (TreeQuickSearchListFrame *frame = panel->listFrame(mode))
        frame->setStations(m_searchResults);
    // A request that failed before any station came found nothing: its
    // failure stands where the count would.
    const QString failure = m_stationsApi->failureText();
    if (!failure.isEmpty() && m_searchResults.isEmpty())
        panel->showSearchFailure(mode, failure);
    else
        panel->updateSearchCount(mode, m_searchResults.size(), QString());
    // The search's own text leaves the status bar with the search.
    if (failure.isEmpty() && m_stationsApi->busyCursorCount() <= 1
        && statusBar()->currentMessage() == m_stationsApi->statusText())
        statusBar()->clearMessage();
}

void Vantrelo::slot_searchStatusText(const QString &text)
{
    // Searching, the download's progress and a failure stand until the
    // search's next text replaces them.
    statusBar()->showMessage(text, 0);
}

// The search entry: typed or dropped text, and the history of searches.
#include "mainwindow/vantrelo.h"

#include "settings/appsettings.h"
#include "settings/searchhistory.h"
#include "stationservice/stationsapi.h"

#include <QFileInfo>

void Vantrelo::playText(const QString &text, const QString &prefix, bool allowUrl)
{
    if (text.isEmpty())
        return;
    const QString simple = text.simplified();
    if (simple.isEmpty())
        return;
    if (allowUrl
        && (simple.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            || simple.startsWith(QLatin1String("mms://"), Qt::CaseInsensitive)
            || simple.startsWith(QLatin1String("lastfm://"), Qt::CaseInsensitive)
            || simple.contains(QLatin1String("://")))) {
        connectURL(text);
        return;
    }
    // The full path of an existing file plays the file.
    const QFileInfo file(text.trimmed());
    if (allowUrl && file.isAbsolute() && file.isFile()) {
        connectURL(file.filePath());
        return;
    }

    // The kind of a search is the caller's: a typed "c:France" searches
    // "France" as text.
    const int colon = simple.indexOf(QLatin1Char(':'));
    const QString term = colon >= 0 ? simple.mid(colon + 1) : simple;
    if (prefix == QLatin1String("artist:") || simple.startsWith(QLatin1String("a:"))) {
        addSearchHistory(term, QStringLiteral("artist:"));
        showArtistTracks(term.trimmed());
    } else if (prefix == QLatin1String("sc:") || prefix == QLatin1String("scg:")) {
        showSearchPanel();
        if (m_stationsApi)
            m_stationsApi->searchShoutcast(prefix + term);
        else
            showSearchUnavailable(tr("Shoutcast search"));
        addSearchHistory(term, QStringLiteral("sc:"));
    } else {
        showSearchPanel();
        if (m_stationsApi)
            m_stationsApi->search(prefix + term, false);
        else
            showSearchUnavailable(tr("Station search"));
        addSearchHistory(term, prefix);
    }
}

void Vantrelo::showSearchUnavailable(const QString &what)
{
    // A search while the window has no station searches (they end before
    // the window does) is reported on the status line, nothing else.
    setStreamStatus(what + tr(" is not available in this version"));
}

void Vantrelo::addSearchHistory(const QString &text, const QString &searchType)
{
    if (text.contains(QLatin1Char('|')))
        return;
    for (const auto &entry : m_searchHistory) {
        if (entry->text() == text && entry->searchType() == searchType)
            return;
    }
    QSharedPointer<SearchHistory> entry;
    if (m_searchHistory.size() < MaxSearchHistory) {
        entry = QSharedPointer<SearchHistory>::create();
        entry->touch();
    } else {
        // The oldest entry makes room; it is saved anew now.
        entry = m_searchHistory.takeFirst();
        entry->touch();
    }
    entry->setText(text);
    entry->setSearchType(searchType);
    m_searchHistory.append(entry);
    AppSettings::instance().SetSearchHistory(m_searchHistory);
}

void Vantrelo::replaySearch(const SearchHistory *entry, bool allowUrl)
{
    if (entry)
        playText(entry->text(), entry->searchType(), allowUrl);
}

// What panels, labels and dialogs ask of the window through MainWindowApi,
// beyond the stream calls the other areas implement: the station searches,
// the featured stations, the weather and the status bar's messages.
//
// The station browser's pages (the search results, the featured stations)
// and the search dispatcher are not part of the window yet; until they are,
// a search is reported on the status line and the featured stations are
// left alone.
#include "mainwindow/vantrelo.h"

#include <QStatusBar>

void Vantrelo::searchText(const QString &text)
{
    if (text.isEmpty())
        return;
    // The browser's search results page shows what the dispatcher finds for
    // a plain station search with the text (without force).
    if (!m_stationsApi) {
        showSearchUnavailable(tr("Station search"));
        return;
    }
}

void Vantrelo::searchByCountry(const QString &country, bool prefixed)
{
    if (country.isEmpty())
        return;
    // The same page and dispatcher, searching "c:" + country in the short
    // form and "country:" + country otherwise.
    Q_UNUSED(prefixed);
    if (!m_stationsApi) {
        showSearchUnavailable(tr("Station search"));
        return;
    }
}

void Vantrelo::showFeaturedStations(const QString &genre, const QString &filter)
{
    // The featured stations are a page of the station browser: its view
    // takes the genre and the filter, reloads, and the page is shown. No
    // such page, nothing to do.
    Q_UNUSED(genre);
    Q_UNUSED(filter);
}

void Vantrelo::showWeather(const QString &place)
{
    // The weather of a place is a modal window of the online services over
    // this one; without it there is nothing to show.
    Q_UNUSED(place);
}

void Vantrelo::showStatusMessage(const QString &text, int ms)
{
    statusBar()->showMessage(text, ms > 0 ? ms : 0);
}

#pragma once

#include "htmlviews/webbrowserpage.h"
#include "iplocation.h"
#include "qhttpext.h"
#include "streams/lastfmtracks.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>

namespace NS_COUNTRIES { class CountryApp; }
class AppStream;
class LumetraAPI;
class QNetworkReply;
class WeatherAPI;

// The information page beside the country list and in the weather window: a
// region's countries as flags and names whose links ask for a country's
// stations, the link that asks for the stations of the list's current entry,
// and the weather of a place. Its links are the base address and
// "show_stations", "show_weather" (with Control: the encyclopedia's article
// about the place), or "show_country_stations", "-" and the country's number
// on the page.
//
// Around the playing stream it shows the artist's top tracks ("show_artist_info",
// each row's "show_track_<n>_" plays it on demand), the weather where the
// stream's server and the station stand, and the station's schedule page
// ("show_search" opens the web search for its schedule).
class WeatherBrowserPage : public WebBrowserPage
{
    Q_OBJECT
public:
    explicit WeatherBrowserPage(QWidget *parent = nullptr);
    ~WeatherBrowserPage() override;

    void enableStatusMessages() override;
    void handleLink(const QString &url, bool &accept) override;

    // Shows the countries as a table of flags and names.
    void countriesHtml(const QList<NS_COUNTRIES::CountryApp *> &list);
    const QList<NS_COUNTRIES::CountryApp *> &shownCountries() const { return countries; }
    // The weather of a country or city (a country by its capital). The
    // asynchronous form shows the loading page and fills itself when the
    // weather service has answered; a failure stands as the loading message
    // and the empty page follows 2000 ms later. The blocking form waits.
    void showWeatherForPlace(const QString &name, bool async);
    const QString &place() const { return placeName; }
    // The empty styled page; the place is remembered for "show_weather".
    void resetPage(const QString &name);
    // "<html>", the text, the style block; the text is the caller's HTML.
    // The page then belongs to the stream (none: to no stream).
    void showText(AppStream *shown, const QString &text);
    void setStream(AppStream *shown);
    AppStream *currentStream() const;
    virtual QString pageStyle() const;

    // The link to the artist's top tracks and the last top-tracks table.
    void showArtistLink(AppStream *shown);
    // The playing artist's top tracks, each with a play link.
    virtual void tracksHtml();
    // Forgets the streams' weather pages and shows the last top-tracks table.
    void refreshPage();
    // The weather where the stream's server stands and, when the station
    // names another country, where the station is; kept per stream.
    virtual void showWeather();
    void showWeatherForState(const QString &country, const QString &state);
    void showWeatherForCityCode(const QString &code);
    void showWeatherForZipCode(const QString &code);
    // The station's web site, a link to a web search for its schedule and
    // its addresses.
    void scheduleSearch(AppStream *shown);
    virtual void openStationWebsite();
    virtual void openScheduleSearch();

    // The web search engine's address for a text (percent-encoded).
    static QString webSearchUrl(const QString &text);
    static QString trackLink(int index);
    const QList<LastFMTracks::Track> &shownTracks() const { return tracks; }
    bool hasCachedWeather(const AppStream *of) const { return weatherCache.contains(of); }

    static QString countryStationsLink(int index);

signals:
    void signal_searchStations();
    void signal_searchStationsByCountry(const NS_COUNTRIES::CountryApp *country);

public slots:
    void slot_setWeather();
    void slot_downloadFinished(QNetworkReply *reply);
    void slot_httpFinished(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_Ready(QString html);
    void slot_Status(QString text, bool busy);

protected:
    // A double click on a country's link searches its stations once: the
    // second click of it follows no link.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The encyclopedia's article about the place, as plain text.
    void showArticle();
    void playTrackLink(const QString &command);
    // Current conditions and forecast of a place appended to the body;
    // false when the page went away meanwhile.
    bool appendPlaceWeather(const IpLocation &place, QString &body);
    // "<html><body>", the place's weather, "</body></html>" shown.
    void showPlaceWeather(const IpLocation &place, QString body);
    QString scheduleSearchUrl(AppStream *of);

    QList<NS_COUNTRIES::CountryApp *> countries;
    LastFMTracks *tracksApi = nullptr;
    QList<LastFMTracks::Track> tracks;
    QString pieceName;
    QString placeName;
    QHash<const AppStream *, QString> weatherCache;
    QMap<QString, QString> pieces;
    QMap<int, QString> requestPieces;
    WeatherAPI *weather = nullptr;
    LumetraAPI *stationApi = nullptr;
    QPointer<AppStream> stream;
    QT_EXT::QHttpExt *client = nullptr;
    // Counts the weather pages asked for: a reset after a failure only
    // clears the page when no newer one was asked for meanwhile.
    int weatherRequests = 0;
    // Set by a double click until the next press.
    bool inDoubleClick = false;
};

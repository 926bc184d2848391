#pragma once

#include "htmlviews/webbrowserpage.h"

#include <QList>

namespace NS_COUNTRIES { class CountryApp; }
class WeatherAPI;

// The information page beside the country list and in the weather window: a
// region's countries as flags and names whose links ask for a country's
// stations, the link that asks for the stations of the list's current entry,
// and the weather of a place. Its links are the base address and
// "show_stations", "show_weather" (with Control: the encyclopedia's article
// about the place), or "show_country_stations", "-" and the country's number
// on the page.
class WeatherBrowserPage : public WebBrowserPage
{
    Q_OBJECT
public:
    explicit WeatherBrowserPage(QWidget *parent = nullptr);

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
    void showText(const QString &text);
    virtual QString pageStyle() const;

    static QString stationsLink();
    static QString countryStationsLink(int index);

signals:
    void signal_searchStations();
    void signal_searchStationsByCountry(const NS_COUNTRIES::CountryApp *country);

public slots:
    void slot_setWeather();
    void slot_Ready(QString html);
    void slot_Status(QString text, bool busy);

private:
    // The encyclopedia's article about the place, as plain text.
    void showArticle();

    QList<NS_COUNTRIES::CountryApp *> countries;
    QString placeName;
    WeatherAPI *weather = nullptr;
    // Counts the weather pages asked for: a reset after a failure only
    // clears the page when no newer one was asked for meanwhile.
    int weatherRequests = 0;
};

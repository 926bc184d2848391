#pragma once

#include "htmlviews/webbrowserpage.h"

#include <QList>

namespace NS_COUNTRIES { class CountryApp; }

// The information page beside the country list: a region's countries as
// flags and names whose links ask for a country's stations, and the link
// that asks for the stations of the list's current entry. Its links are the
// base address and "show_stations", or "show_country_stations", "-" and the
// country's number on the page.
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
    // The place the page was last asked about; the weather itself is shown
    // by the weather pages.
    void showWeatherForPlace(const QString &name, bool async);
    const QString &place() const { return placeName; }

    static QString stationsLink();
    static QString countryStationsLink(int index);

signals:
    void signal_searchStations();
    void signal_searchStationsByCountry(const NS_COUNTRIES::CountryApp *country);

private:
    QList<NS_COUNTRIES::CountryApp *> countries;
    QString placeName;
};

#pragma once
// FakeWeatherService: the weather, geocoding and encyclopedia services on one
// loopback FakeHttpServer, each under a base of its own.
//
//   TestSupport::FakeWeatherService weather;
//   QVERIFY(weather.listen());
//   settings.SetWeatherServiceUrl(weather.weatherBase());   // ".../weather/"
//   settings.SetGeocodingUrl(weather.geocodingBase());      // ".../geo/"
//   settings.SetEncyclopediaApiUrl(weather.encyclopediaBase());
//
// Pages:
//   geo/geocode?appid=..&q=<place>    the place's position (Paris, Tokyo,
//                                     Seattle known; others: a reply without
//                                     a position). smallLetters(true) writes
//                                     the element names in small letters.
//   weather/getLiveCompactWeatherRSS.aspx   three items, descriptions in
//                                     CDATA; the first item's title names the
//                                     asked position ("lat" or "citycode").
//   weather/getForecastRSS.aspx       seven periods, highs and lows with
//                                     units "&deg;F"; the place is the city of
//                                     the asked position.
//   weather/getLocationsXML.aspx      three locations, or "count" of them
//                                     for the search text "many".
//   wiki/w/api.php                    an article about "page".
//   ip/ip.php?domain=<host>           the host's address (always 127.0.0.1)
//   ip/v2/ip_query.php?ip=<address>   where that address is: the place given
//                                     with setHostPlace (Seattle, USA at first)
//   (BASS::WebServiceConfig: ipLookupUrl and ipLocationUrl = ipBase())
// fail(path, status) makes a page answer with that status from then on.

#include "fakehttpserver.h"

#include <QMap>
#include <QString>

namespace TestSupport {

class FakeWeatherService
{
public:
    struct Place
    {
        QString city, country, latitude, longitude;
    };

    FakeWeatherService();
    bool listen();

    QString weatherBase() const { return m_server.baseUrl() + QStringLiteral("/weather/"); }
    QString geocodingBase() const { return m_server.baseUrl() + QStringLiteral("/geo/"); }
    QString encyclopediaBase() const { return m_server.baseUrl() + QStringLiteral("/wiki/"); }
    QString mapBase() const { return m_server.baseUrl() + QStringLiteral("/map/"); }
    QString ipBase() const { return m_server.baseUrl() + QStringLiteral("/ip"); }

    void addPlace(const QString &query, const Place &place) { m_places.insert(query.toLower(), place); }
    // The place of every looked-up host: its city, country name (as the
    // IP-location service writes it) and position.
    void setHostPlace(const Place &place) { m_hostPlace = place; }
    void smallLetters(bool on) { m_smallLetters = on; }
    void setLocationCount(int count) { m_locationCount = count; }
    void fail(const QByteArray &path, int status);

    FakeHttpServer &server() { return m_server; }
    // The paths (under the server) asked for so far, in order, with queries.
    QStringList requestedTargets() const;

    static QByteArray geocodeXml(const Place &place, bool smallLetters);
    static QByteArray currentConditionsXml(const QString &placeText);
    static QByteArray forecastXml(const Place &place);
    static QByteArray locationsXml(int count);
    static QByteArray articleXml(const QString &page);
    static QByteArray ipLocationXml(const Place &place);

private:
    FakeHttpServer m_server;
    QMap<QString, Place> m_places;
    Place m_hostPlace;
    QMap<QByteArray, int> m_failing;
    bool m_smallLetters = false;
    int m_locationCount = 1200;
};

} // namespace TestSupport

#pragma once

#include "iplocation.h"
#include "qhttpext.h"

#include <QMap>
#include <QObject>
#include <QString>

class WeatherData;

// The client of the weather service (location search, current conditions,
// forecasts) and of the geocoding service. Its results are HTML for a web
// view: every text of a reply goes in as text, links and pictures only from
// http(s) addresses.
//
// Asynchronous: startPlaceWeather() geocodes a place (a country by its
// capital), then asks for its current conditions and its forecast; the
// chain ends with one signal_Ready or one signal_Status whose flag is false.
// A new chain drops every reply of the one before.
//
// Blocking (the "...Now" forms, searchLocations, requestWeather with async
// off): each request runs in its own download dialog, shown or hidden in a
// local loop; they return false when the request failed. The client may be
// destroyed while one waits: the caller's record is then left alone.
class WeatherAPI : public QObject
{
    Q_OBJECT
public:
    enum Kind { KindState = 1, KindCity = 2, KindLive = 5, KindForecast = 6 };

    explicit WeatherAPI(QObject *parent = nullptr);
    ~WeatherAPI() override;

    void startPlaceWeather(const QString &name);
    bool placeWeatherNow(const QString &name, QString &html);
    bool searchLocations(const QString &text, WeatherData &data, bool modal);
    bool lookUpState(const QString &state);
    bool lookUpCity(const QString &city);
    bool lookUpStateNow(const QString &state, IpLocation &place, bool modal);
    bool lookUpCityNow(const QString &city, IpLocation &place, bool modal);
    bool requestWeather(const IpLocation &place, QString &html, bool forecast, int units, bool async);

    static void parseRss(const QString &reply, QString &html, bool forecast);
    // Every field but the city code is overwritten: an element the reply
    // lacks leaves its field empty.
    static void parseIpLocation(IpLocation &place, const QString &reply);

    // The request addresses; empty while the service has no address (or, for
    // the weather, while the place has no position, city code or zip code).
    static QString locationSearchUrl(const QString &text);
    static QString geocodeUrl(const QString &text);
    static QString weatherUrl(const IpLocation &place, bool forecast, int units);

    // The capital of a country name; empty when the countries file has none.
    static QString capitalOf(const QString &name);

signals:
    void signal_Status(QString text, bool busy);
    void signal_Ready(QString html);

public slots:
    void slot_Finished(const QT_EXT::QHttpExt::httpInfo *info);

private:
    bool startLookUp(const QString &text, Kind kind);
    bool lookUpNow(const QString &text, IpLocation &place, bool modal);
    // One blocking GET; false when it failed or the client went meanwhile.
    bool fetchNow(const QString &url, bool modal, QString &body);
    void fail(const QString &text);

    QT_EXT::QHttpExt *client;
    IpLocation location;
    QMap<int, int> pending;
    QString html;
};

#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>

namespace QT_EXT {
class QtTextParse;
}

// One place the weather service knows.
struct WeatherLocation
{
    QString cityname;
    QString citycode;
    QString countryname;
    QString statename;
    QString zipcode;
    QString citytype;
};

// One period of a forecast, its texts as the service sent them.
struct WeatherForecast
{
    QString title;
    QString shortPrediction;
    QString image;
    QString description;
    QString prediction;
    QString high;
    QString low;
    QString units;
};

// What the weather service's location search and forecast replies hold.
// Each reader empties its own list first.
class WeatherData
{
public:
    WeatherData();
    ~WeatherData();

    QList<QSharedPointer<WeatherForecast>> forecasts;
    QList<QSharedPointer<WeatherLocation>> locations;
    // The place of a forecast reply.
    WeatherLocation location;
};

// The "aws:location" records of a location search, in reply order.
void parseWeatherLocation(WeatherData &data, const QString &reply);
// The place and the "aws:forecast" periods of a forecast reply.
void parseWeatherForecast(WeatherData &data, const QString &reply);
// Appends the heading (the place, linked to the map service when one is
// set) and a table of four rows: names, pictures, highs, lows. Every text of
// the reply is shown as text; pictures only from http(s) addresses.
void weatherForecastHtml(const WeatherData &data, QString &html);
// "city, state, country", each part only when present.
void weatherLocationText(const WeatherLocation &location, QString &text);
// From the cursor: past the element's name and its ">", up to the next "<"
// (an element that carries attributes, such as a temperature and its units).
void readWeatherValue(QT_EXT::QtTextParse &scanner, const QString &name, QString &value);

namespace WeatherText {
// The text of the first element of that name (any letter case), entities
// decoded; empty when there is none. An element counts only when its name
// is followed by ">" or a blank, so "aws:forecast" never matches
// "aws:forecasts".
QString elementText(const QString &text, const QString &name, int from = 0, int *end = nullptr);
// The value of the first attribute of that name (any letter case), quoted or
// up to the next blank, entities decoded.
QString attributeValue(const QString &text, const QString &name);
// Named ("&amp;", "&deg;", ...) and numeric entities decoded, one pass.
QString decodeEntities(const QString &text);
// Outside text for a page: entities decoded, then escaped.
QString pageText(const QString &text);
// An outside address for a page: http(s) only, escaped; empty otherwise.
QString pageUrl(const QString &url);
// A service's address: its base (scheme, host, port, maybe a path) and the
// path below it; empty when the base is not set.
QString serviceUrl(const QString &base, const QString &path);
} // namespace WeatherText

/*
 * Builds the request addresses for geocoding and weather, sends them and turns the replies into
 * HTML. In the asynchronous chain each request is noted in pending with its kind, and
 * slot_Finished picks the next step by that kind: city, then current conditions, then forecast.
 * The steps share location and html, which startPlaceWeather resets. The blocking forms go through
 * fetchNow instead and fill the caller's objects. Both ways use the same address builders and
 * parsers.
 */
#include "services/weatherapi.h"

#include "httpdownloaddlg.h"
#include "messageboxes.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "services/weatherdata.h"

#include <QPointer>
#include <QUrl>

using namespace WeatherText;

namespace {

QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString weatherServiceUrl(const QString &pathAndQuery)
{
    return serviceUrl(AppSettings::instance().GetWeatherServiceUrl(), pathAndQuery);
}

} // namespace

WeatherAPI::WeatherAPI(QObject *parent)
    : QObject(parent), client(new QT_EXT::QHttpExt(this))
{
    connect(client, &QT_EXT::QHttpExt::sig_Finished, this, &WeatherAPI::slot_Finished);
}

WeatherAPI::~WeatherAPI() = default;

QString WeatherAPI::locationSearchUrl(const QString &text)
{
    QString url = weatherServiceUrl(QStringLiteral("getLocationsXML.aspx?ACode=")
                                    + encoded(AppSettings::instance().GetWeatherAccessCode())
                                    + QStringLiteral("&SearchString={SEARCH}"));
    // Percent-encoding makes "New York" into "New%20York". With no service address the text is
    // empty here, stays empty, and fetchNow refuses it.
    return url.replace(QLatin1String("{SEARCH}"), encoded(text));
}

QString WeatherAPI::geocodeUrl(const QString &text)
{
    QString url = serviceUrl(AppSettings::instance().GetGeocodingUrl(), QStringLiteral("geocode?appid={KEY}&q={CITY}"));
    // The encoded key holds no braces, so the replacement of {CITY} below cannot hit anything
    // inside it.
    url.replace(QLatin1String("{KEY}"), encoded(AppSettings::instance().GetGeocodingAppId()));
    return url.replace(QLatin1String("{CITY}"), encoded(text));
}

// Sends only one way of naming the place: the position if both halves are there, else the city
// code, else the zip code. A latitude without a longitude therefore falls through to the codes.
QString WeatherAPI::weatherUrl(const IpLocation &place, bool forecast, int units)
{
    QString query;
    // The place's codes and position are put in as they came, made safe for
    // a query (a "&" in a reply never adds a field of its own).
    if (!place.latitude.isEmpty() && !place.longitude.isEmpty())
        query = QStringLiteral("&lat=") + encoded(place.latitude) + QStringLiteral("&long=") + encoded(place.longitude);
    else if (!place.cityCode.isEmpty())
        query = QStringLiteral("&citycode=") + encoded(place.cityCode);
    else if (!place.zipPostalCode.isEmpty())
        query = QStringLiteral("&zipcode=") + encoded(place.zipPostalCode);
    else
        return QString();
    QString path = QStringLiteral("get{FORMAT}RSS.aspx?ACode=") + encoded(AppSettings::instance().GetWeatherAccessCode())
                   + query + QStringLiteral("&unittype={UNITS}");
    path.replace(QLatin1String("{FORMAT}"), forecast ? QStringLiteral("Forecast") : QStringLiteral("LiveCompactWeather"));
    path.replace(QLatin1String("{UNITS}"), QString::number(units));
    return weatherServiceUrl(path);
}

QString WeatherAPI::capitalOf(const QString &name)
{
    return AppSettings::instance().GetCountriesFile().capitalOf(name);
}

void WeatherAPI::fail(const QString &text)
{
    emit signal_Status(text, false);
}

void WeatherAPI::startPlaceWeather(const QString &name)
{
    client->abortAll(true);
    // Replies of the chain before are not ours any more.
    pending.clear();
    // parseIpLocation sets only the listed fields and parseRss appends to html, so leftovers of
    // the last place would mix with the new one.
    location = IpLocation();
    html.clear();
    if (AppSettings::instance().GetGeocodingUrl().trimmed().isEmpty()) {
        fail(tr("No geocoding service is set (GeocodingUrl): the weather cannot be looked up"));
        return;
    }
    // The name itself is tried only when the capital's request could not be sent, for example
    // because there is no capital for it. A capital request that fails later is not repeated with
    // the name.
    if (!lookUpCity(capitalOf(name)) && !lookUpCity(name))
        fail(tr("Lookup failed"));
}

bool WeatherAPI::startLookUp(const QString &text, Kind kind)
{
    if (text.isEmpty())
        return false;
    const QString url = geocodeUrl(text);
    if (url.isEmpty())
        return false;
    const int id = client->get(url, false);
    if (id == 0)
        return false;
    // The id is what ties the reply to this chain: slot_Finished ignores a reply whose id is not
    // in pending.
    pending.insert(id, kind);
    return true;
}

bool WeatherAPI::lookUpState(const QString &state)
{
    return startLookUp(state, KindState);
}

bool WeatherAPI::lookUpCity(const QString &city)
{
    if (!startLookUp(city, KindCity))
        return false;
    emit signal_Status(tr("Looking up city"), true);
    return true;
}

// The dialog runs a local event loop in which both this object and the dialog may be deleted,
// hence the two guarded pointers. After the loop no member is touched. The callers pass a local
// string as body, so writing it is fine even when this object is gone; the result is then false
// and they return at once.
bool WeatherAPI::fetchNow(const QString &url, bool modal, QString &body)
{
    if (url.isEmpty())
        return false;
    QPointer<WeatherAPI> self(this);
    QPointer<QT_EXT::HttpDownloadDlg> dialog(new QT_EXT::HttpDownloadDlg());
    dialog->setShowErrors(modal);
    dialog->setUrl(url);
    const int result = dialog->execDownload(modal);
    if (!dialog)
        return false;
    const bool ok = result == 1 && !dialog->hasError();
    body = dialog->responseText();
    delete dialog.data();
    return self && ok;
}

bool WeatherAPI::lookUpNow(const QString &text, IpLocation &place, bool modal)
{
    if (text.isEmpty())
        return false;
    QString body;
    if (!fetchNow(geocodeUrl(text), modal, body))
        return false;
    parseIpLocation(place, body);
    return true;
}

bool WeatherAPI::lookUpStateNow(const QString &state, IpLocation &place, bool modal)
{
    return lookUpNow(state, place, modal);
}

bool WeatherAPI::lookUpCityNow(const QString &city, IpLocation &place, bool modal)
{
    return lookUpNow(city, place, modal);
}

bool WeatherAPI::searchLocations(const QString &text, WeatherData &data, bool modal)
{
    if (text.isEmpty())
        return false;
    QString body;
    if (!fetchNow(locationSearchUrl(text), modal, body))
        return false;
    parseWeatherLocation(data, body);
    return true;
}

bool WeatherAPI::placeWeatherNow(const QString &name, QString &out)
{
    IpLocation place;
    const QString capital = capitalOf(name);
    if (!lookUpCityNow(capital.isEmpty() ? name : capital, place, false))
        return false;
    QPointer<WeatherAPI> self(this);
    // A successful lookup means this object still exists, but a false result here may mean a
    // failed request or a deleted client. The guard tells the two apart before the next member
    // call.
    const bool live = requestWeather(place, out, false, 1, false);
    if (!self)
        return false;
    // Asked for even when the current conditions failed, so out can hold one of the two parts
    // although the result is false.
    const bool forecast = requestWeather(place, out, true, 1, false);
    return live && forecast;
}

bool WeatherAPI::requestWeather(const IpLocation &place, QString &out, bool forecast, int units, bool async)
{
    const QString url = weatherUrl(place, forecast, units);
    if (url.isEmpty())
        return false;
    // Here true only means that the request went out. The out parameter stays untouched;
    // slot_Finished adds the reply to the html member.
    if (async) {
        const int id = client->get(url, false);
        if (id != 0) {
            emit signal_Status(tr("Getting weather"), true);
            pending.insert(id, forecast ? KindForecast : KindLive);
        }
        return id != 0;
    }
    QString body;
    if (!fetchNow(url, false, body))
        return false;
    parseRss(body, out, forecast);
    return true;
}

void WeatherAPI::slot_Finished(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info)
        return;
    // Taking the entry out handles each request once. An unknown id gives 0, which is why no kind
    // may have the value 0.
    const int kind = pending.take(info->id);
    if (kind == 0)
        return;
    if (info->error) {
        fail(info->errorText.isEmpty() ? tr("The weather service did not answer") : info->errorText);
        return;
    }
    switch (kind) {
    case KindState:
    case KindCity:
        parseIpLocation(location, info->text);
        if (AppSettings::instance().GetWeatherServiceUrl().trimmed().isEmpty())
            fail(tr("No weather service is set (WeatherServiceUrl): the weather cannot be shown"));
        else if (!requestWeather(location, html, false, 1, true))
            fail(tr("Lookup failed"));
        break;
    case KindLive:
        // The conditions are appended before the forecast is requested, which fixes their order in
        // html. If that request cannot go out, the chain ends with a failure and signal_Ready is
        // not sent.
        parseRss(info->text, html, false);
        if (!requestWeather(location, html, true, 1, true))
            fail(tr("Lookup failed"));
        break;
    case KindForecast:
        parseRss(info->text, html, true);
        emit signal_Ready(html);
        break;
    default:
        break;
    }
}

void WeatherAPI::parseRss(const QString &reply, QString &out, bool forecast)
{
    if (forecast) {
        WeatherData data;
        parseWeatherForecast(data, reply);
        weatherForecastHtml(data, out);
        return;
    }
    int from = 0;
    bool first = true;
    while (true) {
        int end = 0;
        // The item's raw text: its description is a CDATA section.
        const int open = reply.indexOf(QStringLiteral("<item>"), from, Qt::CaseInsensitive);
        if (open < 0)
            break;
        const int close = reply.indexOf(QStringLiteral("</item>"), open, Qt::CaseInsensitive);
        // 7 is the length of the closing tag and 6 that of the opening one. With the opening tag
        // at 0 and the closing tag at 8, the item is the 2 characters from 6, and the search goes
        // on at 15. An unclosed item runs to the end of the reply and is the last.
        end = close < 0 ? reply.size() : close + 7;
        const QString item = reply.mid(open + 6, (close < 0 ? reply.size() : close) - open - 6);
        from = end;

        const QString title = elementText(item, QStringLiteral("title"));
        const QString date = elementText(item, QStringLiteral("pubDate"));
        const QString link = elementText(item, QStringLiteral("link"));
        QString description;
        const int cdata = item.indexOf(QStringLiteral("<![CDATA["));
        if (cdata >= 0) {
            const int stop = item.indexOf(QStringLiteral("]]>"), cdata);
            description = item.mid(cdata + 9, (stop < 0 ? item.size() : stop) - cdata - 9);
        }
        // The description as plain text: the service's markup is not run.
        QT_EXT::stripHtml(description);
        // Escaping has to come before the line breaks are put in, or their tags would show as
        // text.
        description = pageText(description.trimmed());
        description.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));

        if (first) {
            out += pageText(date) + QStringLiteral("<br/>");
            first = false;
        }
        const QString href = pageUrl(link);
        out += QStringLiteral("<b>");
        if (href.isEmpty())
            out += pageText(title);
        else
            out += QStringLiteral("<a href=\"") + href + QStringLiteral("\">") + pageText(title) + QStringLiteral("</a>");
        out += QStringLiteral("</b><br/><br/>") + description;
        if (close < 0)
            break;
    }
}

void WeatherAPI::parseIpLocation(IpLocation &place, const QString &reply)
{
    place.reply = reply;
    // The field table pairs each element name with a member of the record, so a new field needs an
    // entry there and no code here.
    for (const BASS::IpLocationField &field : BASS::ipLocationFields())
        place.*field.member = elementText(reply, QLatin1String(field.name));
    if (!place.countryName.isEmpty()) {
        if (place.countryName.contains(QLatin1String("United States")))
            place.countryName = QStringLiteral("USA");
        if (place.countryName.contains(QLatin1String("United Kingdom")))
            place.countryName = QStringLiteral("UK");
    }
}

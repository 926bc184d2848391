/*
 * Answers a test's weather, geocoding, article and IP lookups from one loopback HTTP server, with
 * replies built in memory. The constructor fills the table of known places; listen() registers one
 * handler for each page and then opens the server. A handler first checks whether its path was set
 * to fail, and otherwise answers 200, in all but the host address page with text from one of the
 * static builders. The failing paths, known places, letter case and location count are read when a
 * request comes in, so a test can change them after listen().
 */
#include "fakeweatherservice.h"

#include <QUrlQuery>

namespace TestSupport {

namespace {

// The ampersand, angle brackets and double quote become entities, so the result fits both element
// text and double-quoted attributes.
QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

// Seattle's country is written in two ways: the geocoder table says "United States of America",
// the host place "United States". Code that compares the two answers meets both spellings.
FakeWeatherService::FakeWeatherService()
{
    addPlace(QStringLiteral("Paris"), {QStringLiteral("Paris"), QStringLiteral("France"), QStringLiteral("48.85"),
                                       QStringLiteral("2.35")});
    addPlace(QStringLiteral("Tokyo"), {QStringLiteral("Tokyo"), QStringLiteral("Japan"), QStringLiteral("35.68"),
                                       QStringLiteral("139.69")});
    addPlace(QStringLiteral("Seattle"), {QStringLiteral("Seattle"), QStringLiteral("United States of America"),
                                         QStringLiteral("47.61"), QStringLiteral("-122.33")});
    m_hostPlace = {QStringLiteral("Seattle"), QStringLiteral("United States"), QStringLiteral("47.61"),
                   QStringLiteral("-122.33")};
}

// The path has to equal request.path byte for byte, as in "/geo/geocode". A second call for the
// same path replaces its status, and a status of 0 makes the page answer normally again, because
// listen() reads 0 as not failing.
void FakeWeatherService::fail(const QByteArray &path, int status)
{
    m_failing.insert(path, status);
}

QStringList FakeWeatherService::requestedTargets() const
{
    QStringList out;
    for (const FakeHttpServer::Request &request : m_server.requests())
        out.append(QString::fromUtf8(request.target));
    return out;
}

bool FakeWeatherService::listen()
{
    // Returns true with the reply filled in when the path is set to fail, otherwise false with the
    // reply untouched. Each handler calls it first and returns at once on true, so a failing page
    // never reaches its builder.
    auto failing = [this](const FakeHttpServer::Request &request, FakeHttpServer::Reply *reply) {
        const int status = m_failing.value(request.path, 0);
        if (status == 0)
            return false;
        *reply = FakeHttpServer::Reply::text(status, "failed");
        return true;
    };
    // Percent-encoding is undone here, so handlers compare plain text. A key that is not in the
    // query gives an empty string.
    auto query = [](const FakeHttpServer::Request &request, const char *key) {
        return request.urlQuery().queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    auto placeOf = [this, query](const FakeHttpServer::Request &request) {
        // The position asked for, back to the place it belongs to.
        const QString lat = query(request, "lat");
        // Latitudes are compared as text, not as numbers: "48.85" finds Paris, "48.850" does not.
        // The longitude is not looked at, so of two places with the same latitude the one whose
        // key sorts first in the map wins.
        for (const Place &place : m_places)
            if (!lat.isEmpty() && place.latitude == lat)
                return place;
        // Without a known latitude the city code stands in as the city name: citycode=101 gives a
        // place called "101" with no country or position.
        return Place{query(request, "citycode"), QString(), QString(), QString()};
    };
    m_server.route("GET", "/geo/geocode", [this, failing, query](const FakeHttpServer::Request &request) {
        FakeHttpServer::Reply reply;
        if (failing(request, &reply))
            return reply;
        // Lower case matches the keys addPlace() stores, so "PARIS" finds Paris. An unknown text
        // gives a default Place, whose empty latitude makes geocodeXml() leave the position out;
        // the status is still 200.
        const QString q = query(request, "q").toLower();
        const Place place = m_places.value(q);
        return FakeHttpServer::Reply::text(200, geocodeXml(place, m_smallLetters), "text/xml");
    });
    m_server.route("GET", "/weather/getLiveCompactWeatherRSS.aspx",
                   [failing, placeOf](const FakeHttpServer::Request &request) {
                       FakeHttpServer::Reply reply;
                       if (failing(request, &reply))
                           return reply;
                       const Place place = placeOf(request);
                       return FakeHttpServer::Reply::text(200, currentConditionsXml(place.city), "text/xml");
                   });
    m_server.route("GET", "/weather/getForecastRSS.aspx", [failing, placeOf](const FakeHttpServer::Request &request) {
        FakeHttpServer::Reply reply;
        if (failing(request, &reply))
            return reply;
        return FakeHttpServer::Reply::text(200, forecastXml(placeOf(request)), "text/xml");
    });
    m_server.route("GET", "/weather/getLocationsXML.aspx", [this, failing, query](const FakeHttpServer::Request &request) {
        FakeHttpServer::Reply reply;
        if (failing(request, &reply))
            return reply;
        // The match is case-sensitive: "Many", like an empty search text, gives the three standard
        // entries.
        const int count = query(request, "SearchString") == QLatin1String("many") ? m_locationCount : 3;
        return FakeHttpServer::Reply::text(200, locationsXml(count), "text/xml");
    });
    m_server.route("GET", "/wiki/w/api.php", [failing, query](const FakeHttpServer::Request &request) {
        FakeHttpServer::Reply reply;
        if (failing(request, &reply))
            return reply;
        return FakeHttpServer::Reply::text(200, articleXml(query(request, "page")), "text/xml");
    });
    m_server.route("GET", "/ip/ip.php", [failing](const FakeHttpServer::Request &request) {
        FakeHttpServer::Reply reply;
        if (failing(request, &reply))
            return reply;
        return FakeHttpServer::Reply::text(200, "<html><a href=\"/\" target=\"_self\" title=\"127.0.0.1\">host</a></html>",
                                           "text/html");
    });
    m_server.route("GET", "/ip/v2/ip_query.php", [this, failing](const FakeHttpServer::Request &request) {
        FakeHttpServer::Reply reply;
        if (failing(request, &reply))
            return reply;
        return FakeHttpServer::Reply::text(200, ipLocationXml(m_hostPlace), "text/xml");
    });
    // The routes are in place before the server opens, so the first request already finds its
    // handler. Several handlers hold a bare this pointer, so the object must not be moved or
    // destroyed while requests can still come.
    return m_server.listen();
}

QByteArray FakeWeatherService::ipLocationXml(const Place &place)
{
    return "<?xml version=\"1.0\"?><Response><Ip>127.0.0.1</Ip><Status>OK</Status><CountryName>" + escaped(place.country)
           + "</CountryName><City>" + escaped(place.city) + "</City><Latitude>" + escaped(place.latitude)
           + "</Latitude><Longitude>" + escaped(place.longitude) + "</Longitude></Response>";
}

// The latitude alone decides: when it is empty, the longitude, city and country are left out too
// and Result stays empty.
QByteArray FakeWeatherService::geocodeXml(const Place &place, bool smallLetters)
{
    QByteArray xml = "<?xml version=\"1.0\"?><ResultSet><Result>";
    if (!place.latitude.isEmpty())
        xml += "<Latitude>" + escaped(place.latitude) + "</Latitude><Longitude>" + escaped(place.longitude)
               + "</Longitude><City>" + escaped(place.city) + "</City><CountryName>" + escaped(place.country)
               + "</CountryName>";
    xml += "</Result></ResultSet>";
    if (smallLetters) {
        // Replacing in the finished text changes opening and closing tags together. CountryName
        // becomes countryname, while ResultSet and Result keep their capitals.
        for (const char *name : {"Latitude", "Longitude", "City", "CountryName"})
            xml.replace(QByteArray(name), QByteArray(name).toLower());
    }
    return xml;
}

// The items differ in what a reader must cope with: an image and an HTML entity in the first
// description, a script and a javascript: link in the second item, markup in the title and an
// unparsable date in the third. An XML parser leaves CDATA as it is, so the degree sign arrives as
// an undecoded HTML entity.
QByteArray FakeWeatherService::currentConditionsXml(const QString &placeText)
{
    const QByteArray place = escaped(placeText);
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Current conditions</title>"
           "<item><title>Conditions in " + place + "</title><pubDate>Mon, 14 Dec 2026 10:00:00 GMT</pubDate>"
           "<link>http://weather.invalid/now</link><description><![CDATA[<img src=\"x.gif\"/>Sunny, 64&deg;F]]></description></item>"
           "<item><title>Wind &amp; air</title><pubDate>Mon, 14 Dec 2026 10:00:00 GMT</pubDate>"
           "<link>javascript:alert(1)</link><description><![CDATA[<script>alert(1)</script>Calm]]></description></item>"
           "<item><title>&lt;b&gt;Pressure&lt;/b&gt;</title><pubDate>x</pubDate>"
           "<link>http://weather.invalid/p</link><description><![CDATA[30.1 in]]></description></item>"
           "</channel></rss>";
}

QByteArray FakeWeatherService::forecastXml(const Place &place)
{
    QByteArray xml = "<?xml version=\"1.0\"?><aws:weather><aws:forecasts><aws:location><aws:city>" + escaped(place.city)
                     + "</aws:city><aws:state></aws:state><aws:country>" + escaped(place.country)
                     + "</aws:country><aws:citycode>1</aws:citycode></aws:location>";
    static const char *days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    // Highs and lows fall by one degree a day, so the periods can be told apart: Wednesday, i = 2,
    // has cond2.gif, high 73 and low 53.
    for (int i = 0; i < 7; ++i) {
        xml += "<aws:forecast><aws:title alttitle=\"D\">" + QByteArray(days[i])
               + "</aws:title><aws:short-prediction>Sunny</aws:short-prediction>"
                 "<aws:image isnight=\"0\">http://weather.invalid/cond" + QByteArray::number(i)
               + ".gif</aws:image><aws:description>Sunny</aws:description><aws:prediction>Sunny skies"
                 "</aws:prediction><aws:high units=\"&deg;F\">" + QByteArray::number(75 - i)
               + "</aws:high><aws:low units=\"&deg;F\">" + QByteArray::number(55 - i) + "</aws:low></aws:forecast>";
    }
    xml += "</aws:forecasts></aws:weather>";
    return xml;
}

QByteArray FakeWeatherService::locationsXml(int count)
{
    QByteArray xml = "<?xml version=\"1.0\"?><aws:locations>";
    static const char *first[][4] = {{"Sao Paulo", "", "Brazil", "100"},
                                     {"Seattle", "WA", "USA", "101"},
                                     {"Paris", "", "France", "102"}};
    // After the first three entries the names are numbered, while state and country keep cycling
    // through the rows. For i = 4 the row is 1, which gives "Town 4", WA, USA and city code 104. A
    // count of 0 gives an empty list.
    for (int i = 0; i < count; ++i) {
        const int row = i % 3;
        const QByteArray city = i < 3 ? QByteArray(first[row][0]) : "Town " + QByteArray::number(i);
        xml += "<aws:location cityname=\"" + city + "\" statename=\"" + first[row][1] + "\" countryname=\""
               + first[row][2] + "\" zipcode=\"\" citycode=\"" + QByteArray::number(100 + i)
               + "\" citytype=\"1\" />";
    }
    xml += "</aws:locations>";
    return xml;
}

// The body is HTML escaped once more to sit in XML text. Parsing the XML yields a paragraph with a
// bold name and a script element; the doubly escaped ampersand is then still an HTML entity and
// needs a second decoding.
QByteArray FakeWeatherService::articleXml(const QString &page)
{
    return "<?xml version=\"1.0\"?><api><parse title=\"" + escaped(page)
           + "\"><text xml:space=\"preserve\">&lt;p&gt;&lt;b&gt;" + escaped(page)
           + "&lt;/b&gt; is a city.&lt;script&gt;alert(1)&lt;/script&gt;&lt;/p&gt;\nSecond line &amp;amp; more"
             "</text></parse></api>";
}

} // namespace TestSupport

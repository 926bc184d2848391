/*
 * Reads the weather replies by plain text search, not with an XML parser, and writes a forecast as
 * an HTML table. The WeatherText helpers cut out element and attribute values, decode entities and
 * prepare text and addresses for a page. The two parse functions fill a WeatherData, first
 * clearing the list they are about to fill. weatherForecastHtml then turns the place and the
 * forecasts into a heading and four table rows, escaping the values only at that point.
 */
#include "services/weatherdata.h"

#include "qtextparse.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

WeatherData::WeatherData() = default;
WeatherData::~WeatherData() = default;

namespace WeatherText {

namespace {

// Where the opening tag of an element of that name starts, from "from";
// -1 when there is none. "tagEnd" gets the position after its ">".
int findElement(const QString &text, const QString &name, int from, int *tagEnd)
{
    const QString open = QLatin1Char('<') + name;
    int at = from;
    while ((at = text.indexOf(open, at, Qt::CaseInsensitive)) >= 0) {
        const int after = at + open.size();
        // The name must end here, or a search for "title" would also stop at "titles". At the end
        // of the text the null character matches none of the cases.
        const QChar next = after < text.size() ? text.at(after) : QChar();
        if (next == QLatin1Char('>') || next == QLatin1Char('/') || next.isSpace()) {
            const int close = text.indexOf(QLatin1Char('>'), after);
            if (close < 0)
                return -1;
            if (tagEnd)
                *tagEnd = close + 1;
            return at;
        }
        at = after;
    }
    return -1;
}

} // namespace

// Returns the trimmed, decoded content of the first such element from "from" on. Without a closing
// tag the content runs to the end of the text. When the element is not found, "end" keeps its old
// value.
QString elementText(const QString &text, const QString &name, int from, int *end)
{
    int tagEnd = 0;
    const int at = findElement(text, name, from, &tagEnd);
    if (at < 0)
        return QString();
    if (text.at(tagEnd - 2) == QLatin1Char('/')) { // <name/>
        if (end)
            *end = tagEnd;
        return QString();
    }
    const QString close = QStringLiteral("</") + name + QLatin1Char('>');
    const int closeAt = text.indexOf(close, tagEnd, Qt::CaseInsensitive);
    const int stop = closeAt < 0 ? text.size() : closeAt;
    if (end)
        *end = closeAt < 0 ? text.size() : closeAt + close.size();
    return decodeEntities(text.mid(tagEnd, stop - tagEnd).trimmed());
}

QString attributeValue(const QString &text, const QString &name)
{
    // The leading white space keeps "name" from matching inside "cityname". It also means that the
    // text passed in must include the space before its first attribute.
    const QRegularExpression pattern(QStringLiteral("\\s") + QRegularExpression::escape(name)
                                         + QStringLiteral("\\s*=\\s*(?:\"([^\"]*)\"|([^\\s/>]+))"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QString();
    // Group 1 is the quoted form, group 2 the bare one. The start position shows that group 1 took
    // part even when the quoted value is empty.
    return decodeEntities(match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2));
}

QString decodeEntities(const QString &text)
{
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("lt"), QStringLiteral("<")},    {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("nbsp"), QString(QChar(0xa0))}, {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("deg"), QString(QChar(0xb0))},
    };
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const int semi = c == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i + 1) : -1;
        // Accepts 1 to 9 characters between "&" and ";", so a lone "&" in running text does not
        // reach for a far-off semicolon.
        if (semi > i + 1 && semi - i <= 10) {
            const QString entity = text.mid(i + 1, semi - i - 1);
            QString decoded;
            if (entity.startsWith(QLatin1Char('#'))) {
                bool ok = false;
                // Both number forms give the same character: "#176" is read from its second
                // character in base 10, "#xB0" from its third in base 16, and each yields 176, the
                // degree sign.
                const uint code = entity.size() > 1 && (entity.at(1) == QLatin1Char('x') || entity.at(1) == QLatin1Char('X'))
                                      ? entity.mid(2).toUInt(&ok, 16)
                                      : entity.mid(1).toUInt(&ok, 10);
                // 0x10ffff is the last Unicode code point. A refused number leaves decoded empty,
                // and the "&" is then copied as it stands.
                if (ok && code > 0 && code <= 0x10ffff)
                    decoded = QString::fromUcs4(&code, 1);
            } else {
                decoded = named.value(entity.toLower());
            }
            if (!decoded.isEmpty()) {
                out += decoded;
                // Goes on behind the entity without looking at the result again, so one call
                // removes just one level of encoding.
                i = semi + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

QString pageText(const QString &text)
{
    // Decoding first keeps a value that still holds entities from being escaped twice and showing
    // its "&amp;" to the reader.
    return decodeEntities(text).toHtmlEscaped();
}

QString pageUrl(const QString &url)
{
    const QString decoded = decodeEntities(url).trimmed();
    const QUrl parsed(decoded);
    const QString scheme = parsed.scheme().toLower();
    // A relative address has no scheme and is refused as well. Callers take the empty result as
    // the sign to leave out the link or picture.
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return QString::fromUtf8(parsed.toEncoded()).toHtmlEscaped();
}

// Joins base and path, adding a slash only if the base lacks one and dropping those that lead the
// path: "host/api" and "/maps" give "host/api/maps". An empty base gives an empty result, which
// callers read as a service that is not set.
QString serviceUrl(const QString &base, const QString &path)
{
    QString url = base.trimmed();
    if (url.isEmpty())
        return QString();
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    QString rest = path;
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return url + rest;
}

} // namespace WeatherText

using namespace WeatherText;

void parseWeatherLocation(WeatherData &data, const QString &reply)
{
    data.locations.clear();
    const QString open = QStringLiteral("<aws:location");
    int at = 0;
    while ((at = reply.indexOf(open, at, Qt::CaseInsensitive)) >= 0) {
        const int after = at + open.size();
        // White space must follow, so a longer name such as "aws:locations" is passed over.
        if (after >= reply.size() || !reply.at(after).isSpace()) {
            at = after;
            continue;
        }
        const int end = reply.indexOf(QStringLiteral("/>"), after);
        if (end < 0)
            break;
        // The record starts at the white space after the tag name, which attributeValue needs to
        // find the first attribute.
        const QString record = reply.mid(after, end - after);
        at = end + 2;
        // A tag without attributes ends the reading; records after it are not looked at.
        if (record.trimmed().isEmpty())
            break;
        auto location = QSharedPointer<WeatherLocation>::create();
        location->cityname = attributeValue(record, QStringLiteral("cityname"));
        location->countryname = attributeValue(record, QStringLiteral("countryname"));
        location->statename = attributeValue(record, QStringLiteral("statename"));
        location->zipcode = attributeValue(record, QStringLiteral("zipcode"));
        location->citycode = attributeValue(record, QStringLiteral("citycode"));
        location->citytype = attributeValue(record, QStringLiteral("citytype"));
        data.locations.append(location);
    }
}

void readWeatherValue(QT_EXT::QtTextParse &scanner, const QString &name, QString &value)
{
    value.clear();
    if (!scanner.contains(name))
        return;
    scanner.skipPast(name);
    // Skips the rest of the opening tag, attributes included, so that the value starts at the
    // content.
    scanner.skipPast(QStringLiteral(">"));
    value = scanner.readUpToChar(QLatin1Char('<'));
}

void parseWeatherForecast(WeatherData &data, const QString &reply)
{
    data.forecasts.clear();
    const QString place = elementText(reply, QStringLiteral("aws:location"));
    // The check for the end of the name in findElement keeps this from matching "aws:citycode".
    data.location.cityname = elementText(place, QStringLiteral("aws:city"));
    data.location.citycode = elementText(place, QStringLiteral("aws:citycode"));
    data.location.countryname = elementText(place, QStringLiteral("aws:country"));
    const QString state = elementText(place, QStringLiteral("aws:state"));
    const QString stateName =
        state.isEmpty() ? QString() : AppSettings::instance().GetCountriesFile().stateName(QStringLiteral("USA"), state);
    // A state code that the countries file does not know for the USA is shown as it came.
    data.location.statename = stateName.isEmpty() ? state : stateName;

    int from = 0;
    while (true) {
        int end = 0;
        int tagEnd = 0;
        // The whole element, its own tag included (for the first "units").
        const QString open = QStringLiteral("<aws:forecast");
        int at = from;
        bool found = false;
        while ((at = reply.indexOf(open, at, Qt::CaseInsensitive)) >= 0) {
            const int after = at + open.size();
            const QChar next = after < reply.size() ? reply.at(after) : QChar();
            if (next == QLatin1Char('>') || next.isSpace()) {
                found = true;
                break;
            }
            at = after;
        }
        if (!found)
            break;
        tagEnd = reply.indexOf(QLatin1Char('>'), at);
        const int closeAt = reply.indexOf(QStringLiteral("</aws:forecast>"), tagEnd, Qt::CaseInsensitive);
        // 15 is the length of the closing tag. A forecast without one takes the rest of the reply
        // and ends the loop below.
        end = closeAt < 0 ? reply.size() : closeAt + 15;
        const QString text = reply.mid(at, end - at);
        from = end;

        auto forecast = QSharedPointer<WeatherForecast>::create();
        QT_EXT::QtTextParse scanner(text);
        auto valueOf = [&scanner](const QString &name) {
            // Starting over for each value makes the order of the elements in the reply
            // irrelevant.
            scanner.rewind();
            QString value;
            readWeatherValue(scanner, QLatin1Char('<') + name, value);
            return value;
        };
        forecast->title = valueOf(QStringLiteral("aws:title"));
        // elementText reads up to the closing tag and so keeps inner tags, whereas valueOf stops
        // at the next "<".
        forecast->shortPrediction = elementText(text, QStringLiteral("aws:short-prediction"));
        forecast->image = valueOf(QStringLiteral("aws:image"));
        forecast->description = elementText(text, QStringLiteral("aws:description"));
        forecast->prediction = elementText(text, QStringLiteral("aws:prediction"));
        forecast->units = attributeValue(text, QStringLiteral("units"));
        forecast->high = valueOf(QStringLiteral("aws:high"));
        forecast->low = valueOf(QStringLiteral("aws:low"));
        data.forecasts.append(forecast);
        if (closeAt < 0)
            break;
    }
}

void weatherLocationText(const WeatherLocation &location, QString &text)
{
    text.clear();
    const QString country = location.countryname.isEmpty()
                                ? QString()
                                : CLangManager::instance().translateCountry(location.countryname);
    for (const QString &part : {location.cityname, location.statename, country}) {
        if (part.isEmpty())
            continue;
        // The separator depends on what is already written, so a missing part leaves no stray
        // comma: a city and a country without a state give "city, country".
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += part;
    }
}

// Appends to html without clearing it, because the current conditions may already stand there.
void weatherForecastHtml(const WeatherData &data, QString &html)
{
    QString place = data.location.cityname;
    if (!data.location.statename.isEmpty())
        place += QStringLiteral(", ") + data.location.statename;
    if (!data.location.countryname.isEmpty())
        place += QStringLiteral(", ") + data.location.countryname;

    html += QStringLiteral("<b>") + QObject::tr("Forecast for") + QLatin1Char(' ');
    const QString map = serviceUrl(AppSettings::instance().GetMapServiceUrl(), QStringLiteral("maps?hl=en&q="));
    if (map.isEmpty()) {
        html += pageText(place);
    } else {
        QString link = QStringLiteral("<a href=\"{URL}\" title=\"{TITLE}\">{TEXT}</a>");
        // The place is decoded before it is percent-encoded, so "&amp;" goes into the query as
        // "%26". The finished address is then escaped for the attribute.
        link.replace(QLatin1String("{URL}"),
                     (map + QString::fromLatin1(QUrl::toPercentEncoding(decodeEntities(place)))).toHtmlEscaped());
        link.replace(QLatin1String("{TITLE}"), QObject::tr("Click for Google maps").toHtmlEscaped());
        link.replace(QLatin1String("{TEXT}"), pageText(place));
        html += link;
    }
    html += QStringLiteral("</b><br/>");
    html += QStringLiteral("<table class=\"tblDefault\">");
    // The table is built by rows while the loop runs by forecast, so each forecast adds one cell
    // to each of the four strings. A forecast without a usable picture still gets an empty cell,
    // or the later pictures would move under the wrong title.
    QString names, pictures, highs, lows;
    for (const QSharedPointer<WeatherForecast> &forecast : data.forecasts) {
        names += QStringLiteral("<td>") + pageText(forecast->title) + QStringLiteral("</td>");
        const QString image = pageUrl(forecast->image);
        QString picture = image.isEmpty() ? QStringLiteral("<td title=\"{PREDICTION}\"></td>")
                                          : QStringLiteral("<td><img src=\"{IMG}\" title=\"{PREDICTION}\" ></td>");
        picture.replace(QLatin1String("{PREDICTION}"), pageText(forecast->prediction));
        picture.replace(QLatin1String("{IMG}"), image);
        pictures += picture;
        highs += QStringLiteral("<td><b>") + pageText(forecast->high + forecast->units) + QStringLiteral("</b></td>");
        lows += QStringLiteral("<td>") + pageText(forecast->low + forecast->units) + QStringLiteral("</td>");
    }
    for (const QString *row : {&names, &pictures, &highs, &lows})
        html += QStringLiteral("<tr>") + *row + QStringLiteral("</tr>");
    html += QStringLiteral("</table>");
}

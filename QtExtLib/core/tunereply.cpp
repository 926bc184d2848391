/*
 * Covers the way from a station link to a list of playable streams. idsFromLink() or
 * stationIdFromPopup() extracts ids, tuneUrl() builds the request from them, read() parses the
 * JSON reply into a Station, and listed() and rowText() prepare its streams for display. The
 * functions keep no state and do no network access; bad input shows as false, an empty string or a
 * Station that is not valid.
 */
#include "tunereply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace QT_EXT {
namespace TuneReply {

const char NotFoundText[] = "A valid stream was not found. The station is most likely not available outside of the USA";

namespace {

// An exact key wins; only without one does the first key that differs in case count. A missing key
// gives a null value, which text() turns into an empty string.
QJsonValue member(const QJsonObject &object, const QString &key)
{
    const QJsonValue exact = object.value(key);
    if (!exact.isUndefined())
        return exact;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    return QJsonValue();
}

QString text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = member(object, key);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers are written without a fraction or exponent, so a bandwidth comes out as
        // "128" whether the reply holds 128 or "128".
        return number == qint64(number) ? QString::number(qint64(number)) : QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

QString encoded(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace

bool idsFromLink(const QString &link, Ids *ids)
{
    Ids out;
    if (link.contains(QLatin1String("/radio"), Qt::CaseInsensitive)) {
        // The station page: the text after the last run of "-s" in the path.
        static const QRegularExpression page(QStringLiteral("-s+([^/?#-]+)/?(?:[?#].*)?$"));
        // The id must reach the end of the path: "/radio/Some-station-s1234/?x=1" gives "1234",
        // since "-station" is followed by another hyphen and cannot match.
        const QRegularExpressionMatch match = page.match(link);
        if (!match.hasMatch())
            return false;
        out.station = match.captured(1);
    } else {
        const int open = link.indexOf(QLatin1Char('('));
        const int close = link.indexOf(QLatin1Char(')'), open + 1);
        if (open < 0 || close < 0)
            return false;
        // Takes up to four ids by position from the first pair of parentheses. ('12', '', 45)
        // gives station "12", an empty program, topic "45" and, as the fourth is absent, an empty
        // stream.
        const QStringList parts = link.mid(open + 1, close - open - 1).split(QLatin1Char(','));
        auto part = [&parts](int n) { return n < parts.size() ? parts.at(n).trimmed() : QString(); };
        out.station = part(0);
        out.program = part(1);
        out.topic = part(2);
        out.stream = part(3);
        for (QString *id : {&out.station, &out.program, &out.topic, &out.stream})
            if (id->size() >= 2 && (id->startsWith(QLatin1Char('\'')) || id->startsWith(QLatin1Char('"'))))
                *id = id->mid(1, id->size() - 2);
    }
    if (out.station.isEmpty() && out.program.isEmpty() && out.topic.isEmpty() && out.stream.isEmpty())
        return false;
    // The caller's ids are written only on success; passing null just tests the link.
    if (ids)
        *ids = out;
    return true;
}

QString stationIdFromPopup(const QString &address)
{
    const int equals = address.indexOf(QLatin1Char('='));
    if (equals < 0)
        return QString();
    int from = equals;
    // Skips the whole run of equals signs, so "id==123&x=1" gives "123". Without an ampersand the
    // value runs to the end of the address.
    while (from < address.size() && address.at(from) == QLatin1Char('='))
        ++from;
    const int amp = address.indexOf(QLatin1Char('&'), from);
    return QUrl::fromPercentEncoding(address.mid(from, amp < 0 ? -1 : amp - from).toUtf8());
}

QString tuneUrl(const QString &base, const Ids &ids)
{
    QString url = base.trimmed();
    if (url.isEmpty())
        return QString();
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    url += QStringLiteral("2.0/json/TuneJson.aspx?");
    // An id of "0" counts as not given, like an empty one, though idsFromLink() passes it through.
    auto used = [](const QString &id) { return !id.isEmpty() && id != QLatin1String("0"); };
    if (used(ids.station))
        url += QStringLiteral("StationId=") + encoded(ids.station) + QLatin1Char('&');
    if (used(ids.program))
        url += QStringLiteral("ProgramId=") + encoded(ids.program) + QLatin1Char('&');
    if (used(ids.topic))
        url += QStringLiteral("TopicId=") + encoded(ids.topic) + QLatin1Char('&');
    if (used(ids.stream))
        url += QStringLiteral("StreamId=") + encoded(ids.stream);
    url += QStringLiteral("&open=true");
    return url;
}

Station read(const QString &reply)
{
    Station station;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    QJsonObject root;
    // The reply may be the station object itself or an array whose first element is that object;
    // further elements are ignored.
    if (document.isObject())
        root = document.object();
    else if (document.isArray() && !document.array().isEmpty() && document.array().first().isObject())
        root = document.array().first().toObject();
    else
        return station;
    // Valid means only that an object was found. Missing fields stay empty, and a missing or
    // malformed Streams member gives no streams.
    station.valid = true;
    station.title = text(root, QStringLiteral("Title"));
    station.genre = text(root, QStringLiteral("Genre"));
    station.location = text(root, QStringLiteral("Location"));
    station.logo = text(root, QStringLiteral("Logo"));
    const QJsonArray streams = member(root, QStringLiteral("Streams")).toArray();
    for (const QJsonValue &value : streams) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        station.streams.append({text(object, QStringLiteral("Url")), text(object, QStringLiteral("MediaType")),
                                text(object, QStringLiteral("Bandwidth")), text(object, QStringLiteral("Reliability"))});
    }
    return station;
}

QList<Stream> listed(const Station &station, Listing listing)
{
    QList<Stream> out;
    for (const Stream &stream : station.streams) {
        // A stream needs both a type and an address to be listed, and links to program details are
        // left out in either listing. The order of the reply is kept.
        if (stream.mediaType.isEmpty() || stream.url.isEmpty())
            continue;
        if (stream.url.contains(QLatin1String("ProgramDetails"), Qt::CaseInsensitive))
            continue;
        if (listing == WithoutWebPages && stream.mediaType.compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0)
            continue;
        out.append(stream);
    }
    return out;
}

QString stationName(const Station &station)
{
    QString name = station.title;
    // Drops percent signs from the title, so "100% Hits" becomes "100 Hits".
    return name.remove(QLatin1Char('%'));
}

QString rowText(const Station &station, const Stream &stream)
{
    // The four values are filled in together, so a percent sign and digit inside one is not taken
    // for a placeholder. A row reads "Jazz - MP3 stream - 128 kbps - 99% reliable".
    return QStringLiteral("%1 - %2 stream - %3 kbps - %4% reliable")
        .arg(stationName(station), stream.mediaType, stream.bandwidth, stream.reliability);
}

} // namespace TuneReply
} // namespace QT_EXT

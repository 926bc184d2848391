/*
 * Packs a station into one "|"-separated text and unpacks such a text again, checking the
 * addresses only while unpacking. encode() lays out the fields and join() escapes them; decode()
 * reverses this through split() and fills a station only if a playable stream address remains. The
 * order of fields is fixed by both sides: name, genre, location, logo, then one or more streams.
 */
#include "stationtext.h"

#include <QUrl>

namespace QT_EXT {
namespace StationText {

QString encodeField(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('|'))
            out += QLatin1String("%7C");
        else
            out += c;
    }
    return out;
}

QString decodeField(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // An escape needs two more characters after the "%", so a "%" in one of the last two
        // places is copied as it stands.
        if (field.at(i) == QLatin1Char('%') && i + 2 < field.size()) {
            const QStringRef code = field.midRef(i + 1, 2);
            if (code == QLatin1String("25")) {
                out += QLatin1Char('%');
                // With the loop's own step this passes all three characters, and the "%" just
                // written is not looked at again: "%257C" gives "%7C".
                i += 2;
                continue;
            }
            if (code.compare(QLatin1String("7C"), Qt::CaseInsensitive) == 0) {
                out += QLatin1Char('|');
                i += 2;
                continue;
            }
        }
        out += field.at(i);
    }
    return out;
}

QString join(const QStringList &fields)
{
    QStringList escaped;
    escaped.reserve(fields.size());
    for (const QString &field : fields)
        escaped.append(encodeField(field));
    return escaped.join(QLatin1Char('|'));
}

QStringList split(const QString &text)
{
    // Splitting comes before decoding, since a decoded "%7C" would otherwise count as a separator.
    // Empty parts are kept, so positions hold, and an empty text gives one empty field.
    QStringList fields = text.split(QLatin1Char('|'));
    for (QString &field : fields)
        field = decodeField(field);
    return fields;
}

bool isAllowedStreamUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    // The host test turns away local paths and relative addresses, which parse as valid but name
    // no server.
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mms"),
                                        QStringLiteral("mmsh"), QStringLiteral("rtsp")};
    return schemes.contains(parsed.scheme().toLower());
}

QString encode(const Station &station)
{
    QStringList fields = {station.name.isEmpty() ? QString::fromLatin1(NoName) : station.name, station.genre,
                          station.location, station.logoUrl};
    fields += station.streamUrls;
    return join(fields);
}

bool decode(const QString &text, Station *station)
{
    if (text.toUtf8().size() > MaxMessageBytes)
        return false;
    const QStringList fields = split(text);
    // Four fixed fields and at least one stream; a station encoded without streams has four fields
    // and is refused here.
    if (fields.size() < 5)
        return false;
    Station out;
    out.name = fields.at(0) == QLatin1String(NoName) ? QString() : fields.at(0);
    out.genre = fields.at(1);
    out.location = fields.at(2);
    // The logo is fetched from the web only; anything else is dropped.
    const QUrl logo(fields.at(3).trimmed(), QUrl::TolerantMode);
    if (logo.isValid() && !logo.host().isEmpty()
        && (logo.scheme().toLower() == QLatin1String("http") || logo.scheme().toLower() == QLatin1String("https")))
        out.logoUrl = fields.at(3).trimmed();
    for (int i = 4; i < fields.size(); ++i) {
        const QString url = fields.at(i).trimmed();
        // Duplicates are found after trimming and by exact text, so addresses that differ only in
        // case both stay.
        if (isAllowedStreamUrl(url) && !out.streamUrls.contains(url))
            out.streamUrls.append(url);
    }
    if (out.streamUrls.isEmpty())
        return false;
    // A null station only asks whether the message is valid; on failure the caller's station is
    // left untouched.
    if (station)
        *station = out;
    return true;
}

} // namespace StationText
} // namespace QT_EXT

// Text helpers of the directory base and its two look-ups over outside web
// services.
#include "baseradioapi.h"

#include "busycursor.h"
#include "httpdownloaddlg.h"
#include "qhttpext.h"
#include "qtextparse.h"
#include "webserviceconfig.h"

#include <QApplication>
#include <QCursor>
#include <QUrl>
#include <QUrlQuery>

namespace BASS {

// Each three bytes form one 24-bit number that is cut into four 6-bit indexes into the alphabet.
// Null bytes or a length of zero or less give an empty string.
QString base64Encode(const unsigned char *bytes, int length)
{
    static const char *const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QString out;
    if (!bytes || length <= 0)
        return out;
    // Rounded up to whole groups of four: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((length + 2) / 3 * 4);
    int i = 0;
    for (; i + 2 < length; i += 3) {
        const quint32 v = (quint32(bytes[i]) << 16) | (quint32(bytes[i + 1]) << 8) | bytes[i + 2];
        out += QLatin1Char(alphabet[(v >> 18) & 63]);
        out += QLatin1Char(alphabet[(v >> 12) & 63]);
        out += QLatin1Char(alphabet[(v >> 6) & 63]);
        out += QLatin1Char(alphabet[v & 63]);
    }
    const int rest = length - i;
    if (rest > 0) {
        // The missing bytes count as zero bits and '=' fills the group: the single byte 0x4D gives
        // indexes 19 and 16, so "TQ==".
        quint32 v = quint32(bytes[i]) << 16;
        if (rest == 2)
            v |= quint32(bytes[i + 1]) << 8;
        out += QLatin1Char(alphabet[(v >> 18) & 63]);
        out += QLatin1Char(alphabet[(v >> 12) & 63]);
        out += rest == 2 ? QLatin1Char(alphabet[(v >> 6) & 63]) : QLatin1Char('=');
        out += QLatin1Char('=');
    }
    return out;
}

int textHash(const QString &text)
{
    return QT_EXT::QHttpExt::urlHash(text);
}

QString windowsVersionName()
{
    // No Windows version runs here, so no name follows the blank.
    return QStringLiteral("Windows ");
}

namespace {

// Runs one hidden GET and gives its reply text; empty when it failed.
QString fetchQuietly(const QString &url, const QString &heading)
{
    QT_EXT::HttpDownloadDlg dialog(nullptr);
    dialog.setHeading(heading);
    dialog.setShowErrors(false);
    if (!dialog.setUrl(url))
        return QString();
    if (dialog.execDownload(false) != 1)
        return QString();
    return dialog.responseText();
}

} // namespace

// Works in two steps: a page fetched for the host is searched for its address, which
// lookupIpLocation then turns into a location. Each early return leaves the location as it was.
void BaseRadioAPI::lookupHostAddress(const QString &urlOrHost, IpLocation &location)
{
    QString text = urlOrHost.trimmed();
    // Without a scheme a bare host name would parse as a path and host() would be empty.
    if (!text.contains(QLatin1Char(':')))
        text.prepend(QLatin1String("http://"));
    const QString host = QUrl(text).host();
    const QString lookupBase = WebServiceConfig::base(WebServiceConfig::global().ipLookupUrl);
    if (host.isEmpty() || lookupBase.isEmpty())
        return;
    QString heading = tr("Looking up {0}...");
    heading.replace(QLatin1String("{0}"), host);

    // Declared outside the block so that it outlives the wait cursor, which ends before the second
    // look-up sets its own.
    QString reply;
    {
        QT_EXT::BusyCursor wait(Qt::WaitCursor);
        QUrl url(lookupBase + QLatin1String("/ip.php"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("domain"), QString::fromLatin1(QUrl::toPercentEncoding(host)));
        url.setQuery(query);
        reply = fetchQuietly(url.toString(QUrl::FullyEncoded), heading);
    }
    QT_EXT::QtTextParse parse(reply);
    const QString marker = QStringLiteral("target=\"_self\" title=\"");
    // A failed fetch ends here too, as its empty reply cannot hold the marker.
    if (!parse.contains(marker))
        return;
    parse.skipPast(marker);
    const QString address = parse.readUpToAnyOf(QStringLiteral(" \t\""));
    lookupIpLocation(address, location);
}

void BaseRadioAPI::lookupIpLocation(const QString &address, IpLocation &location)
{
    const QString ip = address.trimmed();
    const WebServiceConfig &config = WebServiceConfig::global();
    const QString serviceBase = WebServiceConfig::base(config.ipLocationUrl);
    if (ip.isEmpty() || serviceBase.isEmpty())
        return;
    // Only an address may go into the query.
    for (const QChar c : ip) {
        // Letters and ':' let IPv6 addresses through. A blank, '&' or '%' ends the look-up, which
        // is why the address can go into the URL unencoded below.
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char(':')))
            return;
    }
    QString url = serviceBase + QLatin1String("/v2/ip_query.php?key=")
        + QString::fromLatin1(QUrl::toPercentEncoding(config.ipLocationKey)) + QLatin1String("&ip={IP}");
    // Encoding turns a brace in the key into %7B, so the key cannot be mistaken for the
    // placeholder.
    url.replace(QLatin1String("{IP}"), ip);
    QString reply;
    {
        QT_EXT::BusyCursor wait(Qt::WaitCursor);
        reply = fetchQuietly(url, QString());
    }
    // Reached after a failed fetch as well, then with an empty reply.
    parseIpLocation(location, reply);
}

} // namespace BASS

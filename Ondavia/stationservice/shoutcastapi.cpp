// The Shoutcast directory: the two search addresses and the reader of its
// station list.
#include "shoutcastapi.h"

#include "baseradioxmlparser.h"
#include "settings/serviceaddresses.h"
#include "stringhelpers.h"
#include "webserviceconfig.h"
#include "weblog.h"

#include <QUrl>

const QString ShoutcastAPI::NameSearchPrefix = QStringLiteral("scg:");
const QString ShoutcastAPI::LogoResource = QStringLiteral(":/Vantrelo/Resources/shoutcast.gif");

namespace {

QString queryValue(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The directory names its formats by media type; the stream types go by
// codec name.
QString streamTypeName(const QString &mediaType)
{
    if (mediaType == QLatin1String("audio/mpeg"))
        return QStringLiteral("MP3");
    if (mediaType == QLatin1String("audio/aacp"))
        return QStringLiteral("AAC");
    return mediaType;
}

} // namespace

ShoutcastAPI::ShoutcastAPI()
    : BASS::BaseRadioAPI()
{
}

ShoutcastAPI::~ShoutcastAPI() = default;

QString ShoutcastAPI::searchUrl(const QString &text, int)
{
    const BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
    const QString limit = QStringLiteral("&limit=") + QString::number(MaxStations);
    if (text.startsWith(NameSearchPrefix)) {
        const QString base = QT_EXT::serviceFolder(config.shoutcastProxyUrl);
        if (base.isEmpty()) {
            qCInfo(lcDirectory) << "Shoutcast name search: no address of the search page is configured";
            ServiceAddresses::reportMissing(QStringLiteral("ShoutcastProxyUrl"));
            return QString();
        }
        return base + QStringLiteral("shoutcast.php?search=") + queryValue(text.mid(NameSearchPrefix.size()))
            + limit;
    }
    const QString host = QT_EXT::serviceFolder(config.shoutcastApiUrl);
    const QString key = config.shoutcastDevKey.trimmed();
    if (host.isEmpty() || key.isEmpty()) {
        qCInfo(lcDirectory) << "Shoutcast genre search: the directory's address or developer key is not configured";
        ServiceAddresses::reportMissing(host.isEmpty() ? QStringLiteral("ShoutcastApiUrl")
                                                       : QStringLiteral("ShoutcastDevKey"));
        return QString();
    }
    return host + QStringLiteral("legacy/genresearch?k=") + queryValue(key) + QStringLiteral("&genre=")
        + queryValue(text) + limit;
}

QString ShoutcastAPI::tuneInUrl(const QString &stationId) const
{
    const QString site = QT_EXT::serviceFolder(BASS::WebServiceConfig::global().shoutcastWebUrl);
    QString path = m_tuneInBase;
    // The reply's base usually starts with "/"; the site already ends in one.
    while (!site.isEmpty() && path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return site + path + QStringLiteral("?id=") + queryValue(stationId);
}

void ShoutcastAPI::parseStations(BASS::BaseRadioXmlRequest *request)
{
    if (!request)
        return;
    BASS::BaseRadioXmlParser &parser = request->parser();
    if (parser.isStartElement()) {
        const QString &name = parser.currentName();
        if (name == QLatin1String("tunein")) {
            m_tuneInBase = parser.attribute(QStringLiteral("base"));
            m_toldMissingSite = false;
        } else if (name == QLatin1String("station")) {
            readStation(parser);
        }
    } else if (parser.isEndElement() && parser.closedName() == QLatin1String("station")) {
        // Without the directory's web address a station's tune-in address
        // would be relative and could not be played: it is not listed, and
        // the user is told which address is missing.
        if (BASS::WebServiceConfig::global().shoutcastWebUrl.trimmed().isEmpty()) {
            if (!m_toldMissingSite) {
                m_toldMissingSite = true;
                qCInfo(lcDirectory) << "Shoutcast stations: the directory's web address is not configured";
                ServiceAddresses::reportMissing(QStringLiteral("ShoutcastWebUrl"));
            }
            return;
        }
        BASS::StationStream &stream = station().currentStream();
        const QString url = tuneInUrl(station().stationID());
        stream.setListenUrl(url);
        stream.setUrl(url);
        emitStationFound();
    }
}

void ShoutcastAPI::readStation(BASS::BaseRadioXmlParser &parser)
{
    BASS::Station &record = station();
    // A reply cut off inside a station leaves nothing behind for the next.
    record.clear();
    record.setName(parser.attribute(QStringLiteral("name")));
    record.setStationID(parser.attribute(QStringLiteral("id")));
    BASS::StationStream &stream = record.currentStream();
    stream.setBitrate(parser.attribute(QStringLiteral("br")));
    const QString mediaType = streamTypeName(parser.attribute(QStringLiteral("mt")));
    if (!mediaType.isEmpty())
        stream.setStreamTypeFromName(mediaType);
    // "ct" is the track playing now: it tells that the station sends titles,
    // and nothing about where the station is.
    if (!parser.attribute(QStringLiteral("ct")).isEmpty())
        record.setMetadata(1);
    record.setGenre(parser.attribute(QStringLiteral("genre")));
    record.setLogoUrl(LogoResource);
}

// What a station plays, from elsewhere than its stream: the now-playing
// page of a station web site or TuneIn's tune service, and the Live365
// poller's records, all ending in the engine's metadata event.
#include "streams/appstream.h"
#include "logcategories.h"

#include "services/live365metadata.h"
#include "settings/appsettings.h"

#include "environment.h"
#include "qtextparse.h"
#include "outsidepictures.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// Milliseconds between storing a Live365 record and announcing it.
constexpr int MetaDataSettleMs = 500;

struct TuneInStation
{
    const char *path;
    const char *stationId;
};

// The BBC pages and their TuneIn stations, in the order they are tried.
const TuneInStation kBbcStations[] = {
    {"/fivelive", "24943"}, {"/radio1", "24939"}, {"/radio2", "24940"},
    {"/radio3", "24941"},   {"/radio4", "25419"},
};

// Found at a position after the first character.
bool holdsAfterStart(const QString &text, const QString &part)
{
    // A match at index 0 doesn't count, and neither does the -1 of no match. The empty part needs
    // its own test so that an unset domain in the settings matches no site.
    return !part.isEmpty() && text.indexOf(part) > 0;
}

// Moves the reading position of page, so successive calls must follow the order of the markup: a
// value that stands earlier in the page can't be fetched after a later one.
QString readBetween(QT_EXT::QtTextParse &page, const QString &from, const QString &to)
{
    page.skipPast(from, true, true);
    return page.readUntil(to, true);
}

} // namespace

// Picks the page to ask for a station's web site. An LBC site is its own page; a BBC site is
// matched against kBbcStations and becomes a tune address, so one containing the BBC domain plus
// "/radio2" ends in StationId=24940. An unset address or an unknown site gives an empty string, on
// which downloadWebsite sends nothing.
QString AppStream::webNowPlayingUrl(const QString &website, const QString &stationId)
{
    Q_UNUSED(stationId);
    AppSettings &settings = AppSettings::instance();
    if (holdsAfterStart(website, settings.GetWebNowPlayingLbcDomain()))
        return website;
    const QString bbc = settings.GetWebNowPlayingBbcDomain();
    if (bbc.isEmpty())
        return QString();
    QString tune = settings.GetTuneInTuneUrl();
    if (tune.isEmpty())
        return QString();
    while (tune.endsWith(QLatin1Char('/')))
        tune.chop(1);
    for (const TuneInStation &station : kBbcStations) {
        if (holdsAfterStart(website, bbc + QLatin1String(station.path)))
            return tune + QStringLiteral("/2.0/json/TuneJson.aspx?StationId=") + QLatin1String(station.stationId);
    }
    return QString();
}

// Reduces either kind of page to one compact JSON object, so that the caller needs to know only
// the keys. The address, not the content, decides the reader. An LBC page without the showImg
// marker gives "{}", which slot_httpWebsiteFinished drops.
QString AppStream::parseWebNowPlaying(const QString &url, const QString &page)
{
    QJsonObject result;
    QT_EXT::QtTextParse text(page);
    const QString lbc = AppSettings::instance().GetWebNowPlayingLbcDomain();
    if (holdsAfterStart(url, lbc)) {
        if (text.contains(QStringLiteral("class=\"showImg\""), true)) {
            text.skipPast(QStringLiteral("class=\"showImg\""), true, true);
            text.skipPast(QStringLiteral("<img"), true, true);
            const QString image = readBetween(text, QStringLiteral("src=\""), QStringLiteral("\""));
            QString base = AppSettings::instance().GetWebNowPlayingLbcBase();
            while (base.endsWith(QLatin1Char('/')) && image.startsWith(QLatin1Char('/')))
                base.chop(1);
            result.insert(QStringLiteral("img"), base + image);
            result.insert(QStringLiteral("onairnow"),
                          readBetween(text, QStringLiteral("class=\"onairnow\">"), QStringLiteral("</span>")));
            const QString time = readBetween(text, QStringLiteral("class=\"time\">"), QStringLiteral("</span>"));
            result.insert(QStringLiteral("time"), time);
            // A title attribute "More detail about Breakfast" with the time "07:00" becomes
            // "Breakfast 07:00". Entities are decoded last, so those in the time are covered too.
            QString title = readBetween(text, QStringLiteral("title=\""), QStringLiteral("\">"));
            title.remove(QStringLiteral("More detail about "));
            title += QLatin1Char(' ') + time;
            QT_EXT::decodeXmlEntities(title);
            result.insert(QStringLiteral("title"), title);
        }
    } else {
        // Three skips lead to the value: past the Schedule key, past the first Title key after it,
        // then past the value's opening quote. From "Schedule":{"Title":"News"} this reads News.
        text.skipPast(QStringLiteral("\"Schedule\""), true, true);
        text.skipPast(QStringLiteral("\"Title\""), true, true);
        text.skipPast(QStringLiteral("\""), true, true);
        const QString title = text.readUntil(QStringLiteral("\""), true);
        result.insert(QStringLiteral("onairnow"), title);
        result.insert(QStringLiteral("title"), title);
    }
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
}

void AppStream::downloadWebsite()
{
    const BASS::Station &station = GetStation();
    if (station.stationID().isEmpty())
        return;
    const QString website = station.website();
    if (!website.contains(QLatin1String("bbc")) && !website.contains(QLatin1String("lbc")))
        return;
    const QString address = webNowPlayingUrl(website, station.stationID());
    qCDebug(lcEngine).noquote() << "AppStream::downloadWebsite " << address;
    // A site of neither table's station has no address: nothing is sent.
    const QUrl url(address);
    if (address.isEmpty() || !url.isValid() || url.host().isEmpty())
        return;
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Mozilla/5.0 (Windows; U; Windows NT 6.0; en-US; rv:1.9.2.3) "
                                       "Gecko/20100401 Firefox/3.6.3");
    // An id of 0 means that no request was started. Otherwise the address is kept under the id,
    // because the reply's reader is chosen by it.
    const int id = m_webHttp->request(request, false);
    if (id != 0)
        m_webRequests.insert(id, address);
}

void AppStream::slot_httpWebsiteFinished(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info || !m_webRequests.contains(info->id))
        return;
    // Taken out before the error test, so a failed request leaves no entry behind.
    const QString address = m_webRequests.take(info->id);
    if (info->error)
        return;
    const QString page = QString::fromUtf8(info->data);
    if (page.isEmpty())
        return;
    const QJsonDocument json = QJsonDocument::fromJson(parseWebNowPlaying(address, page).toUtf8());
    if (json.isNull() || !json.isObject() || json.object().isEmpty())
        return;
    const QJsonObject values = json.object();
    const QString image = values.value(QStringLiteral("img")).toString();
    QString title = values.value(QStringLiteral("title")).toString();
    title.remove(QLatin1Char('\n'));
    title.remove(QLatin1Char('\r'));
    title = title.simplified();
    // Flattens link markup into text: <a href="/show/">Drive becomes "/show - Drive". The pattern
    // with the slash has to go first, since the shorter one would match inside it and leave the
    // slash standing.
    title.remove(QStringLiteral("<a href=\""));
    title.replace(QStringLiteral("/\">"), QStringLiteral(" - "));
    title.replace(QStringLiteral("\">"), QStringLiteral(" - "));
    m_webSong.clear();
    m_webSong.setArtist(title);
    // With a picture on its way the song waits in m_webSong and slot_httpWebsiteReady announces
    // it. Without one, or when the request is refused, it is announced here.
    const int pictureId = image.isEmpty() ? 0 : m_imageHttp->get(image, false);
    if (pictureId == 0) {
        markWebNowPlaying(true);
        setNowPlaying(m_webSong);
    }
}

void AppStream::slot_httpWebsiteReady(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info || info->error)
        return;
    QPixmap picture;
    QT_EXT::loadOutsidePixmap(picture, info->data);
    setCoverArt(picture);
    markWebNowPlaying(true);
    setNowPlaying(m_webSong);
}

// Records whether the current song came from the web page, which hasWebNowPlaying reads. The poll
// counter is added to, not set: at 10:25 it grows by 25 * 60 = 1500.
void AppStream::markWebNowPlaying(bool on)
{
    m_songFromFeed = on;
    m_webPollSeconds += unsigned(QT_EXT::clock().time().minute()) * 60;
}

// Not a plain query: when no web song is marked, it also clears the cover art and the stored song.
bool AppStream::hasWebNowPlaying()
{
    if (m_songFromFeed)
        return true;
    setCoverArt(QPixmap());
    m_webSong.clear();
    return false;
}

// ---- the Live365 poller's records ----------------------------------------

void AppStream::slot_updateMetaData(const BASS::CMetaData &metaData)
{
    // The record is stored at once and announced after the delay. Two records within 500 ms start
    // two timers, and both announcements then find the later record.
    GetMetaData() = metaData;
    QTimer::singleShot(MetaDataSettleMs, this, &AppStream::slot_onUpdateMetaData);
}

void AppStream::slot_onUpdateMetaData()
{
    // Tested when the timer fires and not when it is set, because the stream may have been closed
    // during the wait.
    if (GetStreamHandle())
        OnMetaData(0, 0, 0);
}

/*
 * Polls a station directory for what one station plays. start() takes the handle from the stream's
 * address and queues the timer's start; a round of requests then asks for the station page and the
 * playlist, and slot_Ready hands each reply to its parser by request id. The playlist reply sets
 * m_refresh, which the timer counts down to the next round. While that reply is awaited m_refresh
 * is 0, so ticks start no second round.
 */
#include "services/live365metadata.h"

#include "qtextparse.h"
#include "stringhelpers.h"
#include "webserviceconfig.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// m_refresh holds seconds and drops by one per tick, so the tick has to stay at one second.
constexpr int TickMs = 1000;

// Hyphens and blanks at the ends of an artist's name (a "Jay-Z" keeps its
// own).
QString trimmedArtist(const QString &artist)
{
    // The part kept is [from, to): " - Jay-Z - " ends with from at 3 and to at 8, which gives
    // "Jay-Z". A name made of edge characters alone ends with both equal and comes back empty.
    int from = 0;
    int to = artist.size();
    auto isEdge = [](QChar c) { return c == QLatin1Char('-') || c.isSpace(); };
    while (from < to && isEdge(artist.at(from)))
        ++from;
    while (to > from && isEdge(artist.at(to - 1)))
        --to;
    return artist.mid(from, to - from);
}

// A handle as the station's address gives it. An address may carry it
// percent-encoded ("jazz%20cafe"): it is read back once, as the directory
// knows it, so the requests encode it once and poll that station. A "%" that
// starts no escape is part of the handle.
QString handleOf(const QString &text)
{
    static const QRegularExpression escape(QStringLiteral("%[0-9A-Fa-f]{2}"));
    static const QRegularExpression lonePercent(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    // One lone "%" shows that the text was not encoded as a whole, so "a%20b%" stays as it is.
    if (!text.contains(escape) || text.contains(lonePercent))
        return text;
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

Live365MetaData::Live365MetaData(QObject *parent)
    : QObject(parent)
    , m_http(new QT_EXT::QHttpExt(this))
{
    connect(m_http, &QT_EXT::QHttpExt::sig_Finished, this, &Live365MetaData::slot_Ready);
    connect(&m_timer, &QTimer::timeout, this, &Live365MetaData::slot_metaDataTimerUpdate);
    // Queued, so the timer is started in this object's own thread, and start() returns before the
    // first request goes out.
    connect(this, &Live365MetaData::signal_startTimer, this, &Live365MetaData::slot_startTimer,
            Qt::QueuedConnection);
}

Live365MetaData::~Live365MetaData() = default;

void Live365MetaData::start(const QString &streamUrl)
{
    const int at = streamUrl.indexOf(QLatin1String("stationid="));
    m_handle = handleOf(at < 0 ? streamUrl : streamUrl.mid(at + 10));
    m_refresh = 0;
    m_retrySeconds = RetryFirstSeconds;
    Q_EMIT signal_startTimer();
}

void Live365MetaData::stop()
{
    m_timer.stop();
    m_refresh = 0;
    // The ids go to 0 before the abort, so a reply that the abort still delivers matches neither
    // of them and is not parsed.
    m_playlistRequest = 0;
    m_stationPageRequest = 0;
    m_http->abortAll();
}

void Live365MetaData::slot_startTimer()
{
    m_timer.start(TickMs);
    requestPlaylist();
}

QString Live365MetaData::directoryUrl(const QString &pathAndQuery) const
{
    const QString base = BASS::WebServiceConfig::base(BASS::WebServiceConfig::global().live365Url);
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + pathAndQuery;
}

void Live365MetaData::requestPlaylist()
{
    if (m_handle.isEmpty())
        return;
    requestStationPage();
    // The "afl:" mark is joined to the handle before encoding, as both form one parameter value;
    // the station page takes the handle alone.
    const QString url = directoryUrl(QStringLiteral("pls/front?handler=playlist&cmd=view&viewType=xml&handle=")
                                     + QT_EXT::toPercentEncoding((m_afl ? QStringLiteral("afl:") : QString())
                                                                 + m_handle));
    if (url.isEmpty())
        return;
    m_playlistRequest = m_http->get(url, false);
}

void Live365MetaData::requestStationPage()
{
    if (m_handle.isEmpty())
        return;
    const QString url = directoryUrl(QStringLiteral("stations/") + QT_EXT::toPercentEncoding(m_handle));
    if (url.isEmpty())
        return;
    m_stationPageRequest = m_http->get(url, false);
}

void Live365MetaData::slot_Ready(const QT_EXT::QHttpExt::httpInfo *info)
{
    // 0 stands for no pending request, so an id of 0 would match an idle field. The error flag is
    // not looked at: a failed playlist reply goes to parsePlaylist too, which sets the next delay.
    if (!info || info->id == 0)
        return;
    if (info->id == m_playlistRequest) {
        m_playlistRequest = 0;
        parsePlaylist(info->text);
    } else if (info->id == m_stationPageRequest) {
        m_stationPageRequest = 0;
        parseStationPage(info->text);
    }
}

void Live365MetaData::parsePlaylist(const QString &reply)
{
    QT_EXT::QtTextParse text(reply);
    const QString refresh = text.getElementText(QStringLiteral("Refresh"));
    BASS::CMetaData metaData;
    QString artist;
    QString title;
    QString seconds;
    if (reply.contains(QLatin1String("<Playlist>"))) {
        // Reading an element moves the parser on. Going back to the start here, and before each
        // tag below, makes the order of the elements irrelevant.
        text.rewind();
        QT_EXT::QtTextParse entry(text.getElementText(QStringLiteral("PlaylistEntry")));
        auto read = [&entry](const char *tag) {
            entry.rewind();
            return entry.getElementText(QLatin1String(tag));
        };
        artist = read("Artist");
        title = read("Title");
        const QString album = read("Album");
        seconds = read("Seconds").trimmed();
        const QString visual = read("visualURL");
        // A "noimage" address drops the album along with the picture.
        if (!visual.contains(QLatin1String("noimage"))) {
            const int at = visual.indexOf(QLatin1String("|Img="));
            if (at >= 0)
                metaData.setImageUrl(visual.mid(at + 5).trimmed());
            metaData.setAlbum(album);
        }
        metaData.setRawText(entry.text());
    }
    artist = trimmedArtist(artist);
    if (!artist.isEmpty() && !title.isEmpty()) {
        QT_EXT::decodeXmlEntities(artist);
        QT_EXT::decodeXmlEntities(title);
        metaData.setTitle(artist + QStringLiteral(" - ") + title);
        if (!seconds.isEmpty())
            metaData.setDuration(seconds.toInt(nullptr, 10));
        Q_EMIT signal_updateMetaData(metaData);
    }
    bool ok = false;
    const int value = refresh.trimmed().toInt(&ok, 10);
    if (ok && value > 0) {
        m_refresh = value;
        m_retrySeconds = RetryFirstSeconds;
    } else {
        // A failed poll, or one without a refresh time: later again, each
        // time a little later.
        m_refresh = m_retrySeconds;
        // The waits run 30, 60, 120, 240, 300: 240 doubles to 480 and is cut to 300. A reply with
        // a refresh time starts the row again.
        m_retrySeconds = qMin(m_retrySeconds * 2, int(RetryMaxSeconds));
    }
}

void Live365MetaData::parseStationPage(const QString &reply)
{
    QT_EXT::QtTextParse text(reply);
    QT_EXT::QtTextParse title(text.getElementText(QStringLiteral("Title")));
    if (title.contains(QStringLiteral("-"), true))
        title.skipPast(QStringLiteral("-"), true, true);
    title.skipBlanks();
    Q_EMIT signal_updateStation(title.readToEnd().trimmed());
}

void Live365MetaData::slot_metaDataTimerUpdate()
{
    if (m_refresh == 0)
        return;
    // With m_refresh at 3 the request goes out on the third tick.
    if (--m_refresh == 0)
        requestPlaylist();
}

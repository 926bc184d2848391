/*
 * Takes one stream from a login to playable tracks over the session-key road or the radio road.
 * login() gets a key or starts the handshake, setStation() tunes and fills m_playlist,
 * selectSong(), nextSong() and songAt() move m_current along it, and resolveLocation() gives the
 * address to open. On the radio road the parser fills the list later and then emits
 * signal_tracksReady; the session road fills it at once and emits the same signal. After a refill
 * m_current may point into m_previous, so those records must outlive it.
 */
#include "services/lastfmapi.h"
#include "logcategories.h"

#include "core/mainwindowapi.h"
#include "core/mainwindowpointer.h"
#include "services/lastfm_api1.h"
#include "settings/appsettings.h"

#include "environment.h"
#include "inputdialogs.h"
#include "lastfm.h"
#include "messageboxes.h"
#include "qhttpext.h"
#include "stringhelpers.h"
#include "trackinfo.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

constexpr int ConnectLimitMs = 5000;
constexpr int ReadLimitMs = 30000;

QWidget *windowWidget()
{
    return qobject_cast<QWidget *>(mainWindowObject());
}

BASS::LastFM *windowLastFM()
{
    MainWindowApi *window = mainWindowApi();
    return window ? window->lastFM() : nullptr;
}

bool useSessionRoad()
{
    AppSettings &settings = AppSettings::instance();
    return settings.UseLastFMSessionAuth() && settings.HasLastFMSessionKey();
}

} // namespace

LastFMApi::LastFMApi()
    : m_http(new QT_EXT::QHttpExt)
    , m_api1(new LastFM_API1)
{
}

LastFMApi::~LastFMApi()
{
    delete m_api1;
    delete m_http;
}

void LastFMApi::login(const QString &user, const QString &passwordMd5)
{
    m_user = user;
    m_passwordMd5 = passwordMd5;
    if (AppSettings::instance().UseLastFMSessionAuth())
        ensureSessionKey();
    else
        m_parser.requestHandshake(user, passwordMd5);
}

bool LastFMApi::ensureSessionKey()
{
    AppSettings &settings = AppSettings::instance();
    // A stored key wins, and the user is asked only when there is none. A new key goes to the
    // settings and the shared session state, so hasSessionKey() is true at once.
    const QString stored = settings.GetLastFMSessionKey();
    if (!stored.isEmpty()) {
        LastFMSession::sessionKey() = stored;
        return true;
    }
    BASS::LastFM *client = windowLastFM();
    if (!client)
        return false;
    QString key;
    if (!client->authorize(windowWidget(), key) || key.isEmpty())
        return false;
    settings.SetLastFMSessionKey(key);
    LastFMSession::sessionKey() = key;
    return true;
}

bool LastFMApi::hasSessionKey() const
{
    return !LastFMSession::sessionKey().isEmpty();
}

bool LastFMApi::hasScrobbleSession()
{
    return !LastFMSession::scrobbleSessionId().isEmpty() || !LastFMSession::sessionKey().isEmpty();
}

bool LastFMApi::isBusy() const
{
    return m_parser.isBusy();
}

void LastFMApi::reset()
{
    m_current = nullptr;
    m_parser.reset();
}

void LastFMApi::setStation(const QString &url)
{
    m_stationUrl = url;
    tuneStation();
}

void LastFMApi::retirePlaylist()
{
    // An empty playlist leaves m_previous alone, so tuning twice before new tracks come does not
    // drop the record still playing.
    if (m_playlist.isEmpty())
        return;
    // The records of the track still playing live on until the next refill.
    m_previous.clear();
    while (!m_playlist.isEmpty())
        m_previous.add(m_playlist.take(0));
}

// Uses the first way that applies: the web-service client, an adjust request in the running radio
// session, or, with neither, a new handshake with the login kept by login(). The handshake only
// logs in; the station has to be tuned again afterwards.
void LastFMApi::tuneStation()
{
    m_current = nullptr;
    m_tuneFailed = false;
    if (useSessionRoad()) {
        BASS::LastFM *client = windowLastFM();
        if (!client || !client->radioTune(windowWidget(), m_stationUrl)) {
            m_tuneFailed = true;
            return;
        }
        // Only a successful tune retires the old list, so after a failure its records are still
        // there.
        retirePlaylist();
        for (const QSharedPointer<BASS::TrackInfo> &track : client->tracks()) {
            if (!track)
                continue;
            auto *song = new BASS::Song;
            song->setArtist(track->artist());
            song->setTitle(track->title());
            song->setLocation(track->url());
            song->setImageUrl(track->preview());
            song->setDuration(track->duration().toInt(nullptr, 10));
            m_playlist.add(song);
        }
        // Sent in the parser's name, so listeners need one connection whichever road brought the
        // tracks.
        Q_EMIT m_parser.signal_tracksReady();
        return;
    }
    if (!LastFMSession::radioSessionId().isEmpty()) {
        if (m_stationUrl.isEmpty())
            return;
        const QString url = LastFMParser::radioUrl(QStringLiteral("radio/adjust.php?session=")
                                                   + LastFMSession::radioSessionId() + QStringLiteral("&url=")
                                                   + QT_EXT::toPercentEncoding(m_stationUrl));
        if (url.isEmpty())
            return;
        // The radio road gets a fresh list, one record per track that comes.
        if (!m_parser.isBusy())
            retirePlaylist();
        // The parser keeps this pointer and fills the list when the answers come. While it is busy
        // the list is not retired above, since a reply under way may still write into it.
        m_parser.requestTune(url, &m_playlist, true);
        return;
    }
    if (!m_user.isEmpty() && !m_passwordMd5.isEmpty())
        m_parser.requestHandshake(m_user, m_passwordMd5);
}

int LastFMApi::indexOfSong(const BASS::Song *song) const
{
    if (!song)
        return -1;
    for (int i = 0; i < m_playlist.count(); ++i) {
        if (m_playlist.at(i) == song)
            return i;
    }
    return -1;
}

int LastFMApi::unplayedCount() const
{
    int count = 0;
    for (int i = 0; i < m_playlist.count(); ++i) {
        if (!m_playlist.at(i)->isEmpty())
            ++count;
    }
    return count;
}

bool LastFMApi::selectSong(BASS::Song *song)
{
    const int index = indexOfSong(song);
    if (index < 0)
        return false;
    m_current = song;
    // With three filled records, index 1 gives 2 >= 3 and nothing happens; index 2 gives 3 >= 3
    // and the next playlist is fetched while this track plays.
    if (index + 1 >= unplayedCount()) {
        // If this retires the old list, the song lives on in m_previous and indexOfSong() no
        // longer finds it, so the following nextSong() starts at index 0 of the new list.
        tuneStation();
        // Tuning forgets the current song; the one chosen still plays.
        m_current = song;
    }
    return true;
}

BASS::Song *LastFMApi::nextSong()
{
    return songAt(1);
}

BASS::Song *LastFMApi::songAt(int offset)
{
    if (m_playlist.isEmpty())
        return nullptr;
    // With index 2 current, offset 1 gives 3. With no current song the search gives -1, so offset
    // 1 gives the first record and offset 0 gives null. A null result leaves m_current as it was.
    const int at = indexOfSong(m_current) + offset;
    if (at < 0 || at >= m_playlist.count())
        return nullptr;
    m_current = m_playlist.at(at);
    return m_current;
}

int LastFMApi::remainingSongs(QList<BASS::Song *> &list) const
{
    // The result is not the number appended: five filled records with index 2 current append two
    // and return 5.
    for (int i = indexOfSong(m_current) + 1; i < m_playlist.count(); ++i) {
        if (!m_playlist.at(i)->isEmpty())
            list.append(m_playlist.at(i));
    }
    return m_playlist.count();
}

QString LastFMApi::resolveLocation(const QString &location)
{
    if (AppSettings::instance().UseLastFMSessionAuth() && hasSessionKey())
        return location;
    return httpGet(location, QStringLiteral("Last.fm Client 1.5.2.38918 (Windows)"),
                   QStringLiteral("Session=") + LastFMSession::radioSessionId());
}

// Blocks the caller but keeps events running in a local loop, so other slots, timers and user
// actions can run before it returns.
QString LastFMApi::httpGet(const QString &url, const QString &userAgent, const QString &cookie)
{
    const QUrl address(url);
    if (!address.isValid() || address.host().isEmpty())
        return QString();
    QNetworkRequest request(address);
    request.setRawHeader("User-Agent", userAgent.toLatin1());
    request.setRawHeader("Keep-Alive", "300");
    request.setRawHeader("Connection", "keep-alive");
    request.setRawHeader("Cookie", cookie.toLatin1());

    QT_EXT::QHttpExt http;
    http.setMaxRedirects(0);
    // Declared after http and thus destroyed before it: as the context object of the handlers it
    // cuts them off before http goes away, when the locals they refer to are already gone.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool answered = false;
    bool finished = false;
    QString location;
    QObject::connect(&http, &QT_EXT::QHttpExt::sig_ReadProgress, &loop, [&](qint64, qint64) {
        answered = true;
        limit.start(ReadLimitMs);
    });
    QObject::connect(&http, &QT_EXT::QHttpExt::sig_Finished, &loop,
                     [&](const QT_EXT::QHttpExt::httpInfo *info) {
                         if (!info)
                             return;
                         finished = true;
                         if (info->reply) {
                             // A reply without a body may bring no progress signal; its status
                             // code still proves the server was reached.
                             answered = answered || info->reply->attribute(
                                                        QNetworkRequest::HttpStatusCodeAttribute).isValid();
                             const int status =
                                 info->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                             if (status == 302)
                                 location = QString::fromLatin1(info->reply->rawHeader("Location"));
                         }
                         loop.quit();
                     });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (http.request(request, false) == 0)
        return QString();
    limit.start(ConnectLimitMs);
    loop.exec();
    // The timer ended the wait. Silence from the start is reported to the user; a server that
    // answered and then stalled gets no message.
    if (!finished) {
        http.abortAll();
        if (!answered) {
            QT_EXT::msgInformation(QObject::tr("Failed to connect to ") + address.host());
            return QString();
        }
    } else if (!answered && location.isEmpty()) {
        QT_EXT::msgInformation(QObject::tr("Failed to connect to ") + address.host());
    }
    return location;
}

void LastFMApi::ScrobbleSong(const BASS::Song &song)
{
    if (!LastFMSession::sessionKey().isEmpty()) {
        if (BASS::LastFM *client = windowLastFM())
            client->scrobble(song.artist(), song.title(), false);
        return;
    }
    if (LastFMSession::scrobbleSessionId().isEmpty() || LastFMSession::submissionUrl().isEmpty()) {
        qCDebug(lcServices) << "LastFMApi::ScrobbleSong failed!";
        return;
    }
    if (!AppSettings::instance().GetScrobbleLastFM()) {
        qCDebug(lcServices) << "LastFMApi::ScrobbleSong turned off in settings!";
        return;
    }
    // The start is counted back from now, so this has to be called when the track has played to
    // its end: 240 seconds ending at 1000000 give 999760.
    const qint64 start = QT_EXT::clock().toSecsSinceEpoch() - song.duration();
    const QString source =
        song.trackAuth().isEmpty() ? QStringLiteral("U") : QStringLiteral("L") + song.trackAuth();
    // All values go in with one arg() call, which fills the places in a single pass; chained calls
    // could take the "%2" of a "%2C" in an encoded name for a place marker.
    const QString body = QStringLiteral("s=%1&a[0]=%2&t[0]=%3&i[0]=%4&o[0]=%5&r[0]=&l[0]=%6&b[0]=%7&n[0]=&m[0]=")
                             .arg(LastFMSession::scrobbleSessionId(), QT_EXT::toPercentEncoding(song.artist()),
                                  QT_EXT::toPercentEncoding(song.title()), QString::number(start), source,
                                  QString::number(song.duration()), QString());
    // The session id in the body stays out of the log.
    qCDebug(lcServices).noquote() << "Scrobbling URL= " << LastFMSession::submissionUrl();
    // Works on a copy, so the body posted below stays whole. The check above guarantees the
    // non-empty id that replace() needs here.
    qCDebug(lcServices).noquote() << "Scrobbling PostData= "
                       << QString(body).replace(LastFMSession::scrobbleSessionId(), QStringLiteral("..."));
    m_http->post(LastFMSession::submissionUrl(), body.toUtf8(), false);
}

void LastFMApi::stationUrl(QStringList &list)
{
    list << QStringLiteral("lastfm://user/%USERNAME%/personal") << QStringLiteral("lastfm://user/%USERNAME%/neighbours")
         << QStringLiteral("lastfm://user/%USERNAME%/recommended")
         << QStringLiteral("lastfm://user/%USERNAME%/library/loved");
}

// ---- love and add to playlist -------------------------------------------------

bool LastFMApi::confirmTrack(const QString &label, const BASS::Song &song, BASS::Song &chosen)
{
    bool ok = false;
    const QString text = QT_EXT::inputText(windowWidget(), QObject::tr("Track"), label, song.artistTitle(), &ok);
    if (!ok || text.isEmpty())
        return false;
    // Copied first, so that the entered name overrides the song's own; the caller's song stays
    // untouched.
    chosen.copy(song);
    chosen.setArtistTitle(text);
    return true;
}

void LastFMApi::loveTrack(const QString &user, const QString &passwordMd5, const BASS::Song &song)
{
    Q_UNUSED(passwordMd5);
    if (user.isEmpty())
        return;
    BASS::Song chosen;
    if (!confirmTrack(QObject::tr("Love track"), song, chosen))
        return;
    if (BASS::LastFM *client = windowLastFM())
        client->loveTrack(windowWidget(), chosen.artist(), chosen.title(), nullptr);
}

void LastFMApi::addToPlaylist(const QString &user, const QString &passwordMd5, const BASS::Song &song)
{
    if (user.isEmpty())
        return;
    BASS::Song chosen;
    if (!confirmTrack(QObject::tr("Add to playlist"), song, chosen))
        return;
    m_api1->addTrackToUserPlaylist(user, passwordMd5, chosen);
}

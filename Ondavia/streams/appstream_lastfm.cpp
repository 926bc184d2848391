// The Last.fm radio of an open stream: the login and tuning of its radio
// client, the status texts, choosing and connecting the next song, the wait
// for a song's first seconds, the scrobble timer, love and add to playlist.
#include "streams/appstream.h"

#include "presets/preset.h"
#include "services/lastfmapi.h"
#include "services/live365metadata.h"
#include "settings/appsettings.h"

#include "messageboxes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>

namespace {

constexpr int ScrobbleCheckMs = 30000;
constexpr int SongFadeMs = 1000;
// Together with the pause below this limits WaitForBuffer() to about 5 seconds: 50 checks, 100 ms
// apart.
constexpr int BufferChecks = 50;
constexpr int BufferCheckMs = 100;
constexpr int SongAttempts = 2;

} // namespace

// Must run before a station is opened: the login, tuning and playback methods use m_lastFMApi
// without a null check. The timer is only prepared here, not started.
void AppStream::setUpLastFM()
{
    m_lastFMApi = std::make_unique<LastFMApi>();
    LastFMParser *parser = m_lastFMApi->parser();
    connect(parser, &LastFMParser::signal_tracksReady, this, &AppStream::slot_tracksReady);
    connect(parser, &LastFMParser::signal_Error, this, &AppStream::slot_LastFMParserError);
    connect(parser, &LastFMParser::signal_Status, this, &AppStream::slot_LastFMStatus);
    // Emitted on the connect thread when the station is connected there:
    // the radio client always starts on the stream's own thread.
    connect(this, &AppStream::signal_LastFMConnect, this, &AppStream::slot_onLastFM);
    m_scrobbleTimer = new QTimer(this);
    m_scrobbleTimer->setInterval(ScrobbleCheckMs);
    connect(m_scrobbleTimer, &QTimer::timeout, this, &AppStream::slot_LastFMScrobble);

    m_live365 = new Live365MetaData(this);
    connect(m_live365, &Live365MetaData::signal_updateMetaData, this, &AppStream::slot_updateMetaData);

    m_webHttp = new QT_EXT::QHttpExt(this);
    m_imageHttp = new QT_EXT::QHttpExt(this);
    connect(m_webHttp, &QT_EXT::QHttpExt::sig_Finished, this, &AppStream::slot_httpWebsiteFinished);
    connect(m_imageHttp, &QT_EXT::QHttpExt::sig_Finished, this, &AppStream::slot_httpWebsiteReady);
}

// A stream counts as Last.fm by its flag or its station URL alone. Otherwise the address decides,
// and the connect URL stands in while there is no current one.
bool AppStream::isLastFM() const
{
    if (m_lastFM || !m_lastFMStationUrl.isEmpty())
        return true;
    const QString url = currentUrl().isEmpty() ? GetConnectURL() : currentUrl();
    return Preset::isLastFMUrl(url);
}

// Drops the station and song of the radio. The null checks let it run before setUpLastFM().
// m_lastFM is not touched here, so isLastFM() can still return true afterwards.
void AppStream::clearLastFM()
{
    m_lastFMStationUrl.clear();
    m_lastFMSong.clear();
    m_lastFMSongLocation.clear();
    if (m_scrobbleTimer)
        m_scrobbleTimer->stop();
    m_lastFMRecording = false;
    if (m_live365)
        m_live365->stop();
    if (m_lastFMApi)
        m_lastFMApi->reset();
}

bool AppStream::isDownloading() const
{
    return IsDownloading() || (m_lastFMApi && m_lastFMApi->isBusy());
}

// The radio client's requests are separate from the engine's downloads, and isDownloading() counts
// both, so both are ended here. The station URL stays, unlike in clearLastFM().
void AppStream::AbortDownloads()
{
    BASS::Stream::AbortDownloads();
    if (m_lastFMApi)
        m_lastFMApi->reset();
}

void AppStream::slot_onLastFM()
{
    if (m_lastFMStationUrl.isEmpty())
        return;
    QString user;
    QString passwordMd5;
    AppSettings::instance().GetLastFMLogin(user, passwordMd5);
    // Armed before the login, so that the first track list to arrive starts a song.
    // slot_tracksReady() clears it again, and later lists then leave the playing song alone.
    m_playNextLastFMSong = true;
    m_lastFMApi->login(user, passwordMd5);
    // Without session authorisation the tuning is not done here: slot_LastFMStatus() does it when
    // the parser reports StatusReady.
    if (!AppSettings::instance().UseLastFMSessionAuth())
        return;
    // A key of the session-key road tunes at once; a refused tuning, or an
    // authorisation the user declined, gives the station up.
    if (!m_lastFMApi->hasSessionKey()) {
        Q_EMIT signal_LastFMCanceled(this);
        return;
    }
    m_lastFMApi->setStation(m_lastFMStationUrl);
    if (m_lastFMApi->tuneFailed())
        Q_EMIT signal_LastFMCanceled(this);
}

void AppStream::slot_LastFMStatus(LastFMParser::Status status)
{
    switch (status) {
    case LastFMParser::StatusRefreshing:
        setStatusText(tr("Refreshing playlist") + QStringLiteral("..."));
        break;
    case LastFMParser::StatusLoggingIn:
        setStatusText(tr("Logging in") + QStringLiteral("..."));
        break;
    case LastFMParser::StatusVerifying:
        setStatusText(tr("Verifying") + QStringLiteral("..."));
        break;
    case LastFMParser::StatusReady:
        if (LastFMApi::hasScrobbleSession() && !m_lastFMStationUrl.isEmpty())
            m_lastFMApi->setStation(m_lastFMStationUrl);
        break;
    }
    // Lets the new text be painted while the caller is still at work. Other pending events run
    // too, so slots of this stream can be entered from here.
    QCoreApplication::processEvents();
}

void AppStream::slot_LastFMParserError(LastFMParser::Errors error)
{
    switch (error) {
    case LastFMParser::ErrorTuneFailed:
        QT_EXT::msgError(tr("Connect Failed"));
        break;
    case LastFMParser::ErrorNoLogin:
        Q_EMIT signal_LastFMCanceled(this);
        break;
    // Only the login is repeated. The tuning follows from StatusReady, and m_playNextLastFMSong
    // keeps its value.
    case LastFMParser::ErrorBadSession: {
        QString user;
        QString passwordMd5;
        AppSettings::instance().GetLastFMLogin(user, passwordMd5);
        m_lastFMApi->login(user, passwordMd5);
        break;
    }
    }
}

void AppStream::slot_tracksReady()
{
    if (m_lastFMApi->unplayedCount() > 0) {
        setStatusText(GetDisplayName());
        QCoreApplication::processEvents();
        if (m_playNextLastFMSong) {
            // Cleared before playing, because playLastFMSong() runs the event loop: another
            // tracksReady arriving meanwhile must not start a second song.
            m_playNextLastFMSong = false;
            playNextLastFMSong();
        }
        return;
    }
    QT_EXT::msgInformation(tr("No songs found in the current playlist."));
    stop(false);
}

// Returns false when the client has no next song or when two songs in a row failed to play. A
// change already under way counts as success, so the caller does not take it for the end of the
// list.
bool AppStream::playNextLastFMSong()
{
    if (m_changingLastFMSong)
        return true;
    for (int attempt = 0; attempt < SongAttempts; ++attempt) {
        BASS::Song *song = m_lastFMApi->nextSong();
        if (!song)
            return false;
        if (playLastFMSong(song))
            return true;
    }
    return false;
}

bool AppStream::playLastFMSong(BASS::Song *song)
{
    if (!song || song->isEmpty())
        return false;
    if (m_changingLastFMSong)
        return true;
    // The pauses and processEvents() calls below can lead back into this method. The flag turns
    // such calls away, and the rollback restores it on every return path, failures included.
    const QScopedValueRollback<bool> changing(m_changingLastFMSong, true);
    if (GetStreamHandle()) {
        FadeVolume(true, SongFadeMs);
        // Waits as long as the fade lasts, so the old song has died away before the next one is
        // selected and connected.
        bufferPause(SongFadeMs);
    }
    if (!m_lastFMApi->selectSong(song))
        return false;
    setStatusText(tr("Connecting") + QStringLiteral("..."));
    const QString url = m_lastFMApi->resolveLocation(song->location());
    if (url.isEmpty())
        return false;
    QCoreApplication::processEvents();
    m_lastFMSong.copy(*song);
    // The copy carries the resolved address instead of the playlist's, since slot_LastFMScrobble()
    // compares this location with m_lastFMSongLocation.
    m_lastFMSong.setLocation(url);
    setStatusText(tr("Connecting") + QStringLiteral("..."));
    QCoreApplication::processEvents();
    if (GetRecord().IsActive())
        GetRecord().Reset();
    return ConnectURL(url);
}

// Waits in a nested event loop instead of sleeping, so timers, signals and user input go on. State
// read before the call may have changed when it returns.
void AppStream::bufferPause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

quint64 AppStream::bufferPosition(DWORD mode)
{
    return GetFilePosition(mode);
}

// Holds a Last.fm song back until enough is downloaded beyond the play position, or until the
// checks run out. Every outcome just returns, so a slow download delays the start but does not
// fail it.
void AppStream::WaitForBuffer()
{
    if (!GetStreamHandle())
        return;
    // Done before the checks, so streams that do not wait are silenced too. Nothing in this method
    // raises the volume again.
    ChannelSetAttribute(BASS_ATTRIB_VOL, 0);
    // On another thread, such as the connect thread, there is no waiting: the status text and the
    // nested event loop belong to the stream's own thread.
    if (!isLastFM() || QThread::currentThread() != thread())
        return;
    setStatusText(tr("Buffering") + QStringLiteral("..."));
    for (int check = 0; check < BufferChecks; ++check) {
        const quint64 length = bufferPosition(BASS_FILEPOS_END);
        // BASS reports a failed query as -1. Leaving on 0 also protects the division below.
        if (length == quint64(-1) || length == 0 || IsConnectCanceled())
            return;
        const quint64 downloaded = bufferPosition(BASS_FILEPOS_DOWNLOAD);
        const quint64 current = bufferPosition(BASS_FILEPOS_CURRENT);
        if (downloaded == quint64(-1) || current == quint64(-1))
            return;
        // The data ahead must exceed half the file: with a length of 200000, 150000 downloaded and
        // 40000 played, 110000 * 100 / 200000 gives 55, which is enough. The first comparison
        // keeps the unsigned subtraction from wrapping.
        if (downloaded >= current && (downloaded - current) * 100 / length > 50)
            return;
        bufferPause(BufferCheckMs);
        // The pause ran the event loop, where the user may have cancelled, so this is asked again
        // before the channel is queried.
        if (IsConnectCanceled())
            return;
    }
}

// The timer repeats: while the test fails, it is made again 30 seconds later. Clearing the song
// after a match means each chosen song is handled once.
void AppStream::slot_LastFMScrobble()
{
    // The song still plays 30 s after it connected.
    if (GetStreamHandle() && isLastFM() && !m_lastFMSong.isEmpty()
        && m_lastFMSongLocation == m_lastFMSong.location()) {
        m_scrobbleTimer->stop();
        m_lastFMSong.clear();
    }
}

// Shared by love and add to playlist, which differ only in the client method passed in. The login
// is read on each call, so changed settings apply at once.
void AppStream::sendCurrentSong(void (LastFMApi::*send)(const QString &, const QString &, const BASS::Song &))
{
    const BASS::Song &song = GetCurrentSong();
    if (song.isEmpty()) {
        QT_EXT::msgInformation(tr("No song is currently playing"));
        return;
    }
    QString user;
    QString passwordMd5;
    AppSettings::instance().GetLastFMLogin(user, passwordMd5);
    (m_lastFMApi.get()->*send)(user, passwordMd5, song);
}

void AppStream::loveCurrentSong()
{
    sendCurrentSong(&LastFMApi::loveTrack);
}

void AppStream::addCurrentSongToPlaylist()
{
    sendCurrentSong(&LastFMApi::addToPlaylist);
}

#include "appstream.h"
#include "logcategories.h"

#include "streams/eventstream.h"
#include "core/mainwindowapi.h"
#include "core/mainwindowpointer.h"
#include "streams/recordedfiletags.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "streams/httplogo.h"
#include "services/lastfmapi.h"
#include "services/live365metadata.h"
#include "settings/appsettings.h"
#include "artistinfo.h"
#include "bassevents.h"
#include "song.h"
#include "station.h"
#include "threads.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <QTimer>

namespace {
// Counts of the once-a-second tick.
constexpr unsigned StationTimeTicks = 59;
constexpr unsigned TagsTicks = 5;
constexpr unsigned WebPollTicks = 4000;
constexpr unsigned TimeOutTicks = 30;
constexpr int SplitDelayMs = 200;
} // namespace

AppStream::AppStream()
{
    // The connect thread belongs to the stream and goes with it.
    m_connectThread = new BASS::QtBassConnectThread(this, this);
    connect(m_connectThread.data(), &BASS::QtBassConnectThread::signal_Finished, this,
            &AppStream::slot_ConnectFinished);
    m_fileTags = std::make_unique<RecordedFileTags>();
    connect(this, &AppStream::signal_SaveTags, this, &AppStream::slot_SaveTags, Qt::QueuedConnection);
    // Integer samples; the sound slides in over two seconds when a channel starts.
    SetFloatSamples(false);
    SetFadeInTime(2000);
    SetConnectAttempts(2);
    applyEncoderSettings();
    // The station logo's own look-up, made and ended with the stream.
    m_httpLogo = new HttpLogo(this);
    // The Last.fm radio client, the Live365 poller and the web now playing.
    setUpLastFM();
}

void AppStream::applyEncoderSettings()
{
    // The option text stored for the chosen recording type; the other types
    // (copy, FLAC, plain AAC) have none.
    AppSettings &settings = AppSettings::instance();
    const int type = settings.GetRecordingType();
    QString options;
    switch (type) {
    case 1:
        options = settings.GetMp3Params();
        break;
    case 2:
        options = settings.GetWmaParams();
        break;
    case 3:
        options = settings.GetAacParams();
        break;
    case 4:
        options = settings.GetOggParams();
        break;
    default:
        return;
    }
    SetEncoderOptions(type, options);
}

AppStream::~AppStream()
{
    if (m_connectThread && m_connectThread->isRunning()) {
        m_connectThread->cancel();
        m_connectThread->wait();
    }
    // Files finished before the stream went keep their tags.
    slot_SaveTags();
}

void AppStream::Reset()
{
    // A Last.fm connection keeps its station, its schedule and the station's
    // dynamic boost for its next song; any other reuse of the object starts
    // clean, with no poller of the last station left running.
    const bool lastFM = isLastFM();
    if (!lastFM) {
        clearConnectionExtras();
        m_dynamicBoost = false;
    }
    ++m_serial;
    m_connecting = false;
    m_lastFM = false;
    m_trackList = false;
    m_trackFile = false;
    m_playlist = false;
    m_splitSeconds = 0;
    m_notPlayingSeconds = 0;
    m_scheduledStopSeconds = 0;
    m_scheduledStopCount = 0;
    m_webPollSeconds = 0;
    m_stopAtLimit = true;
    m_stopAfterTrack = false;
    m_endAction = 0;
    m_ownVolume = -1;
    m_equalizerName.clear();
    setCoverArt(QPixmap());
    m_logo = QPixmap();
    m_trackInfo = BASS::TrackInfo();
    if (m_httpLogo)
        m_httpLogo->reset();
    m_songFromFeed = false;
    m_playlistUrls.clear();
    clearTrackList();
    // Pending web now-playing requests end with the connection.
    m_webHttp->abortAll();
    m_imageHttp->abortAll();
    m_webRequests.clear();
    m_webSong.clear();
    BASS::Stream::Reset();
    slot_SaveTags();
}

bool AppStream::IsConnectCanceled() const
{
    if (BASS::Stream::IsConnectCanceled())
        return true;
    return m_connectThread && QThread::currentThread() == m_connectThread.data()
        && m_connectSerial.load() != m_serial.load();
}

bool AppStream::isBusy() const
{
    // The Last.fm radio client's requests count as the stream's downloads.
    return m_connecting || isConnectThreadRunning() || IsBusy() || (m_lastFMApi && m_lastFMApi->isBusy());
}

bool AppStream::isRecording() const
{
    return const_cast<AppStream *>(this)->IsRecording();
}

bool AppStream::hasNoUrl() const
{
    return GetStation().currentStream().url().isEmpty() && GetConnectURL().isEmpty();
}

bool AppStream::isConnectThreadRunning() const
{
    return m_connectThread && m_connectThread->isRunning();
}

void AppStream::startConnectThread()
{
    if (!m_connectThread || m_connectThread->isRunning())
        return;
    beginConnection();
    m_connecting = true;
    m_connectSerial = m_serial.load();
    ++m_connectsStarted;
    m_notPlayingSeconds = 0;
    m_connectThread->start();
}

void AppStream::slot_ConnectFinished(BASS::BassQt *stream)
{
    ++m_connectsFinished;
    // The end of an older attempt, or of one the stream has been stopped or
    // reset since: nobody waits for it any more.
    if (m_connectsFinished != m_connectsStarted || m_connectSerial != m_serial)
        return;
    m_connecting = false;
    Q_EMIT signal_ConnectFinished(stream);
}

void AppStream::OnPlayStarted()
{
    BASS::Stream::OnPlayStarted();
    Q_EMIT signal_Started(this);
}

bool AppStream::ConnectURL(const QString &url, DWORD flags)
{
    if (url.contains(QLatin1String("lastfm://"))) {
        // The Last.fm radio client connects it, one song after another.
        m_lastFMStationUrl = url;
        Q_EMIT signal_LastFMConnect();
        return true;
    }
    qCDebug(lcEngine).noquote() << "AppStream::ConnectURL: " << url;
    if (!BASS::Stream::ConnectURL(url, flags))
        return false;
    // A Live365 station's titles come from its now-playing poller (started
    // on the stream's own thread).
    if (Preset::isLive365Url(url))
        QMetaObject::invokeMethod(this, [this, url] { m_live365->start(url); }, Qt::QueuedConnection);
    return true;
}

void AppStream::AfterConnected()
{
    m_notPlayingSeconds = 0;
    BASS::Stream::AfterConnected();
    reapplyEffects();
    if (!m_lastFMStationUrl.isEmpty() && QThread::currentThread() == thread()) {
        // A Last.fm song: it fades in when it is the window's stream, its
        // track becomes the engine's song, and a recording goes on with it.
        if (MainWindowApi *window = mainWindowApi()) {
            if (window->currentStream() == this)
                FadeVolume(false);
        }
        SetCurrentSong(m_lastFMSong);
        GetStation().setName(m_lastFMStationUrl);
        m_lastFMSongLocation = m_lastFMSong.location();
        PostEvent(BASS::WM_BASS_METADATA, 0);
        m_scrobbleTimer->start();
        if (m_lastFMRecording) {
            if (m_stopAfterTrack) {
                m_lastFMRecording = false;
                m_stopAfterTrack = false;
            } else if (QObject *target = mainWindowObject()) {
                QCoreApplication::postEvent(target, new EventStartRecording(this));
            }
        }
        setStatusText(QString());
    } else if (isTrackList() || isTrackFile()) {
        afterTrackConnected();
    }
}

void AppStream::reapplyEffects()
{
    // A new connection is a new channel: every effect goes on it again. The
    // equaliser: the station's own preset, else the chosen one, its stored
    // values before the preset's own; then the preamp. Dynamic amplification
    // follows the setting, and the station's dynamic boost adds the gain
    // compressor.
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    if (!GetStreamHandle())
        return;
    AppSettings &settings = AppSettings::instance();
    if (settings.GetEqualizerEnabled()) {
        const QString name = m_equalizerName.isEmpty() ? settings.GetEQPreset() : m_equalizerName;
        const QString values = name.isEmpty() ? QString() : settings.GetEQPresetValues(name);
        if (!values.isEmpty()) {
            CreateEQ();
            ApplyEQValues(values);
        } else if (!name.isEmpty()) {
            ApplyEQPreset(name);
        }
        ApplyPreampText(settings.GetEQPreamp());
    } else {
        RemoveEQ();
    }
    EnableDynamicAmp(settings.GetAutoVolume());
    if (m_dynamicBoost)
        ApplyGainCompressor(5);
}

bool AppStream::cancelConnect()
{
    abortTrackList();
    const bool running = isConnectThreadRunning();
    stopConnecting(2000);
    return running;
}

void AppStream::stopConnecting(int waitMs)
{
    CancelConnect();
    if (m_connectThread && m_connectThread->isRunning()) {
        m_connectThread->cancel();
        m_connectThread->wait(ulong(qMax(0, waitMs)));
    }
    m_connecting = false;
}

void AppStream::stop(bool fade)
{
    // Whatever was under way for the connection ends here: a connect result
    // or a scheduled stop still to come belongs to it.
    ++m_serial;
    clearScheduledStop();
    stopConnecting(2000);
    AbortDownloads();
    if (IsRecording())
        stopRecordingFile();
    if (GetStreamHandle())
        Stop(fade ? 1000 : 0);
    FreeStream();
    SetPlayState(PlayStateStopped);
    clearConnectionExtras();
    abortTrackList();
}

void AppStream::clearConnectionExtras()
{
    m_schedule = Schedule();
    m_hasSchedule = false;
    clearLastFM();
}

void AppStream::onSecondTick()
{
    const bool playing = IsPlaying();
    if (playing) {
        CheckEncoder();
        m_notPlayingSeconds = 0;
        ++m_webPollSeconds;
    } else {
        ++m_notPlayingSeconds;
    }

    if (++m_stationTimeSeconds >= StationTimeTicks) {
        if (m_stationTime.isValid()) {
            m_stationTime = m_stationTime.addSecs(int(m_stationTimeSeconds) + 1);
            Q_EMIT signal_UpdateStationTime(this, m_stationTime, m_stationTimeText);
        }
        m_stationTimeSeconds = 0;
    }

    if (++m_tagsSeconds > TagsTicks) {
        m_tagsSeconds = 0;
        slot_SaveTags();
    }

    if (m_webPollSeconds > WebPollTicks) {
        m_webPollSeconds = 0;
        downloadWebsite();
    }

    if (m_notPlayingSeconds > TimeOutTicks) {
        m_notPlayingSeconds = 0;
        Q_EMIT signal_TimedOut(this);
    }

    // A recording split by length: the next file starts once the current
    // one holds the seconds asked for.
    if (m_splitSeconds > 0 && IsRecording() && GetRecord().GetFileSeconds() >= m_splitSeconds)
        QTimer::singleShot(SplitDelayMs, this, &AppStream::slot_Split);

    if (m_scheduledStopSeconds != 0) {
        if (playing)
            ++m_scheduledStopCount;
        if (m_scheduledStopCount >= m_scheduledStopSeconds) {
            m_scheduledStopSeconds = 0;
            m_scheduledStopCount = 0;
            Q_EMIT signal_StopSchedule(this);
        }
    }
}

void AppStream::slot_Split()
{
    // Still recording by length when the split comes due.
    if (m_splitSeconds > 0 && IsRecording() && GetRecord().GetFileSeconds() >= m_splitSeconds)
        SplitRecording();
}

void AppStream::setStationTime(const QTime &time, const QString &text, int count)
{
    m_stationTime = time;
    m_stationTimeText = text;
    m_stationTimeSeconds = unsigned(qBound(0, count, int(StationTimeTicks) - 1));
}

void AppStream::clearStationTime()
{
    m_stationTime = QTime();
    m_stationTimeText.clear();
}

void AppStream::setNowPlaying(const BASS::Song &song)
{
    SetCurrentSong(song);
    PostEvent(BASS::WM_BASS_METADATA, 0);
}

void AppStream::setNowPlayingText(const QString &artist, const QString &title)
{
    BASS::Song song;
    song.setArtist(artist);
    song.setTitle(title);
    setNowPlaying(song);
}

bool AppStream::isLive365() const
{
    const QString url = currentUrl().isEmpty() ? GetConnectURL() : currentUrl();
    return Preset::isLive365Url(url);
}

bool AppStream::isShoutcast() const
{
    const QString url = currentUrl().isEmpty() ? GetConnectURL() : currentUrl();
    return Preset::isShoutcastUrl(url);
}

void AppStream::setStatusText(const QString &text)
{
    m_statusText = text;
    if (QObject *window = mainWindowObject()) {
        if (QThread::currentThread() != window->thread()) {
            // Off the GUI thread (a connect or library thread): the window
            // shows it when its own thread gets to it.
            QCoreApplication::postEvent(window, new EventStatusMess(this, text));
            return;
        }
        // Sent at once; no nested event processing inside the stream's own
        // call, which could run handlers that reset this very stream.
        EventStatusMess event(this, text);
        QCoreApplication::sendEvent(window, &event);
    }
}

QString AppStream::recordingStationName(int maxLength)
{
    QString name = GetDisplayName(maxLength);
    const QString header = GetHeaderName();
    if ((name.isEmpty() || name.indexOf(QLatin1String("://")) > 0) && !header.isEmpty())
        name = header.left(maxLength > 0 ? maxLength : header.size());
    return name;
}

int AppStream::loadPlaylistUrls()
{
    m_playlistUrls = playlistURLs();
    return m_playlistUrls.size();
}

QString AppStream::nextPlaylistUrl()
{
    ++m_playlistUrlIndex;
    if (m_playlistUrlIndex < m_playlistUrls.size())
        return m_playlistUrls.at(m_playlistUrlIndex);
    m_playlistUrlIndex = 0;
    return QString();
}

void AppStream::setPreset(const Preset &preset)
{
    fillStation(GetStation(), preset);
    if (preset.volume() != 0)
        m_ownVolume = preset.volume();
    m_trackFile = preset.isTrackFile();
    m_dynamicBoost = preset.dynamicBoost();
    if (m_dynamicBoost)
        qCDebug(lcEngine) << "AppStream::operator=(const Preset& preset setDynamicBoost=yes";
    m_equalizerName = preset.equalizer();
}

void AppStream::fillStation(BASS::Station &station, const Preset &preset)
{
    const PresetStreamPtr current = preset.currentStream();
    if (!current)
        return;
    station.clearStreams();
    for (const PresetStreamPtr &stream : preset.streams()) {
        BASS::StationStream entry;
        if (!stream->streamId().isEmpty())
            entry.setStreamID(stream->streamId());
        entry.setUrl(stream->url());
        entry.setListenUrl(stream->listenUrl());
        const int type = BASS::Station::streamTypeFromName(stream->streamTypeName());
        if (type != BASS::StreamTypeNone)
            entry.setStreamType(type);
        entry.setBitrate(stream->bitrate());
        entry.setCustomTag(stream->customTag());
        station.addStream(entry, stream == current);
    }
    station.setStationID(preset.stationId());
    station.setCustomTag(current->customTag());
    station.setExternal(preset.isExternal());
    station.setName(preset.stationName());
    station.setCountry(preset.country());
    station.setCountryState(preset.countryState());
    station.setComment(preset.comment());
    station.setLocation(preset.country());
    station.setWebsite(preset.website());
    station.setLogoUrl(preset.logoLocation());
    station.setMetadata(current->hasMetadata() ? 1 : 0);
    station.setStartLastUrl(current->useLastUrl());
    station.setGenre(preset.genre());
    station.setFavorite(preset.isFavorite() ? 1 : 0);
    station.setLastPlayed(preset.lastPlayed());
    station.setRecordingFormat(preset.recordingFormat());
    station.setRecordingDateFormat(preset.recordingDateFormat());
    station.setRecordingFolder(preset.recordingFolder());
}

// ---- what the station labels show ---------------------------------------------

QT_EXT::ArtistInfo *AppStream::artistInfo()
{
    if (!m_artistInfo)
        m_artistInfo = new QT_EXT::ArtistInfo(this);
    return m_artistInfo;
}

void AppStream::requestArtistInfo()
{
    artistInfo()->requestInfo(GetCurrentSong().artist(), false);
}

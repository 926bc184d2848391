#include "appstream.h"

#include "core/eventstream.h"
#include "core/mainwindowpointer.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"
#include "artistinfo.h"
#include "station.h"
#include "threads.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

AppStream::AppStream()
{
    // The connect thread belongs to the stream and goes with it.
    m_connectThread = new BASS::QtBassConnectThread(this, this);
    connect(m_connectThread.data(), &BASS::QtBassConnectThread::signal_Finished, this,
            &AppStream::slot_ConnectFinished);
    connect(this, &AppStream::signal_TagFile, this, &AppStream::slot_TagFile, Qt::QueuedConnection);
    // Integer samples; the sound slides in over two seconds when a channel starts.
    SetFloatSamples(false);
    SetFadeInTime(2000);
    SetConnectAttempts(2);
    applyEncoderSettings();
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
}

void AppStream::Reset()
{
    ++m_serial;
    m_connecting = false;
    m_lastFM = false;
    m_trackList = false;
    m_trackFile = false;
    m_playlist = false;
    m_splitSeconds = 0;
    m_scheduledMinutes = 0;
    m_stopAtLimit = false;
    m_stopAfterTrack = false;
    m_endAction = 0;
    m_ownVolume = -1;
    m_equalizerName.clear();
    m_dynamicBoost = false;
    m_songFromFeed = false;
    m_coverArt = QPixmap();
    m_playlistUrls.clear();
    BASS::Stream::Reset();
}

bool AppStream::isBusy() const
{
    return m_connecting || isConnectThreadRunning() || IsBusy();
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
    m_connectThread->start();
}

void AppStream::slot_ConnectFinished(BASS::BassQt *stream)
{
    m_connecting = false;
    Q_EMIT signal_ConnectFinished(stream);
}

void AppStream::AfterConnected()
{
    BASS::Stream::AfterConnected();
    reapplyEffects();
}

void AppStream::reapplyEffects()
{
    // A new connection is a new channel: every effect goes on it again. The
    // equaliser: the station's own preset, else the chosen one, its stored
    // values before the preset's own; then the preamp. Dynamic amplification
    // follows the setting, and the station's dynamic boost adds the gain
    // compressor.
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
    stopConnecting(2000);
    AbortDownloads();
    if (IsRecording())
        stopRecordingFile();
    if (GetStreamHandle())
        Stop(fade ? 1000 : 0);
    FreeStream();
    SetPlayState(PlayStateStopped);
}

void AppStream::tick()
{
    // A recording split by length: the next file starts once the current
    // one holds the seconds asked for.
    if (m_splitSeconds > 0 && IsRecording() && GetRecord().GetFileSeconds() >= m_splitSeconds)
        SplitRecording();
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
        qDebug() << "AppStream::operator=(const Preset& preset setDynamicBoost=yes";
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

// The open streams as the main window sees them, and the small form's
// play, stop and record buttons.
#include "mainwindow/vantrelo.h"

#include "htmlviews/currentlyplayingframe.h"
#include "recordings/treerecordingfiles.h"

#include <QDir>
#include <QFileInfo>
#include "widgets/minipanel.h"

#include <QStatusBar>

#include "streams/appstream.h"
#include "core/programobjects.h"
#include "lastfm.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "song.h"
#include "ui_vantrelo.h"
#include "widgets/labelclick.h"
#include "widgets/maininfopanel.h"
#include "widgets/peakmeter.h"

#include "scrollinglabel.h"
#include "core/windowpanels.h"
#include "settings/appsettings.h"
#include "cbass.h"
#include "trackinfo.h"

#include <QBoxLayout>
#include <QDebug>
#include <QSlider>

#include <QLabel>
#include <QPushButton>

AppStream *Vantrelo::currentStream() const
{
    return m_streams->currentStream();
}

bool Vantrelo::isPlaying(AppStream *stream) const
{
    if (stream)
        return stream->isOpen();
    return m_streams->anyOpen();
}

bool Vantrelo::isConnecting() const
{
    for (AppStream *stream : m_streams->pendingStreams()) {
        if (stream->isBusy())
            return true;
    }
    AppStream *current = currentStream();
    return current && current->isBusy();
}

bool Vantrelo::isRecording(AppStream *stream) const
{
    AppStream *which = stream ? stream : currentStream();
    return which && which->isRecording();
}

bool Vantrelo::isStationOpen(const QString &stationId) const
{
    return m_streams->isStationActive(stationId);
}

QSharedPointer<Preset> Vantrelo::findFavorite(const QString &stationId) const
{
    if (stationId.isEmpty())
        return QSharedPointer<Preset>();
    return g_favoriteStations.find(stationId);
}

void Vantrelo::setStreamStatus(const QString &text, bool ellipsis)
{
    setStreamStatus(nullptr, text, ellipsis);
}

QString Vantrelo::streamStatus() const
{
    return m_nowPlayingPanel ? m_nowPlayingPanel->statusText() : QString();
}

void Vantrelo::clearStatusMessage()
{
    // A message shown until replaced (a web view's status) goes too.
    statusBar()->clearMessage();
    // The now-playing panel's status belongs to the current stream while it
    // plays or connects: a list or page that ends its loading clears only its
    // own message, never "Playing".
    const AppStream *stream = currentStream();
    if (stream) {
        const int state = stream->GetPlayState();
        if (state != AppStream::PlayStateStopped && state != AppStream::PlayStateStopping
            && state != AppStream::PlayStateCancelled)
            return;
    }
    if (m_nowPlayingPanel)
        m_nowPlayingPanel->showStatus(m_defaultStatus);
}

QLabel *Vantrelo::displayLabel(const QString &name) const
{
    return findChild<QLabel *>(name);
}

void Vantrelo::clearNowPlaying(AppStream *stream)
{
    stopBusyAnimation(stream);
    if (m_miniPanel)
        m_miniPanel->resetDisplay();
    setWindowTitle(QString::fromLatin1(AppTitle));
    if (m_lblInfo)
        m_lblInfo->clear();
    setPanelTrack(QString());
    setReadOut(m_lblPlayTime, QString());
    if (m_btRecord)
        m_btRecord->setChecked(false);
    for (QLabel *label : {m_lblStreamType, m_lblStationTime, m_lblFlag}) {
        if (label) {
            label->clear();
            label->setToolTip(QString());
        }
    }
    if (m_nowPlayingPanel)
        m_nowPlayingPanel->showLocation(QString());
    if (m_lblLogo)
        m_lblLogo->clear();
    if (m_lblCoverArt)
        m_lblCoverArt->clear();
    // Nothing plays: the meters stand empty.
    for (int channel = 0; channel < 2; ++channel) {
        if (PeakMeter *meter = m_levelMeters[channel])
            meter->reset();
    }
    clearRecordingLabels();
    m_shownInfoText.clear();
    m_coverPending = false;
    // The station's clock stops with it.
    if (stream)
        stream->clearStationTime();
    // The stream's own status goes with it, whatever state it was left in.
    statusBar()->clearMessage();
    if (m_nowPlayingPanel)
        m_nowPlayingPanel->showStatus(m_defaultStatus);
    updateTaskBar();
}

void Vantrelo::stopBusyAnimation(AppStream *stream)
{
    if (!stream || stream != currentStream())
        return;
    // The cover's busy picture and the working indicator stop.
    stopCoverBusy();
    setWorking(false);
    updatePlayButtons(stream);
    // The station and stream-type lines wait for what comes next.
    if (m_lblInfo) {
        m_lblInfo->clear();
        m_lblInfo->setToolTip(QString());
        m_lblInfo->setCursor(Qt::ArrowCursor);
    }
    m_shownInfoText.clear();
    if (m_lblStreamType)
        m_lblStreamType->setStatusTip(QString());
    if (m_nowPlayingPanel)
        m_nowPlayingPanel->update();
    m_coverPending = false;
    if (CurrentlyPlayingFrame *frame = currentlyPlayingFrame())
        frame->clear();
    stream->hasWebNowPlaying();
}

void Vantrelo::setInfoText(const QString &text)
{
    if (m_lblInfo)
        m_lblInfo->setText(displayText(text));
    m_shownInfoText = text;
    if (m_miniPlayer)
        m_miniPlayer->setInfo(text);
}

void Vantrelo::setWorking(bool on)
{
    if (!on) {
        if (m_btCancel)
            m_btCancel->hide();
        m_busyCursor.reset();
        return;
    }
    AppStream *first = m_streams->firstStream();
    if (!first || first->isFileStream())
        return;
    const int shown = first->GetPlayState();
    const bool busy = first->isBusy() || shown == AppStream::PlayStateConnecting
        || shown == AppStream::PlayStateDownloading;
    if (!busy)
        return;
    // The panel's Cancel ends the connection that keeps the window busy.
    if (m_btCancel)
        m_btCancel->show();
    if (!m_busyCursor)
        m_busyCursor = std::make_unique<QT_EXT::BusyCursor>();
}

void Vantrelo::refreshPlayingLists()
{
    // The streams that play and those still connecting: a connecting
    // stream's card reads "Connecting...".
    QList<AppStream *> open;
    m_streams->collectOpen(open, true);
    if (m_playingList)
        m_playingList->refreshStreams(open);
    refreshPlayingPanel();
}

void Vantrelo::refreshPlayingPanel()
{
    CurrentlyPlayingPanel *playing = currentlyPlayingFrame();
    if (!playing)
        return;
    QList<AppStream *> open;
    m_streams->collectOpen(open, false);
    playing->refreshStreams(open);
}

void Vantrelo::updatePlayingPanel(AppStream *stream)
{
    if (m_playingList && stream)
        m_playingList->updateStream(stream);
}

void Vantrelo::updateStreamCount(bool refreshLists)
{
    if (refreshLists)
        refreshPlayingLists();
    else
        updatePlayingPanel(currentStream());
    const int open = m_streams->countOpen(false);
    // The panel's counter, arrows and their tips, and the logo's height.
    if (m_nowPlayingPanel)
        m_nowPlayingPanel->showOpenStreams(*m_streams);
    if (open < 2) {
        if (m_miniPlayer)
            m_miniPlayer->setStreamCount(QString(), QString(), QString(), QString());
        return;
    }
    const QString count = QStringLiteral("%1/%2").arg(m_streams->currentIndex() + 1).arg(open);
    const QString names = m_streams->openStreamNames();
    const QString previous = m_streams->previousStreamName();
    const QString next = m_streams->nextStreamName();
    if (m_miniPlayer)
        m_miniPlayer->setStreamCount(count, names, previous, next);
}

void Vantrelo::playTrackFile(AppStream *stream, const TrackFileEntry &file)
{
    Q_UNUSED(stream);
    if (file.url.isEmpty())
        return;
    // A station of one track: named after its artist, its song the track;
    // at its end it stops instead of being connected again.
    Preset station;
    station.setStationName(file.artist);
    station.setCountry(QStringLiteral("UK"));
    station.setTrackFile(true);
    PresetStream entry;
    entry.setUrl(file.url);
    station.addStream(entry, true);
    BASS::Song song;
    song.parseArtistTitle(file.artist + QStringLiteral(" - ") + file.title);
    connectPreset(station, true, true, &song, false, false, nullptr);
}

void Vantrelo::playPlaylistTrack(AppStream *stream, const BASS::TrackInfo &track, bool first, bool second)
{
    Q_UNUSED(stream);
    if (track.name().isEmpty() && track.file().isEmpty())
        return;
    // A track of a file of its own (a recording put into the playlist)
    // plays from it, as the playlist's stream: at its end the playlist goes
    // on with its next entry.
    const QFileInfo file(track.file());
    if (!track.file().contains(QLatin1String("://")) && file.isFile()
        && QDir::match(TreeRecordingFiles::recordingFilters(), file.fileName())) {
        playFile(file.absoluteFilePath(), file.fileName());
        if (AppStream *played = m_streams->firstFileStream())
            played->setPlaylist(true);
        return;
    }
    // Tracks of a playlist play through the on-demand player.
    if (m_onDemand)
        m_onDemand->playPlaylistTrack(track.name(), track.videoID(), first, second);
    else
        setStreamStatus(tr("Playing on demand is not available in this version"));
}

void Vantrelo::playTrack(AppStream *stream, const TrackEntry &track)
{
    if (stream) {
        // The stream's own track list: its next entry, or the given track.
        if (track.name.isEmpty())
            stream->playNextTrack();
        else
            stream->playTrack(&track);
        if (m_onDemand)
            m_onDemand->showTrack(stream, track);
        return;
    }
    // Without a stream the track plays on demand, by artist and title.
    playTrackOnDemand(track.artist.name, track.name);
}

void Vantrelo::playLastFMTrack(AppStream *stream, BASS::Song *track)
{
    if (!stream)
        return;
    // The engine's recording of the previous track ends with it. The
    // stream's recording state stays: a recording on the Last.fm radio
    // starts again with the next track once it connects, unless it was to
    // stop with this one.
    if (stream->isRecording())
        stream->stopRecordingOnly();
    const bool started = track ? stream->playLastFMSong(track) : stream->playNextLastFMSong();
    if (!started)
        stopStream(stream, true, true);
}

void Vantrelo::newMetaData(AppStream *stream)
{
    if (!stream)
        return;
    AppSettings &settings = AppSettings::instance();
    int provider = settings.GetCoverArtProvider();
    if (provider == 0)
        provider = 9;
    const BASS::Song &song = stream->GetCurrentSong();
    if (stream == currentStream()) {
        m_shownTitle = song.artistTitle();
        updateTrayToolTip(stream);
        markPlayingTrack(stream);
    }

    // The cover of the new track, or the station's logo in its place.
    if (stream->isSongFromFeed()) {
        // The station's own page sent the picture with the song.
        setCoverArt(stream, stream->coverArt(), true);
        const QPixmap logo = stream->logo();
        showTrackNotice(stream, &logo, false);
    } else {
        lookUpCover(stream, false, provider);
    }

    if (stream == currentStream() && m_trackInfoPane)
        m_trackInfoPane->updateLyrics(song);
    // The track history keeps the tracks that played.
    if (m_trackHistory)
        m_trackHistory->addToTrackHistory(stream);
    // The new track is scrobbled while scrobbling is on and a session key
    // is stored.
    if (settings.GetScrobbleLastFM() && settings.HasLastFMSessionKey() && m_lastFM)
        m_lastFM->scrobble(song.artist(), song.title(), stream->isTrackList() || stream->isTrackFile());
}

void Vantrelo::setMuted(bool on)
{
    m_muted = on;
    BASS::CBass::SetGlobalMute(on);
}


// The custom events of the main window.
#include "mainwindow/vantrelo.h"
#include "logcategories.h"

#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "widgets/maininfopanel.h"
#include "services/systemshutdown.h"

#include "streams/appstream.h"
#include "presets/favoritestations.h"
#include "streams/schedulelist.h"
#include "settings/appsettings.h"
#include "presets/stationfavoritesdatabase.h"
#include "core/windowpanels.h"
#include "ui_vantrelo.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

bool Vantrelo::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && !m_busy)
        fixLayoutOffset();
    if (event->type() >= QEvent::User + 1 && event->type() <= QEvent::User + 20)
        handleCustomEvent(event);
    // Custom events are never swallowed.
    return QMainWindow::event(event);
}

bool Vantrelo::isStale(const EventStream *event) const
{
    AppStream *stream = event->stream();
    if (!stream)
        return false;
    return !m_streams->contains(stream) || stream->connectionSerial() != event->serial();
}

void Vantrelo::handleCustomEvent(QEvent *event)
{
    const int type = int(event->type());
    if (EventStream::isStreamEvent(type)) {
        // The stream of a status text or of a URL to connect is not used; the
        // others act on their stream and must not reach a stream that has
        // moved on to another connection.
        const auto *streamEvent = static_cast<EventStream *>(event);
        if (type != EventTypeStatusMess && type != EventTypeConnectURL && isStale(streamEvent)) {
            ++m_droppedEvents;
            qCDebug(lcWindow) << "Vantrelo: dropped event" << type << "of a stream that moved on";
            return;
        }
    }

    switch (type) {
    case EventTypeConnectURL:
        connectURL(static_cast<EventConnectURL *>(event)->url());
        break;
    case EventTypeStatusMess:
        setStreamStatus(static_cast<EventStatusMess *>(event)->text(), false);
        break;
    case EventTypeStartRecording:
        startRecording(static_cast<EventStartRecording *>(event)->stream(), false,
                       AppSettings::instance().GetSplitRecordings());
        break;
    case EventTypeLastFMTrack: {
        auto *request = static_cast<EventLastFMTrack *>(event);
        if (request->stream())
            playLastFMTrack(request->stream(), request->track());
        break;
    }
    case EventTypePlayFile: {
        auto *file = static_cast<EventPlayFile *>(event);
        playFile(file->path(), file->text());
        break;
    }
    case EventTypeConnectPreset: {
        auto *start = static_cast<EventConnectPreset *>(event);
        connectPreset(start->preset(), true, true, nullptr, false, start->selectWhenCurrent(), nullptr);
        break;
    }
    case EventTypeConnectSchedule:
        scheduledStart(static_cast<EventConnectSchedule *>(event)->schedule());
        break;
    case EventTypeTrack: {
        auto *track = static_cast<EventTrack *>(event);
        playTrack(track->stream(), track->track());
        break;
    }
    case EventTypeSaveToDatabase:
        saveToDatabase(*static_cast<EventSaveToDatabase *>(event));
        break;
    case EventTypeTrackFile: {
        auto *file = static_cast<EventTrackFile *>(event);
        playTrackFile(file->stream(), file->file());
        break;
    }
    case EventTypePlaylistTrack: {
        auto *track = static_cast<EventPlaylistTrack *>(event);
        playPlaylistTrack(track->stream(), track->track(), track->firstFlag(), track->secondFlag());
        break;
    }
    case EventTypeMetaData:
        newMetaData(static_cast<EventStream *>(event)->stream());
        break;
    default:
        break;
    }
}

void Vantrelo::scheduledStart(const Schedule &schedule)
{
    // The schedules panel shows the list without the fired one-time record.
    if (m_treeTabsFrame && m_treeTabsFrame->currentCategoryId() == BrowserCategory::Schedules)
        m_treeTabsFrame->refreshCurrent();
    // The favourite's record (with its own streams and options) plays in
    // place of the schedule's copy.
    Preset station = schedule.station();
    if (const QSharedPointer<Preset> favorite = findFavorite(station.stationId())) {
        station = *favorite;
        station.setRecordMode(schedule.station().recordMode());
    }
    // Kept for the retries of a start that fails to connect.
    m_scheduleStarts.insert(station.stationId(), schedule);
    bool alreadyOpen = false;
    // Started or not, every list's schedule mark follows the list: a fired
    // one-time schedule has left it, a daily or weekly one is still there.
    const auto unmark = [this, &station] {
        if (m_treeTabsFrame)
            m_treeTabsFrame->markStation(station, scheduleList()->isScheduled(station.stationId()));
    };
    AppStream *stream = connectPreset(station, true, true, nullptr, true, false, &alreadyOpen);
    if (!stream) {
        unmark();
        return;
    }
    stream->setSchedule(schedule);
    if (schedule.startRecording()) {
        stream->setStatusText(tr("Scheduled - start recording"));
        if (alreadyOpen)
            startRecording(stream, false, AppSettings::instance().GetSplitRecordings());
        else
            stream->setRecordingSplitMode(schedule.recordType());
        if (schedule.splitMinutes() != 0)
            stream->setSplitSeconds(schedule.splitMinutes() * 60);
    } else {
        stream->setStatusText(tr("Scheduled - play only"));
    }
    stream->setScheduledStop(unsigned(qMax(0, schedule.duration())), true);
    stream->setEndAction(schedule.endAction());
    if (schedule.mute())
        setMuted(true);
    unmark();
}

void Vantrelo::saveToDatabase(const EventSaveToDatabase &record)
{
    if (record.kind() != EventSaveToDatabase::StationVolume || record.key.isEmpty())
        return;
    StationFavoritesDatabase::instance()->setStationVolume(record.key, record.value.toInt());
}

void Vantrelo::slot_ConnectURL(const QString &url)
{
    connectURL(url);
}

void Vantrelo::slot_stream_TimedOut(AppStream *stream)
{
    if (!stream || !m_streams->contains(stream))
        return;
    // A played file is left alone; a playlist or a track list skips to its
    // next entry, as when a track ends.
    if (stream->isFileStream())
        return;
    if (stream->isPlaylist() || stream->isTrackList()) {
        nextTrack(stream, true);
        return;
    }

    Preset preset;
    if (const QSharedPointer<Preset> favorite = findFavorite(stream->stationID()))
        preset = *favorite;
    else
        preset.setFromStation(stream->GetStation());
    const qint64 played = qint64(stream->GetPlaySeconds());
    const bool scheduled = stream->isScheduled();
    const bool recording = stream->isRecording();
    const int recordMode = recording ? (stream->isSplitByTrack() ? 1 : 2) : 0;
    const bool wasCurrent = stream == currentStream();
    // Read before the stop, which forgets them.
    const QString stationId = stream->stationID();
    const int reconnects = m_reconnects.value(stationId, 0);
    const QString name = stream->GetDisplayName();
    // The restart goes on from the stream's own copy of its schedule.
    Schedule schedule = stream->hasSchedule() ? stream->schedule()
                                              : m_scheduleStarts.value(stream->stationID());
    if (scheduled && schedule.station().isEmpty(false)) {
        schedule.setStation(preset);
        schedule.setStartRecording(false);
        schedule.setDuration(int(stream->scheduledStopSeconds()));
        schedule.setSplitMinutes(stream->splitSeconds() / 60);
        schedule.setEndAction(stream->endAction());
    }

    logConnection(tr("Station timed out!"), stream);
    stream->setStatusText(tr("Station timed out!"));

    // A connection of the timed-out station still waiting ends with it; a
    // start of another station is left to go on.
    if (m_streams->firstStream() == stream)
        cancelPendingConnect();
    stopStream(stream, false, true);

    if (scheduled) {
        // The schedule comes back for the rest of its time only; one
        // without an end comes back without an end.
        const bool unlimited = schedule.duration() == 0;
        const qint64 left = qint64(schedule.duration()) - played;
        if (recording) {
            schedule.setStartRecording(true);
            schedule.setRecordType(recordMode);
        }
        if (!unlimited && left < 1)
            return;
        if (!unlimited)
            schedule.setDuration(int(left));
        logConnectionFor(tr("Posting reconnect for schedule"), name);
        m_timedOutSchedules.append(schedule);
        QTimer::singleShot(1000, this, &Vantrelo::slot_connectSchedule);
        return;
    }
    // A station that keeps timing out is not called for ever.
    if (reconnects >= MaxReconnects) {
        m_reconnects.remove(stationId);
        logConnectionFor(tr("Reconnects given up"), name);
        return;
    }
    m_reconnects[stationId] = reconnects + 1;
    logConnectionFor(tr("Posting reconnect"), name);
    QCoreApplication::postEvent(this, new EventConnectPreset(preset, recordMode, !wasCurrent));
    QCoreApplication::processEvents();
}

void Vantrelo::slot_connectSchedule()
{
    if (m_timedOutSchedules.isEmpty())
        return;
    const Schedule schedule = m_timedOutSchedules.takeFirst();
    QCoreApplication::postEvent(this, new EventConnectSchedule(schedule));
    QCoreApplication::processEvents();
}

void Vantrelo::slot_stream_StopSchedule(AppStream *stream)
{
    if (!stream || !m_streams->contains(stream))
        return;
    const bool stop = stream->stopsAtLimit();
    const int endAction = stream->endAction();
    const bool lastFM = stream->isLastFM();
    // The schedule is over: no retry or reconnect brings it back.
    m_scheduleStarts.remove(stream->stationID());
    stopRecording(stream);
    if (stop) {
        logConnection(tr("Schedule finished"), stream);
        stopStream(stream, false, true);
        stream->clearScheduledStop();
    }
    // The action after the schedule (shut down, sleep, hibernate, exit)
    // runs a minute later through the sleep timer.
    if (endAction != 0)
        armAfterPlaybackAction(endAction);
    if (lastFM && stream == currentStream())
        clearNowPlaying(stream);
}

void Vantrelo::slot_updateStationTime(AppStream *stream, const QTime &time, const QString &text)
{
    if (stream && stream == currentStream())
        showStationTime(time, text);
}

void Vantrelo::slot_LastFMCanceled(AppStream *stream)
{
    if (!stream)
        return;
    stream->AbortDownloads();
    stream->stop(false);
    stream->SetPlayState(AppStream::PlayStateStopped);
    stream->Reset();
    if (m_nowPlayingPanel)
        m_nowPlayingPanel->showStatus(QString());
    setWorking(false);
}

void Vantrelo::slot_streamStarted(AppStream *stream)
{
    if (!stream)
        return;
    // The chosen equaliser, or the station's own band values, go on the
    // sound that just started; else it plays without one.
    applyEqualizer(stream, AppSettings::instance().GetEqualizerEnabled() || !stream->equalizerName().isEmpty());
    if (m_btRecord)
        m_btRecord->show();
    ui->actionShare->setEnabled(true);
}

void Vantrelo::slot_coverArtReady(BASS::BassQt *engine, BASS::CoverArt::coverArtType type)
{
    qCDebug(lcWindow) << "Vantrelo::coverArtReady ";
    auto *stream = qobject_cast<AppStream *>(engine);
    if (!stream || !m_streams->contains(stream))
        return;
    const bool download = AppSettings::instance().GetDownloadCoverArt();
    switch (type) {
    case BASS::CoverArt::COVER_ART_START:
    case BASS::CoverArt::COVER_ART_FILE_START:
        stream->setCoverArt(QPixmap());
        if (download)
            showCoverBusy(stream);
        break;
    case BASS::CoverArt::COVER_ART_FILE_END:
        if (!download)
            break;
        qCDebug(lcWindow) << "Vantrelo::coverArtReady - type: CoverArt::COVER_ART_FILE_END";
        m_coverArtAttempts = 0;
        showCoverArt(stream);
        // The history's entry takes the cover the track got.
        if (m_trackHistory)
            m_trackHistory->addToTrackHistory(stream);
        if (m_playingList)
            m_playingList->refreshStreamItem(stream);
        {
            const QPixmap cover = stream->coverArt();
            showTrackNotice(stream, &cover, false);
        }
        break;
    case BASS::CoverArt::ARTIST_INFO_START:
        coverArtSearchStarted(stream);
        break;
    case BASS::CoverArt::COVER_ART_END: {
        // A look-up that ended with nothing open and no cover shown (no
        // address to ask, an error, an empty answer): the busy picture
        // goes and the station's logo stands in, as when nothing was found.
        const BASS::CoverArt *lookUp = stream->GetCoverArt();
        const bool open = lookUp && (lookUp->openDownloads() > 0 || lookUp->openFileDownloads() > 0);
        if (!open && stream == currentStream() && isCoverBusy()) {
            m_coverArtAttempts = 0;
            showLogoAsCover(stream);
        }
        break;
    }
    case BASS::CoverArt::COVER_ART_NOT_FOUND: {
        // Once more with the next provider, then the station's logo stands
        // in for the cover.
        if (m_coverArtAttempts < 2) {
            ++m_coverArtAttempts;
            stream->CoverArtLookup(10);
            break;
        }
        qCDebug(lcWindow) << "Trying CoverArt - Giving Up!";
        m_coverArtAttempts = 0;
        showLogoAsCover(stream);
        {
            const QPixmap logo = stream->logo();
            showTrackNotice(stream, &logo, false);
        }
        if (m_playingList)
            m_playingList->refreshStreamItem(stream);
        break;
    }
    default:
        break;
    }
}

void Vantrelo::slot_coverArtStatusChanged(BASS::BassQt *engine, BASS::CoverArt::status value)
{
    Q_UNUSED(engine);
    qCDebug(lcWindow) << "Vantrelo::coverArtStatusChanged " << value;
}

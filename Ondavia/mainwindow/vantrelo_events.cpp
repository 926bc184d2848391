// The custom events of the main window.
#include "mainwindow/vantrelo.h"

#include "core/appstream.h"
#include "presets/favoritestations.h"
#include "settings/appsettings.h"
#include "settings/stationfavoritesdatabase.h"

#include <QDebug>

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
            qDebug() << "Vantrelo: dropped event" << type << "of a stream that moved on";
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

void Vantrelo::scheduledStart(const ScheduleStart &schedule)
{
    // The favourite's record (with its own streams and options) plays in
    // place of the schedule's copy.
    Preset station = schedule.station;
    if (const QSharedPointer<Preset> favorite = findFavorite(station.stationId())) {
        station = *favorite;
        station.setRecordMode(schedule.station.recordMode());
    }
    // Kept for the retries of a start that fails to connect.
    m_scheduleStarts.insert(station.stationId(), schedule);
    bool alreadyOpen = false;
    AppStream *stream = connectPreset(station, true, true, nullptr, true, false, &alreadyOpen);
    if (!stream)
        return;
    if (schedule.records) {
        stream->setStatusText(tr("Scheduled - start recording"));
        if (alreadyOpen)
            startRecording(stream, false, AppSettings::instance().GetSplitRecordings());
        else
            stream->setRecordingSplitMode(schedule.recordingMode);
        if (schedule.splitMinutes != 0)
            stream->setSplitSeconds(schedule.splitMinutes * 60);
    } else {
        stream->setStatusText(tr("Scheduled - play only"));
    }
    stream->setScheduledStop(unsigned(schedule.durationMinutes) * 60, true);
    stream->setEndAction(schedule.endAction);
    if (schedule.mute)
        setMuted(true);
}

void Vantrelo::saveToDatabase(const EventSaveToDatabase &record)
{
    if (record.kind() != EventSaveToDatabase::StationVolume || record.key.isEmpty())
        return;
    StationFavoritesDatabase::instance()->setStationVolume(record.key, record.value.toInt());
}

/*
 * Builds the events that carry stream, preset, schedule and track data to the main window.
 * Constructors copy the records they are given, so a posted event doesn't depend on the sender's
 * data. Events about a stream also take its connection serial through setStream, to be compared
 * when the event is handled.
 */
#include "eventstream.h"

#include "streams/appstream.h"

EventStream::EventStream(QEvent::Type type)
    : QEvent(type)
{
}

EventStream::EventStream(AppStream *stream, QEvent::Type type)
    : QEvent(type)
{
    setStream(stream);
}

void EventStream::setStream(AppStream *stream)
{
    // Pointer and serial change together; a serial kept from an earlier stream would make the
    // comparison meaningless. No stream gives serial 0.
    m_stream = stream;
    m_serial = stream ? stream->connectionSerial() : 0;
}

// True for the types whose classes derive from EventStream. Types 1006, 1007 and 1009 derive from
// QEvent directly and must stay out of the list.
bool EventStream::isStreamEvent(int type)
{
    switch (type) {
    case EventTypeConnectURL:
    case EventTypeStatusMess:
    case EventTypeStartRecording:
    case EventTypeLastFMTrack:
    case EventTypePlayFile:
    case EventTypeTrack:
    case EventTypeTrackFile:
    case EventTypePlaylistTrack:
    case EventTypeMetaData:
        return true;
    default:
        return false;
    }
}

EventConnectPreset::EventConnectPreset(const Preset &preset, int recordMode, bool selectWhenCurrent)
    : QEvent(QEvent::Type(EventTypeConnectPreset))
    , m_preset(preset)
    , m_selectWhenCurrent(selectWhenCurrent)
{
    m_preset.setRecordMode(recordMode);
}

EventConnectSchedule::EventConnectSchedule(const Schedule &schedule)
    : QEvent(QEvent::Type(EventTypeConnectSchedule))
    , m_schedule(schedule)
{
    m_schedule.station().setRecordMode(m_schedule.startRecording() ? m_schedule.recordType() : 0);
}

EventTrack::EventTrack(AppStream *stream, const TrackEntry *track)
    : EventStream(stream, QEvent::Type(EventTypeTrack))
{
    if (track)
        m_track = *track;
}

EventTrackFile::EventTrackFile(AppStream *stream, const TrackFileEntry *file)
    : EventStream(stream, QEvent::Type(EventTypeTrackFile))
{
    if (file)
        m_file = *file;
}

EventPlaylistTrack::EventPlaylistTrack(AppStream *stream, const BASS::TrackInfo *track, bool first, bool second)
    : EventStream(stream, QEvent::Type(EventTypePlaylistTrack))
    , m_first(first)
    , m_second(second)
{
    if (track)
        m_track = *track;
}

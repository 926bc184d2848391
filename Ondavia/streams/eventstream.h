#pragma once

// The custom events handed to the main window. Every one is posted, except a
// stream's status text (1002) and the station-volume record (1009) where the
// sender needs the effect at once; the window's event() dispatches them and
// passes every event on to its base class.
//
// An event about a stream remembers the stream's connection serial when it is
// made. By the time a posted event is handled the stream object may have been
// reset or reused for another station; the window then drops the event
// (isStale) instead of acting on the wrong connection.

#include "presets/preset.h"
#include "streams/schedule.h"
#include "trackinfo.h"

#include <QEvent>
#include <QString>
#include <QVariant>

class AppStream;
namespace BASS { class Song; }

enum MainWindowEventType {
    EventTypeConnectURL = 1001,
    EventTypeStatusMess = 1002,
    EventTypeStartRecording = 1003,
    EventTypeLastFMTrack = 1004,
    EventTypePlayFile = 1005,
    EventTypeConnectPreset = 1006,
    EventTypeConnectSchedule = 1007,
    EventTypeTrack = 1008,
    EventTypeSaveToDatabase = 1009,
    EventTypeTrackFile = 1010,
    EventTypePlaylistTrack = 1011,
    EventTypeMetaData = 1020,
};

// An event about one stream (null for none); type 1020 on its own: new
// metadata of the stream.
class EventStream : public QEvent
{
public:
    explicit EventStream(QEvent::Type type);
    EventStream(AppStream *stream, QEvent::Type type);

    AppStream *stream() const { return m_stream; }
    quint64 serial() const { return m_serial; }
    // Points the event at another stream (the window's pending Last.fm request).
    void setStream(AppStream *stream);

    static bool isStreamEvent(int type);

private:
    AppStream *m_stream = nullptr; // not owned
    quint64 m_serial = 0;
};

class EventConnectURL : public EventStream
{
public:
    EventConnectURL(AppStream *stream, const QString &url)
        : EventStream(stream, QEvent::Type(EventTypeConnectURL)), m_url(url) {}
    const QString &url() const { return m_url; }

private:
    QString m_url;
};

class EventStatusMess : public EventStream
{
public:
    EventStatusMess(AppStream *stream, const QString &text)
        : EventStream(stream, QEvent::Type(EventTypeStatusMess)), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

class EventStartRecording : public EventStream
{
public:
    explicit EventStartRecording(AppStream *stream)
        : EventStream(stream, QEvent::Type(EventTypeStartRecording)) {}
};

class EventLastFMTrack : public EventStream
{
public:
    EventLastFMTrack(AppStream *stream, BASS::Song *track)
        : EventStream(stream, QEvent::Type(EventTypeLastFMTrack)), m_track(track) {}
    // The track to play (not owned); null: the next track of the playlist.
    BASS::Song *track() const { return m_track; }
    void setTrack(BASS::Song *track) { m_track = track; }

private:
    BASS::Song *m_track = nullptr;
};

class EventPlayFile : public EventStream
{
public:
    EventPlayFile(AppStream *stream, const QString &path, const QString &text)
        : EventStream(stream, QEvent::Type(EventTypePlayFile)), m_path(path), m_text(text) {}
    const QString &path() const { return m_path; }
    const QString &text() const { return m_text; }

private:
    QString m_path;
    QString m_text;
};

class EventConnectPreset : public QEvent
{
public:
    EventConnectPreset(const Preset &preset, int recordMode, bool selectWhenCurrent);
    const Preset &preset() const { return m_preset; }
    bool selectWhenCurrent() const { return m_selectWhenCurrent; }

private:
    Preset m_preset;
    bool m_selectWhenCurrent = false;
};

class EventConnectSchedule : public QEvent
{
public:
    // The station's record mode becomes the schedule's record type when the
    // schedule records, else 0.
    explicit EventConnectSchedule(const Schedule &schedule);
    const Schedule &schedule() const { return m_schedule; }

private:
    Schedule m_schedule;
};

// One entry of a Last.fm or music-recommendation track list.
struct TrackEntry
{
    QString name;
    int rank = -1;
    int playcount = 0;
    int listeners = 0;
    QString url;
    QString imageSmall;
    QString imageMedium;
    QString imageLarge;
    struct {
        QString name;
        QString mbid;
    } artist;
};

// One playable track file found by the audio-file search.
struct TrackFileEntry
{
    QString artist;
    QString title;
    QString url;
    int duration = 0; // seconds
};

class EventTrack : public EventStream
{
public:
    // A null track keeps an empty record.
    EventTrack(AppStream *stream, const TrackEntry *track);
    const TrackEntry &track() const { return m_track; }

private:
    TrackEntry m_track;
};

class EventSaveToDatabase : public QEvent
{
public:
    enum Kind { StationVolume = 1 };
    explicit EventSaveToDatabase(int kind)
        : QEvent(QEvent::Type(EventTypeSaveToDatabase)), m_kind(kind) {}
    int kind() const { return m_kind; }
    QString key;
    QVariant value;

private:
    int m_kind = 0;
};

class EventTrackFile : public EventStream
{
public:
    EventTrackFile(AppStream *stream, const TrackFileEntry *file);
    const TrackFileEntry &file() const { return m_file; }

private:
    TrackFileEntry m_file;
};

class EventPlaylistTrack : public EventStream
{
public:
    EventPlaylistTrack(AppStream *stream, const BASS::TrackInfo *track, bool first, bool second);
    const BASS::TrackInfo &track() const { return m_track; }
    bool firstFlag() const { return m_first; }
    bool secondFlag() const { return m_second; }

private:
    BASS::TrackInfo m_track;
    bool m_first = false;
    bool m_second = false;
};

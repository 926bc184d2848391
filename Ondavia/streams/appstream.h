#pragma once

#include "stream.h"

#include "streams/eventstream.h"
#include "core/recordingtags.h"
#include "services/lastfmparser.h"

#include "cmetadata.h"
#include "qhttpext.h"
#include "song.h"
#include "trackinfo.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>

#include <atomic>
#include <functional>
#include <memory>

class HttpLogo;
class LastFMApi;
class LastFMTracks;
class Live365MetaData;
class Preset;
class QTimer;
class RecordedFileTags;
namespace BASS { class QtBassConnectThread; class Station; }
namespace QT_EXT { class ArtistInfo; }

// One open stream of the main program: the engine's stream object with what
// the main window keeps about it (display state, status text, connection
// serial, schedule limits), its connect thread, the station it was started
// for and the rules of its recordings.
//
// The connection serial grows every time the stream object is reset or starts
// a new connection, so that work noticed for one connection (a posted event)
// can tell that the object has moved on to another one.
//
// The play state shown for the stream is the engine stream's
// (GetPlayState/SetPlayState).
class AppStream : public BASS::Stream
{
    Q_OBJECT

public:
    AppStream();
    ~AppStream() override;

    // The encoder options of the recording type chosen in the settings go to
    // the engine (at creation, and again when the settings change).
    void applyEncoderSettings();

    quint64 connectionSerial() const { return m_serial.load(); }
    // A new connection begins on this object.
    void beginConnection() { ++m_serial; }

    void Reset() override;
    // On the connect thread, a connection is also cancelled once the stream
    // has been stopped or reset since it began: it must not bring a channel
    // to a stream that has moved on.
    bool IsConnectCanceled() const override;
    // A "lastfm://" address is the Last.fm radio's: it is kept and handed to
    // the Last.fm radio client (signal_LastFMConnect), never to the engine.
    bool ConnectURL(const QString &url, DWORD flags = 0) override;
    void AfterConnected() override;
    QString lastFMStationUrl() const { return m_lastFMStationUrl; }

    // Open: the engine holds a stream handle. Busy: a connection or download
    // is under way.
    virtual bool isOpen() const { return GetStreamHandle() != 0; }
    virtual bool isBusy() const;
    virtual bool isRecording() const;
    // A Last.fm radio connection: a "lastfm://" station is being played.
    virtual bool isLastFM() const;
    // A track list: the track-list client holds entries.
    virtual bool isTrackList() const;
    virtual bool isFileStream() const { return IsLocalFile(); }
    bool isPlaylist() const { return m_playlist; }
    bool isTrackFile() const { return m_trackFile; }
    bool hasNoUrl() const;

    void setConnecting(bool on) { m_connecting = on; }
    // A connection attempt is under way (set when it starts, cleared when it
    // finishes or the stream is reset).
    bool isConnecting() const { return m_connecting; }
    void setLastFM(bool on) { m_lastFM = on; }
    void setTrackList(bool on) { m_trackList = on; }

    QString stationID() const { return GetStation().stationID(); }
    // The station's name for recordings: the display name, or the name the
    // stream's headers give when the display name is only an address. It
    // comes from outside: whoever makes a file name of it makes it safe.
    QString recordingStationName(int maxLength);
    QString currentUrl() const { return GetStation().currentStream().url(); }

    // ---- the station and its connection ------------------------------------
    // Fills the stream's station from a station record; the record's own
    // volume (when set) becomes the stream's.
    void setPreset(const Preset &preset);
    // Fills an engine station from a station record; nothing happens when the
    // record has no current stream.
    static void fillStation(BASS::Station &station, const Preset &preset);
    // Connects on the stream's own thread: the station's current URL, or the
    // playlist URLs handed over with SetPlaylistURLs.
    void startConnectThread();
    bool isConnectThreadRunning() const;
    // Ends a connection attempt, waiting up to the given time for it.
    virtual void stopConnecting(int waitMs);
    // Stops playing and recording; with fade the sound slides out first.
    virtual void stop(bool fade);
    // The once-a-second update of the display timer, for every stream object
    // (stopped ones too), in this order: the encoder is checked while the
    // channel plays; the station's local time moves on every 59 ticks; queued
    // tags are written after 5 ticks; the station's web page is polled after
    // 4000 playing ticks; a stream that has not played for more than 30 ticks
    // times out (then again every 31); a recording split by length starts its
    // next file; a scheduled stop fires once its playing ticks are counted.
    virtual void onSecondTick();
    // Cancels a connection attempt, waiting up to 2000 ms for it; whether one
    // was running.
    bool cancelConnect();

    // Alternative addresses of the station (the entries of its playlist),
    // tried in turn when the station ends.
    void setPlaylistUrls(const QStringList &urls) { m_playlistUrls = urls; }
    void clearPlaylistUrls()
    {
        m_playlistUrls.clear();
        m_playlistUrlIndex = 0;
    }
    int loadPlaylistUrls();
    int playlistUrlIndex() const { return m_playlistUrlIndex; }
    QString nextPlaylistUrl();
    const QStringList &playlistUrls() const { return m_playlistUrls; }

    int ownVolume() const { return m_ownVolume; }
    void setOwnVolume(int volume) { m_ownVolume = volume; }
    bool selectWhenCurrent() const { return m_selectWhenCurrent; }
    void setSelectWhenCurrent(bool on) { m_selectWhenCurrent = on; }
    QString equalizerName() const { return m_equalizerName; }
    // The station's dynamic boost (the gain compressor on every connection).
    bool dynamicBoost() const { return m_dynamicBoost; }
    const QPixmap &coverArt() const { return m_coverArt; }
    void setCoverArt(const QPixmap &picture);

    // ---- what the station labels show -------------------------------------
    // The station's logo (null until one is found).
    QPixmap logo() const { return m_logo; }
    void setLogo(const QPixmap &picture) { m_logo = picture; }
    // The look-up of the station's logo (owned by the stream; reset with it).
    HttpLogo *httpLogo() const { return m_httpLogo; }
    // The current song and its picture came from the station's own
    // now-playing feed (cleared when the stream is reset).
    bool isSongFromFeed() const { return m_songFromFeed; }
    void setSongFromFeed(bool on) { m_songFromFeed = on; }
    // The stream's own artist-information fetcher, made on first use.
    QT_EXT::ArtistInfo *artistInfo();
    // Asks for the information on the current song's artist.
    void requestArtistInfo();

    // The status text of the stream; the main window shows it on its status
    // line at once (GUI thread only).
    QString statusText() const { return m_statusText; }
    void setStatusText(const QString &text);

    // ---- recording -------------------------------------------------------------
    int recordingSplitMode() const { return GetSplitMode(); }
    void setRecordingSplitMode(int mode) { SetSplitMode(mode); }
    int splitSeconds() const { return m_splitSeconds; }
    void setSplitSeconds(int seconds) { m_splitSeconds = seconds; }
    // The recording ends at the next title change.
    bool stopAfterTrack() const { return m_stopAfterTrack.load(); }
    void setStopAfterTrack(bool on) { m_stopAfterTrack = on; }
    // The engine's own stop of a recording, without the stream's additions.
    void stopRecordingOnly() { BASS::CBass::StopRecording(); }
    // Whether a recording runs in the engine's file-per-track mode.
    bool isSplitByTrack();
    // Starts a recording into the folder: a new file at every title when
    // split is set, else one file. False when the engine cannot record.
    virtual bool startRecordingIn(const QString &folder, bool split, int format);
    // Stops a running recording; the finished file is tagged (or removed
    // when it is too short).
    virtual void stopRecordingFile();
    QString recordingPath();

    // A playing-time limit in seconds, counted on the stream's own tick while
    // the channel plays; 0 switches it off. The flag says whether the stream
    // is to stop when the limit is reached (read when signal_StopSchedule
    // comes).
    void setScheduledStop(unsigned seconds, bool stop = true)
    {
        m_scheduledStopSeconds = seconds;
        m_scheduledStopCount = 0;
        m_stopAtLimit = stop;
    }
    // The limit less the playing seconds counted towards it.
    int scheduledSecondsLeft() const { return int(m_scheduledStopSeconds) - int(m_scheduledStopCount); }
    void clearScheduledStop()
    {
        m_scheduledStopSeconds = 0;
        m_scheduledStopCount = 0;
    }
    unsigned scheduledStopSeconds() const { return m_scheduledStopSeconds; }
    // The limit in whole minutes (rounded up).
    int scheduledMinutes() const { return int((m_scheduledStopSeconds + 59) / 60); }
    bool stopsAtLimit() const { return m_stopAtLimit; }
    bool isScheduled() const { return m_scheduledStopSeconds != 0 || m_hasSchedule; }
    // The schedule the stream was started for; empty when none.
    const Schedule &schedule() const { return m_schedule; }
    bool hasSchedule() const { return m_hasSchedule; }
    void setSchedule(const Schedule &schedule)
    {
        m_schedule = schedule;
        m_hasSchedule = true;
    }

    // The local time at the station's place, with the text that says where;
    // the count is the seconds already gone in the current minute when the
    // time was read. An invalid time is never advanced.
    void setStationTime(const QTime &time, const QString &text, int count);
    void clearStationTime();
    QTime stationTime() const { return m_stationTime; }
    QString stationTimeText() const { return m_stationTimeText; }

    void setPlaylist(bool on) { m_playlist = on; }
    void setEqualizerName(const QString &name) { m_equalizerName = name; }
    void clearCoverArt() { setCoverArt(QPixmap()); }

    // The track shown for the stream: what the track history, a bookmark and
    // the cover display take (its file names the track's picture). Empty
    // again when the stream is reset.
    const BASS::TrackInfo &trackInfo() const { return m_trackInfo; }
    void setTrackInfo(const BASS::TrackInfo &track) { m_trackInfo = track; }

    // The song shown for the stream (a station web page's now playing, say):
    // it becomes the engine's current song and the new-song event follows.
    void setNowPlaying(const BASS::Song &song);
    void setNowPlayingText(const QString &artist, const QString &title);

    // Kinds of station by the address of its current stream (or the address
    // connected).
    bool isLive365() const;
    bool isShoutcast() const;

    // Tags of finished recording files waiting to be written; written by the
    // tick, when a recording ends, and when the stream is reset or goes.
    int queuedTagCount() const;


    // ==== Last.fm radio and station web now playing (appstream_lastfm.cpp, appstream_webnowplaying.cpp)
    // The stream's Last.fm radio client.
    LastFMApi *lastFMApi() const { return m_lastFMApi.get(); }
    // A station address or playlist download runs, or the Last.fm radio
    // client waits for an answer.
    virtual bool isDownloading() const;
    // The next songs of the Last.fm playlist, at most two tried; whether one
    // connected.
    bool playNextLastFMSong();
    // A recording runs on the Last.fm connection: the next song records too.
    bool isLastFMRecording() const { return m_lastFMRecording; }
    void setLastFMRecording(bool on) { m_lastFMRecording = on; }
    // A song change (fade, address, connect) is under way: another asked for
    // meanwhile, e.g. by the faded song's end, is dropped.
    bool isChangingLastFMSong() const { return m_changingLastFMSong; }
    // Connects one song of the Last.fm playlist; whether its address connected.
    bool playLastFMSong(BASS::Song *song);
    // Love / add to the Last.fm playlist the song playing (a message when
    // none plays).
    void loveCurrentSong();
    void addCurrentSongToPlaylist();
    // The engine's wait before a channel starts: the channel is muted; a
    // Last.fm song waits until enough of it has arrived (at most 50 checks,
    // 100 ms apart, ended by a cancel).
    void WaitForBuffer() override;
    void AbortDownloads() override;

    // One poll of the station web site's now playing.
    void downloadWebsite();
    // The address that tells what the station plays (empty: none).
    virtual QString webNowPlayingUrl(const QString &website, const QString &stationId);
    // The now playing of a fetched page as JSON text ("img", "onairnow",
    // "time", "title").
    virtual QString parseWebNowPlaying(const QString &url, const QString &page);
    // The web page's now playing arrived; the next poll falls after the
    // next full hour.
    void markWebNowPlaying(bool on);
    bool hasWebNowPlaying();
    unsigned webPollSeconds() const { return m_webPollSeconds; }

public Q_SLOTS:
    void slot_onLastFM();
    void slot_tracksReady();
    void slot_LastFMStatus(LastFMParser::Status status);
    void slot_LastFMParserError(LastFMParser::Errors error);
    void slot_LastFMScrobble();
    void slot_updateMetaData(const BASS::CMetaData &metaData);
    void slot_onUpdateMetaData();
    void slot_httpWebsiteFinished(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_httpWebsiteReady(const QT_EXT::QHttpExt::httpInfo *info);

protected:
    // One pause of the buffer wait, the event loop running (tests replace it).
    virtual void bufferPause(int ms);
    // A file position of the open channel the buffer wait reads (tests replace it).
    virtual quint64 bufferPosition(DWORD mode);

private:
    void setUpLastFM();
    void clearLastFM();
    // What a connection leaves behind once it is stopped: its schedule, the
    // Last.fm station and song, the scrobble timer and the Live365 poller.
    void clearConnectionExtras();
    // Hands the song playing, with the Last.fm login, to one of the Last.fm
    // calls (a message when none plays).
    void sendCurrentSong(void (LastFMApi::*send)(const QString &, const QString &, const BASS::Song &));

    std::unique_ptr<LastFMApi> m_lastFMApi;
    Live365MetaData *m_live365 = nullptr;
    BASS::Song m_lastFMSong;
    QString m_lastFMSongLocation;
    QTimer *m_scrobbleTimer = nullptr;
    bool m_playNextLastFMSong = false;
    bool m_lastFMRecording = false;
    bool m_changingLastFMSong = false;
    QT_EXT::QHttpExt *m_webHttp = nullptr;
    QT_EXT::QHttpExt *m_imageHttp = nullptr;
    QMap<int, QString> m_webRequests;
    BASS::Song m_webSong;

public:
    // ==== end of Last.fm radio and station web now playing

    // ==== track lists (appstream_tracklist.cpp)
    // The stream's track-list client (made on first use): an artist's top
    // tracks, or records handed to it, each played from a file that the
    // audio-file search finds for its artist and title.
    LastFMTracks *trackList();
    // Fetches the artist's top tracks (waiting for them); whether the list
    // holds entries afterwards.
    bool searchArtistTopTracks(const QString &artist);
    // The entry at the index, or the one after the current entry, played;
    // whether a file was connected.
    bool playTrackAt(int index);
    bool playNextTrack();
    // Searches the track's file and connects it; the now-playing song
    // becomes the file's artist and title. False when no file names both
    // the track's artist and title.
    bool playTrack(const TrackEntry *track);
    // The track's file made into the stream's station (not connected);
    // none, after a question box, when the search finds nothing.
    const TrackFileEntry *playTrackFileSearch(const TrackEntry *track);

private:
    // The first found file whose artist and title both occur in the search
    // text (letter case ignored); none when no file does.
    const TrackFileEntry *searchTrackFile(const QString &text);
    void clearTrackList();
    void abortTrackList();
    // A track of the list (or a track file) has connected.
    void afterTrackConnected();

    LastFMTracks *m_trackListClient = nullptr;
    // A recording runs on the track-list connection: the next track records too.
    bool m_trackListRecording = false;

public:
    // ==== end of track lists

    // Set once the main window has connected the stream's signals.
    bool isAttached() const { return m_attached; }
    void setAttached() { m_attached = true; }
    int endAction() const { return m_endAction; }
    void setEndAction(int action) { m_endAction = action; }


public:
Q_SIGNALS:
    // The connection started by startConnectThread has ended (only the
    // newest one, and only while the stream has not been stopped or reset
    // since it began).
    void signal_ConnectFinished(BASS::BassQt *stream);
    void signal_ConnectURL(const QString &url);
    // A Last.fm radio address is to be connected by the Last.fm radio client.
    void signal_LastFMConnect();
    // More than 30 seconds without playing.
    void signal_TimedOut(AppStream *stream);
    // The scheduled playing time is over.
    void signal_StopSchedule(AppStream *stream);
    void signal_StopRecording(AppStream *stream);
    // The Last.fm radio of the stream was given up.
    void signal_LastFMCanceled(AppStream *stream);
    // Others ask the stream to write its queued tags (queued to its thread).
    void signal_SaveTags();
    // The channel has started playing.
    void signal_Started(AppStream *stream);
    // The station's local time moved on.
    void signal_UpdateStationTime(AppStream *stream, const QTime &time, const QString &text);

public Q_SLOTS:
    // Writes the tags queued for finished recording files.
    void slot_SaveTags();

private Q_SLOTS:
    void slot_ConnectFinished(BASS::BassQt *stream);
    void slot_Split();

protected:
    // Sound effects of the station (equaliser and the like) are put on the
    // channel again after every connection; this is the one place that does it.
    virtual void reapplyEffects();
    // The recording side of the engine (file names, track changes, the end
    // of a recording); see appstream_recording.cpp.
    void OnNewTrack(const BASS::Song &previous) override;
    void OnRecordingStopped() override;
    void OnCodecSplit(const QString &finished) override;
    // File names from the station's template (its recording options, else
    // the settings), numbered when the template asks for "%Serial%".
    void MakeRecordingFileName(QString &path, int recordMode) override;
    void MakeUniqueFileName(QString &path) override;
    void OnPlayStarted() override;
    // The tags of a finished file, or its removal when it is shorter than
    // the settings allow.
    virtual void finishRecordedFile(const QString &path, const BASS::Song &song);
    // The song a file that ends without a title change is tagged with.
    BASS::Song recordedFileSong(const QString &path);
    // The WMA encoder starts from its defaults; the stored WMA options (the
    // settings' set for WMA) choose its bitrate or quality.
    void OnWmaEncoderParams(BASS::CEncoderParams &params) override;

private:
    std::atomic<quint64> m_serial{1};
    // The serial at the newest start of the connect thread, and how many
    // starts and ends of it there have been.
    std::atomic<quint64> m_connectSerial{0};
    int m_connectsStarted = 0;
    int m_connectsFinished = 0;
    QPointer<BASS::QtBassConnectThread> m_connectThread;
    QString m_statusText;
    QStringList m_playlistUrls;
    int m_playlistUrlIndex = 0;
    QString m_equalizerName;
    QPixmap m_coverArt;
    QPixmap m_logo;
    BASS::TrackInfo m_trackInfo;
    HttpLogo *m_httpLogo = nullptr;
    bool m_songFromFeed = false;
    QT_EXT::ArtistInfo *m_artistInfo = nullptr;
    int m_ownVolume = -1;
    bool m_connecting = false;
    bool m_lastFM = false;
    bool m_trackList = false;
    bool m_trackFile = false;
    bool m_playlist = false;
    bool m_dynamicBoost = false;
    bool m_serialNames = false;
    std::atomic<bool> m_fileTagged{false};
    bool m_selectWhenCurrent = false;
    // Written by the window, read at a title change on the engine's thread.
    std::atomic<bool> m_stopAfterTrack{false};
    int m_splitSeconds = 0;
    // Counters of the tick.
    std::atomic<unsigned> m_notPlayingSeconds{0};
    unsigned m_scheduledStopSeconds = 0;
    unsigned m_scheduledStopCount = 0;
    unsigned m_webPollSeconds = 0;
    std::atomic<unsigned> m_tagsSeconds{0};
    unsigned m_stationTimeSeconds = 0;
    bool m_stopAtLimit = true;
    QTime m_stationTime;
    QString m_stationTimeText;
    QString m_lastFMStationUrl;
    Schedule m_schedule;
    bool m_hasSchedule = false;
    // The finished files waiting for their tags (or their removal).
    std::unique_ptr<RecordedFileTags> m_fileTags;
    // Guards the cover picture as JPEG (the track-change hook queues from
    // the audio library's thread).
    mutable QMutex m_tagsLock;
    QByteArray m_coverJpeg;
    int m_endAction = 0;
    bool m_attached = false;
};

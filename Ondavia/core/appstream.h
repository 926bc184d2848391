#pragma once

#include "stream.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>

class Preset;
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

    quint64 connectionSerial() const { return m_serial; }
    // A new connection begins on this object.
    void beginConnection() { ++m_serial; }

    void Reset() override;
    void AfterConnected() override;

    // Open: the engine holds a stream handle. Busy: a connection or download
    // is under way.
    virtual bool isOpen() const { return GetStreamHandle() != 0; }
    virtual bool isBusy() const;
    virtual bool isRecording() const;
    virtual bool isLastFM() const { return m_lastFM; }
    virtual bool isTrackList() const { return m_trackList; }
    virtual bool isFileStream() const { return IsLocalFile(); }
    bool isPlaylist() const { return m_playlist; }
    bool isTrackFile() const { return m_trackFile; }
    bool hasNoUrl() const;

    void setConnecting(bool on) { m_connecting = on; }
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
    // The once-a-second update of the display timer.
    virtual void tick();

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
    void setPlaylistUrlIndex(int index) { m_playlistUrlIndex = index; }
    QString nextPlaylistUrl();
    const QStringList &playlistUrls() const { return m_playlistUrls; }

    int ownVolume() const { return m_ownVolume; }
    void setOwnVolume(int volume) { m_ownVolume = volume; }
    bool selectWhenCurrent() const { return m_selectWhenCurrent; }
    void setSelectWhenCurrent(bool on) { m_selectWhenCurrent = on; }
    QString equalizerName() const { return m_equalizerName; }
    const QPixmap &coverArt() const { return m_coverArt; }
    void setCoverArt(const QPixmap &picture) { m_coverArt = picture; }

    // ---- what the station labels show -------------------------------------
    // The station's logo (null until one is found).
    QPixmap logo() const { return m_logo; }
    void setLogo(const QPixmap &picture) { m_logo = picture; }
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
    bool stopAfterTrack() const { return m_stopAfterTrack; }
    void setStopAfterTrack(bool on) { m_stopAfterTrack = on; }
    // Whether a recording runs in the engine's file-per-track mode.
    bool isSplitByTrack();
    // Starts a recording into the folder: a new file at every title when
    // split is set, else one file. False when the engine cannot record.
    virtual bool startRecordingIn(const QString &folder, bool split, int format);
    // Stops a running recording; the finished file is tagged (or removed
    // when it is too short).
    virtual void stopRecordingFile();
    QString recordingPath();

    // A playing-time limit in minutes; with stop set the stream stops there.
    void setScheduledStop(int minutes, bool stop)
    {
        m_scheduledMinutes = minutes;
        m_stopAtLimit = stop;
    }
    int scheduledMinutes() const { return m_scheduledMinutes; }
    bool stopsAtLimit() const { return m_stopAtLimit; }
    bool isScheduled() const { return m_scheduledMinutes != 0; }
    // Set once the main window has connected the stream's signals.
    bool isAttached() const { return m_attached; }
    void setAttached() { m_attached = true; }
    int endAction() const { return m_endAction; }
    void setEndAction(int action) { m_endAction = action; }

Q_SIGNALS:
    void signal_ConnectFinished(BASS::BassQt *stream);
    void signal_StopRecording(AppStream *stream);
    // A finished recording file is ready for its tags (queued to the GUI
    // thread, where the tags are written).
    void signal_TagFile(const QString &path, const QString &artist, const QString &title, const QString &album,
                        const QString &comment);

private Q_SLOTS:
    void slot_ConnectFinished(BASS::BassQt *stream);
    void slot_TagFile(const QString &path, const QString &artist, const QString &title, const QString &album,
                      const QString &comment);

protected:
    // Sound effects of the station (equaliser and the like) are put on the
    // channel again after every connection; this is the one place that does it.
    virtual void reapplyEffects();
    // The recording side of the engine (file names, track changes, the end
    // of a recording); see appstream_recording.cpp.
    void OnNewTrack(const BASS::Song &previous) override;
    void OnRecordingStopped() override;
    // File names from the station's template (its recording options, else
    // the settings), numbered when the template asks for "%Serial%".
    void MakeRecordingFileName(QString &path, int recordMode) override;
    void MakeUniqueFileName(QString &path) override;
    // The tags of a finished file, or its removal when it is shorter than
    // the settings allow.
    virtual void finishRecordedFile(const QString &path, const BASS::Song &song);

private:
    quint64 m_serial = 1;
    QPointer<BASS::QtBassConnectThread> m_connectThread;
    QString m_statusText;
    QStringList m_playlistUrls;
    int m_playlistUrlIndex = 0;
    QString m_equalizerName;
    QPixmap m_coverArt;
    QPixmap m_logo;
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
    bool m_stopAfterTrack = false;
    int m_splitSeconds = 0;
    int m_scheduledMinutes = 0;
    bool m_stopAtLimit = false;
    int m_endAction = 0;
    bool m_attached = false;
};

#pragma once

// The program's one main window.
//
// One class whose code is split into files by area, each named
// vantrelo_<area>.cpp: construct (members, form, statics), events (the
// custom events), streams (the open streams and their display), engine (the
// engine's events and the now-playing display), start (from a station or an
// address to a connecting stream), reconnect (connect results, downloaded
// playlists, the end of a station), sound (the sound system), recording
// (recordings and their read-outs), startup (the deferred start-up), search
// (the search entry), teardown (destructor, window state, restart). Later
// areas add their own file and their members here.
//
// Members that stand for parts of the program that are not there yet are
// null pointers; every use checks them.

#include "core/eventstream.h"
#include "core/streammanager.h"
#include "presets/preset.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QNetworkProxy>
#include <QPixmap>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>

#include <memory>

class AppStream;
class AppTranslator;
class FavoriteStations;
class Presets;
class SearchHistory;
class QLabel;
class QSystemTrayIcon;
class QTimer;
class AppStatusBar;
class PeakMeter;
namespace Ui { class VantreloClass; }

// Parts of the window that later areas create.
class CleanupRecordings;
class HelpDlg;
class HttpVersion;
class KeyboardShortcuts;
class LastFMTracks;
class LumetraAPI;
class LyricsDlg;
class ScheduleList;
class StationsAPI;
class SystemShutdown;
class TaskBarWinApp;
class TrackAPI;
class CMediaTags;
namespace BASS { class BassQt; class LastFM; class Song; class Stream; }
namespace QT_EXT { class HttpDownloadDlg; class QHttpExt; class WorldTime; }

class Vantrelo : public QMainWindow
{
    Q_OBJECT

public:
    explicit Vantrelo(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Vantrelo() override;

    static constexpr const char *AppTitle = "Ondavia 1.85";

    // ---- program-wide objects (they exist before and after the window) ----
    static QFont *appFont();
    static Presets *quickPresets();
    static Presets *toolbarPresets();
    static FavoriteStations *favoriteStations();
    static ScheduleList *scheduleList();

    // ---- start-up ---------------------------------------------------------
    bool isConstructed() const { return m_constructed; }
    bool isStartedHidden() const { return m_startedHidden; }
    void setStartedHidden(bool on) { m_startedHidden = on; }
    // Shows the window at the program's start, except for a scheduled start
    // while the settings ask for it to stay hidden; true when shown.
    bool showAtStart(bool scheduled);
    bool isBusy() const { return m_busy; }
    QString languageError() const { return m_languageError; }

    // ---- the open streams -------------------------------------------------
    StreamManager &streamManager() { return *m_streams; }
    AppStream *currentStream() const;
    bool isPlaying(AppStream *stream = nullptr) const;
    bool isConnecting() const;
    bool isRecording(AppStream *stream = nullptr) const;
    bool isStationOpen(const QString &stationId) const;
    // A posted event about a stream is acted on only while the stream object
    // is still registered and still on the connection the event was made for.
    bool isStale(const EventStream *event) const;
    QSharedPointer<Preset> findFavorite(const QString &stationId) const;

    // The operations the custom events lead to. Virtual, so that the event
    // dispatch can be watched.
    virtual AppStream *connectURL(const QString &url, BASS::Song *song = nullptr);
    virtual AppStream *connectPreset(const Preset &preset, bool reuseOpen, bool mergeFavorite,
                                     BASS::Song *song = nullptr, bool silent = false,
                                     bool selectWhenCurrent = false, bool *alreadyOpen = nullptr);
    virtual bool stopStream(AppStream *stream, bool byUser, bool fade);
    virtual bool startRecording(AppStream *stream, bool interactive, bool splitPerTrack, int action = 0);
    virtual void playFile(const QString &path, const QString &text);
    virtual void playTrackFile(AppStream *stream, const TrackFileEntry &file);
    virtual void playPlaylistTrack(AppStream *stream, const BASS::TrackInfo &track, bool first, bool second);
    virtual void playTrack(AppStream *stream, const TrackEntry &track);
    virtual void playLastFMTrack(AppStream *stream, BASS::Song *track);
    virtual void scheduledStart(const ScheduleStart &schedule);
    virtual void saveToDatabase(const EventSaveToDatabase &record);
    virtual void newMetaData(AppStream *stream);
    virtual void setMuted(bool on);

    // ---- from a station to a connecting stream (vantrelo_start.cpp) ------
    bool playPlaylistUrl(AppStream *stream, const QString &url);
    void startStream(AppStream *stream, const QString &url);
    void startPlaylist(AppStream *stream, const QStringList &urls);
    // False when the stream cannot connect now: without an address it is
    // stopped, without sound it leaves the pending place.
    bool readyToConnect(AppStream *stream, bool haveAddress);
    // With one stream at a time: stops the playing one (asking first while it
    // records); false when the user keeps it.
    bool stopCurrentForNewStart();
    // A scheduled station that failed to connect is tried again (twice);
    // true when a retry is on its way.
    bool retryScheduledConnect(AppStream *stream);
    // A playlist download that gave nothing to play: the stream stops and is
    // returned to its idle state.
    void abandonPlaylist(AppStream *stream);
    bool cancelPendingConnect();
    bool isFavoriteStation(const QString &stationId) const;
    bool playFilePath(const QString &path);
    // The time-stamped lines of what the streams did ("Connecting...",
    // "Playing started", errors).
    void logConnection(const QString &text, AppStream *stream = nullptr);
    const QStringList &connectionLog() const { return m_connectionLog; }
    // The station id carried by an address under the makers' web site
    // ("station_id=" or "id=" up to the next "&"), or empty.
    static QString stationIdFromSiteUrl(const QString &url, const QString &siteUrl);

    // ---- the sound system (vantrelo_sound.cpp) ----------------------------
    // Starts the audio engine once; a failed start is tried again from a
    // timer, 1 s apart, up to 10 attempts in all. True once the sound runs.
    bool initSoundSystem();
    bool isSoundReady() const { return m_soundReady; }
    int soundAttempts() const { return m_soundAttempts; }
    static constexpr int MaxSoundAttempts = 10;
    // "user:password@host:port" or "host:port" as an HTTP proxy; the
    // credentials end at the last "@" (a password may hold one).
    static QNetworkProxy proxyFromText(const QString &text);

    // ---- a stream that started playing (vantrelo_engine.cpp) -------------
    void streamStarted(AppStream *stream, bool justConnected);
    void addToRecentStations(AppStream *stream);
    // The station of the setting "LastPlayedStation": the favourite, else
    // the recent stations' record; null when neither has it.
    QSharedPointer<Preset> lastPlayedStation() const;
    void showDownloading(AppStream *stream);
    void endWorking(AppStream *stream);
    // Whether a metadata title is shown (an address or an advertisement
    // line is not).
    static bool isTitleShown(const QString &title);

    // ---- reconnects (vantrelo_reconnect.cpp) ------------------------------
    // The delay before the next reconnect of a station that ended: 500 ms,
    // doubling with every further reconnect that did not lead to a lasting
    // play; 0 when the station has used up its reconnects.
    int reconnectDelay(const QString &stationId) const;
    static constexpr int ReconnectDelayMs = 500;
    static constexpr int MaxReconnects = 8;
    // Seconds of uninterrupted play after which a station's reconnects
    // count from the start again.
    static constexpr int ReconnectResetSeconds = 60;
    int pendingReconnects() const { return m_reconnectPresets.size(); }

    // ---- recordings (vantrelo_recording.cpp) ------------------------------
    int stopRecording(AppStream *stream, bool fromMenu = false, int action = 0);
    void recordingFinished(AppStream *stream);
    void updateRecordingTimes(AppStream *stream);
    void updateRecordControls(AppStream *stream);
    void markRecordControls() { m_recordControlsMark = true; }
    // The folder a stream's recording goes to (the station's folder option,
    // else the setting; the station part made safe); empty when none.
    QString recordingFolderFor(AppStream *stream, bool splitPerTrack);
    static QString secondsToTimeText(qint64 seconds);

    // ---- deferred start-up (vantrelo_startup.cpp) -------------------------
    // The arguments the program was started with (without the program);
    // "/play" first starts the last played station.
    void setStartArguments(const QStringList &arguments) { m_startArguments = arguments; }
    // Runs the deferred start-up 1000 ms after the event loop starts.
    void scheduleDeferredStart();
    // The deferred start-up itself (runs once).
    void slot_selectFavs();
    bool isStartingUp() const { return m_startingUp; }

    // ---- search entry and its history ----------------------------------
    // A typed or dropped text: a URL plays (when allowed), anything else is a
    // station or artist search; the search is remembered.
    virtual void playText(const QString &text, const QString &prefix, bool allowUrl);
    void addSearchHistory(const QString &text, const QString &searchType);
    void replaySearch(const SearchHistory *entry, bool allowUrl);
    const QList<QSharedPointer<SearchHistory>> &searchHistory() const { return m_searchHistory; }
    static constexpr int MaxSearchHistory = 30;

    // ---- engine events and the now-playing display -------------------
    // Picks or makes a stream object for a start and attaches it.
    AppStream *openStream(const QString &url, bool reuseOpen);
    void connectStreamSignals(AppStream *stream);
    void setStreamState(AppStream *stream, int code, bool show);
    void showStreamState(AppStream *stream);
    void setCurrentStream(AppStream *stream, bool justConnected);
    void updateNowPlaying(AppStream *stream);
    void streamStopped(AppStream *stream, bool stationEnded);
    void updateTitle();
    // The station name shown for a stream: its display name, or its header
    // name where the display name is missing or only an address.
    static QString nowPlayingName(const QString &displayName, const QString &headerName, bool lastFM,
                                  bool hasStationId);
    void setStreamStatus(AppStream *stream, const QString &text, bool ellipsis);

    // Status line: the current stream's status text (an ellipsis appended
    // on request).
    void setStreamStatus(const QString &text, bool ellipsis = false);
    QString streamStatus() const;
    void clearStatusMessage();
    void clearNowPlaying();

    // ---- teardown and restart -------------------------------------------
    void saveWindowState();
    void removeTempFiles();
    void promptRestart(bool noQuestion, bool inform);
    bool confirmStop(bool ask, const QString &text, int timeoutSeconds);
    // Ends the program: stops the streams, closes the companions, leaves the
    // event loop with 0.
    void quit();
    void shutdownHelpers();
    // How many events were dropped because their stream had moved on.
    int droppedEvents() const { return m_droppedEvents; }

    // ---- status bar, level meters and spectrum (vantrelo_statusbar.cpp) ---
    // Puts the program's status bar in the form's place (the widgets already
    // on it move over), connects its label menu and starts the quick timer.
    void setupStatusBar();
    AppStatusBar *appStatusBar() const { return m_appStatusBar; }
    // The level meters of the now-playing panel ("lblSpectrum1" left,
    // "lblSpectrum2" right); null while the window has none.
    PeakMeter *levelMeter(int channel);
    // The meters' colours from the settings, both emptied, and the strip
    // between them (one pixel on the left meter's right side).
    void setupLevelMeters();

public slots:
    // The labels the setting "StatusBarLabels" shows (the others hidden).
    void slot_statusLabelChanged();
    // Every 75 ms: the playing stream's levels to the meters.
    void slot_quickTimerUpdate();

public slots:
    void slot_bassEvent(BASS::BassQt *stream, uint code, uint parameter);
    void slot_bassConnectFinished(BASS::BassQt *stream);
    void slot_StreamReady(BASS::Stream *stream, int requestId, const QString &text);
    void slot_StreamError(BASS::Stream *stream, int requestId, const QString &text);
    void slot_stream_StopRecording(AppStream *stream);
    // Starts the next station waiting for a reconnect.
    void slot_connectPreset();
    // A later copy of the program handed over its start message.
    void slot_oneInstance(const QString &message);

protected:
    // A window over a registry of the caller's kind (tests).
    Vantrelo(std::unique_ptr<StreamManager> streams, QWidget *parent);

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    virtual void fixLayoutOffset();
    // Starts a process with the program's own path, as the restart does;
    // false when it could not be started.
    virtual bool startNewCopy();
    // Ends the running process at once (restart).
    [[noreturn]] virtual void endProcess(int code);
    // Opens an address in the desktop's browser (tests put a double in).
    virtual void openInBrowser(const QString &url);
    // One attempt at starting the audio engine on the device.
    virtual bool initEngine(int device, QString *errorText);

private:
    void construct();
    void handleCustomEvent(QEvent *event);
    void buildSmallForm();
    void loadPresetLists();
    void showSearchUnavailable(const QString &what);
    void slot_playClicked();
    void slot_stopClicked();
    void slot_recordClicked(bool checked);
    void slot_displayTimerUpdate();
    void retrySoundSystem();
    AppStream *connectStreamTo(AppStream *stream, const QString &url, BASS::Song *song);
    void handleStationEnd(AppStream *stream);
    void queueReconnect(const Preset &preset, int delayMs);
    void startAutoRecording(AppStream *stream);
    void tagStreamSettings(AppStream *stream);

    // ---- members living as long as the window, in creation order ----------
    std::unique_ptr<StreamManager> m_streams;
    HttpVersion *m_httpVersion = nullptr;
    LumetraAPI *m_stationService = nullptr;
    StationsAPI *m_stationsApi = nullptr;
    Preset m_preset;
    Preset m_preset2;
    QT_EXT::QHttpExt *m_http = nullptr;
    CMediaTags *m_mediaTags = nullptr;
    TaskBarWinApp *m_taskBar = nullptr;
    LastFMTracks *m_lastFMTracks = nullptr;
    TrackAPI *m_trackApi = nullptr;
    SystemShutdown *m_shutdown = nullptr;
    BASS::LastFM *m_lastFM = nullptr;
    CleanupRecordings *m_cleanupRecordings = nullptr;
    KeyboardShortcuts *m_shortcuts = nullptr;
    QT_EXT::WorldTime *m_worldTime = nullptr;

    std::unique_ptr<Ui::VantreloClass> ui;
    AppTranslator *m_translator = nullptr;
    QLabel *m_statusLabel = nullptr;
    QTimer *m_displayTimer = nullptr;
    QTimer *m_quickTimer = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QWidget *m_miniPanel = nullptr;
    QWidget *m_notice = nullptr;
    QT_EXT::HttpDownloadDlg *m_videoDownloadBox = nullptr;
    HelpDlg *m_helpWindow = nullptr;
    QWidget *m_tracksWindow = nullptr;
    LyricsDlg *m_lyricsWindow = nullptr;
    EventLastFMTrack m_pendingLastFMTrack;

    QList<QSharedPointer<SearchHistory>> m_searchHistory;
    QStringList m_connectionLog;
    QStringList m_startArguments;
    QList<Preset> m_reconnectPresets;
    // Reconnects of a station since it last played for a while.
    QHash<QString, int> m_reconnects;
    // Scheduled starts by station id, and how often each one's connection
    // was tried again after failing.
    QHash<QString, ScheduleStart> m_scheduleStarts;
    QHash<QString, int> m_connectRetries;
    QTimer *m_soundRetryTimer = nullptr;
    QString m_lastSoundError;
    qint64 m_lastRecordingSize = 0;
    int m_soundAttempts = 0;
    bool m_soundReady = false;
    bool m_stopping = false;
    bool m_startingUp = false;
    bool m_startedUp = false;
    bool m_deferredScheduled = false;
    bool m_recordControlsMark = false;
    QString m_languageError;
    QString m_defaultStatus;
    QSize m_lastSize;
    int m_droppedEvents = 0;
    bool m_constructed = false;
    bool m_startedHidden = false;
    bool m_busy = false;
    bool m_bottomPanelShown = true;
    bool m_muted = false;

    // ---- status bar, level meters and spectrum ----------------------------
    AppStatusBar *m_appStatusBar = nullptr;
    QPointer<PeakMeter> m_levelMeters[2];
    // "ShowSpectrumBars" and "ShowSpectrumBarsMP" as they were when the
    // window was built.
    bool m_showLevelMeters = false;
    bool m_showMiniSpectrum = false;
};

// The one main window, set by main() right after the window is built.
extern Vantrelo *g_mainWindow;

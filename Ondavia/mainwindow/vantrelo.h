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
// (the search entry), teardown (destructor, window state, restart). A new
// area gets a file of its own and its members here.
//
// Pointer members are null until the part they stand for is made (the
// browser's panels with the deferred start-up, dialogs and companion links
// on first use) and again once it is gone; every use checks them.

#include "streams/eventstream.h"
#include "core/mainwindowapi.h"
#include "core/slotlog.h"
#include "streams/streammanager.h"
#include "core/windowpanels.h"
#include "qhttpext.h"
#include "presets/preset.h"
#include "coverart.h"
#include "busycursor.h"
#include "worldtime.h"
#include "metadatalistitem.h"
#include "trackinfo.h"

#include <QDate>
#include <QElapsedTimer>
#include <QMap>
#include <QHash>
#include <QMainWindow>

#include "streams/lastfmtracks.h"
#include "wishlist/wishlisttypes.h"
#include <QNetworkProxy>
#include <QPixmap>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTime>
#include <QVector>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>

class AppStream;
class AppTranslator;
class FavoriteStations;
class Presets;
class SearchHistory;
class QLabel;
class QSlider;
class PlayingListPanel;
class CurrentlyPlayingPanel;
class MiniPlayerPanel;
class MiniPanel;
class TrackInfoPane;
class TreeFavoritesFrame;
class TreeTabsFrame;
class TreeRecordingsFrame;
class ConnectLogDlg;
class TreeArtistPlaylistFrame;
class TreeRecentFrame;
class TreeWishListFrame;
class TreeArtistTracksFrame;
class TrackHistoryFrame;
class TreeBrowserFrame;
class TracksDlg;
class Video;
struct ColorSet;
class TreeWrapper;
class CurrentlyPlayingFrame;
class TrackHistoryKeeper;
class OnDemandPlayer;
class QSystemTrayIcon;
class QStatusBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class AppStatusBar;
class PeakMeter;
class TreeSearchBrowserFrame;
class AudioFileSlider;
class LabelClick;
class LineEditLabel;
class MainInfoPanel;
class QAbstractButton;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QMovie;
class QPushButton;
namespace QT_EXT { class ScrollingLabel; }
namespace Ui { class VantreloClass; }

// Parts of the window that later areas create.
class CleanupRecordings;
class HelpDlg;
class HttpVersion;
class KeyboardShortcuts;
class LumetraAPI;
class LyricsDlg;
class Schedule;
class ScheduleList;
class StationsAPI;
class SearchQuery;
class SystemShutdown;
class TaskBarWinApp;
class TrackAPI;
class TreeQuickSearchFrame;
class CMediaTags;
class UploadFile;
namespace BASS { class BassQt; class LastFM; class Song; class Station; class Stream; }
namespace QT_EXT { class HttpDownloadDlg; class IPCSocket; class QHttpExt; class WorldTime; }
// Toolbars and station buttons.
namespace QT_EXT { class QtToolBarManager; }
class QToolBar;
class TreeStationItem;
// Keys, hot keys, media keys and the station endpoint.
namespace PlatformDesktop { class MprisService; }
class QKeyEvent;
class QWheelEvent;

// Cover art, notices, logos, station time and page shell.
class HttpLogo;
class PopupInfo;
class PopupWidget;
class QDialog;
class QAbstractButton;
class QAction;
class QMenu;
class QMovie;
class QPushButton;

// Volume, tray menu and file slider (vantrelo_volume.cpp).
class AppAction;
class TrayMenu;
class QSlider;

// Favourites, quick presets and recent stations.
class PresetsDlg;

// Options, colours and the equaliser dialog.
class AppSettings;
class ColorBars;
namespace BASS { class EqualizerDlg; }
class ShutdownDlg;

class Vantrelo : public QMainWindow, public MainWindowApi, public OnDemandPlayer, public TrackHistoryKeeper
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
    // The same for the widgets (MainWindowApi).
    QFont *programFont() const override { return appFont(); }
    FavoriteStations *favoriteStore() const override { return favoriteStations(); }
    ScheduleList *scheduleStore() const override { return scheduleList(); }

    // ---- start-up ---------------------------------------------------------
    bool isConstructed() const { return m_constructed; }
    bool isStartedHidden() const { return m_startedHidden; }
    // Shows the window at the program's start, except for a scheduled start
    // while the settings ask for it to stay hidden; true when shown.
    bool showAtStart(bool scheduled);
    bool isBusy() const { return m_busy; }
    QString languageError() const { return m_languageError; }

    // ---- the open streams -------------------------------------------------
    StreamManager &streamManager() { return *m_streams; }
    AppStream *currentStream() const override;
    bool isPlaying(AppStream *stream = nullptr) const;
    bool isConnecting() const;
    bool isRecording(AppStream *stream = nullptr) const;
    bool isStationOpen(const QString &stationId) const override;
    // A posted event about a stream is acted on only while the stream object
    // is still registered and still on the connection the event was made for.
    bool isStale(const EventStream *event) const;
    QSharedPointer<Preset> findFavorite(const QString &stationId) const override;

    // The operations the custom events lead to. Virtual, so that the event
    // dispatch can be watched.
    AppStream *connectURL(const QString &url, BASS::Song *song = nullptr) override;
    AppStream *connectPreset(const Preset &preset, bool reuseOpen, bool mergeFavorite, BASS::Song *song = nullptr,
                             bool silent = false, bool selectWhenCurrent = false,
                             bool *alreadyOpen = nullptr) override;
    virtual bool stopStream(AppStream *stream, bool byUser, bool fade);
    bool startRecording(AppStream *stream, bool interactive, bool splitPerTrack, int action = 0) override;
    virtual void playFile(const QString &path, const QString &text);
    virtual void playTrackFile(AppStream *stream, const TrackFileEntry &file);
    virtual void playPlaylistTrack(AppStream *stream, const BASS::TrackInfo &track, bool first, bool second);
    virtual void playTrack(AppStream *stream, const TrackEntry &track);
    virtual void playLastFMTrack(AppStream *stream, BASS::Song *track);
    virtual void scheduledStart(const Schedule &schedule);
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
    // A playlist file on disk (.pls, .m3u, .asx, .xspf): its stream
    // addresses are tried in turn; null when it names none.
    AppStream *playPlaylistFile(const QString &path);
    // What the command line or a second start gave: a stream address or a
    // file (a playlist or an audio file) plays.
    void openStartTarget(const QString &target);
    // The time-stamped lines of what the streams did ("Connecting...",
    // "Playing started", errors).
    void logConnection(const QString &text, AppStream *stream = nullptr);
    // The same for a stream by its display name (one that was stopped has
    // lost it).
    void logConnectionFor(const QString &text, const QString &streamName, bool withName = true);
    const QStringList &connectionLog() const { return m_connectionLog; }
    // The station id carried by an address under the makers' web site
    // ("station_id=" or "id=" up to the next "&"), or empty.
    static QString stationIdFromSiteUrl(const QString &url, const QString &siteUrl);

    // ---- the sound system (vantrelo_sound.cpp) ----------------------------
    // Starts the audio engine once; a failed start is tried again from a
    // timer, 1 s apart, up to 10 attempts in all. True once the sound runs.
    bool initSoundSystem();
    // The engine's device for the stored choice: by its name, else its
    // number (-1: the system default).
    static int chosenSoundDevice();
    bool isSoundReady() const { return m_soundReady; }
    int soundAttempts() const { return m_soundAttempts; }
    // True while the timer holds a next attempt.
    bool isSoundRetryPending() const;
    static constexpr int MaxSoundAttempts = 10;
    // "user:password@host:port" or "host:port" as an HTTP proxy; the
    // credentials end at the last "@" (a password may hold one).
    static QNetworkProxy proxyFromText(const QString &text);

    // ---- a stream that started playing (vantrelo_engine.cpp) -------------
    void streamStarted(AppStream *stream, bool justConnected);
    // Commands run a while after a stream became current: 1, the current
    // stream asks its station's web site what it plays.
    void queueDelayedCommand(int command);
    void slot_processDelayedCommand();
    const QList<int> &delayedCommands() const { return m_delayedCommands; }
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
    void setReconnectUrl(const QString &url) { m_reconnectUrl = url; }
    // Every station record of the current category's list: the HTML list's
    // stations, or those of the category's station tree.
    void collectCurrentListStations(QList<Preset *> &out);
    // The favourite of the id onto the quick presets; "Failed to find
    // station" when the favourites have none.
    void addToQuickPresetsById(const QString &stationId);

    // ---- recordings (vantrelo_recording.cpp) ------------------------------
    int stopRecording(AppStream *stream, bool fromMenu = false, int action = 0);
    void recordingFinished(AppStream *stream);
    void updateRecordingTimes(AppStream *stream);
    // The recorded and remaining times and the file size of a recording
    // stream; returns the size.
    qint64 showRecordingTimes(AppStream *stream);
    // A recording file that stopped growing (at `size`) since the last look
    // has its encoder checked.
    void followRecordingGrowth(AppStream *stream, qint64 size);
    void updateRecordControls(AppStream *stream);
    void markRecordControls() override { m_recordControlsMark = true; }
    // The folder a stream's recording goes to (the station's folder option,
    // else the setting; the station part made safe); empty when none.
    QString recordingFolderFor(AppStream *stream, bool splitPerTrack);
    static QString secondsToTimeText(qint64 seconds);

    // ---- deferred start-up (vantrelo_startup.cpp) -------------------------
    // The arguments the program was started with (without the program);
    // "/play" first starts the last played station.
    void setStartArguments(const QStringList &arguments) { m_startArguments = arguments; }
    // Runs the deferred start-up once, 1000 ms after the wiring, through a
    // single-shot timer (deferredStartTimer(); vantrelo_wiring.cpp). Asked
    // again while it waits, or after it ran, it does nothing.
    void scheduleDeferredStart();
    QTimer *deferredStartTimer() const { return m_deferredStartTimer; }
    // While held, the wiring makes the deferred start-up's timer without
    // starting it, and only scheduleDeferredStart() starts it: the suites
    // hold it so that a window they build starts up when they ask.
    static void holdDeferredStart(bool hold) { s_deferredStartHeld = hold; }
    // The deferred start-up itself (runs once).
    void slot_selectFavs();

    // ---- play, stop and record core (vantrelo_playback.cpp) ---------------
    // With restart: the current stream's station again, else the selected
    // station; without: the selected station.
    void play(bool restart) override;
    // With modifiers counted and Ctrl held every stream but the current one
    // stops; otherwise a playing or connecting stream stops, else play.
    void togglePlay(bool withModifiers) override;
    // Every open stream stops (the current one kept on request); ask: the
    // user is asked before a recording ends.
    void stopAll(bool exceptCurrent, bool ask);
    // The current stream, else the first open one.
    bool stopCurrent(bool ask);
    // The open stream of a station (by its id).
    bool stopStationId(const QString &stationId, bool ask) override;
    // The open stream of the preset's station, stopped with a fade.
    bool stopPreset(const Preset &preset, bool ask);
    bool stopStation(const BASS::Station &station, bool ask);
    // Whether the first stream of the active list connects, downloads or is
    // shown connecting or downloading.
    bool isStreamBusy() const;
    // The play, stop and record buttons for the stream (null: the current
    // one).
    void updatePlayButtons(AppStream *stream = nullptr);
    // The station a start without a chosen station plays: the selected row
    // of the active station list, else the last played station.
    QSharedPointer<Preset> selectedStation() const;
    // Plays the station of a station list's row (vantrelo_start.cpp): the
    // station record behind a browser tree's row, else the station id of
    // column 0 (user role) among the favourites and the recent stations.
    // Null when nothing was started, also for the station already playing.
    AppStream *playTreeItem(QTreeWidgetItem *item);
    // The recording actions (menu entries, buttons) by id: kind 1 a new file
    // per track, 2, 4 and 5 one file, 3 stop after the current track.
    void setRecordingAction(int action, int kind, bool disabled = false);
    // The split and stop-after-track choice of a recording action; false
    // for an unknown or disabled action.
    bool recordingActionMode(int action, bool &splitPerTrack, bool &stopAfterTrack) const;

public slots:
    void slot_Play();
    void slot_TogglePlay();
    void slot_stopStation();
    // Stop All: every open stream, or every one but the current with Ctrl
    // held (a recording asks first).
    void slot_stopAll();
    // File menu's Exit.
    void slot_Quit();
    void slot_connectSelectedStation();
    void slot_stationActivated(QTreeWidgetItem *item, int column);

protected:
    // The keys held now (tests hold their own).
    virtual Qt::KeyboardModifiers heldModifiers() const;

private:
    // The shared icons, once, while the window is built.
    void loadIcons();

    struct RecordingActionEntry
    {
        int kind = 0;
        bool disabled = false;
    };
    QHash<int, RecordingActionEntry> m_recordingActions;
    // The recordings page, the active browser panel and its station list.
    TreeRecordingsFrame *m_recordingsPanel = nullptr;
    QObject *m_activeBrowserPanel = nullptr;
    QTreeWidget *m_activeStationTree = nullptr;
    // The connection-log window, while it is open.
    ConnectLogDlg *m_logWindow = nullptr;

public:

    // ---- search entry and its history ----------------------------------
    // A typed or dropped text: a URL plays (when allowed), anything else is a
    // station or artist search; the search is remembered.
    void playText(const QString &text, const QString &prefix, bool allowUrl) override;
    void addSearchHistory(const QString &text, const QString &searchType);
    void replaySearch(const SearchHistory *entry, bool allowUrl);
    const QList<QSharedPointer<SearchHistory>> &searchHistory() const { return m_searchHistory; }
    static constexpr int MaxSearchHistory = 30;

    // ---- what panels and labels ask of the window (vantrelo_api.cpp) ------
    // The rest of MainWindowApi; the searches and the featured stations
    // reach the browser's pages once the station browser is there.
    void searchText(const QString &text) override;
    void panelBack() override;
    void searchByCountry(const QString &country, bool prefixed) override;
    void showFeaturedStations(const QString &genre, const QString &filter) override;
    void showWeather(const QString &place) override;
    void showStatusMessage(const QString &text, int ms) override;

    // ---- the station service client (vantrelo_stationservice.cpp) ---------
    bool isEnglishLanguage() const override;
    void recentLastPlayed(const QString &stationId, QDateTime &when) const override;
    void onServiceRequestStarted() override;
    void onServiceRequestFinished() override;
    LumetraAPI *stationService() const { return m_stationService; }
    // A record a station service client found: kind 1000 is a metadata
    // exclusion rule, which joins the engine's rules. The rules the client
    // reads in one pass are gathered and handed to the engine together
    // (handOverExclusionRules).
    void slot_CustomFound(int kind, const QObject *record);
    // ---- what the now-playing panel asks of the window (vantrelo_api.cpp) --
    void nextTrack() override;
    void cancelOperation() override;
    void stepVolume(int steps) override;
    void selectStream(int step) override;
    void playFromClipboard() override;
    void reloadLogo(bool clearFirst) override;
    void downloadCoverArt(int provider) override;
    void showTrackMenu(const QPoint &globalPos) override;
    void showTrayMenu(const QPoint &globalPos) override;
    void showOpenStreamsMenu(const QPoint &globalPos) override;

    // ---- a station list's station menu (vantrelo_stationmenu.cpp) ------
    bool isPresetStation(const QString &stationId) const override;
    bool isStationOnToolbar(const QString &stationId) const override;
    void addToQuickPresets(const Preset &station) override;
    void addStationToToolbar(const Preset &station) override;
    void addSchedule(const Preset &station) override;
    void searchTuneIn(const Preset &station) override;
    void clearPlayCount(const Preset &station) override;
    void likeStation(const Preset &station) override;
    void reportStationProblem(const Preset &station) override;
    bool lookUpStation(Preset &station, bool interactive) override;
    void searchByGenre(const QString &genre, bool shortPrefix) override;
    bool showStationProperties(Preset &station, bool readOnly) override;
    // The station list beside a station panel selects the station's row and,
    // with showMenu, opens its station menu at the cursor.
    void showStationListMenu(Preset &station, QWidget *stationList, bool showMenu) override;
    // A station whose current stream changed reaches every list showing it.
    void spreadStationUpdate(const Preset &station) override;

    // ---- engine events and the now-playing display -------------------
    // Picks or makes a stream object for a start and attaches it. A Last.fm
    // address while a Last.fm station plays replaces that station: it stops
    // and the address comes back as a connect event, with no stream now.
    AppStream *openStream(const QString &url, bool reuseOpen);
    // Whether the last openStream handed its address on that way.
    bool isLastFMReplacePending() const { return m_lastFMReplacePending; }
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
    void clearStatusMessage() override;
    // The display shows no station: after the stream that stopped or failed
    // (none: nothing of a stream to end) has ended its busy state.
    void clearNowPlaying(AppStream *stream = nullptr);
    // The current stream's busy state ends: the busy pictures and the
    // working indicator go, the play controls follow, the station and
    // stream-type lines are emptied, no cover is pending, the "Currently
    // Playing" view is emptied and the stream drops what its station page
    // left.
    void stopBusyAnimation(AppStream *stream);

    // ---- teardown and restart -------------------------------------------
    void saveWindowState();
    void removeTempFiles();
    void promptRestart(bool noQuestion, bool inform) override;
    // The same for an option the user changed: the message names it.
    void promptRestartFor(const QString &option, bool noQuestion, bool inform);
    virtual bool confirmStop(bool ask, const QString &text, int timeoutSeconds);
    // Ends the program: asks first, when `ask` is set, while something
    // records (a No keeps it running), then closes the companions and
    // leaves the event loop with 0; the streams stop as the window goes.
    void quit(bool ask = true);
    void shutdownHelpers();
    // How many events were dropped because their stream had moved on.
    int droppedEvents() const { return m_droppedEvents; }

    // ---- volume, tray menu and file slider (vantrelo_volume.cpp) -------
    // Builds the volume controls, the tray icon with its menu and the file
    // position slider, and hooks them to the window's timer.
    void setupVolumeControls();
    // The application volume entry's text: "Set application volume (N%)".
    void updateAppVolumeText();
    // Applies a volume of 0 to 100 to the engine and the current stream
    // (nothing while muted or for a negative value; above 100 counts as
    // 100); with moveSlider the volume slider follows. Returns the engine's
    // mute state (1 sound on, 2 muted).
    int setVolumeChanged(int volume, bool moveSlider);
    // The volume a stream starts with: its station's own volume (a
    // favourite's, or the one set while it is open), else "Volume", or for
    // playlists and track lists "PlaylistVolume", for local files
    // "LocalFileVolume" (0: none; only while "StationVolume" is on).
    int startVolumeFor(AppStream *stream) const;
    // A favourite station: its volume is its own, kept in its record.
    bool keepsOwnVolume(AppStream *stream) const;
    // A playlist, a track list or a track file.
    static bool isListStream(AppStream *stream);
    // Applies startVolumeFor() and shows the file position widgets for a
    // local file (hidden for any other stream) when a stream starts.
    void applyStartVolume(AppStream *stream);
    // Stores a volume the user changed: the stream kind's setting, or
    // "Volume" when stations keep no volume of their own, and a favourite's
    // own volume ("Volume" for any other station). Nothing when the volume
    // did not change.
    void saveVolumes();
    bool isVolumeChanged() const { return m_stationVolumeChanged; }
    // The file slider follows the play position of the local file.
    void updateFilePosition();
    // A new local file on the slider: range 0 to its length in seconds, at
    // 0, without seeking.
    void setFileLength(int seconds);
    // No local file: the position widgets empty and hidden.
    void hideFilePosition();
    void updateMuteDisplay();
    TrayMenu *trayMenu() const { return m_trayMenu; }

public slots:
    void slot_incVolume();
    void slot_decVolume();
    void slot_volumeMute();
    void slot_volumeChanged(int value);
    void slot_appVolumeChanged(int value);
    // The user moved the file slider: the local file plays from there.
    void slot_updateAudioSliderPos(int seconds);

    // ---- status bar, level meters and spectrum (vantrelo_statusbar.cpp) ---
    // Connects the form's status bar's label menu.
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

public slots:
    void slot_bassEvent(BASS::BassQt *stream, uint code, uint parameter);
    void slot_bassConnectFinished(BASS::BassQt *stream);
    void slot_StreamReady(BASS::Stream *stream, int requestId, const QString &text);
    void slot_StreamError(BASS::Stream *stream, int requestId, const QString &text);
    void slot_stream_StopRecording(AppStream *stream);
    // Starts the next station waiting for a reconnect.
    void slot_connectPreset();
    // The retry address slot_ConnectStationURL starts (nothing when empty).
    void slot_ConnectStationURL();
    // A trial play: stops the current stream when it plays, else starts the
    // station (an open stream of it reused, the favourite's record merged).
    void slot_TestStreamPreset(Preset preset);
    void slot_TestStreamURL(QString url);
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
    void loadPresetLists();
    void showSearchUnavailable(const QString &what);
    void retrySoundSystem();
    AppStream *connectStreamTo(AppStream *stream, const QString &url, BASS::Song *song);
    void handleStationEnd(AppStream *stream);
    void queueReconnect(const Preset &preset, int delayMs);
    void startAutoRecording(AppStream *stream);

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
    // The now-playing panel's status line ("lblStatus").
    QLabel *m_statusLabel = nullptr;
    QTimer *m_displayTimer = nullptr;
    QTimer *m_quickTimer = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    MiniPanel *m_miniPanel = nullptr;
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
    QString m_reconnectUrl;
    // Reconnects of a station since it last played for a while.
    QHash<QString, int> m_reconnects;
    // Scheduled starts by station id, and how often each one's connection
    // was tried again after failing.
    QHash<QString, Schedule> m_scheduleStarts;
    QHash<QString, int> m_connectRetries;
    QTimer *m_soundRetryTimer = nullptr;
    QString m_lastSoundError;
    qint64 m_lastRecordingSize = 0;
    int m_soundAttempts = 0;
    bool m_soundReady = false;
    bool m_stopping = false;
    bool m_startingUp = false;
    bool m_startedUp = false;
    QTimer *m_deferredStartTimer = nullptr;
    static bool s_deferredStartHeld;
    bool m_recordControlsMark = false;
    QString m_languageError;
    QString m_defaultStatus;
    QSize m_lastSize;
    int m_droppedEvents = 0;
    QList<int> m_delayedCommands;
    bool m_constructed = false;
    bool m_startedHidden = false;
    bool m_busy = false;
    bool m_lastFMReplacePending = false;
    bool m_bottomPanelShown = true;
    bool m_muted = false;

    // ---- volume, tray menu and file slider (vantrelo_volume.cpp) -------
    void slot_volumeTick();
    AppAction *m_volumeAction = nullptr;
    AppAction *m_trayVolumeAction = nullptr;
    TrayMenu *m_trayMenu = nullptr;
    // The application-volume slider of the volume menu.
    QSlider *m_appVolumeSlider = nullptr;
    int m_volumeTicks = 0;
    int m_shownMuteState = 0;
    bool m_stationVolumeChanged = false;
    bool m_appVolumeChanged = false;

    // ==== display, events and read-outs ===============================
    // (the custom events' handlers, the state and now-playing display, the
    // stream count, the time and recording read-outs, the tracks of a played
    // recording)
public:
    // One track of a continuous recording, from the list kept beside it.
    struct RecordingTrack
    {
        qint64 start = 0; // seconds
        int length = 0;   // seconds
        QString text;     // artist and title joined by " - "
        QPixmap picture;
        bool isNull() const { return text.isEmpty() && length == 0 && start == 0; }
    };

    // Reports the fill of the stream's download buffer while it fills
    // (at most 100 rounds, 10 ms apart).
    void showBuffering(AppStream *stream);
    // The large picture of a stream's type (empty for types without one).
    static QString streamTypePictureFile(int streamType);
    static void loadStreamTypePicture(AppStream *stream, QPixmap &picture);
    // The picture chosen for a stream that started and its file.
    QString logoFileFor(AppStream *stream) const;
    void updateBitrate(AppStream *stream);
    void updateStreamCount(bool refreshLists);
    void refreshPlayingLists();
    void refreshPlayingPanel();
    void updatePlayingPanel(AppStream *stream);
    void setInfoText(const QString &text);
    void setWorking(bool on) override;
    void showStationTime(const QTime &time, const QString &tip);
    // Whether a title is new for this window: it differs from the one the
    // window showed last in this run.
    bool isNewTitleForWindow(AppStream *stream, const QString &title) const;
    QString shownTitle() const { return m_shownTitle; }
    void updatePlayTime(AppStream *stream);
    static void setSizeText(QLabel *label, qint64 size, qint64 secondSize);
    // A status-bar read-out's new text (empty clears it): it keeps a steady
    // size, so the second's new figure repaints the label alone.
    static void setReadOut(QLabel *label, const QString &text);
    void followRecordingTrack(qint64 position);
    bool seekRecordingTrack(const QString &path, const QString &name, const RecordingTrack &entry);
    bool playRecordingTrack(const QString &path, const QString &name, const QList<RecordingTrack> &entries,
                            const RecordingTrack &entry);
    const RecordingTrack &shownRecordingTrack() const { return m_recordingTrack; }
    bool playRecording(const QString &path) override;
    // The read-out labels of the window, by their object names
    // ("lblTime", "lblRecordTime", "lblRecordSize", "lblRemainTime",
    // "lblStreamType", "lblStationTime", "lblActiveStations", "lblPrevStation",
    // "lblNextStation", "lblDuration", "lblLogo", "lblFlag").
    QLabel *displayLabel(const QString &name) const;
    QSlider *positionSlider() const;
    // Ticks of the display timer since the window was built.
    int displayTicks() const { return m_displayTicks; }

public slots:
    void slot_ConnectURL(const QString &url);
    void slot_stream_TimedOut(AppStream *stream);
    void slot_stream_StopSchedule(AppStream *stream);
    void slot_LastFMCanceled(AppStream *stream);
    void slot_streamStarted(AppStream *stream);
    void slot_updateStationTime(AppStream *stream, const QTime &time, const QString &text);
    void slot_coverArtReady(BASS::BassQt *stream, BASS::CoverArt::coverArtType type);
    void slot_coverArtStatusChanged(BASS::BassQt *stream, BASS::CoverArt::status value);
    // Starts the oldest schedule waiting for a reconnect.
    void slot_connectSchedule();

private:
    void clearRecordingLabels();
    void showStreamTypeLine(AppStream *stream);
    void forgetPlayedRecording();

    // Panels that later areas build; null until then.
    PlayingListPanel *m_playingList = nullptr;
    MiniPlayerPanel *m_miniPlayer = nullptr;
    TrackInfoPane *m_trackInfoPane = nullptr;
    TrackHistoryKeeper *m_trackHistory = nullptr;
    OnDemandPlayer *m_onDemand = nullptr;

    QLabel *m_lblStreamType = nullptr;
    QLabel *m_lblStationTime = nullptr;
    QLabel *m_lblActiveStations = nullptr;
    QLabel *m_lblPrevStation = nullptr;
    QLabel *m_lblNextStation = nullptr;
    QLabel *m_lblRemainTime = nullptr;
    QLabel *m_lblLogo = nullptr;
    QLabel *m_lblFlag = nullptr;
    QString m_shownTitle;
    QString m_shownInfoText;
    // Exclusion rules received and not yet handed to the engine.
    QVector<BASS::MetaDataListItem> m_pendingExclusionRules;
    void handOverExclusionRules();
    QList<Schedule> m_timedOutSchedules;
    QString m_playedRecordingPath;
    QString m_playedRecordingName;
    QList<RecordingTrack> m_recordingTracks;
    RecordingTrack m_recordingTrack;
    int m_playedTrackLength = 0;
    int m_displayTicks = 0;
    bool m_bufferingShown = false;
    std::unique_ptr<QT_EXT::BusyCursor> m_busyCursor;
    // ==== end of display, events and read-outs ===============================
    // ---- status bar, level meters and spectrum ----------------------------
    AppStatusBar *m_appStatusBar = nullptr;
    QPointer<PeakMeter> m_levelMeters[2];
    // "ShowSpectrumBars" and "ShowSpectrumBarsMP" as they were when the
    // window was built.
    bool m_showLevelMeters = false;
    bool m_showMiniSpectrum = false;

    // ---- the window's face: form, now-playing panel, status-bar labels,
    // display resources (vantrelo_face.cpp) and timers (vantrelo_timers.cpp)
public:
    // The pictures and the busy animation the panels show; runs before
    // setupPanels().
    void createDisplayResources();
    // Fills the client area and the status bar: the now-playing panel, the
    // status-bar read-outs and buttons, the timers, the saved window state.
    void setupPanels();
    // The theme's style sheet again on the dashboard: the info frame, its
    // lines and the two level meters.
    void applyDashboardColors();
    // Puts a status label at the right end of the status bar and shows it /
    // takes it off the status bar and hides it (nothing for a null label).
    void showStatusLabel(QWidget *label);
    void hideStatusLabel(QWidget *label);
    // The position slider, position and duration labels and the pause
    // button of a played file, together.
    void setPositionWidgetsVisible(bool visible);
    void setCoverArtVisible(bool visible);
    void setCountryFlagVisible(bool visible);
    // Checks the recording-format action of "RecordingType" (0 RAW, 1 MP3,
    // 2 WMA, 3 AAC, 4 OGG), the other four unchecked.
    void updateRecordingTypeActions();
    // Places the now-playing panel (80 pixels, above the status bar or under
    // the tool bars) and the library pages in the client area.
    void layoutPanels();
    MainInfoPanel *nowPlayingPanel() const { return m_nowPlayingPanel; }
    QTimer *quickTimer() const { return m_quickTimer; }
    QTimer *displayTimer() const { return m_displayTimer; }
    // A stream text made fit for one line: control characters dropped.
    static QString displayText(const QString &text);
    // A title for the window bar or the tray: at most TitleLength
    // characters, a longer one cut with an ellipsis.
    static QString boundedTitle(const QString &text);
    static constexpr int TitleLength = 256;
    static constexpr int PanelHeight = 80;
    // The window's size at a first start (no saved geometry): at least
    // FirstStartWidth wide and wide enough for the panel's size hint, the
    // form's height, within the screen.
    QSize firstStartSize() const;
    static constexpr int FirstStartWidth = 900;

public slots:
    // Every 75 ms: the playing stream's levels to the meters.
    void slot_quickTimerUpdate();
    // Every 1000 ms: the time read-outs and the streams' per-second work.
    void slot_displayTimerUpdate();
    void slot_searchEdit();
    void slot_Pause();
    void slot_resize();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The quick timer runs only while the window can be seen.
    void followVisibility();
    // Starts the resting quick timer again once it has something to draw.
    void wakeQuickTimer(AppStream *current);
    // Whether the window can be seen: shown and not minimised.
    bool isWindowSeen() const;
    // The status bar's times, written only while the window can be seen.
    void showDisplayTimes(AppStream *stream);
    void setPanelTrack(const QString &track);

    MainInfoPanel *m_nowPlayingPanel = nullptr;
    QT_EXT::ScrollingLabel *m_lblInfo = nullptr;
    QT_EXT::ScrollingLabel *m_lblTrack = nullptr;
    QLabel *m_lblCoverArt = nullptr;
    QAbstractButton *m_btPlay = nullptr;
    QAbstractButton *m_btRecord = nullptr;
    QAbstractButton *m_btForward = nullptr;
    QAbstractButton *m_btCancel = nullptr;
    QAbstractButton *m_btVolumeMute = nullptr;
    QSlider *m_sldVolume = nullptr;
    // The status bar's read-outs: played, recorded, recorded size, remaining
    // (m_lblRemainTime above) and scrobbling.
    LabelClick *m_lblPlayTime = nullptr;
    LabelClick *m_lblRecordTime = nullptr;
    LabelClick *m_lblRecordSize = nullptr;
    LabelClick *m_lblScrobbling = nullptr;
    QPushButton *m_btPause = nullptr;
    QPushButton *m_btEqualizer = nullptr;
    QLabel *m_lblPosition = nullptr;
    QLabel *m_lblDuration = nullptr;
    AudioFileSlider *m_sldPosition = nullptr;
    QMovie *m_busyMovie = nullptr;
    QPixmap m_noCoverPicture;
    // The last picture fitted into the cover label: its source and side.
    QPixmap m_fittedCover;
    qint64 m_fittedFrom = 0;
    int m_fittedSide = 0;
    QPixmap m_stationPicture;
    bool m_columnsChanged = false;
    bool m_showNewTrackMessage = false;
    bool m_stretchCover = false;
    bool m_hasLastFMLogin = false;
    // ---- end of the window's face -------------------------------------
    // ==== Cover art, notices, equaliser menu and logos (vantrelo_cover.cpp)
public:
    // The window's own logo look-up (toolbar station buttons), made once
    // with its report connected to slot_logoFound.
    HttpLogo *logoLookup();
    // The logo of a station that started: the stream's own look-up, whose
    // report (slot_logoFound) stores and shows it.
    void requestStreamLogo(AppStream *stream);
    // The album information and cover the stream's cover look-up found.
    void showCoverArt(AppStream *stream);
    // The mini player's line about a found cover: "artist - album", or the
    // song's artist and title when the album is not known.
    static QString albumLinkText(const BASS::Song &song);
    // The tray notice of a stream's track (picture: none for the station
    // icon).
    void showTrackNotice(AppStream *stream, const QPixmap *picture, bool force);
    // The notice's text: the station's name (its first 50 characters) in
    // bold, italic for the current stream, then the track; both escaped.
    static QString trackNoticeText(const QString &stationName, const QString &track, bool current);
    PopupInfo *trackNotice() const { return m_trackNotice; }
    void createEqualizerMenu();
    void updateEqualizerDisplay();
    // The equaliser of one stream (none: every open stream): with
    // fromSettings the chosen preset's stored values, else the preset
    // itself, else the station's own values, then the preamp; without it
    // the equaliser comes off. The status bar's button follows.
    void applyEqualizer(AppStream *stream, bool fromSettings);
    QMenu *equalizerMenu() const { return m_equalizerMenu; }
    // The status bar's equaliser button, once the status bar has one.
    void setEqualizerButton(QAbstractButton *button);
    QAbstractButton *equalizerButton() const;

    // The cover label of the now-playing panel.
    void coverArtSearchStarted(AppStream *stream);
    void showCoverBusy(AppStream *stream);
    void stopCoverBusy();
    void showLogoAsCover(AppStream *stream);
    void setCoverArt(AppStream *stream, const QPixmap &picture, bool updateMiniPlayer);
    // The cover of the stream's new track: looked up with the provider when
    // the settings allow cover downloads, else the station's logo stands in.
    void lookUpCover(AppStream *stream, bool, int provider);
    // Whether a cover look-up was asked for and has not been given up.
    bool isCoverPending() const { return m_coverPending; }
    // Fits a picture (none: the label's own) into the cover label: scaled
    // down to the label's smaller side only when larger both ways.
    void fitCoverPixmap(const QPixmap *picture);
    bool isCoverBusy() const;
    // How long the busy picture may stand before it clears itself (ms).
    void setCoverBusyClearMs(int ms) { m_coverBusyClearMs = ms; }
    const QPixmap &noCoverPicture();
    // Whether the cover label stretches every picture to its size (else
    // pictures are fitted).
    void setStretchCover(bool on) { m_stretchCover = on; }

public slots:
    void slot_logoFound(HttpLogo *logo, const QString &key, AppStream *stream, const QPixmap &picture);
    void slot_clearCoverArt();
    void slot_EQMenu(QAction *action);
    // The equaliser menu at the status bar's equaliser button / at a point.
    void slot_equalizerClicked();
    void slot_equalizerClicked(QWidget *widget, const QPoint &globalPos);

private:
    QLabel *coverLabel() const;
    QMovie *coverBusyMovie();
    HttpLogo *m_logoLookup = nullptr;
    PopupInfo *m_trackNotice = nullptr;
    QMenu *m_equalizerMenu = nullptr;
    QPointer<QAbstractButton> m_equalizerButton;
    QString m_coverSearchArtist;
    int m_coverBusyClearMs = 20000;
    bool m_coverPending = false;
    // A busy period runs (the picture itself rests while nobody sees it).
    bool m_coverBusy = false;
    // The look-ups of the current track's cover made after the first found
    // nothing (at most two; a new title starts again from none).
    int m_coverArtAttempts = 0;
    // Whether the window could be seen when its visibility was last followed.
    bool m_windowSeen = false;
    // ==== end of cover art, notices, equaliser menu and logos

    // ==== Combo boxes and search-by menus (vantrelo_api.cpp)
public:
    QList<QToolBar *> toolBars() const override;
    void clearSearchHistory() override;
    // ==== end of combo boxes and search-by menus

    // ==== Station local time (vantrelo_stationtime.cpp)
public:
    // Asks the world-time look-up for the local time at the stream's
    // station (its time and the label are cleared first).
    void requestStationTime(AppStream *stream);
    void lookUpStationTime(const BASS::Station &station);
    // The label cleared, and the stream's station time with it.
    void clearStationTime(AppStream *stream);
    QT_EXT::WorldTime *worldTime() const { return m_worldTime; }

public slots:
    void slot_worldTimeReady(const QT_EXT::WorldTime::CountryInfo &info);
    // ==== end of station local time

    // ==== Page shell, share text and status widgets (vantrelo_pageshell.cpp)
public:
    // The HTML shell every page of the program is wrapped in, with the
    // theme's colours and the program's font; "{BODY}" is left for the
    // caller.
    static QString pageTemplate();
    // pageTemplate() for the HTML views (MainWindowApi).
    QString pageShellTemplate() const override;
    // "I'm listening to ..." for the share actions; empty (after a notice)
    // when nothing plays.
    QString shareText();
    // The open streams as the menu of the main toolbar's "Stop All" button.
    void fillStreamMenu();
    // A stream's name as a menu entry (an "&" stays an "&").
    static QString streamMenuText(const QString &name);
    void updateScrobbleIndicator();
    void updateSleepTimerButton();
    void updateSleepTimerText();
    // The window's one pop-up notice (made on first use): a bold title above
    // the text, for a few seconds; a click on it reports its kind to
    // slot_popupWidgetClicked.
    void showNotice(const QString &title, const QString &text, int kind, QWidget *anchor = nullptr);
    static constexpr int NoticeMs = 4000;
    void logStreamError(AppStream *stream);
    int connectRetries(AppStream *stream) const;
    void countConnectRetry(AppStream *stream);
    void forgetConnectRetries(AppStream *stream);

private:
    QPointer<QPushButton> m_sleepTimerButton;
    PopupWidget *m_popupNotice = nullptr;
    // ==== end of page shell, share text and status widgets

    // ==== Stream switching and the station dialogs' slots (vantrelo_streamswitch.cpp)
public:
    // The station of the current stream for a station dialog
    // (MainWindowApi).
    AppStream *getCurrentStream(Preset &preset) override;
    // The Last.fm stream slot_StartRecordingLastFM records.
    void setLastFMStream(AppStream *stream);

public slots:
    void slot_PrevStream();
    void slot_NextStream();
    void slot_lblPrevStationMouseButtonLeft(QWidget *widget, QPoint pos);
    void slot_lblNextStationMouseButtonLeft(QWidget *widget, QPoint pos);
    // The working indicator cancelled: the connection still waiting ends.
    void slot_workingDlgCanceled();
    void slot_StartRecording();
    void slot_StartRecordingLastFM();
    // Every stream but the current one, asking first.
    void slot_stopOther();
    // Fills the preset from the current stream; null (preset untouched)
    // when none is current.
    AppStream *slot_GetCurrentStream(Preset &preset);

private:
    QPointer<AppStream> m_lastFMStream;
    // ==== end of stream switching

    // ==== Sleep timer and after-playback actions (vantrelo_sleep.cpp)
public:
    // The after-playback action and its countdown, ticked by the display
    // timer; made at construction.
    SystemShutdown *sleepTimer() const { return m_shutdown; }
    QPushButton *sleepTimerButton() const;
    // A finished schedule's end action runs this long after its stream
    // stopped.
    static constexpr int AfterScheduleDelaySeconds = 60;
    void armAfterPlaybackAction(int action);

public slots:
    // The recording stop menu's "Sleep timer...": the dialog, then the
    // chosen action and delay.
    void slot_menuSleeperAction();
    // The status-bar button: a menu with "Cancel".
    void slot_shutdownClicked();
    // The countdown ran out: every stream stops, then the action runs.
    void slot_shutdownStarted();
    void slot_minimizeToTray();

protected:
    // The modal steps, so that tests can answer them.
    virtual int runSleepTimerDialog(ShutdownDlg &dialog);
    virtual QAction *runSleepTimerMenu(QMenu &menu, const QPoint &globalPos);

private:
    void setupSleepTimer();
    void reportPowerActionFailure();
    // ==== end of sleep timer

    // ==== Station search: the dispatcher's road (vantrelo_search.cpp, vantrelo_stationsearch.cpp)
public:
    // The window's search dispatcher (made at construction).
    StationsAPI *stationsApi() const { return m_stationsApi; }
    // The stations of the last finished search, merged by id (the result
    // tabs of the browser show them once they are there).
    const QList<QSharedPointer<Preset>> &searchResults() const { return m_searchResults; }
    int searchMode() const { return m_searchMode; }
    QString searchTerm() const { return m_searchTerm; }
    // A structured station search (the search-by menu, the search boxes).
    void searchStations(const SearchQuery &query, bool force) override;
    // The search shortcuts; each ignores an empty text.
    void searchByTags(const QString &tags, bool shortPrefix) override;
    void searchByState(const QString &state, bool shortPrefix) override;
    // "country:" / "genre:" searches of a whole name; a station search by
    // its second field; a Shoutcast genre search.
    void searchByCountryName(const QString &country);
    void searchByGenreName(const QString &genre);
    void searchByStationQuery(const QString &text);
    void searchShoutcastByGenre(const QString &genre);
    // Stops the running station searches.
    void cancelSearch();

public slots:
    void slot_searchStarted(int mode, const QString &term);
    void slot_searchStarted(int mode);
    void slot_searchFinished(int mode);
    void slot_searchStatusText(const QString &text);

private:
    void createStationsApi();
    // The browser's search results (category 4) shown, once the browser is
    // there.
    void showSearchPanel();
    QList<QSharedPointer<Preset>> m_searchResults;
    int m_searchMode = 0;
    QString m_searchTerm;
    // ==== end of station search

    // ==== Search dialog (vantrelo_searchdialog.cpp)
public:
    // actionSearch opens the search dialog; made once at construction.
    // File menu and tool bar: Exit and Stop All.
    QMenu *searchGroupByMenu() override;

public slots:
    // The search dialog on the window's search history, modally: a clear
    // asked for empties the history, an address plays, else the text is
    // searched with the kind chosen.
    void slot_showSearch();
    // ==== end of search dialog

    // ==== Record button menus, play and record captions, busy indicator
    // (vantrelo_recordmenus.cpp)
public:
    // One entry of the recording menus: what its action does (kind) and,
    // for a duration entry, its length; "User defined" has 0 seconds. A
    // cancelled entry (the user cancelled its duration) starts nothing.
    struct RecordingMenuEntry
    {
        QAction *action = nullptr;
        int kind = 0;
        int seconds = 0;
        bool cancelled = false;
    };
    using RecordingMenuEntryPtr = QSharedPointer<RecordingMenuEntry>;

    // Builds the start menu of the record button (with its "Timed split" and
    // "Timed record" duration menus) and the stop menu; once.
    void createRecordingMenus();
    // Append an entry unless its action (not a separator) is listed already.
    void addStopMenuEntry(QAction *action, int kind, int seconds = 0);
    void addStartMenuEntry(QAction *action, int kind, int seconds = 0);
    void addTimedMenuEntry(QAction *action, int kind, int seconds = 0);
    // Looked up in the stop list, then the start list, then the timed list.
    RecordingMenuEntryPtr findRecordingMenuEntry(QAction *action) const;
    RecordingMenuEntryPtr findRecordingMenuEntryByKind(int kind) const;
    QMenu *startRecordingMenu() const { return m_startRecordingMenu; }
    QMenu *stopRecordingMenu() const { return m_stopRecordingMenu; }
    // The start menu's "Current song only" entry.
    QAction *currentSongOnlyAction() const;
    // A recording started from a menu entry: kind 1 a file per song, 2, 4
    // and 5 one file, 3 the current song only; false for an action without
    // entry or with a cancelled one.
    bool startRecording(AppStream *stream, bool interactive, bool splitPerTrack, QAction *action);

    // The record button's icon, menu and captions and the "Current song
    // only" entry for the stream (only the current stream shows).
    void updateStreamButtons(AppStream *stream);
    void updateRecordButtonText(AppStream *stream);
    void updateRecordButtonIcon(AppStream *stream);
    // The play button's caption: "Stop playing", else the station a start
    // would play (or "Start playing").
    void updatePlayButtonText();
    // Shows or hides the Cancel button; the cancel flag is cleared.
    void showBusyIndicator(bool visible);
    bool isCancelFlagSet() const { return m_cancelFlag; }
    const QList<int> &runningDownloads() const { return m_runningDownloads; }
    // Unique accelerators for the menu bar and "..." on the entries that
    // open a dialog or a folder; once, after the menus are built.
    void finishMenus();
    void applyMiniToolbarSetting();

public slots:
    void slot_startRecording(QAction *action);
    void slot_stopRecording(QAction *action);
    // The record command: a plain recording of the current stream (or its
    // stop), without a time limit.
    void slot_Record();
    void slot_TB_Record();
    void slot_timedRecord(QAction *action);
    void slot_timedSplit(QAction *action);
    void slot_Cancel();
    void slot_downloadStarted(int id, QWidget *panel);
    void slot_downloadFinished(int id, QWidget *panel);
    void slot_cancelDownload();

private:
    QAction *makeRecordingAction(const QString &text, const QString &statusTip, bool checkable);
    QMenu *makeDurationMenu(int kind);
    // The start after the entry or action has decided split and stop.
    bool beginRecording(AppStream *stream, bool interactive, bool splitPerTrack, bool stopAfterTrack);
    QList<RecordingMenuEntryPtr> m_stopMenuEntries;
    QList<RecordingMenuEntryPtr> m_startMenuEntries;
    QList<RecordingMenuEntryPtr> m_timedMenuEntries;
    QMenu *m_startRecordingMenu = nullptr;
    QMenu *m_stopRecordingMenu = nullptr;
    QAction *m_sleepTimerAction = nullptr;
    QList<int> m_runningDownloads;
    bool m_cancelFlag = false;
    // ==== end of record button menus
    // ==== Help window and Last.fm playlists (vantrelo_help.cpp)
public:
    // actionOnline_Help shows the help window; connected at construction.
    // The help window of the help command; null until it is first used.
    HelpDlg *helpWindow() const { return m_helpWindow; }
    BASS::LastFM *lastFM() const override { return m_lastFM; }

public slots:
    // One help window without parent on the online help page, made on first
    // use and shown again (without blocking) on every later use.
    void slot_onlineHelp();
    // ==== end of help window and Last.fm playlists

    // ==== Settings panel and the clean-up it starts (vantrelo_settings.cpp)
public:
    // actionSettings opens the settings panel; connected at construction.
    void setupSettingsPanel();
    // Hands the stored encoder options of the recording type to every open
    // stream, so the next recording uses them.
    void applyRecordingSettings();
    // The clean-up of old recordings it starts: vantrelo_cleanup.cpp.

public slots:
    // The settings command: the panel, modally, with its report connected.
    void slot_showSettingsPanel();
    // The panel's OK: the settings applied, then the restart offered when
    // one is needed, else "Settings applied".
    void slot_settingsChanged(bool restartNeeded);
    // The settings panel on its Services page, at the line of the key.
    void slot_showServiceSettings(const QString &key);

public:
    // A service address that is not set, said on the status bar; a click on
    // the text opens the Services page.
    void showMissingServiceAddress(const QString &key) override;

    // The values noted when the panel opens, against which its OK decides
    // on a restart, a clean-up and a new logo drawing.
    struct NotedSettings
    {
        QString proxy;
        bool sortQuickPresetMenu = false;
        bool quickPresetsAsMostPopular = false;
        bool showLogosFavList = false;
        bool showWeather = false;
        double miniPlayerOpacity = 0;
        int cleanUpOldRecordingsDays = 0;
        bool autoVolume = false;
        bool minimizeToTray = false;
    };
    void noteSettings();

private:
    NotedSettings m_notedSettings;

public:
    // ==== end of settings panel
    // ==== Favourites panel (vantrelo_favoritespanel.cpp)
public:
    // The favourites page: the station browser's Favorites category (null
    // while it is hidden or not made yet), which the "Favorites" action
    // shows.
    TreeFavoritesFrame *favoritesPanel() const;
    // The page of the Recently Played category; null while the user hid it
    // (or before the browser is built).
    TreeRecentFrame *recentPanel() const;
    // Shows the favourites category and loads its page.
    TreeFavoritesFrame *showFavoritesPanel();
    // ==== end of favourites panel

    // ==== Currently-playing frame (vantrelo_playingframe.cpp)
public:
    // The page of the browser's "Currently Playing" category, with the
    // station information of the playing stream; null while the category is
    // hidden.
    CurrentlyPlayingFrame *currentlyPlayingFrame() const;

public slots:
    // "Currently Playing" on the toolbar: shows that category.
    void slot_currentlyPlaying();

private:
    // Cleared and shown each started stream.
    void showStreamInPlayingFrame(AppStream *stream);
    // The station's logo, for the playing stream only.
    void setPlayingFrameLogo(AppStream *stream, const QPixmap &picture);
    // The station information marks the current stream's playing track: a
    // track list's entry, else the stream's song.
    void markPlayingTrack(AppStream *stream);
    // ==== end of currently-playing frame
    // ==== recordings panel and recording folders (vantrelo_recordingspanel.cpp)
public:
    // The "Recordings" category's page; null while it is hidden.
    TreeRecordingsFrame *recordingsPanel() const;
    // The panel shows the recordings folders again the next time it is
    // chosen (set when a recording ends).
    bool isRecordingsPanelStale() const { return m_recordingsStale; }

public slots:
    // Recordings menu: the conversion dialog (empty), the folders dialog
    // and the audio recordings folder in the file browser.
    void slot_convertFile();
    void slot_changeRecordingFolder();
    void slot_openRecordingFolder();

private:
    void setupRecordingsPanel();
    // The category switch's part for the Recordings page.
    void showRecordingsCategory(QWidget *panel, bool force);
    // When the audio recordings folder cannot be made or written to: the
    // folders dialog, proposing the default folders; true when accepted.
    bool askForRecordingFolder();
    bool m_recordingsStale = false;
    // ==== end of recordings panel and recording folders
    // ==== Favourites, quick presets and recent stations
    // (vantrelo_favorites.cpp, vantrelo_presets.cpp)
public:
    // Writes the favourites database and keeps the favourites index in
    // step; true when the database took the change. The preset gets its ids
    // and its external flag.
    bool addToFavorites(Preset &preset, bool add) override;
    bool addFavorite(Preset &preset) { return addToFavorites(preset, true); }
    bool removeFavorite(Preset &preset) { return addToFavorites(preset, false); }
    // The current station (checkPlaying: the selected station while the
    // current stream has no open channel) into the favourites.
    void addCurrentToFavorites(bool checkPlaying);
    void addToFavoritesPrompt(Preset &station, bool ask) override;
    void removeFromFavoritesPrompt(Preset &station) override;
    // The letter a favourite is grouped under in the favourites menu.
    virtual QChar groupLetter(const QString &name) const;
    // The "Favorites" and "Recently played" menus (in the Configure menu
    // until the tray menu is there), the favourites' "Group by" menu.
    QMenu *favoritesMenu() const { return m_favoritesMenu; }
    QMenu *recentMenu() const { return m_recentMenu; }
    QMenu *recentDayMenu(int day) const { return m_recentDayMenus.value(day); }
    QMenu *groupByFavoritesMenu() const override { return m_groupByFavoritesMenu; }
    QMenu *groupBySearchMenu() const { return m_groupBySearchMenu; }
    // Unchecks every entry of the menu, then checks the one whose data is
    // the code (a negative code: the entry without data).
    static void checkMenuActionByData(QMenu *menu, int code);
    // Numbered pop-ups (1 to 9) of the recent stations / the most played
    // favourites at a point; a chosen entry plays.
    void showRecentStationsPopup(const QPoint &globalPos);
    void showFavoriteStationsPopup(const QPoint &globalPos);
    // The recent menu is filled again when it is next shown.
    void markRecentMenuStale() { m_recentMenuFilled = false; }
    // Unique accelerators in the menu and in every sub-menu of it.
    static void setMenuAccelerators(QMenu *menu);
    // A station's name (50 characters) as an action's text and tips, its
    // logo (48 x 48) as the action's icon.
    static void setStationActionText(QAction *action, const Preset &preset);
    static void setStationActionIcon(QAction *action, const Preset &preset);
    // The resource path of a stream type's icon (flag: the large WMA one).
    static QString streamTypeIconPath(const QString &typeName, bool flag);

    // Quick presets: the play menu (data: the slot index) and the set menu
    // (data: the slot index).
    void createQuickPresetsMenu();
    void createSetPresetsMenu();
    void rebuildSetPresetsMenu() { createSetPresetsMenu(); }
    void markEmptyPresetAccelerators();
    static void truncateMenuText(QString &text);
    static void emptyPresetText(QString &text, int index);
    QMenu *quickPresetsMenu() const { return m_quickPresetsMenu; }
    // Null when the quick presets are the most played stations.
    QMenu *setPresetMenu();
    void pruneQuickPresetsMenu();
    bool isQuickPresetId(const QString &stationId) const;
    bool isQuickPreset(const Preset &preset) const;
    void emitPresetChanged(QAction *action);
    bool isQuickPresetsSorted() const { return m_quickPresetsSorted; }
    PresetsDlg *presetsDialog() const { return m_presetsDialog; }
    // True while the set-quick-preset menu is open.
    bool isPresetMenuOpen() const { return m_presetMenuOpen; }

signals:
    void signal_presetChanged(QAction *action);

public slots:
    void slot_addToFavs();
    void slot_removeFromFavs();
    void slot_addFavorite();
    void slot_Favorite(QAction *action);
    void slot_favsAboutToShow();
    void slot_treeFavsRemoveAll();
    void slot_recentAboutToShow();
    void slot_recentStationMenu(QAction *action);
    void slot_favoriteAdded(const Preset &preset);
    void slot_favoriteRemoved(const Preset &preset);
    void slot_groupByFavs(QAction *action);
    void slot_groupBySearch(QAction *action);
    void slot_presetButtonTriggered();
    void slot_presetSetActionTriggered(QAction *action);
    void slot_presetPlayActionTriggered(QAction *action);
    void slot_presetChanged(QAction *action);
    void slot_sortQuickPresetMenu();
    void slot_editPresets();
    void slot_presetsDlgAccepted();
    void slot_editToolbarStations();
    void slot_setPresetMenuShow();
    void slot_setPresetMenuHide();

private:
    void setupFavoriteMenus();
    void setupPresetMenus();
    // 1 stored, 0 the database refused, -1 already a favourite.
    int storeFavorite(Preset &preset, bool add);
    QAction *makeFavoriteMenuAction(const Preset &preset, QObject *parent);
    QMenu *favoritesLetterMenu(QChar letter, bool create);
    // The station the preset actions act on: the playing one, else the
    // selected one; empty when there is none.
    Preset currentPresetStation() const;
    QMenu *m_favoritesMenu = nullptr;
    QMap<QChar, QMenu *> m_favoritesLetterMenus;
    QMenu *m_recentMenu = nullptr;
    QMap<int, QMenu *> m_recentDayMenus;
    QDate m_recentMenuDate;
    bool m_recentMenuFilled = false;
    QMenu *m_groupByMenu = nullptr;
    QMenu *m_groupByFavoritesMenu = nullptr;
    QMenu *m_groupBySearchMenu = nullptr;
    QMenu *m_quickPresetsMenu = nullptr;
    QMenu *m_setPresetsMenu = nullptr;
    QAction *m_setPresetsMenuEntry = nullptr;
    QAction *m_editToolbarStationsAction = nullptr;
    PresetsDlg *m_presetsDialog = nullptr;
    bool m_quickPresetsSorted = false;
    bool m_presetMenuOpen = false;
    // ==== end of favourites, quick presets and recent stations

    // ==== Station browser and navigation (vantrelo_navigation.cpp)
public:
    // The station browser: the category list, the pages and the library;
    // made with the window, its pages made by the deferred start-up.
    TreeTabsFrame *treeTabsFrame() const { return m_treeTabsFrame; }
    // Shows the page of a category and returns its page index (-1: no such
    // page); flag is the panel-switch flag while the switch runs (a set
    // flag makes the page load again).
    int showPanel(int category, bool flag = false);
    // The categories shown, each once, the most recent last; Back walks it.
    const QList<int> &panelHistory() const { return m_panelHistory; }
    uint currentCategory() const { return m_currentCategory; }
    // The wrapper and the page of a category (null when it has none).
    TreeWrapper *categoryWrapper(int category) const;
    QWidget *categoryPanel(int category) const;
    bool isPlayingStation(const QString &stationId) const;
    bool isPreset(const QString &stationId) const { return isPresetStation(stationId); }
    bool isNotFavorite(const QString &stationId) const { return !isFavoriteStation(stationId); }
    // The Websites page brought to the front at one of its pages (0 web
    // search, 1 video search, 6 TuneIn); null without it.
    QWidget *showWebsitesPage(int page);
    void openInWebsitesPanel(const QString &url);
    // With toggle and the category shown: back to the one shown before;
    // otherwise the category shown (13 music, 8 lyrics).
    void toggleArtistInfo(bool toggle);
    void toggleLyrics(bool toggle);
    bool isGooglePageShown() const;
    bool isMusicShown() const;
    // The favourite controls for a stream (null: the current one) or a
    // station: "Add" off for a favourite, "Remove" off for any other.
    void updateFavoriteButtons(AppStream *stream = nullptr);
    void updateFavoriteButtonsForStation(const QString &stationId);
    // hasStation: a station is concerned (false for nothing playing, a file
    // or a track list), without which there is nothing to remove.
    void setFavoriteButtons(bool isFavorite, bool hasStation = true);
    // An edited station: into its favourite (saved), then through the
    // station lists (all redrawn with clearSelection, else that station).
    void updateStationEntry(Preset *station, bool clearSelection);
    // The station's current stream kept in the list's record (saved).
    void storeCurrentStream(Presets *list, Preset *station);
    void lastPlayed(const QString &stationId, QDateTime &when) const { recentLastPlayed(stationId, when); }
    // A question that answers itself with the default button after the
    // time-out (below 1000: seconds, else milliseconds).
    int timedQuestion(const QString &text, int timeout, bool withCancel, int defaultButton);
    // Local help: "Ondavia.pdf" of the help folder; else the help window.
    void showHelp(bool local);
    // The station-list colours to every station view of the browser.
    void applyStationListColors(const ColorSet &colors);
    bool isEnglish() const { return isEnglishLanguage(); }
    QString appCountry() const;
    QString productText() const;
    static FavoriteStations *favoriteStations2() { return favoriteStations(); }
    QStatusBar *statusBarWidget() const { return statusBar(); }
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }

public slots:
    // The clear command of a category: the station history (9) and the
    // bookmarks (15) after a question, a category's station tree at once.
    void slot_treeTabsFrameClearContents(uint category);
    void slot_treeLibraryMouseButtonLeft(QWidget *widget, const QPoint &pos);
    void slot_treeStationsSelectionChanged(QTreeWidgetItem *item, uint value, bool flag);
    // A row of the library's open streams: with Ctrl its stream stops
    // (asking first), else it becomes the current stream.
    void slot_treeLibrarySelectionChanged(QTreeWidgetItem *item, uint value, bool flag);
    void slot_groupStationsByStreamType();
    void slot_refreshFromServer();
    void slot_refreshFavsFinished();
    void slot_refreshExcludeListFinished();
    // A finished download of the window's own HTTP client that it still
    // knows: its answer in the information box.
    void slot_downloadURLFinished(int id, bool error);
    // The window's own HTTP client (its site posts and downloads).
    QT_EXT::QHttpExt *httpClient() const { return m_http; }
    // The browser reports the category it shows.
    void slot_treeTabsFrameSelectionChanged(uint category, bool force);
    void slot_treeMenuActive(bool active) { m_treeMenuActive = active; }
    // Return in a search box: the focus goes to the current page.
    void slot_searchReturnPressed();

private:
    void createBrowser();
    void createBrowserPanels();
    void focusCurrentPanel();
    void refreshFinished(int kind);
    TreeTabsFrame *m_treeTabsFrame = nullptr;
    // Running refreshes by kind (10 favourites, 1000 exclusion list).
    QMap<int, LumetraAPI *> m_refreshClients;
    // The category toggleArtistInfo and toggleLyrics go back to.
    int m_toggledFromCategory = -1;
    QList<int> m_panelHistory;
    uint m_currentCategory = 0;
    int m_panelSwitchFlag = 0;
    bool m_changingCategory = false;
    bool m_treeMenuActive = false;
    bool m_browserPanelsMade = false;
    // ==== end of station browser and navigation

    // ==== Browse panel (vantrelo_browse.cpp)
public:
    // The Browse panel (category 4) where station searches end: the
    // category list's page (null before the pages are made or while the
    // category is hidden).
    TreeQuickSearchFrame *browsePanel() const;
    // Shows the Browse panel.
    void showBrowsePanel();
    void openEncyclopediaArticle(const QString &text) override;
    // The encyclopedia's article on a text in the interface language.
    QString encyclopediaArticleUrl(const QString &text) const;
    // Set while a random station is asked for; its answer plays it.
    void setRandomStationRequested(bool on) { m_randomStationRequested = on; }
    bool isRandomStationRequested() const { return m_randomStationRequested; }

public slots:
    void slot_searchResultsPanel();
    void slot_showQuickSearch();
    // The browser's panel commands: refresh the page shown, the Music page
    // and back, the lyrics category (no page of its own), the Favorites
    // page.
    void slot_Refresh();
    void slot_artistInfo();
    void slot_showLyrics();
    void slot_showFavorites();
    void slot_Library() {}
    void slot_searchGo();
    void slot_cbSearchIndexChanged(const QString &text);
    void slot_searchMenuTriggered(QAction *action);
    void slot_stationFound(const BASS::Station *station);
    void slot_lumetraAPI_requestFinished(int id, bool error);
    void slot_showMiniPanel();
    // Lyrics found for the current stream's song.
    void slot_lyricsFound(const QString &text);
    // A track of a Last.fm list chosen: the stream playing a track list
    // stops (with fade) and the track goes to the window as its event.
    void slot_trackActivated(const LastFMTracks::Track *track);

private:
    void setupBrowsePanel();
    // The Browse page once the category list made it: its search box as the
    // settings say.
    void setupBrowsePanelPage();
    bool m_randomStationRequested = false;
    // ==== end of Browse panel

    // ==== Featured pages and the playing list (vantrelo_featured.cpp)
public:
    // The featured page with random stations for (value, kind), loaded anew.
    void showFeaturedSearch(const QString &text, const QString &kind) override;
    void showSimilarStations() override;
    void showPopularStations() override;
    void selectNextStream() override;
    void selectPreviousStream() override;
    void showRecentStationMenu(const QString &stationId, const QPoint &globalPos) override;

public slots:
    void slot_searchAddFavorite(Preset *preset);
    void slot_searchRemoveFavorite(Preset *preset);
    void slot_streamUpdated(const Preset *preset);
    // ==== end of featured pages and the playing list

    // ==== Schedules (vantrelo_schedules.cpp)
public:
    QTimer *scheduleTimer() const { return m_scheduleTimer; }

public slots:
    // Every 10000 ms: hands a due schedule to the window.
    void slot_scheduleTimerUpdate();
    // 60 s after a stream stopped: the fired schedules may fire again.
    void slot_resetSchedules();

private:
    // The repeating 10 s timer of the deferred start-up.
    void startScheduleTimer();
    // A warning naming the stored schedules that can never be due (no
    // readable start date or time); nothing when there are none.
    void reportSchedulesWithoutStart();
    QTimer *m_scheduleTimer = nullptr;
    // ==== end of schedules

    // ==== schedule views (vantrelo_scheduleviews.cpp)
public:
    // actionEditSchedules opens the list of every schedule; connected at
    // construction.
    // The schedule list dialog on the station's schedules (nothing when it
    // has none); after OK the station's mark follows the list.
    void showStationSchedules(const Preset &station) override;
    void editStationSchedules(const Preset &station) override;
    // Removes (remove) or adds the schedules, marks their stations as the
    // list now has them, saves the list and fills the Schedules page again.
    void addOrRemoveSchedules(const QList<Schedule *> &schedules, bool remove) override;
    // Each schedule's station marked in every station list while the
    // schedule list still has a schedule for it, else unmarked.
    void markScheduledStations(const QList<Schedule *> &schedules);
    // The Schedules page (when shown in the browser) with every schedule.
    void fillSchedulesPanel();

public slots:
    void slot_editSchedules();
    // ==== end of schedule views

    // ==== Wish lists and track actions (vantrelo_wishlist.cpp)
public:
    // The bookmarks service client (its address from "BookmarksServiceUrl")
    // and the form's "Bookmark Song"; made once at construction.
    void setupWishLists();
    // The Bookmarks category's page; null while it is hidden or not made.
    TreeWishListFrame *wishListPanel() const;
    // The bookmarked tracks by track id (read at start-up) and videos by id.
    TrackWishList trackWishList() override { return m_trackWishList; }
    VideoWishList videoWishList() override { return m_videoWishList; }
    bool isTrackInWishList(const BASS::TrackInfo &track) override;
    bool isVideoInWishList(const QString &videoId) override;
    void addTrackToWishList(const BASS::TrackInfo &track) override;
    // The playing stream's track into the bookmarks; false without a stream
    // or an artist.
    bool addNowPlayingToWishList();
    void addVideoRecord(const Video &video);
    void removeVideoFromWishList(const QString &videoId) override;
    void storeVideoTitle(const Video &video) override;
    void syncHistoryWishFlag(const BASS::TrackInfo &track);
    // "Bookmark Song" (and the taskbar's bookmark button) together.
    void setBookmarkEnabled(bool on);
    void addAudioBookmarkOnline(const BASS::TrackInfo *track);
    void removeAudioBookmarkOnline(const BASS::TrackInfo *track);
    // The track wish list read again from the database (start-up).
    void loadTrackWishList();
    // The Bookmarks category shown: both lists handed to it once (again and
    // from the database with force).
    void loadWishListPanel(bool force);
    // Both wish lists emptied, in the database too, and the page told.
    void clearWishLists();
    // The playing stream's track record (no artist: empty).
    BASS::TrackInfo nowPlayingTrack() const;
    // The stream's track record for the song it plays: a new song gets a new
    // record (its picture the station's logo file); the same song keeps the
    // one it has, with what the cover display gave it.
    static const BASS::TrackInfo &streamTrack(AppStream *stream);
    // The file of a station's logo on this computer (its own location, or
    // the logos folder's or the downloaded copy of it); empty when there is
    // none.
    static QString stationLogoFile(const BASS::Station &station);
    // Plays the whole track wish list.
    void playWishList() override;

    // The track and video commands of the pages. The map of the recordings
    // pages goes the same way as the hash.
    void showInTrackPanel(const QHash<QString, QSharedPointer<BASS::TrackInfo>> &tracks, int position,
                          bool asVideo) override;
    void showInTrackPanel(const QMap<QString, QSharedPointer<BASS::TrackInfo>> &tracks, int first,
                          int second) override;
    void showArtistTracks(const QString &artist) override;
    void showArtistAlbums(const QString &artist) override;
    int importTrackList(const QString &text) override;
    void playOnDemand(const QString &text, int kind) override;
    void playYouTubeUrl(const QString &videoId, int kind) override;
    void searchYouTubeForTrack(const BASS::TrackInfo *track, int kind) override;
    void searchGoogle(const QString &text, bool show) override;
    void searchGoogleForTrack(const BASS::TrackInfo *track, bool show) override;
    // The track's name, or "artist - title" of the current stream's song.
    QString trackSearchText(const BASS::TrackInfo *track) const;
    void refreshCurrentPanel() override { slot_Refresh(); }

public slots:
    void slot_addToWishList(const TrackInfo *track);
    void slot_updateWishList(const TrackInfo *track);
    void slot_removeFromWishList(const TrackInfo *track);
    void slot_addToWishList(const Video *video);
    void slot_updateWishList(const Video *video);
    void slot_removeFromWishList(const Video *video);
    void slot_addNowPlayingToWishList();
    void slot_trackFinished(const QString &id, const QString &errorText);
    void slot_downloadVideo(const QString &videoId);
    void slot_DownloadCoverArt(int unused);
    void slot_trackAction(QAction *action);
    void slot_NextTrack();
    void slot_PurchaseTrack();

private:
    TrackWishList m_trackWishList;
    VideoWishList m_videoWishList;
    bool m_videoWishListLoaded = false;
    // ==== end of wish lists and track actions

    // ==== Clean-up of old recordings, local caches, restore (vantrelo_cleanup.cpp)
public:
    // The clean-up worker and the commands of this block; at construction.
    void setupCleanUp();
    // Whether a clean-up of old recordings runs; start one (announce: its
    // count is reported at the end; a run already active is stopped
    // instead; days of 0 or less start nothing); stop one (force: wait for
    // its end, else at most 2000 ms).
    bool isCleanUpRunning() const override;
    void startCleanUp(bool announce) override;
    void stopCleanUp(bool force) override;
    // The display tick's hourly look at whether a clean-up is due.
    void lookForDueCleanUp();
    // Deletes the station service's stored replies (not the exclusion
    // rules) and empties the web cache; returns the files deleted.
    int clearLocalCache(bool report);
    // The bookmarks backup dialog in restore mode (the download), modally:
    // what Restore runs.
    void showBackupDialog();
    // The recordings clean-up dialog, modal over parent (the window when
    // none), deleted when it closes.
    void showRecordingsCleanUp(QWidget *parent) override;
    CleanupRecordings *cleanupRecordings() const { return m_cleanupRecordings; }
    QLabel *cleanUpLabel() const { return m_cleanUpLabel; }

public slots:
    void slot_cleanUpOldRecordings();
    void slot_cleanUpLinkClicked(const QString &link);
    void slot_cleanupRecsFinished(int count, bool announce);
    void slot_cleanUpRecordingFolder();
    void slot_clearLocalCache();
    void slot_clearCache();
    void slot_restoreSettingsFile();
    // The bookmarks backup dialog, to back up or to restore the user's
    // bookmarks with the bookmarks service.
    void slot_Backup();
    void slot_Restore();

private:
    QLabel *m_cleanUpLabel = nullptr;
    int m_cleanUpTicks = 0;
    // ==== end of clean-up of old recordings, local caches, restore

    // ==== the backup of the user's data (vantrelo_stationbackup.cpp)
public:
    // The online step (with "BackupOnline") and then the copy in the backup
    // folder. With report the outcome is shown: "Settings file backed up."
    // only when an archive was made and nothing failed. False after
    // reporting, true otherwise.
    bool backupSettingsFile(bool report);
    // Created on the first backup; null before.
    UploadFile *backupWorker() const { return m_backupWorker; }
    // "Restore settings file": the archive a backup made (the backup
    // folder's, or one the user picks) put in place, then the restart that
    // reads it. False when nothing was restored.
    bool restoreSettingsArchive();

public slots:
    void slot_backupSettingsFile();

private:
    UploadFile *ensureBackupWorker();
    UploadFile *m_backupWorker = nullptr;
    // ==== end of the backup of the user's data

    // ==== station import and export, the connection log (vantrelo_stationimport.cpp)
public:
    // Import..., Export..., "Import favorites", "Export favorites" and
    // "Connect Log"; connected at construction.
    // Takes the stations into the favourites; the number added. Stops at
    // the Cancel command.
    int importStations(const QList<Preset> &stations, bool showMessage);
    void importStations(const QList<QSharedPointer<Preset>> &stations, bool report) override;
    void importFavoritesDatabase(const QString &path, bool showMessage);
    void importPresets(const QString &path, bool showMessage);
    void importSchedules(const QString &path, bool showMessage);
    // A database or playlist file dropped on the window: kept, then offered
    // half a second later.
    void importDroppedFile(const QString &path);
    // The stations of the browser panel shown (the records stay the panels').
    void currentPanelStations(QList<QSharedPointer<Preset>> &list) override;
    // The tracks that played, oldest first (filled by the track history).
    QList<QSharedPointer<BASS::TrackInfo>> &trackHistoryList() { return m_trackHistoryList; }
    // The Connect Log while it is open.
    ConnectLogDlg *connectLogWindow() const { return m_logWindow; }

public slots:
    void slot_importFavorites();
    // Stations dropped on a favourites folder: each favourite among them
    // moves to that folder (saved at once); the others are left alone.
    void slot_dropFolder(const QStringList &stationIds, const QString &folder);
    void slot_importStations();
    void slot_importPlaylist();
    void slot_exportFavorites();
    void slot_exportTrackHistory();
    void slot_ConnectLog();

private:
    QString m_droppedFile;
    QList<QSharedPointer<BASS::TrackInfo>> m_trackHistoryList;
    // ==== end of station import and export

    // ==== Station reports, suggestions, new stations, sharing and liking
    // (vantrelo_stationreports.cpp)
public:
    // What the station service's editing dialog reports when it closes.
    struct AddStationOutcome
    {
        bool changedOnline = false;
        bool deletedOnline = false;
        bool addedOnline = false;
        bool logoUploaded = false;
        Preset preset;
    };
    // The station menus' and the Help menu's actions; connected at construction.
    // "Ondavia 1.85", with " (country)" when the program has a country.
    QString reportSourceText() const { return productText(); }
    // The form fields of a failed-station report and of a suggestion.
    QMap<QString, QString> failedStationForm(const Preset &station) const;
    QMap<QString, QString> suggestionForm(const Preset &station) const;
    // The share pages with the text, percent-encoded (empty: no page set up).
    QString facebookShareAddress(const QString &text) const;
    QString twitterShareAddress(const QString &text) const;
    void reportFailedStation(Preset *station);
    void likeStationId(const QString &stationId);
    // The posts to the makers' site still waiting for an answer.
    int pendingSitePosts() const { return m_sitePosts.size(); }

public slots:
    void slot_reportFailedStation();
    void slot_suggestNewStation();
    void slot_addComment();
    void slot_addNewStation();
    void slot_shareFacebook();
    void slot_shareTwitter();
    void slot_shareLike();
    void slot_httpExtReady(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_AddStationDlg_Accepted(const AddStationOutcome &outcome);

private:
    // A post to the makers' site; the thanks are shown once the site says OK.
    struct SitePost
    {
        QString thanks;
        QTimer *timer = nullptr;
    };
    void postToStationSite(const QString &address, const QMap<QString, QString> &fields, const QString &thanks);
    void sitePostTimedOut(int id);
    QMap<int, SitePost> m_sitePosts;
    // The client reports a finished request on two signals: the answer of
    // the last one handled, so that it is handled once.
    int m_lastHttpAnswer = 0;
    // ==== end of station reports, suggestions, sharing and liking

    // ==== the mini player and its options (vantrelo_miniplayer.cpp)
public:
    void setupMiniPlayer();
    // The mini player in place of the main window.
    void showMiniPlayer();
    // A drop on the mini player: a station it carries plays; anything else
    // is taken as a drop on the window.
    void slot_miniPlayerDrop(QDropEvent *event);
    void toggleMiniPanelOrientation() override;
    void updateStreamDisplay(AppStream *stream);
    // The mini player's title: the window's, marked "(Mini)".
    void showMiniPlayerTitle();
    MiniPanel *miniPanel() const { return m_miniPanel; }
    void setMiniPlayerVolume(int volume) override;
    void toggleVolumeMute() override;
    void showQuickPresetsMenu(const QPoint &globalPos) override;
    void restoreFromMiniPlayer() override;
    // After the settings dialog: the mini player's bars shown or hidden, and
    // a mini player with an outdated opacity dropped (the next one takes
    // the new value).
    void applyMiniPlayerSettings();
public slots:
    void slot_miniPanel();
    void slot_alwaysOnTop();
    void slot_setSpectrumBars();
    void slot_configureLiveMessengerString();
private:
    // Gives the mini player the volume and mute state of the engine.
    void showMiniVolume();
    // ==== end of the mini player

    // ==== Tray icon and its menu, open-streams menu (vantrelo_tray.cpp),
    // ==== restoring the window (vantrelo_restore.cpp)
public:
    // Builds, or builds again, the tray icon and its menu; the old actions
    // and menus go, "Minimize to tray" stays.
    void createTray();
    // The tray icon shown or hidden with "Minimize to system tray".
    void showTrayIconFor(bool minimizeToTray);
    // Kind 1 to 4 (any other value: the look of kind 1).
    void setTrayIconKind(int kind);
    void updateTrayIcon(AppStream *stream);
    void updateTrayToolTip(AppStream *stream);
    // Opens the tray menu at the point; returns when it closes.
    void showTrayMenu(const QPoint &globalPos, bool forMiniPlayer);
    // False when only the mini player came forward, true for the window.
    bool restoreMainWindow();
    // Lays the window's panels out again (the offsets say how far the
    // window grew or its client area moved; (1, 1) asks for a fresh
    // layout) and keeps the client area as the reference rectangle.
    virtual void adjustLayout(int dx, int dy);
    const QRect &layoutRect() const { return m_layoutRect; }
    QMenu *chooseTrayIconMenu() const { return m_chooseTrayIconMenu; }
    // A stream as a key that outlives it: the key names the stream only
    // while the registry still holds it.
    static quint64 streamKey(const AppStream *stream);
    AppStream *streamForKey(quint64 key, bool openOnly) const;

public slots:
    void slot_popupMenu();
    void slot_stopAllMenu(QAction *action);
    void slot_chooseTrayIcon(QAction *action);
    void slot_popupActivated(AppStream *stream, QSystemTrayIcon::ActivationReason reason);
    // The tray icon's own signals and entries.
    void slot_iconActivated(QSystemTrayIcon::ActivationReason reason);
    void slot_messageClicked();
    void slot_doExit();
    // "Minimize to system tray": the setting toggled, the icon shown (made
    // when there is none) or hidden.
    void slot_minimizeToSystemTray();
    // The stream that was current before a select-later stream took its
    // place comes back, when it is still open.
    void slot_selectStream();
    // The font dialog for the program's font; with Ctrl held, the question
    // whether to go back to the system's font.
    void slot_changeAppFont();
    // Display options, each toggling its setting: new-track notices, the
    // cover art scaled to its label, the now-playing text for the messenger.
    void slot_showNewTrackMessage();
    void slot_stretchCoverArt();
    void slot_sendToLiveMessenger();

public:
    // The program's font on the browser's pages, its category list, the
    // toolbars, the menus of the menu bar and the menu bar itself.
    void applyFontToChildren(const QFont &font);
    // The tray menu opened from the mini player: its "Restore" brings the
    // main window back.
    void showMiniPlayerTrayMenu(const QPoint &globalPos) override;
    // Minimising goes to the tray: the tray icon shows and the setting is on.
    bool isMinimizeToTrayActive() const override;
    // The mini player was minimised to the tray: the next display tick
    // hides both windows.
    void miniPlayerMinimizedToTray() override;
    // The window was minimised to the tray: it and the mini player go at
    // the next display tick, and a mini player that was showing comes back
    // 1000 ms after the minimise.
    void minimizedToTray();
    // The display tick's part: the windows hidden once a minimise asked.
    void hideIfMinimizedToTray();
    bool isHidePending() const { return m_hidePending; }
    // The display tick's part: the mini player shown since the last tick
    // gets the focus.
    void activateShownMiniPlayer();
    // A station's logo arrived: the favourites lists show it.
    void updateFavoritesLogo(const QString &stationId);

private:
    bool m_hidePending = false;
    bool m_miniShownPending = false;
    bool m_miniReturnPending = false;
    quint64 m_selectLaterKey = 0;
    void runOpenStreamsMenu(int x, int y);
    void showPendingTrayNotice();
    // "Tray icon not supported...", once per settings profile.
    void showTrayNotice();
    // The tray icon is on the desktop: hiding the window to it leaves a way back.
    bool isTrayIconShown() const;
    bool m_trayNoticePending = false;
    // The mini player's window, null until it is made.
    QWidget *miniPlayerWindow() const;
    int m_trayIconKind = 1;
    QList<QAction *> m_trayActions;
    QAction *m_trayBookmarkAction = nullptr;
    QAction *m_trayStopAction = nullptr;
    QAction *m_trayRecordAction = nullptr;
    QAction *m_trayNextAction = nullptr;
    QAction *m_trayRestoreAction = nullptr;
    QAction *m_trayAddFavoriteAction = nullptr;
    QAction *m_trayRemoveFavoriteAction = nullptr;
    QAction *m_trayExitAction = nullptr;
    QMenu *m_chooseTrayIconMenu = nullptr;
    QAction *m_minimizeToTrayAction = nullptr;
    bool m_trayMenuForMiniPlayer = false;
    bool m_layoutPending = false;
    QRect m_layoutRect;
    // ==== end of tray icon, open-streams menu and restore

    // ==== New-version check, taskbar buttons, hot keys and the rest of the
    // ==== deferred start-up (vantrelo_version.cpp)
public:
    // Runs a modal dialog; tests answer it instead (returns the result).
    using DialogRunner = std::function<int(QDialog &dialog)>;
    // Runs a function after a delay (QTimer::singleShot unless tests put
    // their own in).
    using DelayRunner = std::function<void(int ms, std::function<void()> run)>;

    static constexpr int MenuHotkeyId = 106;
    static constexpr int StreamHotkeyId = 101;
    // The media keys grabbed for the whole desktop where no desktop takes
    // them for its media controls (ids of runHotKeyAction).
    static constexpr int MediaNextHotkeyId = 110;
    static constexpr int MediaPreviousHotkeyId = 111;
    static constexpr int MediaStopHotkeyId = 112;
    static constexpr int MediaPlayHotkeyId = 113;
    // The ids of the media keys this window grabbed.
    const QList<int> &grabbedMediaKeys() const { return m_mediaKeyIds; }
    static constexpr int VersionNoticeKind = 1;

    const QList<int> &registeredHotKeys() const { return m_hotKeyIds; }
    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }
    void setDelayRunner(DelayRunner runner) { m_delayRunner = std::move(runner); }

    void checkNewVersion(bool manual);
    void registerHotKeys();
    void unregisterHotKeys();
    // The taskbar buttons and overlay for the current state.
    void updateTaskBar();
    // The text the new-version dialog shows: the version (escaped) and the
    // page's notes.
    static QString newVersionInfo(const QString &version, const QString &notes);

public slots:
    void slot_CheckNewVersion();
    void slot_newVersion(const QString &version, const QString &notes, bool manual);
    // A click on the pop-up notice: the version notice (kind 1) runs the
    // check the user would ask for; other kinds do nothing.
    void slot_popupWidgetClicked(int number);
    void slot_hotKeyActivated(qulonglong window, int id);
    // The taskbar buttons and overlay brought in line with the state.
    void slot_updateTaskBarWinButtons();

public:
    // The window's taskbar entry exists (its first show): the taskbar layer
    // is tied to it and the buttons are added where the desktop has them.
    void tieTaskBar();
    TaskBarWinApp *taskBar() const { return m_taskBar; }

protected:
    // Whether the window's tray icon is in a tray: without a tray host the
    // icon is made but never seen (tests stand one in).
    virtual bool hasTrayIcon() const;

private:
    void createVersionServices();
    void runDelayed(int ms, std::function<void()> run);
    // The search that finished before the browser's pages existed.
    void showPendingSearch();
    int runDialog(QDialog &dialog);

    QList<int> m_hotKeyIds;
    DialogRunner m_dialogRunner;
    DelayRunner m_delayRunner;
    int m_pendingSearchMode = -1;
    bool m_taskBarTied = false;
    // ==== end of new-version check, taskbar buttons, hot keys

    // ==== Options, switches, equaliser, colours, data folder (vantrelo_options.cpp)
public:
    // A menu switch bound to one boolean setting: the action (object name),
    // the setting's read and toggle, whether the action shows the state,
    // and what else a switch does.
    struct OptionSwitch
    {
        const char *action;
        bool (AppSettings::*get)() const;
        bool (AppSettings::*toggle)();
        bool checks;
        std::function<void(Vantrelo &, bool)> effect;
    };
    static const QList<OptionSwitch> &optionSwitches();
    void setupOptions();
    // The switches the settings panel also sets show the stored values.
    void showStoredOptionTicks();
    // The View menu's switches of what the lists and the panel show.
    void addViewSwitches();
    // Station lists follow the mouse with their tips; the rest at a restart.
    void setStationTips(bool on);
    void runOptionSwitch(int row);
    // The track line scrolls (or stands still).
    void setTrackScrolling(bool on);
    // Stores the recording format and ticks exactly its entry.
    void setRecordingType(int type);
    // A folder a file can be made in (a probe file is made and removed).
    static bool isWritableFolder(const QString &folder);
    // The equaliser dialog of the menu's manual entry while it is open.
    BASS::EqualizerDlg *equalizerDialog() const { return m_equalizerDialog; }
    // Stores and applies the colours a confirmed colour dialog holds.
    void applyColorChoice(ColorBars &dialog);

public slots:
    void slot_toggleSaveHistory();
    void slot_recordToRAW();
    void slot_recordToMP3();
    void slot_recordToWMA();
    void slot_recordToAAC();
    void slot_recordToOGG();
    void slot_showNewTrackMessageHorizontally();
    void slot_equalizerValuesChanged();
    void slot_equalizerPresetChanging(QString name, QString values);
    void slot_equalizerPresetChanged(QString name, QString &values);
    void slot_equalizerEnabled(bool on);
    void slot_dynamicBoostClicked();
    void slot_DynamicBoost();
    void slot_normalizeVolume();
    void slot_Colors();
    void slot_resetDataFolder();
    // A folder that cannot be written to is refused; nothing moves.
    void slot_changeDataFolder();
    void slot_openDataFolder();
    void slot_MulitpleStreams();
    void slot_showFavoritesStationPanel();
    void slot_stationPanelOrientation();
    void slot_Themes(QAction *action);
    // A column of one station tree resized or moved: every other one
    // follows (the Last.fm list keeps its own), and the display timer keeps
    // the new columns (updateStationTrees).
    void slot_treeStationsColumnResized(QTreeWidget *tree, int column, int oldSize, int newSize);
    void slot_treeStationsColumnMoved(QTreeWidget *tree, int column, int oldIndex, int newIndex);
    // After a column change: every station tree's header is stored for the
    // next start; clears the columns-changed flag.
    void updateStationTrees();
    bool areColumnsChanged() const { return m_columnsChanged; }
    // Ctrl+click on the station logo: the logo fetched again.
    void slot_mouseButtonControlLeft(QWidget *sender, const QPoint &pos);

private:
    // A checkable entry of the menu with its object name and status tip.
    static QAction *addSwitchAction(QMenu *menu, const QString &name, const QString &text, const QString &tip,
                                    bool checked);
    void runEqualizerDialog();
    void applyEqualizerState(bool on);
    BASS::EqualizerDlg *m_equalizerDialog = nullptr;
    // ==== end of options, switches, equaliser, colours, data folder

    // ==== Commands, languages and the about box (vantrelo_commands.cpp)
public:
    // From the favourites, or a random station of the station service.
    int playRandomStation(bool fromFavorites);
    // The View menu's "Language" menu, built from the languages folder.
    virtual void createLanguageMenu();
    QMenu *languageMenu() const { return m_languageMenu; }
    // Inverts "ShowLogosFavList" and redraws the favourites with it.
    void toggleFavoriteLogos();
    // The favourites views drawn again with the stored logo setting.
    void reloadFavoriteLogos();
    // Top or Bottom checked as "ShowMainPanelBottom" says (vantrelo_wiring.cpp).
    void updateControlPanelChecks();

public slots:
    void slot_About();
    void slot_Folders();
    // The schedule list (this desktop has no task scheduler of its own).
    void slot_taskScheduler();
    void slot_randomStation();
    void slot_randomStation(QAction *action);
    void slot_langMenu(QAction *action);
    void slot_Lang();
    void slot_controlpanelTop();
    void slot_controlpanelBottom();
    void slot_restartApp();
    void slot_localHelp();
    void slot_Website();
    // A key clicked on the keyboard help page: its row of the key table.
    void slot_helpKeyChosen(int key, int modifiers);

private:
    QMenu *m_languageMenu = nullptr;
    QStringList m_languageFiles;
    // ==== end of commands, languages and the about box

    // ==== Toolbars and station buttons (vantrelo_toolbars.cpp)
public:
    // The toolbar that takes a station dropped at the event's position, or
    // null when the drop is not on a toolbar or was a button moved within
    // its own toolbar (the move is then carried out here).
    virtual QToolBar *toolbarAt(QDropEvent *event);
    // Puts the station on the toolbar as a button and into the toolbar
    // presets; false when nothing was added (a duplicate with the check on).
    bool addToolbarStation(QToolBar *toolbar, const Preset &station, bool checkDuplicate);
    // The toolbar manager with the main toolbar, the saved layout and the
    // station buttons (run once by the constructor).
    void setupToolbars();
    QT_EXT::QtToolBarManager *toolBarManager() const { return m_toolBarManager; }
    // The most played favourites on the main toolbar (with the setting on),
    // and the toolbar presets' buttons.
    void addTopStationButtons();
    void addStationButtons();
    // Takes the top station buttons (topOnly) or the toolbar presets'
    // buttons off every toolbar.
    void removeStationButtons(bool topOnly);
    // The toolbar dialog; on OK the layout is saved and the station buttons
    // are built again. True when accepted.
    bool configureToolbars(QWidget *parent = nullptr) override;
    // The first toolbar whose object name or title is the text.
    QToolBar *toolbarByName(const QString &name) const;
    bool isToolbarAction(QAction *action) const;
    void removeToolbarAction(QAction *action);
    // The first station button of the station goes, and its record with it.
    void removeStationFromToolbars(const QString &stationId);
    void removeStationFromToolbar(const QString &stationId) override;
    // The station's logo for its button or menu entry: the kept logo file
    // when it is there, else a look-up. Without an entry only the look-up
    // runs (a logo file for the station's lists).
    void requestButtonLogo(QAction *action, const Preset &preset);
    // A logo picture (48 x 48) as a station button's icon.
    static void showButtonLogo(QAction *action, const QPixmap &picture);
    void showStationButtonMenu(const Preset &station, const QPoint &globalPos) override;
    void playToolbarPreset(const Preset &station) override;
    // A station tree's row onto the main toolbar (its favourite record).
    void addStationItemToToolbar(TreeStationItem *item);
    // Every station view and panel shows the station.
    void scrollToPreset(const Preset &preset);
    void scrollToStation(const QString &stationId);
    // The station record behind a station button's action; null for any
    // other action.
    static QSharedPointer<Preset> stationButtonRecord(const QAction *action);
    static bool isStationButton(const QAction *action);

signals:
    void signal_toolbarStationDropped(QToolBar *toolbar, const Preset &station);

public slots:
    void slot_toolBarTriggered(QAction *action);
    void slot_toolbarStationDropped(QToolBar *toolbar, const Preset &station);
    void slot_configureToolBars();

protected:
    // Where a drop came from (the dragged widget of this program; null from
    // another program).
    virtual QObject *dropSource(const QDropEvent *event) const;

private:
    // A station button for the record on the toolbar (before the action, or
    // at the end), its action named by kind.
    QAction *makeStationButton(QToolBar *toolbar, const QSharedPointer<Preset> &record, const QString &kind,
                               QAction *before = nullptr);
    // The share, stop-all and random-station menus of the main toolbar.
    void addToolbarMenus();
    // After a move within a toolbar: its stations numbered in button order.
    void renumberToolbarStations(QToolBar *toolbar);
    // A toolbar's triggered actions and, for the toolbars the manager made,
    // its toolbar menu (once per toolbar).
    void connectToolbar(QToolBar *toolbar);
    QList<QPointer<QToolBar>> m_connectedToolbars;
    QT_EXT::QtToolBarManager *m_toolBarManager = nullptr;
    QList<QSharedPointer<Preset>> m_topStationRecords;
    QAction *m_presetMenuAction = nullptr;
    bool m_addTopStations = false;
    // ==== end of toolbars and station buttons

    // ==== Companion programs and video playback (vantrelo_companions.cpp, vantrelo_video.cpp)
public:
    // The video player: started from the program's folder; sends go out
    // without waiting, each retried once. startIfNeeded starts the player
    // (and the main program's endpoint "Ondavia") when there is no link; the
    // commands wait until the player's endpoint answers (at most 5 s).
    // True when the command is on its way.
    bool startVideoPlayer();
    bool sendVideoPlayerCommand(uint command, const QString &data, bool startIfNeeded);
    // Command 0 plays the video id in VLC; every other goes to the player.
    bool videoPlayerCommand(uint command, const QString &data, bool startIfNeeded) override;
    // VLC on an address ("VLCPlayer", else vlc on the PATH); the sound is
    // muted. True for an empty address.
    bool startVlcPlayer(const QString &url);
    // The browser helper found by its endpoint, else started and awaited;
    // it is raised and told the address (empty: only raised).
    void startBrowserHelper(const QString &url) override;
    void closeBrowserHelper();
    void createPlayerServer();
    void createTagsServer();
    // The tag editor "Nimbrel": introduced once, started when the
    // introduction fails and startIfNeeded is set.
    void sendTagsCommand(uint command, const QString &data, bool startIfNeeded);
    void editTags(const QString &json) override;
    // A player command the window handles itself after delayMs, in order.
    void queueVideoPlayerCommand(uint command, const QString &data, int delayMs);
    // The links' endpoints (null without a link).
    QT_EXT::IPCSocket *playerServer() const { return m_playerServer; }
    QT_EXT::IPCSocket *tagsServer() const { return m_tagsServer; }
    // Messages to the companions not yet delivered (nor given up).
    int pendingLinkSends() const;
    // The video site's watch page of an id (empty without "VideoSiteUrl"),
    // and the id of a watch-page address (after "v=", up to "&").
    static QString videoWatchUrl(const QString &videoId);
    static QString videoIdFromUrl(const QString &url);

    // Videos: played by mode (1 browser, 2 player, 3 VLC), searched, kept in
    // the video wish list.
    bool openVideoUrl(const QString &url, int mode) override;
    int playOnDemand(const QString &text) override;
    void playTrackOnDemand(const QString &artist, const QString &title) override;
    void playPlaylistTrack(const QString &name, const QString &videoId, bool first, bool second) override;
    void searchVideos(const QString &text, bool usePlayer) override;
    void addVideoToWishList(const QString &url) override;
    void addVideoById(const QString &videoId);
    QString currentVideoId() const override { return m_currentVideoId; }
    // The crash hooks (once per process), told which links exist.
    void installCrashHandler();

public slots:
    void slot_playerCommandReceived(uint command, const QString &data);
    void slot_tagsCommandReceived(uint command, const QString &data);

private:
    // Calls then(true) once the endpoint answers, then(false) after maxMs;
    // looks every 100 ms without holding the window.
    void waitForEndpoint(const QString &name, int maxMs, std::function<void(bool)> then);
    void flushPlayerBacklog();
    // Lets the queued sends leave before the program ends (at most maxMs).
    void drainLinkSends(int maxMs);
    void updateCrashLinks();
    bool askOnDemandOnce();
    QT_EXT::IPCSocket *m_playerServer = nullptr;
    QT_EXT::IPCSocket *m_tagsServer = nullptr;
    QT_EXT::IPCSocket *m_linkSender = nullptr;
    bool m_playerStarting = false;
    QList<QPair<uint, QString>> m_playerBacklog;
    const QString emptyText;
    QString m_currentVideoId;
    QString m_videoLookupUrl;
    // ==== end of companion programs and video playback

    // ==== Video player and tag editor commands (vantrelo_playercommands.cpp)
public:
    // A player command the window runs later: every shot of the queue's
    // timers takes the oldest entry, so entries run in the order queued.
    struct QueuedPlayerCommand
    {
        uint command = 0;
        QString text;
    };
    void enqueuePlayerCommand(uint command, const QString &text, int delayMs);
    // What arrives from the video player's link (1 and 2 end the link
    // before this) and from the tag editor's.
    void handlePlayerCommand(uint command, const QString &text);
    void handleTagsCommand(uint command, const QString &text);
    void processPlayerCommand(uint command, const QString &text);
    void processTagEditorCommand(uint command, const QString &text);
    int queuedPlayerCommands() const { return m_playerCommandQueue.size(); }
    // Command 12's address: an absolute path, a file:, http: or https: URL.
    static bool isPlayableVideoAddress(const QString &url);

public slots:
    void slot_YouTubeCommand();

private:
    void runQueuedPlayerCommand(uint command, const QString &text);
    void playDownloadedVideo(const QString &json);
    void bookmarkVideo(uint command, const QString &text);
    void answerVideoChanged(const QString &json);
    QList<QSharedPointer<QueuedPlayerCommand>> m_playerCommandQueue;
    // ==== end of video player and tag editor commands

    // ==== Keys, hot keys, media keys and the station endpoint
    // ==== (vantrelo_keys.cpp, vantrelo_native.cpp)
public:
    // The window's own key table: runs the row of a key with its modifiers
    // (Ctrl, Shift, Alt, the keypad flag); true when the row took the key,
    // false when it goes on to the default handling. The key handler, the
    // configurable shortcuts and the keyboard help page all come here.
    bool runKeyRow(int key, Qt::KeyboardModifiers modifiers);
    // A configurable shortcut (1 to 10) was pressed: runs the row of the key
    // it stands for by default (1 F2, 2 F3, 3 F7, 4 F8, 5 F9, 6 Escape,
    // 7 Ctrl+P, 8 Ctrl+R, 9 Ctrl+H, 10 Ctrl+0), whatever key it is set to now.
    void keyboardShortcutTriggered(int number);
    KeyboardShortcuts *keyboardShortcuts() const { return m_shortcuts; }
    // Volume up (positive) or down by the step, within 0 to 100; nothing
    // while muted.
    void stepVolumeWithin(int step);
    // The now-playing panel at the bottom (true) or at the top: stored,
    // laid out, and the Top or Bottom entry ticked.
    void setMainPanelBottom(bool bottom);
    // A global hot key's action by its id (100 to 108); false for another id.
    bool runHotKeyAction(int id);
    // A media key's action (Qt's key codes for play, pause, stop, record,
    // mute, volume, next and previous); false for another key. The play key
    // (XF86AudioPlay, most keyboards' one play/pause key) toggles.
    bool runMediaKey(int key);
    // The desktop's Play: only starts (or resumes a paused file).
    void mediaPlay();
    // The desktop's OpenUri: a stream's or playlist's address plays, and a
    // file:// address as the file does.
    void openMediaUri(const QString &uri);
    // The picture the desktop's media controls show for a stream, as a
    // file:// address (the cover, else the logo); empty when it has none.
    QString mediaArtUrl(AppStream *stream);
    // The text a station message (command 100 on the station endpoint)
    // carries: starts its station; false when the message was refused.
    bool playStationMessage(const QString &data);
    // The local endpoint the browser program sends its stations to.
    static constexpr const char *StationEndpointName = "OndaviaStation";
    static constexpr uint StationCommand = 100;
    QT_EXT::IPCSocket *stationEndpoint() const { return m_stationEndpoint; }
    PlatformDesktop::MprisService *mediaPlayerService() const { return m_mpris; }
    // The state the desktop's media controls are told of now (play state,
    // title, volume).
    void updateMediaPlayerState();

public slots:
    void slot_stationCommand(uint command, const QString &data);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // Hands a focused tree's keypad digits, Ctrl keys and F-keys to the key
    // table before the tree's type-ahead takes them.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupKeys();
    void setupNativeServices();
    bool runCtrlKeyRow(int key);
    // The monitor off (false) or on through the display's power saving.
    void setMonitorPower(bool on);
    QT_EXT::IPCSocket *m_stationEndpoint = nullptr;
    PlatformDesktop::MprisService *m_mpris = nullptr;
    qint64 m_mediaArtKey = 0;
    QList<int> m_mediaKeyIds;
    QString m_mediaArtUrl;
    QTimer *m_mediaStateTimer = nullptr;
    // What the wheel turned short of a whole step (touchpads send less
    // than a notch at a time).
    int m_wheelRemainder = 0;
    // ==== end of keys, hot keys, media keys and the station endpoint

    // ==== Last.fm tree (vantrelo_lastfm.cpp)
public:
    // Plays the station of a row of the current station tree.
    void playTreeRow(QTreeWidgetItem *row) override;
    // The favourites that play a Last.fm address.
    QList<QSharedPointer<Preset>> lastFMStations() const override;
    void setLastFMLoginStored(bool stored) override;
    // The Last.fm page shown: its stations load on the first show.
    void showLastFMCategory(QWidget *panel);
    // ==== end of Last.fm tree

    // ==== Drops onto the window (vantrelo_drops.cpp)
public:
    // Whether a dropped name is something to play: a playlist address, or
    // a name ending in ".mp3", ".ogg" or ".aac" (letter case counts).
    static bool isPlayableMedia(const QString &text);
    // A text of station lines, "{id|name|country|genre|website|url,url}":
    // the stations it holds. Fields are trimmed; a line with fewer than six
    // fields, with control characters or without an http, https, mms, mmsh
    // or rtsp stream gives nothing.
    static QList<Preset> stationsFromDroppedText(const QString &text);
    // Whether a dropped text is track links of the music service, or a
    // station list.
    static bool isTrackLinkText(const QString &text);
    static bool isStationListText(const QString &text);
    // The stations of a station list text into the favourites, each new one
    // once; the number added.
    int addDroppedStations(const QString &text);

public slots:
    // The dropped link offered in the search dialog, played when confirmed.
    void slot_connectURL();
    // A dropped station list into the favourites, or track links into the
    // playlist panel.
    void slot_processDroppedText();
    // One dropped track link looked up and handed to the playlist panel.
    void slot_spotifyURL();
    // The clipboard's text, shown as it stands, played when confirmed.
    void slot_playFromClipboard();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Takes the drag or drop with its proposed action; one from another
    // program as a copy where it may be copied.
    void acceptDrop(QDropEvent *event);
    bool dropStation(QDropEvent *event);
    // The record of a dragged station: the toolbar button's own, the
    // favourite, or the one of the station tree or list it came from.
    bool findDroppedStation(const QString &stationId, QObject *source, Preset &station) const;
    bool dropFile(const QMimeData *data);
    bool dropHtml(const QMimeData *data);
    bool dropUrls(QDropEvent *event);
    bool dropText(const QString &text);
    // The playlist panel takes a song list (html or plain text); the number
    // of tracks it took.
    int addTracksToPlaylist(const QString &text, bool html);
    QString m_droppedUrl;
    QString m_droppedText;
    QString m_spotifyLookupUrl;
    // ==== end of drops onto the window

    // ==== Last.fm scrobbling switch (vantrelo_face.cpp)
public slots:
    // A click on the status bar's scrobbling label switches scrobbling.
    void slot_Scrobbling_mouseButtonLeft(QWidget *widget, const QPoint &pos);
    // Scrobbling off, or on: with the stored session key, else after the
    // user authorised the program (a refusal changes nothing).
    void slot_scrobbleLastFM();
    // ==== end of Last.fm scrobbling switch
    // ==== Music and playlist panels (vantrelo_music.cpp)
public:
    // The "Music" and "Playlist" pages of the station browser (null while
    // the browser has none).
    TreeArtistTracksFrame *musicPanel() const;
    TreeArtistPlaylistFrame *playlistPanel() const;
    // The lyrics of a track name ("artist - title").
    void showLyrics(const QString &name) override;
    // Skips to the next track by the stream's kind: without a stream the
    // artist playlist's next entry plays on demand; a playlist or track-list
    // stream stops and plays its next entry; a Last.fm stream asks its
    // radio; any other stream hands over to the next open one.
    virtual void nextTrack(AppStream *stream, bool forward);
    LastFMTracks *windowTracks();

public slots:
    void slot_showTracksDlg();
    void slot_trackFileActivated(const LastFMTracks::TrackFile *file);

private:
    // ==== end of music and playlist panels
    // ==== Websites, TuneIn and weather (vantrelo_websites.cpp)
public:
    // The "Websites" page of the station browser (null while it has none).
    TreeSearchBrowserFrame *websitesPanel() const;
    // A track text ("artist - title") as a track of the artist playlist.
    void addTrackToPlaylist(const QString &track) override;
    // A one-track list named by the text ("artist - title") for the
    // playlist; an empty text adds nothing.
    void showTrackInPlaylist(const QString &text, int position, bool flag);
    // ==== end of websites, TuneIn and weather

    // ==== Track history and the track pop-up (vantrelo_tracks.cpp)
public:
    // The "Track History" page (null while the browser has none) and
    // whether it is the page shown.
    TrackHistoryFrame *trackHistoryPanel() const;
    bool isTrackHistoryShown() const;
    // A stream's new track enters the history (the page shown refills).
    void addToTrackHistory(AppStream *stream) override;
    QSharedPointer<BASS::TrackInfo> findHistoryEntry(const QString &uniqueId) const;
    void syncWishFlag(const BASS::TrackInfo &track) override;
    // The page comes into view: filled when the history changed meanwhile.
    void showTrackHistoryCategory(bool force);
    // The menu about the track that plays: a Last.fm stream's lists the
    // tracks still to come, any other stream's is the song menu.
    void showTrackPopup(QWidget *parent, const QPoint &globalPos);
    void showLastFMMenu(QWidget *parent, const QPoint &globalPos);
    // Without full only the quick presets open.
    void showSongMenu(QWidget *parent, const QPoint &globalPos, bool full);
    // The current station's stream addresses (nothing with one or none);
    // the pick plays the station from that address.
    void showStationUrlMenu(const QPoint &globalPos);
    // Plays the Last.fm playlist's track at the index 200 ms later, when
    // the stream is still open then.
    void jumpToLastFMTrack(AppStream *stream, int index);
    // The track text into one of the user's Last.fm playlists (authorised
    // first when no session key is stored).
    void addToLastFMPlaylist(const QString &track);
    // The actions the track menus share, made once with the window's menus.
    struct TrackActions
    {
        QAction *love = nullptr;
        QAction *lastFMTrack = nullptr;
        QAction *addToPlaylist = nullptr;
        QAction *artistStation = nullptr;
        QAction *artistInfo = nullptr;
        QAction *lyrics = nullptr;
        QAction *playlistVideo = nullptr;
        QAction *google = nullptr;
        QAction *youTube = nullptr;
        QAction *copyTrack = nullptr;
        QAction *albums = nullptr;
        QAction *artistTracks = nullptr;
        QAction *copyLastTrack = nullptr;
        QAction *bookmark = nullptr;
        QAction *stationUrls = nullptr;
        // One per position of a Last.fm playlist.
        QList<QAction *> lastFMTracks;
    };
    static constexpr int LastFMTrackActions = 10;
    // The title of the track before the one that plays.
    void setLastTrackText(const QString &text) { m_lastTrackText = text; }
    // The Last.fm page of a track name on the Websites page.
    void showLastFMTrackPage(const QString &name) override;
    // The lyrics of a track ("Artist - Title", the track commands of the
    // pages) beside it on "Currently Playing".
    void showLyricsOf(const QString &name);
    // The lyrics window shows the current stream's song: when it is open,
    // or always with evenWhenHidden (it is about to be shown).
    void showLyricsOfCurrentStream(bool evenWhenHidden);
    // The track commands of the form.
    void setupTrackActions();
    // The track information of the "Currently Playing" page (null while the
    // browser has none); it follows the playing track and its cover.
    TreeBrowserFrame *trackInfoFrame() const;
    void setupTrackInfo();
    // The page comes into view: without a playing song it shows the artist
    // playlist's current track.
    void showTrackInfoCategory();

public slots:
    void slot_Lyrics();
    void slot_LastFMMenu(QAction *action);
    void slot_actionStationURL(QAction *action);

private:
    void createTrackActions();
    QAction *trackAction(const QString &text, const char *icon, const QString &statusTip = QString());
    // The menu's accelerators, the dispatch and the run at the position.
    void runTrackMenu(QMenu &menu, const QPoint &globalPos);
    // The menus' common end: "Copy last track name" and the quick presets.
    void addLastTrackAndPresets(QMenu &menu);
    // Love, the Last.fm page and the artist's station of the song.
    void addLastFMTrackEntries(QMenu &menu, const BASS::Song &song);

    bool m_trackHistoryChanged = false;
    TrackActions m_trackActions;
    QString m_lastTrackText;
    std::unique_ptr<TrackInfoPane> m_trackInfoForwarder;
    // ==== end of track history and the track pop-up

    // ==== Signal wiring and the menus built with it (vantrelo_wiring.cpp)
public:
    const TrackActions &trackActions() const { return m_trackActions; }
    const QList<QAction *> &songActions() const { return m_songActions; }
    // The window's search-by menu: its entries play or search what they say.
    QMenu *searchByMenu() const { return m_searchByMenu; }
    QAction *scrobbleAction() const { return m_scrobbleAction; }

private:
    // Ties every member, panel control, menu and action to its slot, builds
    // the window's own menus, makes the key actions and schedules the
    // deferred start-up; once, from the constructor.
    void connectSignals();
    // The browser's pages ask the window through the category list's
    // signals; tied once the list exists.
    void wireBrowser();
    // The deferred start-up's single-shot timer, made once (not started).
    void makeDeferredStartTimer();
    // Connects the signal to the slot through a call that writes the slot's
    // name to the slot log first, the slot taking as many of the signal's
    // arguments as it has; a missing sender is skipped.
    template <typename Sender, typename Signal, typename... SlotArgs>
    void wireSlot(Sender *sender, Signal signal, void (Vantrelo::*slot)(SlotArgs...), const char *name)
    {
        if (!sender)
            return;
        connect(sender, signal, this, [this, slot, name](const auto &...arguments) {
            logSlot(name);
            callSlot(slot, std::forward_as_tuple(arguments...), std::index_sequence_for<SlotArgs...>{});
        });
    }
    template <typename... SlotArgs, typename Tuple, std::size_t... Index>
    void callSlot(void (Vantrelo::*slot)(SlotArgs...), const Tuple &arguments, std::index_sequence<Index...>)
    {
        (this->*slot)(std::get<Index>(arguments)...);
    }
    void wireMembers();
    void wireNowPlayingPanel();
    void wireFormActions();
    void buildWindowMenus();
    void buildGroupByMenus();
    void buildVolumeMenu();
    void buildTrackActions();
    void buildPresetEntries();
    // Puts the form's commands that no other step places into the menus a
    // user looks in: the data commands under File, windows and panels
    // under View, switches under Configure -> Options.
    void placeFormCommands();
    // The artist of the last artist-information look-up.
    QString m_lastInfoArtist;

public:
    // The current stream's artist information of its song, looked up anew
    // when forced or when the artist changed; false without a stream.
    bool refreshArtistInfo(bool force);
    const QString &lastInfoArtist() const { return m_lastInfoArtist; }

public slots:
    void slot_fileMenuAboutToShow();
    void slot_menuViewAboutToShow();
    void slot_aboutToQuit();
    void slot_ArtistInfoRefreshClicked();
    // The switches of the form bound to one setting each.
    void slot_addDynamicBoostLastFM();
    void slot_autoCheckNewVersion();
    void slot_saveLyricsTextFile();
    void slot_scrollTrackBar();
    void slot_ShowBrowserOnlyStations();
    void slot_showMiniToolbarInStationList();
    void slot_showStationLogosInSearchResults();
    void slot_splitRecordings();
    void slot_StartLastPlayedStation();
    void slot_toggleShowCountryFlag();
    void slot_updateArtistInfoTrackChange();
    // Entries with nothing behind them.
    void slot_showLyricsAndCoverArt();
    void slot_toggleOrientation();

private:
    // Runs the switch of the option table row of that form action.
    void runOptionSwitchOf(const char *actionName);

    QList<QAction *> m_songActions;
    QMenu *m_searchByMenu = nullptr;
    QAction *m_scrobbleAction = nullptr;
    QAction *m_fileSleepTimerAction = nullptr;
    // The "StationVolume" setting as the wiring read it.
    bool m_stationVolume = false;
    // ==== end of signal wiring

};






// The one main window, set by main() right after the window is built.
extern Vantrelo *g_mainWindow;

#pragma once

// The program's one main window.
//
// One class whose code is split into files by area, each named
// vantrelo_<area>.cpp: construct (members, form, statics), events (the
// custom events), streams (the open streams and their display), teardown
// (destructor, window state, restart). Later areas add their own file and
// their members here.
//
// Members that stand for parts of the program that are not there yet are
// null pointers; every use checks them.

#include "core/eventstream.h"
#include "core/streammanager.h"
#include "presets/preset.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPixmap>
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
namespace BASS { class BassQt; class LastFM; class Song; }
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

public slots:
    void slot_bassEvent(BASS::BassQt *stream, uint code, uint parameter);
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
    QString m_languageError;
    QString m_defaultStatus;
    QSize m_lastSize;
    int m_droppedEvents = 0;
    bool m_constructed = false;
    bool m_startedHidden = false;
    bool m_busy = false;
    bool m_bottomPanelShown = true;
    bool m_muted = false;
};

// The one main window, set by main() right after the window is built.
extern Vantrelo *g_mainWindow;

#pragma once

// The main window as everything below it sees it. Panels, pages, labels,
// dialogs and streams live in folders below the window's and may not include
// it; what they ask of the window (start or stop a stream, show a panel, a
// message or a menu, read the favourites and wish lists it keeps) they ask
// through this interface. Every member is pure: the window (Vantrelo)
// implements each one, so a call the window does not answer fails the build
// instead of doing nothing. main() points mainWindowApi() at the window
// right after building it; tests put a recording double in its place
// (tests/support/fakemainwindow.h).

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QSharedPointer>
#include <QString>

class AppStream;
class FavoriteStations;
class Preset;
class QFont;
class QMenu;
class QToolBar;
class QTreeWidgetItem;
class Schedule;
class ScheduleList;
class SearchQuery;
class Video;
class QWidget;

namespace BASS { class LastFM; class Song; class TrackInfo; }

class MainWindowApi
{
public:
    virtual ~MainWindowApi() = default;

    // ---- program-wide objects the window keeps -----------------------------
    // The font of the program's lists and pages, the favourite stations in
    // memory, and the recording schedules (null while the window has none).
    // They live longer than the window: widgets ask for them through the
    // functions of WindowObjects below.
    virtual QFont *programFont() const = 0;
    virtual FavoriteStations *favoriteStore() const = 0;
    virtual ScheduleList *scheduleStore() const = 0;

    // ---- the open streams ------------------------------------------------
    virtual AppStream *currentStream() const = 0;
    virtual bool isStationOpen(const QString &stationId) const = 0;
    // The favourite with that station id; empty for an empty id or none.
    virtual QSharedPointer<Preset> findFavorite(const QString &stationId) const = 0;

    // ---- starting and stopping ---------------------------------------------
    virtual AppStream *connectURL(const QString &url, BASS::Song *song = nullptr) = 0;
    virtual AppStream *connectPreset(const Preset &preset, bool reuseOpen, bool mergeFavorite,
                                     BASS::Song *song = nullptr, bool silent = false,
                                     bool selectWhenCurrent = false, bool *alreadyOpen = nullptr) = 0;
    // Starts recording the stream (none: the current one), or stops it when
    // it records already; true when it records afterwards.
    virtual bool startRecording(AppStream *stream, bool interactive, bool splitPerTrack, int action = 0) = 0;

    // ---- searches and panels -------------------------------------------
    // A typed text with its search kind ("", "g:", "c:", ...); with allowUrl
    // an address is opened instead of searched.
    virtual void playText(const QString &text, const QString &prefix, bool allowUrl) = 0;
    // A plain station search shown in the search results.
    virtual void searchText(const QString &text) = 0;
    // Back to the browser panel shown before the current one.
    virtual void panelBack() = 0;
    // A country search ("c:" + name with the flag, "country:" + name without).
    virtual void searchByCountry(const QString &country, bool prefixed) = 0;
    // The featured page with random stations for a filter pair: a value (a
    // genre or tag text, a country) and its kind ("", "g:", "t:", "c:" or a
    // country name), loaded anew.
    virtual void showFeaturedStations(const QString &genre, const QString &filter) = 0;
    // The weather of a place.
    virtual void showWeather(const QString &place) = 0;

    // ---- the now-playing panel -------------------------------------------
    // The play button: with modifiers counted and Ctrl held every stream but
    // the current one stops; otherwise a playing or connecting stream stops,
    // else the last station plays.
    virtual void togglePlay(bool withModifiers) = 0;
    // Plays, stopping nothing that plays: with restart the current stream's
    // station again, else the selected station.
    virtual void play(bool restart) = 0;
    // The next track of a playlist or Last.fm stream.
    virtual void nextTrack() = 0;
    // Cancels the connection or operation in progress.
    virtual void cancelOperation() = 0;
    // The volume one step down (negative) or up from the engine's.
    virtual void stepVolume(int steps) = 0;
    // The previous (negative) or next open stream becomes current.
    virtual void selectStream(int step) = 0;
    // Plays the address (or searches the text) on the clipboard.
    virtual void playFromClipboard() = 0;
    // The current station's logo loaded again from its logo address
    // (cleared first on request).
    virtual void reloadLogo(bool clearFirst) = 0;
    // A cover look-up of the current song with a provider id.
    virtual void downloadCoverArt(int provider) = 0;
    // Menus at a point: the now-playing menu, the tray menu, the open
    // streams.
    virtual void showTrackMenu(const QPoint &globalPos) = 0;
    virtual void showTrayMenu(const QPoint &globalPos) = 0;
    virtual void showOpenStreamsMenu(const QPoint &globalPos) = 0;

    // ---- the status bar ----------------------------------------------------
    // Shows a text on the status bar for ms milliseconds (0: until replaced).
    virtual void showStatusMessage(const QString &text, int ms) = 0;
    // Puts the window's default status text back.
    virtual void clearStatusMessage() = 0;

    // ---- the station service client ---------------------------------------
    // True while the interface language is English (no genre translation).
    virtual bool isEnglishLanguage() const = 0;
    // The last-played date of a recent station into `when`; left as it is
    // when the recent stations do not hold the id.
    virtual void recentLastPlayed(const QString &stationId, QDateTime &when) const = 0;
    // Told when any station service request starts and finishes.
    virtual void onServiceRequestStarted() = 0;
    virtual void onServiceRequestFinished() = 0;

    // ---- a station list's station menu -----------------------------------
    // Stops the open stream of that station (asking first when asked to);
    // false when none plays or the user kept it.
    virtual bool stopStationId(const QString &stationId, bool ask) = 0;
    // Whether the station is one of the quick presets / on a toolbar.
    virtual bool isPresetStation(const QString &stationId) const = 0;
    virtual bool isStationOnToolbar(const QString &stationId) const = 0;
    virtual void addToQuickPresets(const Preset &station) = 0;
    virtual void addStationToToolbar(const Preset &station) = 0;
    virtual void addSchedule(const Preset &station) = 0;
    virtual void searchTuneIn(const Preset &station) = 0;
    virtual void clearPlayCount(const Preset &station) = 0;
    virtual void likeStation(const Preset &station) = 0;
    virtual void reportStationProblem(const Preset &station) = 0;
    // Asks the station service for the station's newest record (interactive:
    // the user hears of the result); the station given takes it. True when
    // the service answered for the station (found, or gone from it).
    virtual bool lookUpStation(Preset &station, bool interactive) = 0;
    // The stations of a genre ("g:" + genre in the short form).
    virtual void searchByGenre(const QString &genre, bool shortPrefix) = 0;
    // The station's properties dialog (readOnly: the station is only shown,
    // as for a station that is no favourite); true when the user changed the
    // station.
    virtual bool showStationProperties(Preset &station, bool readOnly) = 0;

    // ---- settings ------------------------------------------------------------
    // Restarts the program for an option that needs it: after asking, or
    // without a question when noQuestion (with a notice first when inform).
    virtual void promptRestart(bool noQuestion, bool inform) = 0;
    // The clean-up of old recordings: whether it runs, a run started (userAsked:
    // the user pressed for it) and stopped (force: the worker is ended too).
    virtual bool isCleanUpRunning() const = 0;
    virtual void startCleanUp(bool userAsked) = 0;
    virtual void stopCleanUp(bool force) = 0;

    // ---- combo boxes and search-by menus ------------------------------------
    // The window's toolbars, in the order they were made.
    virtual QList<QToolBar *> toolBars() const = 0;
    // A structured station search (a network, a state, ...) shown in the
    // search results.
    virtual void searchStations(const SearchQuery &query, bool force) = 0;
    // Forgets every saved search of the search history.
    virtual void clearSearchHistory() = 0;

    // ---- search dialog and search panels ----------------------------------
    // The "Search" sub-menu of the window's "Group by" menu (how search
    // results are grouped); null while the window has none.
    virtual QMenu *searchGroupByMenu() = 0;

    // ---- station lists and station panels ---------------------------------
    // A station into the favourites (ask: the user confirms first) or out of
    // them; a station id off the toolbars; the schedules of a station.
    virtual void addToFavoritesPrompt(Preset &station, bool ask) = 0;
    virtual void removeFromFavoritesPrompt(Preset &station) = 0;
    virtual void removeStationFromToolbar(const QString &stationId) = 0;
    virtual void showStationSchedules(const Preset &station) = 0;
    // The schedule views hand their changes back: the schedules removed
    // from the schedule list (remove) or added to it, the list saved.
    virtual void addOrRemoveSchedules(const QList<Schedule *> &schedules, bool remove) = 0;
    // Random stations whose country equals the text or whose genre or tags
    // contain it, shown in the featured panel.
    virtual void showFeaturedSearch(const QString &text, const QString &kind) = 0;
    // Takes the stations into the favourites (report: a closing message
    // gives the number imported).
    virtual void importStations(const QList<QSharedPointer<Preset>> &stations, bool report) = 0;
    // Appends the stations of the browser panel shown (the station test's
    // list); the records stay the panels'.
    virtual void currentPanelStations(QList<QSharedPointer<Preset>> &list) = 0;
    // The station panel's commands: the schedule editor of a station, the
    // station menu of the list beside the panel (showMenu: the list selects
    // the station's row and opens its menu at the cursor), and handing a
    // station whose current stream changed to every list that shows it.
    virtual void editStationSchedules(const Preset &station) = 0;
    virtual void showStationListMenu(Preset &station, QWidget *stationList, bool showMenu) = 0;
    virtual void spreadStationUpdate(const Preset &station) = 0;

    // ---- favourites ------------------------------------------------------
    // Writes the favourites database (add or remove) and keeps the station
    // index in step; true when the database took the change.
    virtual bool addToFavorites(Preset &station, bool add) = 0;
    // The "Favorites" sub-menu of the window's "Group by" menu (how the
    // favourites are grouped); null while the window has none.
    virtual QMenu *groupByFavoritesMenu() const = 0;

    // ---- Browse panel searches ---------------------------------------------
    // The stations of tags ("t:" in the short form, else "tags:"), of a
    // state ("s:" / "state:"; a text holding "|" is searched as it stands),
    // and the encyclopedia's article about a text, in the desktop's browser.
    virtual void searchByTags(const QString &tags, bool shortPrefix) = 0;
    virtual void searchByState(const QString &state, bool shortPrefix) = 0;
    virtual void openEncyclopediaArticle(const QString &text) = 0;

    // ---- featured pages and the playing list ---------------------------------
    // The open stream after / before the current one becomes current
    // (wrapping round); nothing without open streams.
    virtual void selectNextStream() = 0;
    virtual void selectPreviousStream() = 0;
    // Fills the station dialog's record from the current stream; null, and
    // the record untouched, when no stream is current.
    virtual AppStream *getCurrentStream(Preset &preset) = 0;
    // The station menu of a recent station (by id) at a screen point.
    virtual void showRecentStationMenu(const QString &stationId, const QPoint &globalPos) = 0;
    // The featured page: the genre of the playing stream's station / the
    // service's top stations.
    virtual void showSimilarStations() = 0;
    virtual void showPopularStations() = 0;
    // An outside directory's page in the browser helper (http and https
    // addresses only).
    virtual void startBrowserHelper(const QString &url) = 0;

    // ---- HTML views ----------------------------------------------------------
    // The HTML shell of the program's pages (theme colours and font filled
    // in, "{BODY}" left for the caller).
    virtual QString pageShellTemplate() const = 0;

    // ---- Last.fm ---------------------------------------------------------------
    // The window's Last.fm client; null until the window made it.
    virtual BASS::LastFM *lastFM() const = 0;
    // Plays the station of a row of the current station tree (messages on
    // the status bar for no row or no address).
    virtual void playTreeRow(QTreeWidgetItem *row) = 0;
    // The Last.fm stations the window keeps for the Last.fm tree.
    virtual QList<QSharedPointer<Preset>> lastFMStations() const = 0;
    // A Last.fm login was stored (or forgotten): the stream menus offer the
    // Last.fm actions by it.
    virtual void setLastFMLoginStored(bool stored) = 0;

    // ---- tracks and videos of the pages ------------------------------------
    // The artist playlist shows the tracks (position: where they go; asVideo:
    // they play as videos, as with Ctrl held), the artist panel an artist's
    // tracks; a track or text plays on demand, a video by its id; the video
    // site or the web search looks for a track or a text.
    virtual void showInTrackPanel(const QHash<QString, QSharedPointer<BASS::TrackInfo>> &tracks, int position,
                                  bool asVideo) = 0;
    virtual void showArtistTracks(const QString &artist) = 0;
    // The artist panel on the artist's albums.
    virtual void showArtistAlbums(const QString &artist) = 0;
    // The Last.fm page of a track name ("artist - title").
    virtual void showLastFMTrackPage(const QString &name) = 0;
    // A table of tracks (lines of tab-separated columns) into the artist
    // playlist, shown when it read a track; the number of tracks read.
    virtual int importTrackList(const QString &text) = 0;
    virtual void playOnDemand(const QString &text, int kind) = 0;
    // A track text ("artist - title") as a track of the artist playlist.
    virtual void addTrackToPlaylist(const QString &track) = 0;
    virtual void playYouTubeUrl(const QString &videoId, int kind) = 0;
    virtual void searchYouTubeForTrack(const BASS::TrackInfo *track, int kind) = 0;
    virtual void searchGoogle(const QString &text, bool show) = 0;
    virtual void searchGoogleForTrack(const BASS::TrackInfo *track, bool show) = 0;
    // A bookmarked video's new title into the database.
    virtual void storeVideoTitle(const Video &video) = 0;
    // Videos: a watch-page address played by mode (1 the desktop's browser,
    // 2 the video player, 3 VLC; false for an empty address); a command to
    // the video player (0: the id in VLC); a track played on demand by its
    // artist and title; a video search (in the video player when asked); a
    // watch-page address or id into the video wish list, an id out of it;
    // the id the video player plays now.
    virtual bool openVideoUrl(const QString &url, int mode) = 0;
    virtual bool videoPlayerCommand(uint command, const QString &data, bool startIfNeeded) = 0;
    virtual void playTrackOnDemand(const QString &artist, const QString &title) = 0;
    virtual void searchVideos(const QString &text, bool usePlayer) = 0;
    virtual void addVideoToWishList(const QString &url) = 0;
    virtual void removeVideoFromWishList(const QString &videoId) = 0;
    virtual QString currentVideoId() const = 0;
    // The tags of a recorded file (one JSON object) for the tag editor.
    virtual void editTags(const QString &json) = 0;
    // A recording file of the recordings lists plays as one whole track;
    // picked again while it plays, it starts over without opening anew.
    virtual bool playRecording(const QString &path) = 0;
    // The page shown loads again (the bookmarks after an import).
    virtual void refreshCurrentPanel() = 0;
    // Plays the bookmarked tracks one after the other.
    virtual void playWishList() = 0;
    // A track bookmarked in the track wish list; the lyrics of a track name
    // ("artist - title"); the window's working indicator on or off.
    virtual void addTrackToWishList(const BASS::TrackInfo &track) = 0;
    virtual void showLyrics(const QString &name) = 0;
    virtual void setWorking(bool on) = 0;

    // ---- service addresses -------------------------------------------------
    // Says on the status bar that a service's settings key has no value
    // (ServiceAddresses::missingText); a click on the text opens the
    // settings on their Services page.
    virtual void showMissingServiceAddress(const QString &key) = 0;

    // ---- bookmarks (the wish lists) ----------------------------------------
    // The bookmarked tracks keyed by track id and the bookmarked videos keyed
    // by video id, as the window keeps them (the backup dialog reads them
    // through here).
    using TrackWishList = QHash<QString, QSharedPointer<BASS::TrackInfo>>;
    using VideoWishList = QMap<QString, QSharedPointer<Video>>;
    virtual TrackWishList trackWishList() = 0;
    virtual VideoWishList videoWishList() = 0;
    // Whether a track (by id, else by artist and title) / a video id is
    // bookmarked.
    virtual bool isTrackInWishList(const BASS::TrackInfo &track) = 0;
    virtual bool isVideoInWishList(const QString &videoId) = 0;

    // ---- recordings ----------------------------------------------------------
    // Recordings (keyed by track id) into the artist playlist, which is
    // shown: as the other showInTrackPanel, first the position and second
    // the video flag.
    virtual void showInTrackPanel(const QMap<QString, QSharedPointer<BASS::TrackInfo>> &tracks, int first,
                                  int second) = 0;
    // The recordings clean-up dialog (by age or size), modal over parent.
    virtual void showRecordingsCleanUp(QWidget *parent) = 0;
    // A recording went on to its next file: the record controls follow at
    // the next recording display update. GUI thread only.
    virtual void markRecordControls() = 0;

    // ---- the mini player -----------------------------------------------------
    // The volume set from the mini player's slider (0 to 100); the global
    // mute toggled; the quick-presets menu at a screen point; the mini
    // player's layout swapped; the main window back after the mini player
    // closed.
    virtual void setMiniPlayerVolume(int volume) = 0;
    virtual void toggleVolumeMute() = 0;
    virtual void showQuickPresetsMenu(const QPoint &globalPos) = 0;
    virtual void toggleMiniPanelOrientation() = 0;
    virtual void restoreFromMiniPlayer() = 0;
    // The tray menu opened from the mini player (its "Restore" brings the
    // main window back); whether minimising goes to the tray; the mini
    // player minimised while it does (both windows then go to the tray).
    virtual void showMiniPlayerTrayMenu(const QPoint &globalPos) = 0;
    virtual bool isMinimizeToTrayActive() const = 0;
    virtual void miniPlayerMinimizedToTray() = 0;

    // ---- toolbars and station buttons --------------------------------------
    // The toolbar dialog (parent: null for the window); true when it was
    // accepted and the toolbars were rebuilt.
    virtual bool configureToolbars(QWidget *parent) = 0;
    // A station button's right press: the station's menu at the point.
    virtual void showStationButtonMenu(const Preset &station, const QPoint &globalPos) = 0;
    // A station button's click: plays its station (Ctrl held: shows it in
    // the station lists instead).
    virtual void playToolbarPreset(const Preset &station) = 0;
};

// The main window as its interface; null before the window exists and after
// it is gone.
MainWindowApi *mainWindowApi();
void setMainWindowApi(MainWindowApi *api);

// "A restart is required for this option", naming the option (its menu
// entry's text, without "&") when there is one.
QString restartRequiredText(const QString &option);

// The program-wide objects as the installed window hands them out; while
// none is installed (the window builds its panels before main() installs
// it, and tests build widgets alone) the program's own
// (core/programobjects.h), which are the ones the window hands out.
namespace WindowObjects {
QFont *font();
FavoriteStations *favorites();
ScheduleList *schedules();
} // namespace WindowObjects

// Points mainWindowApi() at an object for a scope (tests), then back.
class ScopedMainWindowApi
{
public:
    explicit ScopedMainWindowApi(MainWindowApi *api) : m_previous(mainWindowApi()) { setMainWindowApi(api); }
    ~ScopedMainWindowApi() { setMainWindowApi(m_previous); }
    ScopedMainWindowApi(const ScopedMainWindowApi &) = delete;
    ScopedMainWindowApi &operator=(const ScopedMainWindowApi &) = delete;

private:
    MainWindowApi *m_previous;
};

#pragma once
// A stand-in for the main window as widgets see it (MainWindowApi): every call
// is recorded with its arguments, and the queries return answers a test sets.
// Install it for a scope:
//
//     TestSupport::FakeMainWindow window;           // becomes mainWindowApi()
//     window.favorites["42"] = QSharedPointer<Preset>::create(...);
//     ... drive the widget ...
//     QCOMPARE(window.calls("searchByCountry"), QList<QVariantList>{{"Spain", false}});
//
// Argument records: strings, bools and ints as they were passed; pointers as
// quintptr; a Preset as its station id.
//
// The stream calls keep the state a window would: a started station is open
// (and connectAnswer, when set, becomes the current stream), a second start
// that may reuse it reports it already open, and stopping that stream closes
// the station. A station without a stream, an empty address and a stop or a
// recording without a stream fail as they do in the window. The contract
// suite (tests/Ondavia/mainwindow/tst_mainwindowapi.cpp) runs the same
// checks on this double and on the real window.

#include "core/mainwindowapi.h"
#include "core/programobjects.h"
#include "presets/preset.h"
#include "streams/schedulelist.h"
#include "settings/video.h"
#include "stationservice/searchquery.h"
#include "trackinfo.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>

namespace TestSupport {

class FakeMainWindow : public MainWindowApi
{
public:
    explicit FakeMainWindow(bool install = true)
    {
        if (install) {
            m_previous = mainWindowApi();
            m_installed = true;
            setMainWindowApi(this);
        }
    }
    ~FakeMainWindow() override
    {
        if (m_installed && mainWindowApi() == this)
            setMainWindowApi(m_previous);
    }
    FakeMainWindow(const FakeMainWindow &) = delete;
    FakeMainWindow &operator=(const FakeMainWindow &) = delete;

    // ---- set answers (the stream calls also change the first two) --------
    AppStream *current = nullptr;
    QStringList openStations;                  // station ids
    QHash<QString, QSharedPointer<Preset>> favorites;
    AppStream *connectAnswer = nullptr;        // the stream a start hands out
    bool stopAnswer = true;                    // false: the user kept it
    bool recordAnswer = true;                  // with a stream to record
    bool englishLanguage = true;
    QHash<QString, QDateTime> recentPlayed;    // station id -> last played

    // ---- what was called -------------------------------------------------
    QList<QPair<QString, QVariantList>> log;
    QList<QVariantList> calls(const QString &name) const
    {
        QList<QVariantList> out;
        for (const auto &entry : log) {
            if (entry.first == name)
                out.append(entry.second);
        }
        return out;
    }
    int count(const QString &name) const { return calls(name).size(); }
    QStringList names() const
    {
        QStringList out;
        for (const auto &entry : log)
            out << entry.first;
        return out;
    }
    void clear() { log.clear(); }

    // ---- the program-wide objects ------------------------------------------
    // The program's own unless a test puts others in their place (a
    // FavoriteStations of its own, a font it chose).
    QFont *font = &g_appFont;
    FavoriteStations *favoritesStore = &g_favoriteStations;
    ScheduleList *schedules = &g_scheduleList;
    QFont *programFont() const override { return font; }
    FavoriteStations *favoriteStore() const override { return favoritesStore; }
    ScheduleList *scheduleStore() const override { return schedules; }

    // ---- the interface -----------------------------------------------------
    AppStream *currentStream() const override { return current; }
    bool isStationOpen(const QString &stationId) const override
    {
        return !stationId.isEmpty() && openStations.contains(stationId);
    }
    QSharedPointer<Preset> findFavorite(const QString &stationId) const override
    {
        if (stationId.isEmpty())
            return {};
        return favorites.value(stationId);
    }
    AppStream *connectURL(const QString &url, BASS::Song *song) override
    {
        record("connectURL", {url, quintptr(song)});
        if (url.trimmed().isEmpty())
            return nullptr;
        if (connectAnswer)
            current = connectAnswer;
        return connectAnswer;
    }
    AppStream *connectPreset(const Preset &preset, bool reuseOpen, bool mergeFavorite, BASS::Song *song,
                             bool silent, bool selectWhenCurrent, bool *alreadyOpen) override
    {
        record("connectPreset", {preset.stationId(), reuseOpen, mergeFavorite, quintptr(song), silent,
                                 selectWhenCurrent});
        startedPresets.append(preset);
        if (alreadyOpen)
            *alreadyOpen = false;
        if (preset.isEmpty(false))
            return nullptr;
        const QString id = preset.stationId();
        if (reuseOpen && isStationOpen(id)) {
            if (alreadyOpen)
                *alreadyOpen = true;
            AppStream *open = m_streamStations.key(id, nullptr);
            if (open)
                current = open;
            return open;
        }
        if (!id.isEmpty() && !openStations.contains(id))
            openStations << id;
        if (connectAnswer) {
            m_streamStations.insert(connectAnswer, id);
            current = connectAnswer;
        }
        return connectAnswer;
    }
    bool startRecording(AppStream *stream, bool interactive, bool splitPerTrack, int action) override
    {
        record("startRecording", {quintptr(stream), interactive, splitPerTrack, action});
        if (!stream && !current)
            return false;
        return recordAnswer;
    }
    void playText(const QString &text, const QString &prefix, bool allowUrl) override
    {
        record("playText", {text, prefix, allowUrl});
    }
    void searchText(const QString &text) override { record("searchText", {text}); }
    void panelBack() override { record("panelBack", {}); }
    void searchByCountry(const QString &country, bool prefixed) override
    {
        record("searchByCountry", {country, prefixed});
    }
    void showFeaturedStations(const QString &genre, const QString &filter) override
    {
        record("showFeaturedStations", {genre, filter});
    }
    void showWeather(const QString &place) override { record("showWeather", {place}); }
    void showStatusMessage(const QString &text, int ms) override
    {
        record("showStatusMessage", {text, ms});
    }
    void clearStatusMessage() override { record("clearStatusMessage", {}); }

    bool isEnglishLanguage() const override { return englishLanguage; }
    void recentLastPlayed(const QString &stationId, QDateTime &when) const override
    {
        if (recentPlayed.contains(stationId))
            when = recentPlayed.value(stationId);
    }
    void onServiceRequestStarted() override { record("onServiceRequestStarted", {}); }
    void onServiceRequestFinished() override { record("onServiceRequestFinished", {}); }
    // ---- the now-playing panel (points recorded as QPoint) ---------------
    void togglePlay(bool withModifiers) override { record("togglePlay", {withModifiers}); }
    void play(bool restart) override { record("play", {restart}); }
    void nextTrack() override { record("nextTrack", {}); }
    void cancelOperation() override { record("cancelOperation", {}); }
    void stepVolume(int steps) override { record("stepVolume", {steps}); }
    void selectStream(int step) override { record("selectStream", {step}); }
    void playFromClipboard() override { record("playFromClipboard", {}); }
    void reloadLogo(bool clearFirst) override { record("reloadLogo", {clearFirst}); }
    void downloadCoverArt(int provider) override { record("downloadCoverArt", {provider}); }
    void showTrackMenu(const QPoint &globalPos) override { record("showTrackMenu", {globalPos}); }
    void showTrayMenu(const QPoint &globalPos) override { record("showTrayMenu", {globalPos}); }
    void showOpenStreamsMenu(const QPoint &globalPos) override { record("showOpenStreamsMenu", {globalPos}); }

    // ---- a station list's station menu -----------------------------------
    QStringList presetStations;                // station ids of the quick presets
    QList<Preset> startedPresets;              // every record connectPreset was given, in order
    QStringList toolbarStations;               // station ids on a toolbar
    bool propertiesAnswer = false;             // the user changed the station
    QString propertiesNewName;                 // ... to this name, when set
    bool stopStationId(const QString &stationId, bool ask) override
    {
        record("stopStationId", {stationId, ask});
        if (stationId.isEmpty() || !openStations.contains(stationId))
            return false;
        if (!stopAnswer)
            return false;
        openStations.removeAll(stationId);
        for (auto it = m_streamStations.begin(); it != m_streamStations.end();) {
            if (it.value() == stationId)
                it = m_streamStations.erase(it);
            else
                ++it;
        }
        return true;
    }
    bool isPresetStation(const QString &stationId) const override { return presetStations.contains(stationId); }
    bool isStationOnToolbar(const QString &stationId) const override { return toolbarStations.contains(stationId); }
    void addToQuickPresets(const Preset &station) override { record("addToQuickPresets", {station.stationId()}); }
    void addStationToToolbar(const Preset &station) override { record("addStationToToolbar", {station.stationId()}); }
    void addSchedule(const Preset &station) override { record("addSchedule", {station.stationId()}); }
    void searchTuneIn(const Preset &station) override { record("searchTuneIn", {station.stationId()}); }
    void clearPlayCount(const Preset &station) override { record("clearPlayCount", {station.stationId()}); }
    void likeStation(const Preset &station) override { record("likeStation", {station.stationId()}); }
    void reportStationProblem(const Preset &station) override
    {
        record("reportStationProblem", {station.stationId()});
    }
    bool lookUpStation(Preset &station, bool interactive) override
    {
        record("lookUpStation", {station.stationId(), interactive});
        return false;
    }
    void searchByGenre(const QString &genre, bool shortPrefix) override { record("searchByGenre", {genre, shortPrefix}); }
    bool showStationProperties(Preset &station, bool asNew) override
    {
        record("showStationProperties", {station.stationId(), asNew});
        if (propertiesAnswer && !propertiesNewName.isEmpty())
            station.setStationName(propertiesNewName);
        return propertiesAnswer;
    }

    // ---- settings (the clean-up of old recordings runs while cleanUpRunning;
    // a start sets it to cleanUpStarts, a stop clears it) -------------------
    bool cleanUpRunning = false;
    bool cleanUpStarts = true;
    void promptRestart(bool noQuestion, bool inform) override { record("promptRestart", {noQuestion, inform}); }
    bool isCleanUpRunning() const override { return cleanUpRunning; }
    void startCleanUp(bool userAsked) override
    {
        record("startCleanUp", {userAsked});
        cleanUpRunning = cleanUpStarts;
    }
    void stopCleanUp(bool force) override
    {
        record("stopCleanUp", {force});
        cleanUpRunning = false;
    }

    // ==== station list commands
    void addToFavoritesPrompt(Preset &station, bool ask) override
    {
        record("addToFavoritesPrompt", {station.stationId(), ask});
    }
    void removeFromFavoritesPrompt(Preset &station) override
    {
        record("removeFromFavoritesPrompt", {station.stationId()});
    }
    void removeStationFromToolbar(const QString &stationId) override
    {
        record("removeStationFromToolbar", {stationId});
    }
    // ==== favourites, quick presets and recent stations
    bool favoritesAnswer = true;   // what addToFavorites() answers
    bool addToFavorites(Preset &station, bool add) override
    {
        record("addToFavorites", {station.stationId(), add});
        return favoritesAnswer;
    }
    QMenu *favoritesGroupBy = nullptr;   // what groupByFavoritesMenu() answers
    QMenu *groupByFavoritesMenu() const override { return favoritesGroupBy; }
    // ==== end of favourites, quick presets and recent stations
    void showStationSchedules(const Preset &station) override
    {
        record("showStationSchedules", {station.stationId()});
    }
    // Recorded as (station ids, remove); with a schedule list set the
    // change is applied to it and the list saved, as the window does.
    void addOrRemoveSchedules(const QList<Schedule *> &list, bool remove) override
    {
        QStringList ids;
        for (const Schedule *schedule : list)
            ids << (schedule ? schedule->station().stationId() : QString());
        record("addOrRemoveSchedules", {ids, remove});
        if (!schedules)
            return;
        for (const Schedule *schedule : list) {
            if (!schedule)
                continue;
            if (remove)
                schedules->removeSchedule(*schedule);
            else
                schedules->addSchedule(*schedule, false);
        }
        schedules->save();
    }
    void showFeaturedSearch(const QString &text, const QString &kind) override
    {
        record("showFeaturedSearch", {text, kind});
    }
    void importStations(const QList<QSharedPointer<Preset>> &stations, bool report) override
    {
        QStringList ids;
        for (const auto &station : stations)
            ids << (station ? station->stationId() : QString());
        record("importStations", {ids, report});
    }
    // The stations of the browser panel shown, as a test sets them.
    QList<QSharedPointer<Preset>> panelStations;
    void currentPanelStations(QList<QSharedPointer<Preset>> &list) override
    {
        record("currentPanelStations", {});
        list.append(panelStations);
    }
    void editStationSchedules(const Preset &station) override
    {
        record("editStationSchedules", {station.stationId()});
    }
    void showStationListMenu(Preset &station, QWidget *stationList, bool showMenu) override
    {
        record("showStationListMenu", {station.stationId(), quintptr(stationList), showMenu});
    }
    void spreadStationUpdate(const Preset &station) override
    {
        record("spreadStationUpdate", {station.stationId()});
    }
    // ==== station list commands end

    // ---- combo boxes and search-by menus ------------------------------------
    QList<QToolBar *> bars;                    // what toolBars() answers
    QList<QToolBar *> toolBars() const override { return bars; }
    // Recorded as {country, countryState, genre, tags, network, force}; the
    // queries themselves are kept in `queries`.
    QList<SearchQuery> queries;
    void searchStations(const SearchQuery &query, bool force) override
    {
        queries.append(query);
        record("searchStations", {query.country, query.countryState, query.genre, query.tags, query.network, force});
    }
    void clearSearchHistory() override { record("clearSearchHistory", {}); }
    // ==== Browse panel searches
    void searchByTags(const QString &tags, bool shortPrefix) override { record("searchByTags", {tags, shortPrefix}); }
    void searchByState(const QString &state, bool shortPrefix) override
    {
        record("searchByState", {state, shortPrefix});
    }
    void openEncyclopediaArticle(const QString &text) override { record("openEncyclopediaArticle", {text}); }
    // ==== end of Browse panel searches

    // ---- search dialog and search panels ----
    QMenu *groupByMenu = nullptr;   // what searchGroupByMenu() answers
    QMenu *searchGroupByMenu() override
    {
        record("searchGroupByMenu", {});
        return groupByMenu;
    }

    // ==== featured pages and the playing list
    void selectNextStream() override { record("selectNextStream", {}); }
    void selectPreviousStream() override { record("selectPreviousStream", {}); }
    // The double plays no stream to describe: the record stays as it is.
    AppStream *getCurrentStream(Preset &preset) override
    {
        record("getCurrentStream", {preset.stationId()});
        return nullptr;
    }
    void showRecentStationMenu(const QString &stationId, const QPoint &globalPos) override
    {
        record("showRecentStationMenu", {stationId, globalPos});
    }
    void showSimilarStations() override { record("showSimilarStations", {}); }
    void showPopularStations() override { record("showPopularStations", {}); }
    void startBrowserHelper(const QString &url) override { record("startBrowserHelper", {url}); }
    // ==== end of featured pages and the playing list

    // ==== the mini player
    void setMiniPlayerVolume(int volume) override { record("setMiniPlayerVolume", {volume}); }
    void toggleVolumeMute() override { record("toggleVolumeMute", {}); }
    void showQuickPresetsMenu(const QPoint &globalPos) override { record("showQuickPresetsMenu", {globalPos}); }
    void toggleMiniPanelOrientation() override { record("toggleMiniPanelOrientation", {}); }
    void restoreFromMiniPlayer() override { record("restoreFromMiniPlayer", {}); }
    void showMiniPlayerTrayMenu(const QPoint &globalPos) override { record("showMiniPlayerTrayMenu", {globalPos}); }
    // What isMinimizeToTrayActive answers.
    bool minimizeToTrayActive = false;
    bool isMinimizeToTrayActive() const override { return minimizeToTrayActive; }
    void miniPlayerMinimizedToTray() override { record("miniPlayerMinimizedToTray", {}); }
    // ==== end of the mini player

    // ==== toolbars and station buttons (configureToolbars answers
    // configureAnswer; points recorded as QPoint)
    bool configureAnswer = false;
    bool configureToolbars(QWidget *parent) override
    {
        record("configureToolbars", {quintptr(parent)});
        return configureAnswer;
    }
    void showStationButtonMenu(const Preset &station, const QPoint &globalPos) override
    {
        record("showStationButtonMenu", {station.stationId(), globalPos});
    }
    void playToolbarPreset(const Preset &station) override { record("playToolbarPreset", {station.stationId()}); }
    // ==== end of toolbars and station buttons

    // ==== track and video commands of the bookmark pages
    // showInTrackPanel records the tracks' names (sorted), the position and
    // the video flag; the searches and players their texts or track names.
    // The wish lists are the bookmarks block's trackWishes and videoWishes.
    void showInTrackPanel(const QHash<QString, QSharedPointer<BASS::TrackInfo>> &tracks, int position,
                          bool asVideo) override
    {
        QStringList names;
        for (const auto &track : tracks)
            names << track->name();
        names.sort();
        lastTrackPanelTracks = tracks;
        record("showInTrackPanel", {names, position, asVideo});
    }
    QHash<QString, QSharedPointer<BASS::TrackInfo>> lastTrackPanelTracks;
    void showArtistTracks(const QString &artist) override { record("showArtistTracks", {artist}); }
    void showLastFMTrackPage(const QString &name) override { record("showLastFMTrackPage", {name}); }
    void showArtistAlbums(const QString &artist) override { record("showArtistAlbums", {artist}); }
    int importTrackList(const QString &text) override
    {
        record("importTrackList", {text});
        return 0;
    }
    void playOnDemand(const QString &text, int kind) override { record("playOnDemand", {text, kind}); }
    void addTrackToPlaylist(const QString &track) override { record("addTrackToPlaylist", {track}); }
    void playYouTubeUrl(const QString &videoId, int kind) override { record("playYouTubeUrl", {videoId, kind}); }
    void searchYouTubeForTrack(const BASS::TrackInfo *track, int kind) override
    {
        record("searchYouTubeForTrack", {track ? track->name() : QString(), kind});
    }
    void searchGoogle(const QString &text, bool show) override { record("searchGoogle", {text, show}); }
    void searchGoogleForTrack(const BASS::TrackInfo *track, bool show) override
    {
        record("searchGoogleForTrack", {track ? track->name() : QString(), show});
    }
    void storeVideoTitle(const Video &video) override { record("storeVideoTitle", {video.videoId(), video.title()}); }
    // The video calls record their arguments; openVideoUrl and
    // videoPlayerCommand answer as the window would (false: empty address,
    // no link); currentVideoId hands out playingVideoId.
    bool openVideoUrl(const QString &url, int mode) override
    {
        record("openVideoUrl", {url, mode});
        return !url.isEmpty();
    }
    void editTags(const QString &json) override { record("editTags", {json}); }
    bool playRecording(const QString &path) override
    {
        record("playRecording", {path});
        return true;
    }
    bool videoPlayerCommand(uint command, const QString &data, bool startIfNeeded) override
    {
        record("videoPlayerCommand", {command, data, startIfNeeded});
        return startIfNeeded || command == 0;
    }
    void playTrackOnDemand(const QString &artist, const QString &title) override
    {
        record("playTrackOnDemand", {artist, title});
    }
    // A bookmarked track is recorded by its name and kept in trackWishes.
    void addTrackToWishList(const BASS::TrackInfo &track) override
    {
        record("addTrackToWishList", {track.name()});
        trackWishes.insert(track.trackID(), QSharedPointer<BASS::TrackInfo>::create(track));
    }
    void showLyrics(const QString &name) override { record("showLyrics", {name}); }
    // The page shell the HTML pages are made in ("{BODY}" for the body).
    QString pageShell;
    QString pageShellTemplate() const override { return pageShell; }
    void setWorking(bool on) override { record("setWorking", {on}); }
    void searchVideos(const QString &text, bool usePlayer) override { record("searchVideos", {text, usePlayer}); }
    void addVideoToWishList(const QString &url) override { record("addVideoToWishList", {url}); }
    void removeVideoFromWishList(const QString &videoId) override { record("removeVideoFromWishList", {videoId}); }
    QString playingVideoId;
    QString currentVideoId() const override { return playingVideoId; }
    void refreshCurrentPanel() override { record("refreshCurrentPanel", {}); }
    void playWishList() override { record("playWishList", {}); }
    // ==== end of track and video commands of the bookmark pages

    // ==== the Last.fm tree
    BASS::LastFM *lastFMClient = nullptr;      // what lastFM() hands out
    BASS::LastFM *lastFM() const override { return lastFMClient; }
    // playTreeRow records the row (as quintptr) and, like the window, says
    // "You must select a station first" without one; lastFMStations hands
    // out the favourites whose address is a Last.fm one; the login flag is
    // kept in lastFMLoginStored.
    void playTreeRow(QTreeWidgetItem *row) override
    {
        record("playTreeRow", {quintptr(row)});
        if (!row)
            showStatusMessage(QStringLiteral("You must select a station first"), 5000);
    }
    QList<QSharedPointer<Preset>> lastFMStations() const override
    {
        QList<QSharedPointer<Preset>> out;
        for (const QSharedPointer<Preset> &station : favorites) {
            if (station && station->currentUrl().contains(QLatin1String("lastfm://")))
                out << station;
        }
        return out;
    }
    bool lastFMLoginStored = false;
    void setLastFMLoginStored(bool stored) override
    {
        record("setLastFMLoginStored", {stored});
        lastFMLoginStored = stored;
    }
    // ==== end of the Last.fm tree

    // ==== service addresses
    void showMissingServiceAddress(const QString &key) override { record("showMissingServiceAddress", {key}); }
    // ==== end of service addresses

    // ==== bookmarks (the wish lists)
    TrackWishList trackWishes;                 // what trackWishList() hands out
    VideoWishList videoWishes;                 // what videoWishList() hands out
    TrackWishList trackWishList() override { return trackWishes; }
    VideoWishList videoWishList() override { return videoWishes; }
    // By track id, else by artist and title in any letter case, as the window.
    bool isTrackInWishList(const BASS::TrackInfo &track) override
    {
        if (trackWishes.contains(track.trackID()))
            return true;
        for (const auto &entry : qAsConst(trackWishes)) {
            if (entry && entry->name().compare(track.name(), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    bool isVideoInWishList(const QString &videoId) override { return videoWishes.contains(videoId); }
    // ==== end of bookmarks

    // ==== recordings
    void showInTrackPanel(const QMap<QString, QSharedPointer<BASS::TrackInfo>> &tracks, int first,
                          int second) override
    {
        lastRecordingTracks.clear();
        for (const auto &track : tracks)
            lastRecordingTracks.insert(track->name(), track->file());
        record("showInTrackPanel", {tracks.size(), first, second});
    }
    // The name and file of each track the last call handed over.
    QMap<QString, QString> lastRecordingTracks;
    void showRecordingsCleanUp(QWidget *parent) override
    {
        record("showRecordingsCleanUp", {QVariant::fromValue<void *>(parent)});
    }
    void markRecordControls() override { record("markRecordControls", {}); }
    // ==== end of recordings

private:
    void record(const QString &name, const QVariantList &args) { log.append({name, args}); }
    // The station each handed-out stream was started for.
    QHash<AppStream *, QString> m_streamStations;
    MainWindowApi *m_previous = nullptr;
    bool m_installed = false;
};

} // namespace TestSupport

// The window's wiring: every signal of the window's members, of the
// now-playing panel's volume controls, of the form's menus and actions and
// of the menus the window builds for itself reaches its slot here, once,
// through wireSlot (which writes the slot's name to the slot log first).
// The same routine finishes the menu bar and schedules the deferred start.
#include "mainwindow/vantrelo.h"

#include "browser/treelibrary.h"
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "core/sharedicons.h"
#include "htmlviews/webbrowserpage.h"
#include "qhttpext.h"
#include "recordings/cleanuprecordings.h"
#include "services/httpversion.h"
#include "services/trackapi.h"
#include "settings/appsettings.h"
#include "stationservice/stationsapi.h"
#include "ui_vantrelo.h"
#include "widgets/appaction.h"
#include "widgets/appstatusbar.h"
#include "widgets/audiofileslider.h"
#include "services/systemshutdown.h"
#include "settings/themestylesheet.h"
#include "worldtime.h"

#include <audio/audiofront.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>
#include <QWidgetAction>

// The slot's own name goes to the slot log.
#define WIRE(sender, signal, slot) wireSlot(sender, signal, &Vantrelo::slot, #slot)

// connectSignals does not call this one, and m_treeTabsFrame must already be set when it runs. Two
// further signals of the same frame, signal_clearContents and signal_selectionChanged, are wired
// in wireMembers. A signal connected in both places would run its slot twice for one emission, so
// look in both before adding a line.
void Vantrelo::wireBrowser()
{
    TreeTabsFrame *frame = m_treeTabsFrame;
    WIRE(frame, &TreeTabsFrame::signal_treeMenuActive, slot_treeMenuActive);
    WIRE(frame, &TreeTabsFrame::signal_treeSelectionChanged, slot_treeStationsSelectionChanged);
    WIRE(frame, &TreeTabsFrame::signal_treeColumnResized, slot_treeStationsColumnResized);
    WIRE(frame, &TreeTabsFrame::signal_treeColumnMoved, slot_treeStationsColumnMoved);
    WIRE(frame, &TreeTabsFrame::signal_treeFavoriteAdded, slot_favoriteAdded);
    WIRE(frame, &TreeTabsFrame::signal_treeFavoriteRemoved, slot_favoriteRemoved);
    WIRE(frame, &TreeTabsFrame::signal_streamUpdated, slot_streamUpdated);
    WIRE(frame, &TreeTabsFrame::signal_downloadStarted, slot_downloadStarted);
    WIRE(frame, &TreeTabsFrame::signal_downloadFinished, slot_downloadFinished);
    WIRE(frame, &TreeTabsFrame::signal_addFavorite, slot_searchAddFavorite);
    WIRE(frame, &TreeTabsFrame::signal_removeFavorite, slot_searchRemoveFavorite);
    using Track = const TrackInfo *;
    using Clip = const Video *;
    // The wish list slots exist once for a track and once for a video under the same name, so the
    // plain member pointer that WIRE writes would be ambiguous. qOverload picks the version by its
    // argument type, and the name for the slot log is written out by hand. Keep that string equal
    // to the slot's name when renaming.
    wireSlot(frame, &TreeTabsFrame::signal_addTrackToWishList, qOverload<Track>(&Vantrelo::slot_addToWishList),
             "slot_addToWishList");
    wireSlot(frame, &TreeTabsFrame::signal_removeTrackFromWishList,
             qOverload<Track>(&Vantrelo::slot_removeFromWishList), "slot_removeFromWishList");
    wireSlot(frame, &TreeTabsFrame::signal_updateTrackInWishList, qOverload<Track>(&Vantrelo::slot_updateWishList),
             "slot_updateWishList");
    wireSlot(frame, &TreeTabsFrame::signal_addVideoToWishList, qOverload<Clip>(&Vantrelo::slot_addToWishList),
             "slot_addToWishList");
    wireSlot(frame, &TreeTabsFrame::signal_removeVideoFromWishList,
             qOverload<Clip>(&Vantrelo::slot_removeFromWishList), "slot_removeFromWishList");
    wireSlot(frame, &TreeTabsFrame::signal_updateVideoInWishList, qOverload<Clip>(&Vantrelo::slot_updateWishList),
             "slot_updateWishList");
    WIRE(frame, &TreeTabsFrame::signal_downloadVideo, slot_downloadVideo);
    WIRE(frame, &TreeTabsFrame::signal_trackActivated, slot_trackActivated);
    WIRE(frame, &TreeTabsFrame::signal_keyChosen, slot_helpKeyChosen);
    WIRE(frame, &TreeTabsFrame::signal_importFavorites, slot_importFavorites);
    WIRE(frame, &TreeTabsFrame::signal_exportFavorites, slot_exportFavorites);
    // A drop is filed after the drag has ended, when the tree has let go of
    // its rows.
    connect(frame, &TreeTabsFrame::signal_dropFolder, this,
            [this](const QStringList &stationIds, const QString &folder) {
                // This connection does not go through wireSlot, so the lambda writes the log entry
                // itself. With the window as its context the connection ends when the window is
                // destroyed. The ids and the folder travel as copies in the queued event, so they
                // outlive the variables of whoever emitted the signal.
                logSlot("slot_dropFolder");
                slot_dropFolder(stationIds, folder);
            },
            Qt::QueuedConnection);
}

// Meant to run once for a window: a second call would add the built entries to the menus again.
// The form must be set up before it, because the form's actions and menus are used from the first
// step on. The two control panel actions become checkable before updateControlPanelChecks sets
// their marks, since a mark does not show on an action that is not checkable.
void Vantrelo::connectSignals()
{
    // 1.
    ui->actionControlPanelTop->setCheckable(true);
    ui->actionControlPanelBottom->setCheckable(true);
    // 2. The record button's start and stop menus.
    createRecordingMenus();
    // 3.
    updateControlPanelChecks();
    // 4.
    wireMembers();
    wireNowPlayingPanel();
    WIRE(ui->menuFile, &QMenu::aboutToShow, slot_fileMenuAboutToShow);
    WIRE(ui->menuHelp, &QMenu::aboutToShow, slot_fileMenuAboutToShow);
    // 5. The menu bar finished, the form's actions wired on the way.
    buildWindowMenus();
    // 6. The keyboard shortcuts, then the deferred start-up.
    setupKeys();
    // The timer is made even while the start is held, so m_deferredStartTimer exists either way
    // and a later scheduleDeferredStart finds it ready. Holding the start leaves out the countdown
    // and the two loading calls, nothing else.
    makeDeferredStartTimer();
    if (!s_deferredStartHeld)
        scheduleDeferredStart();
}

// Clears both marks first and then sets one, so exactly one of the two entries is ticked whatever
// a click has left behind. It runs here at set-up and again whenever the View menu opens. Setting
// a mark from code emits toggled but not triggered, so the panel is not moved by this.
void Vantrelo::updateControlPanelChecks()
{
    ui->actionControlPanelTop->setChecked(false);
    ui->actionControlPanelBottom->setChecked(false);
    if (AppSettings::instance().GetShowMainPanelBottom())
        ui->actionControlPanelBottom->setChecked(true);
    else
        ui->actionControlPanelTop->setChecked(true);
}

// Static, so it counts for the whole process and not for one window. connectSignals reads it once,
// which means it has to be set to true before that call to hold the start. scheduleDeferredStart
// does not look at it, so a direct call starts the countdown even while the flag is true.
bool Vantrelo::s_deferredStartHeld = false;

// Can be called repeatedly: with a timer already made it returns at once, so the timeout is wired
// a single time and slot_selectFavs does not run twice for one countdown. The timer belongs to the
// window and is deleted with it. Making it does not start it.
void Vantrelo::makeDeferredStartTimer()
{
    if (m_deferredStartTimer)
        return;
    m_deferredStartTimer = new QTimer(this);
    m_deferredStartTimer->setObjectName(QStringLiteral("deferredStartTimer"));
    m_deferredStartTimer->setSingleShot(true);
    m_deferredStartTimer->setInterval(1000);
    // Exactly the second asked for: a coarse timer may fire up to 50 ms
    // early or late.
    m_deferredStartTimer->setTimerType(Qt::PreciseTimer);
    WIRE(m_deferredStartTimer, &QTimer::timeout, slot_selectFavs);
}

// Starts the one second countdown that ends in slot_selectFavs. A call while the countdown runs
// changes nothing: the second is not begun again and the loading below is not queued twice. Once
// m_startedUp is true a call does nothing either; that flag is read here but set elsewhere.
void Vantrelo::scheduleDeferredStart()
{
    makeDeferredStartTimer();
    if (!m_startedUp && !m_deferredStartTimer->isActive()) {
        // While the second goes by the audio layer loads (FFmpeg and its
        // libraries, which the sound system's start would otherwise wait
        // for), and the web engine sets itself up, so that the browser's
        // pages, made by the start-up, cost only their own work.
        QTimer::singleShot(0, this, [] { ondaudio::loadAudioLayer(); });
        // A zero timer fires from the event loop, so the set-up of the window returns first and
        // the loading follows. Both lambdas run on the window's thread. Should they keep it busy
        // beyond the second, the timeout of the deferred start waits until they return, so the
        // start-up does not cut into them.
        QTimer::singleShot(0, this, [] { AppWebBrowser::warmUpEngine(WebBrowserPage::pageShell()); });
        m_deferredStartTimer->start();
    }
}

// Connects the objects the window holds as members, so these have to be made before connectSignals
// runs. Signals with a plain slot go through WIRE; where the slot's name is overloaded, wireSlot
// is called with qOverload and the name is spelled out.
void Vantrelo::wireMembers()
{
    WIRE(m_worldTime, &QT_EXT::WorldTime::signal_Ready, slot_worldTimeReady);
    WIRE(m_cleanupRecordings, &CleanupRecordings::signal_finished, slot_cleanupRecsFinished);
    WIRE(m_appStatusBar, &AppStatusBar::signal_statusLabelChanged, slot_statusLabelChanged);
    WIRE(m_shutdown, &SystemShutdown::signal_shutdownStarted, slot_shutdownStarted);
    WIRE(m_trackApi, &TrackAPI::signal_trackFinished, slot_trackFinished);
    // slot_searchStarted has one version that takes a number and a text and one that takes the
    // number alone. signal_searchText is tied to the first and signal_Started to the second, so a
    // search that emits both signals reaches both versions.
    wireSlot(m_stationsApi, &StationsAPI::signal_searchText, qOverload<int, const QString &>(&Vantrelo::slot_searchStarted),
             "slot_searchStarted");
    wireSlot(m_stationsApi, &StationsAPI::signal_Started, qOverload<int>(&Vantrelo::slot_searchStarted),
             "slot_searchStarted");
    wireSlot(m_stationsApi, &StationsAPI::signal_Finished, qOverload<int>(&Vantrelo::slot_searchFinished),
             "slot_searchFinished");
    WIRE(m_stationsApi, &StationsAPI::signal_statusText, slot_searchStatusText);
    // saveVolumes is connected to this same signal in setupVolumeControls. Qt calls the slots of a
    // signal in the order they were connected, so the order in which the two set-up routines run
    // decides whether the volume is saved before or after slot_aboutToQuit stops the current
    // stream.
    WIRE(qApp, &QCoreApplication::aboutToQuit, slot_aboutToQuit);
    WIRE(m_http, &QT_EXT::QHttpExt::sig_Finished, slot_httpExtReady);
    TreeLibrary *library = m_treeTabsFrame ? m_treeTabsFrame->library() : nullptr;
    WIRE(library, &TreeLibrary::signal_selectionChanged, slot_treeLibrarySelectionChanged);
    WIRE(library, &TreeLibrary::signal_clearContents, slot_treeTabsFrameClearContents);
    WIRE(library, &TreeLibrary::signal_mouseButtonLeft, slot_treeLibraryMouseButtonLeft);
    // The library and the frame that holds it both report cleared contents to the same slot, so
    // that slot has to cope with either sender. Their selection changes, by contrast, go to two
    // different slots.
    WIRE(m_treeTabsFrame, &TreeTabsFrame::signal_clearContents, slot_treeTabsFrameClearContents);
    WIRE(m_treeTabsFrame, &TreeTabsFrame::signal_selectionChanged, slot_treeTabsFrameSelectionChanged);
    // This timer has a second listener: setupVolumeControls connects its timeout to
    // slot_volumeTick, which updates the file position and saves a changed volume at every fifth
    // tick with a current stream. A new interval for the display therefore also changes how often
    // volumes are written.
    WIRE(m_displayTimer, &QTimer::timeout, slot_displayTimerUpdate);
    WIRE(m_quickTimer, &QTimer::timeout, slot_quickTimerUpdate);
    WIRE(m_httpVersion, &HttpVersion::signal_NewVersion, slot_newVersion);
    WIRE(this, &Vantrelo::signal_presetChanged, slot_presetChanged);
    // This is the path from the position slider to a seek. The slot limits the seconds to the
    // length of the file, so with a file of 200 seconds a position of 250 becomes 200 and one of
    // -5 becomes 0. It returns without seeking unless the current stream is an open file stream.
    WIRE(m_sldPosition, &AudioFileSlider::signal_updatePos, slot_updateAudioSliderPos);
    WIRE(this, &Vantrelo::signal_toolbarStationDropped, slot_toolbarStationDropped);
}

void Vantrelo::wireNowPlayingPanel()
{
    // The panel hands its other widgets' signals to the window itself
    // (MainInfoPanel::connectWidgets); its volume controls are the window's.
    if (m_btVolumeMute)
        WIRE(m_btVolumeMute, &QAbstractButton::clicked, slot_volumeMute);
    // setVolumeChanged moves this slider under a QSignalBlocker, so a volume set by the wheel or
    // by a starting stream does not come back through this connection. In the other direction
    // slot_volumeChanged passes false for moveSlider, because the slider already stands at the new
    // value.
    if (m_sldVolume)
        WIRE(m_sldVolume, &QSlider::valueChanged, slot_volumeChanged);
}

// Wires the form's actions from a table, one row for an action, its slot and the name for the slot
// log. A new form action needs a row here, or a WIRE call of its own as for the refresh from the
// server. Actions that were taken out of a menu are wired as well, since leaving a menu does not
// delete them.
void Vantrelo::wireFormActions()
{
    struct Row
    {
        // A pointer to the member of the form class, not to the action itself. The table is static
        // and filled once, while the form object belongs to the window; the loop below combines
        // the two. A stored QAction pointer would tie the table to the first window's actions.
        QAction *Ui::VantreloClass::*action;
        // Slots in this table take no argument, so the checked state that triggered carries is
        // dropped. A slot that needs the state has to read it from its action or be wired outside
        // the table.
        void (Vantrelo::*slot)();
        const char *name;
    };
// Writes the slot once and derives both the pointer and the logged name from it, so the two cannot
// drift apart. It does not work for an overloaded slot, whose address is ambiguous without a cast;
// slot_randomStation therefore has its row written out.
#define ROW(action, slot) {&Ui::VantreloClass::action, &Vantrelo::slot, #slot}
    static const Row rows[] = {
        ROW(actionAbout, slot_About),
        ROW(actionAdd_dynamic_boost_to_Live_fm_stations, slot_addDynamicBoostLastFM),
        ROW(actionAdd_Favorite, slot_addToFavs),
        ROW(actionArtistInfo, slot_ArtistInfoRefreshClicked),
        ROW(actionAutomatically_check_for_new_version, slot_autoCheckNewVersion),
        ROW(actionBookmark_Song, slot_addNowPlayingToWishList),
        ROW(actionChangeAppFont, slot_changeAppFont),
        ROW(actionChangeDataFolder, slot_changeDataFolder),
        ROW(actionCheck_for_new_version, slot_CheckNewVersion),
        ROW(actionClean_up, slot_cleanUpRecordingFolder),
        ROW(actionClear_cache, slot_clearCache),
        ROW(actionConfigure_Spectrumbars, slot_setSpectrumBars),
        ROW(actionConfigure_Toolbars, slot_configureToolBars),
        ROW(actionConnect_Log, slot_ConnectLog),
        ROW(actionControlPanelBottom, slot_controlpanelBottom),
        ROW(actionControlPanelTop, slot_controlpanelTop),
        ROW(actionConvert_file, slot_convertFile),
        ROW(actionCurrently_Playing, slot_currentlyPlaying),
        ROW(actionEditSchedules, slot_editSchedules),
        ROW(actionExit, slot_Quit),
        ROW(actionFavorites, slot_showFavorites),
        ROW(actionImport_favorites, slot_importFavorites),
        ROW(actionLibrary, slot_Library),
        ROW(actionLive_Messenger_string, slot_configureLiveMessengerString),
        ROW(actionLocal_Help, slot_localHelp),
        ROW(actionLyrics, slot_Lyrics),
        ROW(actionMinimize_to_system_tray, slot_minimizeToSystemTray),
        ROW(actionMini_player_always_on_top, slot_alwaysOnTop),
        ROW(actionOnline_Help, slot_onlineHelp),
        ROW(actionOpen_data_folder, slot_openDataFolder),
        ROW(actionOpen_Recording_folder, slot_openRecordingFolder),
        {&Ui::VantreloClass::actionPlay_random_station, static_cast<void (Vantrelo::*)()>(&Vantrelo::slot_randomStation),
         "slot_randomStation"},
        ROW(actionRecord_to_AAC, slot_recordToAAC),
        ROW(actionRecord_to_MP3, slot_recordToMP3),
        ROW(actionRecord_to_OGG, slot_recordToOGG),
        ROW(actionRecord_to_RAW, slot_recordToRAW),
        ROW(actionRecord_to_WMA, slot_recordToWMA),
        ROW(actionReport_a_problem, slot_addComment),
        ROW(actionReset_data_folder, slot_resetDataFolder),
        ROW(actionSave_History, slot_toggleSaveHistory),
        ROW(actionSave_lyrics_as_text_file, slot_saveLyricsTextFile),
        ROW(actionScroll_track_bar, slot_scrollTrackBar),
        ROW(actionSearch, slot_showSearch),
        ROW(actionSend_To_Live_Messenger, slot_sendToLiveMessenger),
        ROW(actionSettings, slot_showSettingsPanel),
        ROW(actionShow_browser_only_stations, slot_ShowBrowserOnlyStations),
        ROW(actionShow_Country_Flag, slot_toggleShowCountryFlag),
        ROW(actionShow_lyrics_and_cover_art, slot_showLyricsAndCoverArt),
        ROW(actionShow_lyrics_panel, slot_showLyrics),
        ROW(actionShow_mini_toolbar_in_station_list, slot_showMiniToolbarInStationList),
        ROW(actionShow_mini_window, slot_miniPanel),
        ROW(actionShow_new_track_message_horizontally, slot_showNewTrackMessageHorizontally),
        ROW(actionShow_New_Track_Message, slot_showNewTrackMessage),
        ROW(actionShow_station_logos_in_search_results, slot_showStationLogosInSearchResults),
        ROW(actionSort_quick_preset_menu, slot_sortQuickPresetMenu),
        ROW(actionSplit_recordings, slot_splitRecordings),
        ROW(actionStart_last_played_station, slot_StartLastPlayedStation),
        ROW(actionStations_Grouped_by_Stream_Type, slot_groupStationsByStreamType),
        ROW(actionStop_All, slot_stopAll),
        ROW(actionStretch_cover_art, slot_stretchCoverArt),
        ROW(actionSuggest_new_station, slot_suggestNewStation),
        ROW(actionTask_Scheduler, slot_taskScheduler),
        ROW(actionToggle_orientation, slot_toggleOrientation),
        ROW(action_Backup_settings_file, slot_backupSettingsFile),
        ROW(action_Change_recording_folder, slot_changeRecordingFolder),
        ROW(action_Clear_local_cache, slot_clearLocalCache),
        ROW(action_Colors, slot_Colors),
        ROW(action_Edit_Presets, slot_editPresets),
        ROW(action_Refresh, slot_Refresh),
        ROW(action_RegionsGenres, slot_showQuickSearch),
        ROW(action_Restore_settings_file, slot_restoreSettingsFile),
        ROW(action_SearchResults, slot_searchResultsPanel),
        ROW(action_Update_artist_info_when_track_changes, slot_updateArtistInfoTrackChange),
        ROW(action_Website, slot_Website),
        ROW(addNewStation_Action, slot_addNewStation),
        ROW(actionBackup, slot_Backup),
        ROW(actionRestore, slot_Restore),
    };
#undef ROW
    // The connection is to triggered and not to toggled. The menus set many marks from code with
    // setChecked, both in buildWindowMenus and when View opens, and that emits toggled alone. With
    // toggled, showing a setting would run the slot that changes it.
    for (const Row &row : rows)
        wireSlot(ui.get()->*row.action, &QAction::triggered, row.slot, row.name);
    // The refresh of the locally stored lists from the server.
    WIRE(ui->action_Refresh_From_Server, &QAction::triggered, slot_refreshFromServer);
}

// ---- the menus the window builds -------------------------------------------------

void Vantrelo::buildWindowMenus()
{
    // The numbered steps depend on each other. Entries are inserted relative to others that must
    // already stand in their menu, and what early steps take out is put back by placeFormCommands
    // near the end. Move a step only after checking which anchors and which removals it relies on.
    AppSettings &settings = AppSettings::instance();
    // Takes the bare file name inside the program's resource folder: "Cube.ico" becomes
    // ":/Vantrelo/Resources/Cube.ico".
    const auto icon = [](const char *file) { return QIcon(QStringLiteral(":/Vantrelo/Resources/") + QLatin1String(file)); };

    // 1.
    ui->actionPlay_random_station->setStatusTip(tr("Play a random station"));
    ui->actionPlay_random_station->setIcon(icon("Cube.ico"));
    ui->actionLive365_VIP_member->setEnabled(false);

    // 2. File: the search entry, "Import" and "Export" with its two lists.
    ui->actionSearch->setText(tr("URL or search"));
    ui->actionSearch->setStatusTip(tr("Play a station URL or search for stations"));
    ui->actionSearch->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    ui->actionImport_favorites->setText(tr("Import"));
    ui->actionExport_favorites->setText(tr("Export"));
    auto *exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("menuExport"));
    QAction *exportFavorites = exportMenu->addAction(tr("Favorites"));
    exportFavorites->setObjectName(QStringLiteral("actionExportFavorites"));
    WIRE(exportFavorites, &QAction::triggered, slot_exportFavorites);
    QAction *exportHistory = exportMenu->addAction(tr("Track history"));
    exportHistory->setObjectName(QStringLiteral("actionExportTrackHistory"));
    WIRE(exportHistory, &QAction::triggered, slot_exportTrackHistory);
    // Export now opens its list, and the work hangs on the two entries inside, which is why
    // actionExport_favorites has no row in wireFormActions while Import has one. setMenu does not
    // take ownership of the menu, so the window is given as its parent above.
    ui->actionExport_favorites->setMenu(exportMenu);

    // 3.
    ui->actionOnline_Help->setIcon(icon("Help.png"));

    // 4.
    ui->menuFile->removeAction(ui->actionReset_data_folder);
    // removeAction takes an entry out of that one menu and leaves the action alive, with its
    // wiring and its mark. That lets placeFormCommands show three of these again: the data folder
    // reset under Data, saving lyrics under Options and Lyrics at the end of View.
    ui->menuRecordings->removeAction(ui->actionSave_lyrics_as_text_file);
    ui->menuConfigure->removeAction(ui->actionSend_To_Live_Messenger);
    ui->menuConfigure->removeAction(ui->actionLive_Messenger_string);
    ui->menu_View->removeAction(ui->actionLyrics);

    // 5. View: "Group by" for the favourites and for the search results.
    WIRE(ui->menu_View, &QMenu::aboutToShow, slot_menuViewAboutToShow);
    buildGroupByMenus();

    // 6.
    ui->menuConfigure->addSeparator();
    QAction *folders = ui->menuConfigure->addAction(tr("Folders") + QStringLiteral("..."));
    folders->setObjectName(QStringLiteral("actionFolders"));
    WIRE(folders, &QAction::triggered, slot_Folders);

    // 7. File: "Sleep timer", a separator and "Minimize to tray" before
    // "Exit"; Help: "Restart" and the same separator before "About".
    m_fileSleepTimerAction = new QAction(tr("Sleep timer"), this);
    m_fileSleepTimerAction->setObjectName(QStringLiteral("actionSleep_timer"));
    WIRE(m_fileSleepTimerAction, &QAction::triggered, slot_menuSleeperAction);
    ui->menuFile->insertAction(ui->actionExit, m_fileSleepTimerAction);
    auto *shared = new QAction(this);
    shared->setObjectName(QStringLiteral("separatorFileHelp"));
    shared->setSeparator(true);
    // insertAction puts an entry before the one named first. After "Sleep timer" stands before
    // "Exit", "Minimize to tray" goes before "Exit" and the separator before "Minimize to tray",
    // which gives timer, separator, tray, exit. Without a tray action the separator goes directly
    // before "Exit".
    if (m_minimizeToTrayAction) {
        ui->menuFile->insertAction(ui->actionExit, m_minimizeToTrayAction);
        ui->menuFile->insertAction(m_minimizeToTrayAction, shared);
    } else {
        ui->menuFile->insertAction(ui->actionExit, shared);
    }
    // The same action object may stand in several menus, so the separator is used here again.
    // Restart is then inserted before it, giving Restart, separator, About. Hiding or changing
    // this separator would show in File and in Help alike.
    ui->menuHelp->insertAction(ui->actionAbout, shared);
    QAction *restart = new QAction(tr("Restart"), this);
    restart->setObjectName(QStringLiteral("actionRestart"));
    restart->setStatusTip(tr("Restart application"));
    WIRE(restart, &QAction::triggered, slot_restartApp);
    ui->menuHelp->insertAction(shared, restart);
    ui->actionStop_All->setToolTip(tr("Stop all stations (Press control key to stop all other stations)"));

    // 8.
    wireFormActions();

    // 9.
    ui->action_RegionsGenres->setText(tr("Search Results"));
    ui->action_RegionsGenres->setToolTip(ui->action_RegionsGenres->text());
    ui->actionClear_cache->setStatusTip(tr("Clear any cached data"));
    ui->menuConfigure->removeAction(ui->action_Colors);

    // 10.
    ui->actionShow_browser_only_stations->setChecked(settings.GetShowBrowserOnlyStations());
    ui->actionShow_station_logos_in_search_results->setChecked(settings.GetShowStationLogos());

    // 11.
    ui->menuFile->removeAction(ui->actionChangeDataFolder);
    // The entries taken out in this step remain wired. placeFormCommands puts the data folder
    // change under Data, the mini toolbar and cover art switches under Options and the spectrum
    // dialog before Settings. action_Refresh is not among them; the entry under Data is
    // action_Refresh_From_Server, an action of its own.
    ui->menuFile->removeAction(ui->action_Refresh);
    ui->menu_View->removeAction(ui->actionShow_mini_toolbar_in_station_list);
    ui->menu_View->removeAction(ui->actionStretch_cover_art);
    ui->menuConfigure->removeAction(ui->actionConfigure_Spectrumbars);

    // 12.-13. The application volume and the mute entry.
    buildVolumeMenu();

    // 14. Scrobbling to Last.fm.
    m_scrobbleAction = new QAction(tr("Scrobble to LastFM"), this);
    m_scrobbleAction->setObjectName(QStringLiteral("actionScrobble"));
    m_scrobbleAction->setCheckable(true);
    WIRE(m_scrobbleAction, &QAction::triggered, slot_scrobbleLastFM);
    updateScrobbleIndicator();
    ui->menuConfigure->addSeparator();
    ui->menuConfigure->addAction(m_scrobbleAction);
    ui->menuConfigure->addSeparator();
    // Without a session key nothing is scrobbled: the switch is turned off
    // (written only when it was on; each write rewrites the settings file).
    if (settings.GetLastFMSessionKey().isEmpty() && settings.GetScrobbleLastFM())
        settings.SetScrobbleLastFM(false);
    // Read again after the correction above, so the mark shows what is now stored: with an empty
    // session key and the switch stored as on, false is written first and the entry comes up
    // without a mark.
    m_scrobbleAction->setChecked(settings.GetScrobbleLastFM());

    // 15. View: the station information panel and where it stands.
    auto *panel = new QMenu(tr("Station Information Panel"), this);
    panel->setObjectName(QStringLiteral("stationPanelMenu"));
    // slot_menuViewAboutToShow finds this entry by its object name to refresh the mark. Change the
    // name in both places, because a failed search is passed over there without a message.
    QAction *show = addSwitchAction(panel, QStringLiteral("actionShow_station_panel"), tr("Show"),
                                 tr("Show or hide the station information panel"),
                                 settings.GetShowFavoritesStationPanel());
    WIRE(show, &QAction::triggered, slot_showFavoritesStationPanel);
    panel->addSeparator();
    // 0 stands for the right and 1 for the bottom. With another stored value neither entry is
    // ticked. Both entries go to the same slot.
    const int orientation = settings.GetStationPanelOrientation();
    QAction *right = addSwitchAction(panel, QStringLiteral("actionStation_panel_right"), tr("Right"),
                                  tr("Show panel to the right"), orientation == 0);
    WIRE(right, &QAction::triggered, slot_stationPanelOrientation);
    QAction *bottom = addSwitchAction(panel, QStringLiteral("actionStation_panel_bottom"), tr("Bottom"),
                                   tr("Show panel at the bottom"), orientation == 1);
    WIRE(bottom, &QAction::triggered, slot_stationPanelOrientation);
    ui->menu_View->addSeparator();
    ui->menu_View->addMenu(panel);

    // 16. View: the themes.
    auto *themes = new QMenu(tr("Themes"), this);
    themes->setObjectName(QStringLiteral("themesMenu"));
    const int theme = settings.GetStyleTheme();
    addSwitchAction(themes, QStringLiteral("actionTheme_light"), tr("Light"), QString(), theme == 1)->setData(1);
    addSwitchAction(themes, QStringLiteral("actionTheme_dark"), tr("Dark"), QString(), theme == 2)->setData(2);
    // One connection on the menu serves both themes, because QMenu::triggered hands over the
    // chosen action. The theme number travels as the action's data, 1 for light and 2 for dark,
    // the same numbers GetStyleTheme is compared with above. A further theme needs an entry with
    // its own number but no new connection.
    WIRE(themes, &QMenu::triggered, slot_Themes);
    ui->menu_View->addSeparator();
    ui->menu_View->addMenu(themes);

    // 17. File ends: "Sleep timer", separator, "Minimize to tray",
    // separator, "Exit".
    ui->menuFile->insertSeparator(ui->actionExit);

    // 18. Configure: normalise the volume, several stations at once.
    QAction *normalize = addSwitchAction(ui->menuConfigure, QStringLiteral("actionNormalize_volume"),
                                      tr("Normalize volume"), tr("Dynamically adjust the sound for each station"),
                                      settings.GetAutoVolume());
    WIRE(normalize, &QAction::triggered, slot_normalizeVolume);
    ui->menuConfigure->addSeparator();
    QAction *multiple = addSwitchAction(
        ui->menuConfigure, QStringLiteral("actionMultiple_streams"), tr("Multiple streams"),
        QStringLiteral("%1 %2").arg(tr("Allow or disallow"), tr("the listening of multiple stations")),
        settings.GetMultipleStreams());
    WIRE(multiple, &QAction::triggered, slot_MulitpleStreams);
    ui->menuConfigure->addSeparator();

    // 19. The equaliser's menu under Configure.
    createEqualizerMenu();
    // addMenu returns the action that belongs to the menu itself, so the text set on it is also
    // the menu's title. createEqualizerMenu has to run before this line, as m_equalizerMenu is
    // passed on here.
    QAction *equalizer = ui->menuConfigure->addMenu(m_equalizerMenu);
    equalizer->setText(tr("Equalizer"));
    equalizer->setObjectName(QStringLiteral("actionEqualizerMenu"));

    // 20.
    setBookmarkEnabled(false);
    // This switch is not in the table of step 21, so it is made checkable here, ahead of
    // applyMiniToolbarSetting in step 25.
    ui->actionShow_mini_toolbar_in_station_list->setCheckable(true);

    // 21. The switches show their settings.
    struct Check
    {
        QAction *Ui::VantreloClass::*action;
        bool on;
    };
    // Not static, unlike the table in wireFormActions: the values come from the settings and have
    // to be read anew for a new window. For the horizontal message a stored orientation of 1 means
    // ticked and any other number not ticked.
    const Check checks[] = {
        {&Ui::VantreloClass::actionShow_new_track_message_horizontally, settings.GetPopupInfoOrientation() == 1},
        {&Ui::VantreloClass::actionMini_player_always_on_top, settings.GetMiniStayOnTop()},
        {&Ui::VantreloClass::action_Update_artist_info_when_track_changes, settings.GetUpdateArtistInfoTrackChanges()},
        {&Ui::VantreloClass::actionStart_last_played_station, settings.GetStartLastPlayedStation()},
        {&Ui::VantreloClass::actionSave_lyrics_as_text_file, settings.GetSaveLyricsTextFile()},
        {&Ui::VantreloClass::actionScroll_track_bar, settings.GetScrollTrackInfo()},
        {&Ui::VantreloClass::actionStations_Grouped_by_Stream_Type, settings.GetGroupByStreamType()},
        {&Ui::VantreloClass::actionSave_History, settings.GetSaveHistory()},
        {&Ui::VantreloClass::actionShow_Country_Flag, settings.GetShowCountryFlag()},
        {&Ui::VantreloClass::actionSend_To_Live_Messenger, settings.GetSendToLiveMessenger()},
        {&Ui::VantreloClass::actionShow_New_Track_Message, settings.GetShowNewTrackMessage()},
        {&Ui::VantreloClass::actionStretch_cover_art, settings.GetScaleCoverArt()},
        {&Ui::VantreloClass::actionSort_quick_preset_menu, settings.GetSortQuickPresetMenu()},
        {&Ui::VantreloClass::actionAdd_dynamic_boost_to_Live_fm_stations, settings.GetAddDynamicBoostLastFM()},
        {&Ui::VantreloClass::actionAutomatically_check_for_new_version, settings.GetAutoCheckNewVersion()},
        {&Ui::VantreloClass::actionSplit_recordings, settings.GetSplitRecordings()},
    };
    for (const Check &check : checks) {
        QAction *action = ui.get()->*check.action;
        // Checkable first, then the mark, so the mark shows whether or not the form declared the
        // action checkable.
        action->setCheckable(true);
        action->setChecked(check.on);
    }
    ui->actionAdd_Favorite->setText(tr("Add to Favorites"));
    ui->actionAdd_Favorite->setEnabled(false);

    // 22. The actions of the track and Last.fm menus.
    buildTrackActions();

    // 23. Configure: the quick presets, the set menu, the preset manager
    // and the toolbar stations.
    buildPresetEntries();

    // 24.
    WIRE(m_searchByMenu, &QMenu::triggered, slot_searchMenuTriggered);

    // Has to come after the removals of steps 4, 9 and 11. Lyrics goes back into View, and the
    // colour and spectrum dialogs back into Configure, the same menus those steps take them from.
    // Called earlier, its work on these three entries would be undone.
    placeFormCommands();

    // 25.
    applyMiniToolbarSetting();
    m_searchHistory.clear();
    settings.GetSearchHistory(m_searchHistory);
    m_stationVolume = settings.GetStationVolume();
    createLanguageMenu();
    finishMenus();
}

// Gives the form's actions their final places: a Data menu in File, the panels in View, the
// dialogs and an Options menu in Configure. Positions are found from entries already there, Export
// in File and Settings in Configure. Qt appends an entry when the anchor is not in the menu, so a
// missing anchor moves entries to the end and loses none.
void Vantrelo::placeFormCommands()
{
    // File -> Data: the user's data and the program's caches.
    auto *data = new QMenu(tr("Data"), this);
    data->setObjectName(QStringLiteral("menuData"));
    data->addAction(ui->actionBackup);
    data->addAction(ui->actionRestore);
    data->addSeparator();
    data->addAction(ui->action_Backup_settings_file);
    data->addAction(ui->action_Restore_settings_file);
    data->addSeparator();
    data->addAction(ui->action_Refresh_From_Server);
    data->addAction(ui->action_Clear_local_cache);
    data->addSeparator();
    data->addAction(ui->actionChangeDataFolder);
    data->addAction(ui->actionReset_data_folder);
    // After Import and Export.
    const QList<QAction *> fileEntries = ui->menuFile->actions();
    const int exportAt = fileEntries.indexOf(ui->actionExport_favorites);
    // insertMenu places a menu before a given entry, so the one following Export is looked up.
    // With Export at index 3 of 8 entries, Data goes before the entry at index 4. If Export is
    // last or absent, the null pointer makes insertMenu append Data at the end of File.
    QAction *afterExport = exportAt >= 0 && exportAt + 1 < fileEntries.size() ? fileEntries.at(exportAt + 1) : nullptr;
    ui->menuFile->insertMenu(afterExport, data);

    // View: the windows and panels.
    // (The library and the lyrics category have no page of their own: their
    // entries stay out of the menu; "Lyrics" opens the lyrics window.)
    ui->menu_View->addSeparator();
    ui->menu_View->addAction(ui->action_RegionsGenres);
    ui->menu_View->addAction(ui->actionArtistInfo);
    ui->menu_View->addAction(ui->actionLyrics);
    // The track search: an artist's albums and tracks, and a file to play.
    QAction *tracks = ui->menu_View->addAction(resourceIcon("Track.png"),
                                               tr("Tracks") + QStringLiteral("..."));
    tracks->setObjectName(QStringLiteral("actionTracks"));
    tracks->setStatusTip(tr("Search the albums and tracks of an artist and play a track"));
    WIRE(tracks, &QAction::triggered, slot_showTracksDlg);

    // Configure: the colour and spectrum dialogs, and every switch.
    ui->menuConfigure->insertAction(ui->actionSettings, ui->action_Colors);
    // Each insertion lands directly before Settings and so after the one made before it. The order
    // of the calls is the order on screen: colours, spectrum, separator, Options, separator,
    // Settings.
    ui->menuConfigure->insertAction(ui->actionSettings, ui->actionConfigure_Spectrumbars);
    ui->menuConfigure->insertSeparator(ui->actionSettings);
    auto *options = new QMenu(tr("Options"), this);
    options->setObjectName(QStringLiteral("menuOptions"));
    // A null entry stands for a separator. The three of them divide the eighteen switches into
    // groups of 3, 7, 6 and 2. Adding an action here does not remove it from another menu, so a
    // switch the form has placed elsewhere appears in both places unless it is removed there, as
    // the earlier steps do.
    const QList<QAction *> switches{
        ui->actionStart_last_played_station,
        ui->actionAutomatically_check_for_new_version,
        ui->actionMinimize_to_system_tray,
        nullptr,
        ui->actionShow_New_Track_Message,
        ui->actionShow_new_track_message_horizontally,
        ui->actionShow_Country_Flag,
        ui->actionScroll_track_bar,
        ui->actionStretch_cover_art,
        ui->action_Update_artist_info_when_track_changes,
        ui->actionMini_player_always_on_top,
        nullptr,
        ui->actionStations_Grouped_by_Stream_Type,
        ui->actionShow_browser_only_stations,
        ui->actionShow_station_logos_in_search_results,
        ui->actionShow_mini_toolbar_in_station_list,
        ui->actionSort_quick_preset_menu,
        ui->actionSave_History,
        nullptr,
        ui->actionSave_lyrics_as_text_file,
        ui->actionAdd_dynamic_boost_to_Live_fm_stations,
    };
    for (QAction *entry : switches) {
        if (entry)
            options->addAction(entry);
        else
            options->addSeparator();
    }
    ui->menuConfigure->insertMenu(ui->actionSettings, options);
    ui->menuConfigure->insertSeparator(ui->actionSettings);
}

// Builds two menus that offer nearly the same groupings, one for the favourites and one for the
// search results. The chosen entry's data holds the column number, and the same number is kept in
// the settings, separately for the two lists. The marks are set here and again at every opening of
// View.
void Vantrelo::buildGroupByMenus()
{
    ui->menu_View->addSeparator();
    m_groupByMenu = ui->menu_View->addMenu(tr("Group by"));
    m_groupByMenu->setObjectName(QStringLiteral("menuGroupBy"));
    m_groupByFavoritesMenu = m_groupByMenu->addMenu(QStringLiteral("Favorites"));
    m_groupByFavoritesMenu->setObjectName(QStringLiteral("menuGroupByFavorites"));
    m_groupBySearchMenu = m_groupByMenu->addMenu(QStringLiteral("Search"));
    m_groupBySearchMenu->setObjectName(QStringLiteral("menuGroupBySearch"));
    struct Entry
    {
        // QT_TR_NOOP marks the text for the translation tools and leaves it in the source
        // language. The translation happens at tr(entry.text) below, when the menu is built.
        const char *text;
        int code;
        // False keeps the entry out of the search menu. Search gets the codes 0, 2, 1 and 5 in
        // that order; the favourites get these and then 8 and 9.
        bool search;
    };
    static const Entry entries[] = {{QT_TR_NOOP("Name"), 0, true},    {QT_TR_NOOP("Country"), 2, true},
                                    {QT_TR_NOOP("Genre"), 1, true},   {QT_TR_NOOP("Bitrate"), 5, true},
                                    {QT_TR_NOOP("Played"), 8, false}, {QT_TR_NOOP("Folder"), 9, false}};
    for (const Entry &entry : entries) {
        for (QMenu *menu : {m_groupBySearchMenu, m_groupByFavoritesMenu}) {
            if (menu == m_groupBySearchMenu && !entry.search)
                continue;
            QAction *action = menu->addAction(tr(entry.text));
            action->setCheckable(true);
            action->setData(entry.code);
        }
    }
    // "None" carries no data: one action in both menus.
    auto *none = new QAction(tr("None"), this);
    none->setObjectName(QStringLiteral("actionGroupByNone"));
    none->setCheckable(true);
    // Being a single action, "None" has a single mark, so it looks the same in both menus. Code
    // that reads the data of a chosen entry has to expect an invalid QVariant from it.
    for (QMenu *menu : {m_groupBySearchMenu, m_groupByFavoritesMenu}) {
        menu->addSeparator();
        menu->addAction(none);
    }
    WIRE(m_groupBySearchMenu, &QMenu::triggered, slot_groupBySearch);
    WIRE(m_groupByFavoritesMenu, &QMenu::triggered, slot_groupByFavs);
    AppSettings &settings = AppSettings::instance();
    checkMenuActionByData(m_groupBySearchMenu, settings.GetGroupColumnSearch());
    checkMenuActionByData(m_groupByFavoritesMenu, settings.GetGroupColumn());
}

void Vantrelo::buildVolumeMenu()
{
    // 12. The application volume.
    m_appVolumeSlider = new QSlider(Qt::Horizontal, this);
    m_appVolumeSlider->setObjectName(QStringLiteral("sldAppVolume"));
    // The range comes before the value: a new QSlider runs from 0 to 99 and would cut a stored
    // volume of 100 down to 99.
    m_appVolumeSlider->setRange(0, 100);
    m_appVolumeSlider->setSingleStep(1);
    m_appVolumeSlider->setPageStep(2);
    m_appVolumeSlider->setTracking(true);
    m_appVolumeSlider->setValue(int(AppSettings::instance().GetVolume()));
    applyStyleSheet(m_appVolumeSlider);
    // The value is set before the signal is wired, so the tool tip has to be brought up to date by
    // hand. Wired earlier, setting the stored volume would count as a change, and the next tick of
    // slot_volumeTick would write it back to the settings.
    updateAppVolumeText();
    WIRE(m_appVolumeSlider, &QSlider::valueChanged, slot_appVolumeChanged);
    auto *volume = new QWidgetAction(this);
    volume->setObjectName(QStringLiteral("actionAppVolume"));
    // The widget action takes ownership of the slider here, although the slider was made with the
    // window as parent. Deleting the action deletes the slider, while m_appVolumeSlider would keep
    // its old address.
    volume->setDefaultWidget(m_appVolumeSlider);
    volume->setText(tr("Volume"));
    volume->setIcon(QIcon(iconResourcePath(QStringLiteral("speaker_medium_16.png"))));

    // 13. The mute entry: a click mutes, the wheel over it changes the
    // volume.
    ui->menuConfigure->addSeparator();
    m_volumeAction = new AppAction(tr("Toggle volume mute"), this);
    m_volumeAction->setObjectName(QStringLiteral("actionToggleMute"));
    m_volumeAction->setIcon(volume->icon());
    // One wheel step changes the volume by one: from 40 up to 41 or down to 39. At 100 the step up
    // asks for 101, which setVolumeChanged cuts to 100, and at 0 the step down asks for -1, which
    // it ignores. While muted it ignores both.
    WIRE(m_volumeAction, &AppAction::signal_mouseWheelUp, slot_incVolume);
    WIRE(m_volumeAction, &AppAction::signal_mouseWheelDown, slot_decVolume);
    WIRE(m_volumeAction, &QAction::triggered, slot_volumeMute);
    if (m_btVolumeMute)
        m_volumeAction->handWheelFrom(m_btVolumeMute);
    m_volumeAction->handWheelInMenu(ui->menuConfigure);
    ui->menuConfigure->addAction(m_volumeAction);
    ui->menuConfigure->addAction(volume);
    updateMuteDisplay();
}

void Vantrelo::buildTrackActions()
{
    // "Dummy" only joins the list of song actions; the others serve the
    // track and Last.fm menus.
    m_songActions.clear();
    m_songActions.append(trackAction(tr("Dummy"), "song.png"));
    createTrackActions();
}

// Adds the preset entries at the end of Configure in the order of the calls. m_quickPresetsMenu
// must exist by now, as it is used without a test, whereas m_setPresetsMenu may be null and its
// entry is then left out.
void Vantrelo::buildPresetEntries()
{
    QMenu *configure = ui->menuConfigure;
    configure->addSeparator();
    m_quickPresetsMenu->setTitle(tr("Quick presets"));
    m_quickPresetsMenu->setIcon(resourceIcon("presets.ico"));
    configure->addMenu(m_quickPresetsMenu);
    configure->addSeparator();
    if (m_setPresetsMenu)
        m_setPresetsMenuEntry = configure->addMenu(m_setPresetsMenu);
    // The preset manager is offered while the quick presets are not the most popular ones. The
    // setting is read once, while the menu is built, so a later change of it does not alter the
    // entry through this code.
    if (!AppSettings::instance().GetQuickPresetsAsMostPopular()) {
        configure->addSeparator();
        configure->addAction(ui->action_Edit_Presets);
    }
    configure->addSeparator();
    m_editToolbarStationsAction = new QAction(tr("Edit toolbar stations"), this);
    m_editToolbarStationsAction->setObjectName(QStringLiteral("actionEdit_toolbar_stations"));
    m_editToolbarStationsAction->setStatusTip(tr("Edit toolbar stations that have been dragged to a toolbar"));
    WIRE(m_editToolbarStationsAction, &QAction::triggered, slot_editToolbarStations);
    configure->addAction(m_editToolbarStationsAction);
}

#undef WIRE

// ---- the slots the menus of the wiring name --------------------------------------

// File and Help: Local help is offered only while the help file is there.
void Vantrelo::slot_fileMenuAboutToShow()
{
    // The local help opens the help file where the installation has one.
    const QString help = QDir(AppSettings::instance().GetHelpFolder()).filePath(QStringLiteral("Ondavia.pdf"));
    // Looked up at each opening of File or Help, so a help file that is added or removed during
    // the run is noticed the next time one of them opens. The result enables or greys the entry
    // and does not hide it.
    ui->actionLocal_Help->setEnabled(QFileInfo::exists(help));
}

void Vantrelo::slot_menuViewAboutToShow()
{
    // The entries show the settings of the moment.
    AppSettings &settings = AppSettings::instance();
    updateControlPanelChecks();
    checkMenuActionByData(m_groupBySearchMenu, settings.GetGroupColumnSearch());
    checkMenuActionByData(m_groupByFavoritesMenu, settings.GetGroupColumn());
    // findChild searches the window's children at all depths, so the action is found although it
    // sits in a submenu. Its mark is set anew because the panel's setting may have changed by
    // another way than this entry.
    if (auto *show = findChild<QAction *>(QStringLiteral("actionShow_station_panel")))
        show->setChecked(settings.GetShowFavoritesStationPanel());
}

void Vantrelo::slot_aboutToQuit()
{
    // The messenger shows no now-playing text of a program that ended.
    AppStream *stream = currentStream();
    if (!stream || !stream->isOpen())
        return;
    stopStream(stream, false, false);
    // The stream is used again after stopStream, so that call, made with these arguments, has to
    // leave the object alive. The test for an open stream comes before stopping, when the answer
    // still tells whether something was playing.
    stream->ClearMessengerNowPlaying();
}

void Vantrelo::slot_showLyricsAndCoverArt() {}

void Vantrelo::slot_toggleOrientation() {}

// The main window's wiring, on the real window offscreen: every action of
// the form and every entry the window builds for its menus reaches the slot
// it is meant for exactly once (read from the slot log) and does what that
// slot does (a box, a window, a setting, a category, a status text, the
// volume, a disabled entry), the actions nothing is wired to and those whose
// slot shows nothing sit in no menu nor toolbar, and the menus end as they should
// (File and Help, the group-by lists, themes, scrobbling, the quick presets,
// the deferred start-up).
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "cbass.h"
#include "core/slotlog.h"
#include "fakestationservice.h"
#include "languagesfixture.h"
#include "logcapture.h"
#include "mainwindow/vantrelo.h"
#include "desktophelpers.h"
#include "inputdialogs.h"
#include "messageboxes.h"
#include "programstarts.h"
#include "settingsfixture.h"
#include "urlcapture.h"
#include "widgets/appaction.h"
#include "widgets/maininfopanel.h"
#include "widgets/labelclick.h"
#include "windowplaytesthelpers.h"
#include "ui_maininfopanel.h"

#include <QAction>
#include <QApplication>

#include <algorithm>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QEventLoop>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace WindowPlayTest;

namespace {

// The slots that run on their own (the window's timers and status bar).
bool backgroundSlot(const QString &name)
{
    // Slots that timers or the status bar can run at moments no test controls, such as while a
    // test waits in an event loop. Leaving them out keeps counts and list comparisons steady.
    // slot_selectFavs is among them, so a test that wants to count it has to read the raw log
    // messages instead of reachedSlots().
    static const QStringList names = {QStringLiteral("slot_displayTimerUpdate"), QStringLiteral("slot_quickTimerUpdate"),
                                      QStringLiteral("slot_statusLabelChanged"), QStringLiteral("slot_selectFavs")};
    return names.contains(name);
}

// The slot log's lines among what the capture kept (it keeps every line).
QStringList reachedSlots(const TestSupport::LogCapture &log)
{
    // Order and duplicates are kept, because callers rely on both: one test counts how often a
    // slot name occurs, others compare the whole list in sequence.
    QStringList reached;
    for (const QString &message : log.messages()) {
        // A slot line is the bare slot name, so a message with a space in it is taken for ordinary
        // text: "slot_About" is kept, "slot_About done" would be dropped.
        if (message.startsWith(QLatin1String("slot_")) && !message.contains(QLatin1Char(' ')) && !backgroundSlot(message))
            reached << message;
    }
    return reached;
}

// Takes a snapshot of the stored settings as text, to be compared by changedKeys() with one taken
// later. A value whose type changes but whose text stays the same counts as unchanged.
QMap<QString, QString> storedSettings()
{
    // A new QSettings object still sees what the window has just written, since QSettings objects
    // on the same store within one process share their pending changes; no sync is needed between
    // firing an entry and reading here.
    QSettings settings;
    QMap<QString, QString> all;
    for (const QString &key : settings.allKeys())
        all.insert(key, settings.value(key).toString());
    return all;
}

// Names the keys that differ between two snapshots, in two passes because neither map alone holds
// them all. With before {A=1, B=2, D=4} and after {A=1, B=3, C=5}, the first pass gives B and C
// and the second gives D.
QStringList changedKeys(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList keys;
    // Changed and added keys. For a key that was absent before, value() returns a null string,
    // which compares equal to an empty one, so a key added with empty text is not reported.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            keys << it.key();
    }
    // Removed keys, which the pass over the later snapshot cannot meet.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            keys << it.key();
    }
    return keys;
}

// Removes the mnemonic marks so that texts can be compared without knowing which letter is
// underlined: "E&xit" becomes "Exit". The text comes by value, so the caller's string stays as it
// was.
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Finds an entry by the text a user reads, and returns the first match. A null menu or an unknown
// text gives a null pointer, which the caller has to check before it fires the entry.
QAction *entryOf(QMenu *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        // A separator is an action too and can carry a text, so it is ruled out before the texts
        // are compared.
        if (!action->isSeparator() && plain(action->text()) == text)
            return action;
    }
    return nullptr;
}

// A widget of the menu bar or a toolbar that shows the action.
bool shownInMenuOrToolbar(QAction *action)
{
    // An action can also be added to a plain widget, such as a window that just needs its
    // shortcut. That does not offer it to the user, so the widget's type decides, not the mere
    // presence of an association.
    for (QWidget *widget : action->associatedWidgets()) {
        if (qobject_cast<QMenu *>(widget) || qobject_cast<QToolBar *>(widget) || qobject_cast<QMenuBar *>(widget))
            return true;
    }
    return false;
}

// How many connections a signal of the object has (QObject::receivers).
struct ReceiverCount : QObject
{
    // receivers() is protected in QObject, hence the derived struct. The signal has to be given in
    // the form the SIGNAL() macro produces, signature included.
    static int of(QObject *object, const char *signal) { return static_cast<ReceiverCount *>(object)->receivers(signal); }
};

// Closes whatever modal window a fired entry opens (the dialogs that run
// outside the window's dialog runner), noting its class.
class ModalCloser : public QObject
{
public:
    // Has to exist before the entry is fired. A dialog run with exec() blocks the caller in a
    // nested event loop, and this timer keeps ticking inside that loop, so the dialog is closed
    // from within and the fired call can return.
    ModalCloser()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // A popup, such as a context menu opened by a right click, is handled apart from
            // dialogs because it is not the active modal widget. Its class is noted before
            // close(), while the pointer is certain to be valid.
            if (QWidget *popup = QApplication::activePopupWidget()) {
                m_seen << QString::fromLatin1(popup->metaObject()->className());
                popup->close();
            }
            // The cast lets through just QDialog classes, since reject() is theirs. Rejecting ends
            // the dialog as its Cancel would, so the slot that opened it carries on along its
            // cancelled path.
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                m_seen << QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            }
        });
        m_timer.start();
    }
    // Class names in the order the windows were closed. The wiring test adds them to the names its
    // dialog runner noted, so a dialog is found whichever way it was run.
    QStringList m_seen;

private:
    QTimer m_timer;
};

// The windows a fired entry shows (dialogs, modal or not, and panels of
// their own), by class, as they show.
class ShownWindows : public QObject
{
public:
    // A filter on the application object sees the events of widgets that do not exist yet, which
    // is what is needed here: the window to be noted is created by the slot that is still to run.
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    // One item for a show event, not for a window, so a window shown twice appears twice and fails
    // a check for a count of one.
    QStringList m_shown;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // isWidgetType() comes first because it makes the cast to QWidget valid. isWindow() then
        // leaves out child widgets, which get show events of their own when their window opens and
        // would fill the list with buttons and labels.
        if (event->type() == QEvent::Show && object->isWidgetType() && static_cast<QWidget *>(object)->isWindow())
            m_shown << QString::fromLatin1(object->metaObject()->className());
        // The filter just watches: returning true would swallow the event, and the window would
        // not be shown properly.
        return false;
    }
};

// The real window whose restart neither starts a copy of the test nor ends
// it: the restart is counted and the end thrown to the test.
struct RestartEnded
{
    // The exit code the window asked for. The test that catches this struct looks at the type
    // alone and does not read the code.
    int code;
};

// Replaces the two steps of a restart that would reach outside the test, starting a process and
// ending this one, and leaves the rest of the window as it is, so the restart slot itself runs for
// real.
class WiringWindow : public ProgramWindow
{
public:
    // Checked in two places: where the exception is caught, to show that the copy was started
    // before the end was asked for, and once more at the end of the restart row.
    int newCopies = 0;

protected:
    // Returning true tells the caller that the new copy is running, so it goes on to end the old
    // process, which is the part endProcess() turns into an exception.
    bool startNewCopy() override
    {
        ++newCopies;
        return true;
    }
    // Throwing keeps the promise not to return. The exception travels from here up through the
    // fired action to the catch in everyEntryReachesItsSlotOnce(), which is why the restart row is
    // fired by a direct call and not from inside an event loop.
    [[noreturn]] void endProcess(int code) override { throw RestartEnded{code}; }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. init() and cleanup() run around each row, so a row starts with fresh
// settings, and the tests build their own window on top of them. Rows therefore do not depend on
// the order they run in, apart from state held outside the window, such as the global mute.
class TestVantreloWiring : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyEntryReachesItsSlotOnce_data();
    void everyEntryReachesItsSlotOnce();
    void nowPlayingPanelHandsItsSignalsOver_data();
    void nowPlayingPanelHandsItsSignalsOver();
    void fileAndHelpShareTheirSeparatorAndSlot();
    void menusEndAsBuilt();
    void groupByChecksItsCode_data();
    void groupByChecksItsCode();
    void themeChecks_data();
    void themeChecks();
    void scrobbleOffWithoutSessionKey();
    void mostPopularPresetsHideTheSetMenu();
    void deferredStartRunsOnceFromItsTimer();
    void trackActionsMadeOnce();

private:
    // Made in init() and dropped in cleanup(). The windows are local to the test functions, so
    // they are gone before the settings they work on.
    std::unique_ptr<SettingsFixture> m_settings;
};

// The order matters for the tests: folders, database templates and language file are put in place
// here, before a test constructs its window. A failed check in init() makes Qt Test skip the test
// function for that row.
void TestVantreloWiring::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    // A small language file with a single translation is enough: the row "language:German" looks
    // for a language entry of that name and then expects the LangFile setting to change.
    QVERIFY(TestSupport::installLanguages(m_settings->programFolder(),
                                          {{QStringLiteral("German.lng"), QStringLiteral("Exit|Beenden\n")}}));
}

// Runs after the test function has returned, whether it passed or failed, so a failing row does
// not hand its settings to the next one.
void TestVantreloWiring::cleanup()
{
    m_settings.reset();
}

// Builds one row for each entry from two tables and one extra row for "None". To cover a new
// entry, add a line with its name, its slot and a visible effect; the effect's prefix picks the
// check made in everyEntryReachesItsSlotOnce(), so a new kind of effect needs a new branch there
// as well.
void TestVantreloWiring::everyEntryReachesItsSlotOnce_data()
{
    // Either the object name of an action, such as "actionExit", or a kind and a name joined by a
    // colon, such as "favorites:Genre", for things that are found by menu text or are not plain
    // actions.
    QTest::addColumn<QString>("entry");
    // Slots that have to appear exactly once in the log. Further slots are allowed beside them,
    // but an empty list demands that the log stays empty.
    QTest::addColumn<QStringList>("wanted");
    // What a user would notice. Text after the colon is what to look for: a class name for
    // "dialog:" and "window:", a settings key for "key:" and "toggle:", the start of a text for
    // "box:" and "status:", a caption for "file:", a part of an address for "url:", a number for
    // "category:" and "volume:".
    QTest::addColumn<QString>("effect");

    // The form's actions: the slot each one is wired to.
    const struct {
        // The object name given in the form, used both to find the action and as the row's tag.
        const char *action;
        const char *slot;
        // Class names have to be written as the meta-object reports them, namespace included, as
        // with "QT_EXT::QtToolBarDialog".
        const char *effect;
    } form[] = {
        {"actionAbout", "slot_About", "dialog:AboutDlg"},
        {"actionAdd_dynamic_boost_to_Live_fm_stations", "slot_addDynamicBoostLastFM", "toggle:AddDynamicBoostLastFM"},
        {"actionAdd_Favorite", "slot_addToFavs", "box:You must select or play a station first"},
        {"actionArtistInfo", "slot_ArtistInfoRefreshClicked", "category:13"},
        {"actionAutomatically_check_for_new_version", "slot_autoCheckNewVersion", "toggle:AutoCheckNewVersion"},
        {"actionBookmark_Song", "slot_addNowPlayingToWishList", "disabled"},
        {"actionChangeAppFont", "slot_changeAppFont", "dialog:QFontDialog"},
        {"actionChangeDataFolder", "slot_changeDataFolder", "file:Data Folder"},
        {"actionCheck_for_new_version", "slot_CheckNewVersion", "box:No new version found"},
        {"actionClean_up", "slot_cleanUpRecordingFolder", "dialog:RecordingsDlg"},
        {"actionClear_cache", "slot_clearCache", "box:0 files cleared."},
        {"actionConfigure_Spectrumbars", "slot_setSpectrumBars", "dialog:SpectrumBars"},
        {"actionConfigure_Toolbars", "slot_configureToolBars", "dialog:QT_EXT::QtToolBarDialog"},
        {"actionConnect_Log", "slot_ConnectLog", "dialog:ConnectLogDlg"},
        {"actionControlPanelBottom", "slot_controlpanelBottom", "key:ShowMainPanelBottom"},
        {"actionControlPanelTop", "slot_controlpanelTop", "key:ShowMainPanelBottom"},
        {"actionConvert_file", "slot_convertFile", "dialog:SaveAudioFileDlg"},
        {"actionCurrently_Playing", "slot_currentlyPlaying", "category:11"},
        {"actionEditSchedules", "slot_editSchedules", "dialog:ScheduleListDlg"},
        {"actionExit", "slot_Quit", "quit"},
        {"actionFavorites", "slot_showFavorites", "category:3"},
        {"actionImport_favorites", "slot_importFavorites", "window:ImportFavsDlg"},
        {"actionLibrary", "slot_Library", "hidden"},
        {"actionLive_Messenger_string", "slot_configureLiveMessengerString", "window:LiveMessenger"},
        {"actionLocal_Help", "slot_localHelp", "url:Ondavia.pdf"},
        {"actionLyrics", "slot_Lyrics", "window:LyricsDlg"},
        {"actionMinimize_to_system_tray", "slot_minimizeToSystemTray", "toggle:MinimizeToTray"},
        {"actionMini_player_always_on_top", "slot_alwaysOnTop", "toggle:MiniStayOnTop"},
        {"actionOnline_Help", "slot_onlineHelp", "status:The web server address (WebServerUrl) is not set."},
        {"actionOpen_data_folder", "slot_openDataFolder", "url:/Ondavia/Data"},
        {"actionOpen_Recording_folder", "slot_openRecordingFolder", "url:/Music/Ondavia"},
        {"actionPlay_random_station", "slot_randomStation", "asks:station service"},
        {"actionRecord_to_AAC", "slot_recordToAAC", "key:RecordingType"},
        {"actionRecord_to_MP3", "slot_recordToMP3", "key:RecordingType"},
        {"actionRecord_to_OGG", "slot_recordToOGG", "key:RecordingType"},
        {"actionRecord_to_RAW", "slot_recordToRAW", "key:RecordingType"},
        {"actionRecord_to_WMA", "slot_recordToWMA", "key:RecordingType"},
        {"actionReport_a_problem", "slot_addComment", "status:No support address is set up"},
        {"actionReset_data_folder", "slot_resetDataFolder", "status:Data folder reset to default"},
        {"actionSave_History", "slot_toggleSaveHistory", "box:You must be signed in to use this option"},
        {"actionSave_lyrics_as_text_file", "slot_saveLyricsTextFile", "toggle:SaveLyricsTextFile"},
        {"actionScroll_track_bar", "slot_scrollTrackBar", "toggle:ScrollTrackInfo"},
        {"actionSearch", "slot_showSearch", "window:SearchDlg"},
        {"actionSend_To_Live_Messenger", "slot_sendToLiveMessenger", "toggle:SendToLiveMessenger"},
        {"actionSettings", "slot_showSettingsPanel", "dialog:SettingsPanel"},
        {"actionShow_browser_only_stations", "slot_ShowBrowserOnlyStations", "toggle:ShowBrowserOnlyStations"},
        {"actionShow_Country_Flag", "slot_toggleShowCountryFlag", "toggle:ShowCountryFlag"},
        {"actionShow_lyrics_and_cover_art", "slot_showLyricsAndCoverArt", "hidden"},
        {"actionShow_lyrics_panel", "slot_showLyrics", "hidden"},
        {"actionShow_mini_toolbar_in_station_list", "slot_showMiniToolbarInStationList", "toggle:ShowMiniToolbarStationList"},
        {"actionShow_mini_window", "slot_miniPanel", "window:MiniPanel"},
        {"actionShow_new_track_message_horizontally", "slot_showNewTrackMessageHorizontally", "toggle:PopupInfoOrientation"},
        {"actionShow_New_Track_Message", "slot_showNewTrackMessage", "toggle:ShowNewTrackMessage"},
        {"actionShow_station_logos_in_search_results", "slot_showStationLogosInSearchResults", "toggle:ShowStationLogos"},
        {"actionSort_quick_preset_menu", "slot_sortQuickPresetMenu", "toggle:SortQuickPresetMenu"},
        {"actionSplit_recordings", "slot_splitRecordings", "toggle:SplitRecordings"},
        {"actionStart_last_played_station", "slot_StartLastPlayedStation", "toggle:StartLastPlayedStation"},
        {"actionStations_Grouped_by_Stream_Type", "slot_groupStationsByStreamType", "toggle:GroupByStreamType"},
        {"actionStop_All", "slot_stopAll", "status:No station is playing"},
        {"actionStretch_cover_art", "slot_stretchCoverArt", "toggle:ScaleCoverArt"},
        {"actionSuggest_new_station", "slot_suggestNewStation", "window:StationProperties"},
        {"actionTask_Scheduler", "slot_taskScheduler", "window:ScheduleListDlg"},
        {"actionToggle_orientation", "slot_toggleOrientation", "hidden"},
        {"action_Backup_settings_file", "slot_backupSettingsFile", "box:Settings file backed up."},
        {"action_Change_recording_folder", "slot_changeRecordingFolder", "window:ChangeRecordingFolderDlg"},
        {"action_Clear_local_cache", "slot_clearLocalCache", "box:0 files cleared."},
        {"action_Colors", "slot_Colors", "dialog:ColorBars"},
        {"action_Edit_Presets", "slot_editPresets", "window:PresetsDlg"},
        {"action_Refresh", "slot_Refresh", "hidden"},
        {"action_RegionsGenres", "slot_showQuickSearch", "category:4"},
        {"action_Restore_settings_file", "slot_restoreSettingsFile", "file:Restore settings file"},
        {"action_SearchResults", "slot_searchResultsPanel", "category:4"},
        {"action_Update_artist_info_when_track_changes", "slot_updateArtistInfoTrackChange", "toggle:UpdateArtistInfoTrackChanges"},
        {"action_Website", "slot_Website", "status:The web server address (WebServerUrl) is not set."},
        {"addNewStation_Action", "slot_addNewStation", "window:StationProperties"},
        // Outside the table: the refresh from the server.
        {"action_Refresh_From_Server", "slot_refreshFromServer", "box:Refresh finished"},
        // The bookmarks backup, in its two modes.
        {"actionBackup", "slot_Backup", "dialog:BackupDlg"},
        {"actionRestore", "slot_Restore", "dialog:BackupDlg"},
        // Nothing is wired to these: they sit in no menu nor toolbar.
        {"actionOpen_URL", "", "unwired"},
        {"actionShowBarsMain_window", "", "unwired"},
        {"actionShowBarsMini_window", "", "unwired"},
        {"actionShow_Spectrum_Bars", "", "unwired"},
        {"actionShow_spectrum_bars_mini_window", "", "unwired"},
        {"action_Open_recording_folder", "", "unwired"},
        // Disabled; the two menus of their own carry the entries.
        {"actionLive365_VIP_member", "", "disabled"},
        {"actionExport_favorites", "", "menu"},
        {"actionShare", "", ""},
    };
    // The action's name serves as the row's tag, so a failure names the entry and a single one can
    // be run by giving the test name and the tag, as in everyEntryReachesItsSlotOnce:actionExit.
    for (const auto &row : form) {
        // The test on the first character turns a row without a slot name into an empty list, not
        // into a list holding an empty name, which no log line could match.
        const QStringList wanted = *row.slot ? QStringList{QString::fromLatin1(row.slot)} : QStringList();
        QTest::newRow(row.action) << QString::fromLatin1(row.action) << wanted << QString::fromLatin1(row.effect);
    }

    // The entries the window builds.
    const struct {
        // Unlike the form's table this one also uses the kinds with a colon; the part before it
        // decides how the test finds and fires the entry.
        const char *entry;
        const char *slot;
        const char *effect;
    } built[] = {
        {"actionExportFavorites", "slot_exportFavorites", "file:Export"},
        {"actionExportTrackHistory", "slot_exportTrackHistory", "file:Export"},
        {"search:Name", "slot_groupBySearch", "key:GroupColumnSearch"},
        {"search:Country", "slot_groupBySearch", "key:GroupColumnSearch"},
        {"search:Genre", "slot_groupBySearch", "key:GroupColumnSearch"},
        {"search:Bitrate", "slot_groupBySearch", "key:GroupColumnSearch"},
        {"favorites:Name", "slot_groupByFavs", "key:GroupColumn"},
        {"favorites:Country", "slot_groupByFavs", "key:GroupColumn"},
        {"favorites:Genre", "slot_groupByFavs", "key:GroupColumn"},
        {"favorites:Bitrate", "slot_groupByFavs", "key:GroupColumn"},
        {"favorites:Played", "slot_groupByFavs", "key:GroupColumn"},
        {"favorites:Folder", "slot_groupByFavs", "key:GroupColumn"},
        {"actionFolders", "slot_Folders", "dialog:FoldersDlg"},
        {"actionSleep_timer", "slot_menuSleeperAction", "window:ShutdownDlg"},
        {"actionRestart", "slot_restartApp", "restart"},
        {"actionToggleMute", "slot_volumeMute", "mute"},
        {"wheelUp:actionToggleMute", "slot_incVolume", "volume:1"},
        {"wheelDown:actionToggleMute", "slot_decVolume", "volume:-1"},
        {"slider:sldAppVolume", "slot_appVolumeChanged", "tip"},
        {"actionScrobble", "slot_scrobbleLastFM", "box:You will need to allow this application to scrobble"},
        {"actionShow_station_panel", "slot_showFavoritesStationPanel", "toggle:ShowFavoritesStationPanel"},
        {"actionStation_panel_right", "slot_stationPanelOrientation", "key:StationPanelOrientation"},
        {"actionStation_panel_bottom", "slot_stationPanelOrientation", "key:StationPanelOrientation"},
        {"actionTheme_light", "slot_Themes", "key:StyleTheme"},
        {"actionTheme_dark", "slot_Themes", "key:StyleTheme"},
        {"actionNormalize_volume", "slot_normalizeVolume", "toggle:AutoVolume"},
        {"actionMultiple_streams", "slot_MulitpleStreams", "toggle:MultipleStreams"},
        {"equalizer:Off", "slot_EQMenu", "key:EqualizerEnabled"},
        {"actionEdit_toolbar_stations", "slot_editToolbarStations", "window:ToolbarPresetsDlg"},
        {"language:German", "slot_langMenu", "key:LangFile"},
        {"searchBy:radio", "slot_searchMenuTriggered", "key:Search"},
    };
    // These rows name a single slot; the one entry that leads to two slots is added by hand after
    // the loop.
    for (const auto &row : built)
        QTest::newRow(row.entry) << QString::fromLatin1(row.entry) << QStringList{QString::fromLatin1(row.slot)}
                                 << QString::fromLatin1(row.effect);
    // "None" is one entry of both lists: each list's slot runs once.
    QTest::newRow("group by None") << QStringLiteral("actionGroupByNone")
                                   << QStringList{QStringLiteral("slot_groupBySearch"), QStringLiteral("slot_groupByFavs")}
                                   << QStringLiteral("key:GroupColumn");
}

// Builds a window, finds the entry, fires it as a user would, then checks three things in turn:
// the slots named in the log, the number of connections on the action, and the visible effect. The
// recorders that answer boxes and dialogs are set up before the window, and the ones that must not
// see the window's own start come right before the entry is fired.
void TestVantreloWiring::everyEntryReachesItsSlotOnce()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, wanted);
    QFETCH(QString, effect);

    // Boxes are answered with No instead of waiting for a user, and their requests are kept for
    // the "box:" check. Since this stands before the window, boxes from the window's construction
    // are recorded too.
    QT_EXT::ScopedMessageBoxAnswers boxes(int(QT_EXT::MsgNo));
    TestSupport::UrlCapture urls;
    TestSupport::ScopedProgramStarts starts;
    QT_EXT::ScopedInputAnswers inputs;
    QT_EXT::ScopedFileDialogAnswers files;
    // An entry that asks the station service: a loopback one.
    TestSupport::FakeStationService service;
    // The service has to listen, and its address has to be in the settings, before the window is
    // constructed, so that the window starts out with the loopback address. Rows with other
    // effects leave the service unstarted.
    if (effect.startsWith(QLatin1String("asks:"))) {
        QVERIFY(service.listen());
        m_settings->settings().SetStationServiceUrl(service.baseUrl());
    }
    WiringWindow window;
    // The deferred start-up is kept from running in the middle of a row, where its work would mix
    // with the effects of the fired entry. Stopping a timer that is not running does no harm.
    window.deferredStartTimer()->stop();
    QStringList dialogs;
    // Stands in for running the dialog: its class is noted and Rejected returned at once, so the
    // dialog is not shown and the slot goes on as after a Cancel. Dialogs that bypass this runner
    // are left to ModalCloser.
    window.setDialogRunner([&dialogs](QDialog &dialog) {
        dialogs << QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    });
    window.show();
    // Waits until the window is really on screen, so that entries are fired at a window in its
    // normal, visible state.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The entry as the user reaches it.
    const QString kind = entry.section(QLatin1Char(':'), 0, 0);
    // Everything after the first colon. "wheelUp:actionToggleMute" gives the kind "wheelUp" and
    // the name "actionToggleMute"; "actionExit" has no colon, so its kind is the whole entry and
    // its name is empty. The connection check further down uses that to recognise plain actions.
    const QString name = entry.section(QLatin1Char(':'), 1);
    QAction *action = nullptr;
    // Stays empty for entries that are actions, which then get trigger() as a common way to fire.
    // The wheel and slider kinds fill it themselves and leave the action null, so later code has
    // to allow for that.
    std::function<void()> fire;
    if (kind == QLatin1String("search") || kind == QLatin1String("favorites")) {
        action = entryOf(kind == QLatin1String("search") ? window.groupBySearchMenu() : window.groupByFavoritesMenu(), name);
    } else if (kind == QLatin1String("equalizer")) {
        action = entryOf(window.equalizerMenu(), name);
    } else if (kind == QLatin1String("language")) {
        action = entryOf(window.languageMenu(), name);
    } else if (kind == QLatin1String("searchBy")) {
        QVERIFY(window.searchByMenu());
        // The test adds its own entry to the menu. As nothing is connected to this new action
        // itself, its slot can be reached just through the menu, and that is the wiring this row
        // is about.
        action = window.searchByMenu()->addAction(name);
    } else if (kind == QLatin1String("wheelUp") || kind == QLatin1String("wheelDown")) {
        auto *mute = window.findChild<AppAction *>(name);
        QVERIFY2(mute, qPrintable(entry));
        // Emits the wheel signals directly, with a null event, so the row depends neither on a
        // mouse position nor on the menu being open.
        fire = [mute, kind] {
            if (kind == QLatin1String("wheelUp"))
                emit mute->signal_mouseWheelUp(nullptr);
            else
                emit mute->signal_mouseWheelDown(nullptr);
        };
    } else if (kind == QLatin1String("slider")) {
        auto *slider = window.findChild<QSlider *>(name);
        QVERIFY2(slider, qPrintable(entry));
        // A slider reports a change just when its value differs from the one it has. The value set
        // is therefore 50, or 51 if it already stands at 50; setting 50 twice would reach no slot
        // and fail the row for the wrong reason.
        fire = [slider] { slider->setValue(slider->value() == 50 ? 51 : 50); };
    } else {
        action = window.findChild<QAction *>(entry);
    }
    if (!fire) {
        QVERIFY2(action, qPrintable(entry + QStringLiteral(": no such entry")));
        // trigger() flips the check of a checkable action before it emits triggered, as a click
        // does, which is what the "toggle:" check relies on.
        fire = [action] { action->trigger(); };
    }

    // An entry that shows a category of the browser: the browser is there
    // (the deferred start-up built it), showing another category.
    const int category = effect.startsWith(QLatin1String("category:")) ? effect.mid(9).toInt() : -1;
    // The window's own timer was stopped above, so the start-up slot is called by hand, and the
    // browser is waited for. This happens before the log capture starts, so slots reached by this
    // preparation are not counted.
    if (category >= 0) {
        window.slot_selectFavs();
        QTRY_VERIFY(window.treeTabsFrame());
        // Picks a category that is not the wanted one: Browse, or Favorites when Browse itself is
        // wanted. Starting from the wanted category would let the row pass even if the entry did
        // nothing.
        const int other = category == BrowserCategory::Browse ? BrowserCategory::Favorites : BrowserCategory::Browse;
        window.showPanel(other, false);
        // Waits until the switch has taken place; otherwise a late switch to the other category
        // could undo what the fired entry shows.
        QTRY_COMPARE(window.treeTabsFrame()->currentCategoryId(), other);
    }
    // Texts are collected as they come, since a status text may be replaced or cleared before the
    // check looks at it. Connecting after the window is shown keeps the texts of its construction
    // out.
    QStringList statusTexts;
    connect(window.statusBar(), &QStatusBar::messageChanged, this,
            [&statusTexts](const QString &text) { statusTexts << text; });
    // Volume and mute belong to the audio class as a whole and not to this window, so they can
    // carry over from earlier rows. The checks compare with these values instead of assuming fixed
    // ones.
    const int volumeBefore = BASS::CBass::GetVolume();
    const bool mutedBefore = BASS::CBass::IsGlobalMuted();

    // Taken after the window is up and its preparation is done, so settings written while it was
    // built are in both snapshots and do not count as changes.
    const QMap<QString, QString> before = storedSettings();
    // Wheel and slider entries have no action; the test for null comes first and gives false for
    // them.
    const bool checkedBefore = action && action->isChecked();
    ModalCloser closer;
    // Created after window.show(), so the main window itself does not end up in the list.
    ShownWindows windows;
    // The capture comes last, so that the log holds nothing but what firing the entry causes.
    TestSupport::LogCapture log(QStringLiteral("ondavia.slots"));
    // Starts at a value the loop below does not use for its two planned endings, 0 for a real quit
    // and 1 for the timeout, so a row that expected a loop but ran none would fail too.
    int loopEnd = -1;
    try {
        if (effect == QLatin1String("quit")) {
            // The program's end leaves the running event loop: one of the
            // test's own, ended otherwise by its timer.
            QEventLoop loop;
            // A delay of 0 means the entry fires once the loop below is running. Fired earlier,
            // the quit would find no loop to end.
            QTimer::singleShot(0, &loop, fire);
            // The way out if the quit does not come: after five seconds the loop ends with 1, and
            // the row fails instead of hanging. The loop is the timer's context object, so the
            // call is dropped if the loop is gone by then.
            QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
            loopEnd = loop.exec();
        } else {
            fire();
        }
    } catch (const RestartEnded &) {
        // Reached when the restart slot ended the process: by then exactly one copy must have been
        // started. Nothing in the slot after that point has run, just as in the real program.
        QVERIFY2(window.newCopies == 1, qPrintable(entry));
    }
    // Read straight after firing, before the checks that wait in an event loop, so slots that run
    // later do not get into the count.
    const QStringList reached = reachedSlots(log);
    const QMap<QString, QString> after = storedSettings();

    // Each slot once (what it starts may reach further slots); nothing for
    // an entry wired to none.
    for (const QString &slot : wanted)
        QVERIFY2(reached.count(slot) == 1, qPrintable(QStringLiteral("%1: reached %2, expected %3 once")
                                                          .arg(entry, reached.join(QLatin1Char(',')), slot)));
    if (wanted.isEmpty())
        QVERIFY2(reached.isEmpty(), qPrintable(entry + QStringLiteral(": reached ") + reached.join(QLatin1Char(','))));
    // An action of its own slot has that one connection besides those of
    // the menus and toolbars that show it (a connection the log does not
    // see would run the slot again).
    // (The themes and "None" reach their slots through their menus.)
    const QStringList menuWired = {QStringLiteral("actionTheme_light"), QStringLiteral("actionTheme_dark"),
                                   QStringLiteral("actionGroupByNone")};
    // Limited to entries given by plain object name, where the name and the kind are the same
    // string. Entries of built menus are left out, because their menu may carry the signal for
    // them.
    if (action && kind == entry && !menuWired.contains(entry)) {
        int shownIn = 0;
        for (QWidget *widget : action->associatedWidgets()) {
            if (qobject_cast<QMenu *>(widget) || qobject_cast<QToolBar *>(widget))
                ++shownIn;
        }
        // A menu or toolbar that shows an action connects to its triggered signal as well, so
        // those connections are taken off. An action in one menu and one toolbar with its slot
        // connected has three receivers; 3 - 2 leaves the 1 that is expected.
        const int connections = ReceiverCount::of(action, SIGNAL(triggered(bool))) - shownIn;
        QVERIFY2(connections == (wanted.isEmpty() ? 0 : 1),
                 qPrintable(QStringLiteral("%1: %2 connections").arg(entry).arg(connections)));
    }

    // From here one branch is chosen by the effect. An effect that matches none of them adds no
    // check, and the row then stands on its slots and connections alone.
    if (effect == QLatin1String("unwired") || effect == QLatin1String("hidden")) {
        // (A hidden entry's slot does nothing a user would see: no menu
        // nor toolbar offers it.)
        QVERIFY2(!shownInMenuOrToolbar(action), qPrintable(entry + QStringLiteral(" is shown")));
    } else if (effect == QLatin1String("disabled")) {
        // Says how the entry looks, not whether it was reached: the row actionBookmark_Song asks
        // for its slot in the log and for a disabled entry at the same time.
        QVERIFY2(!action->isEnabled(), qPrintable(entry));
    } else if (effect == QLatin1String("menu")) {
        QVERIFY2(action->menu(), qPrintable(entry));
    } else if (effect.startsWith(QLatin1String("key:")) || effect.startsWith(QLatin1String("toggle:"))) {
        const QString key = effect.section(QLatin1Char(':'), 1);
        // A key that was absent and is now stored with a non-empty text counts as changed. That
        // lets two entries that store opposite values of one key, such as the control panel's top
        // and bottom, both be checked from fresh settings.
        QVERIFY2(changedKeys(before, after).contains(key),
                 qPrintable(QStringLiteral("%1: %2 unchanged (%3)").arg(entry, key, changedKeys(before, after).join(','))));
        // A switch run twice would show the check it had.
        if (effect.startsWith(QLatin1String("toggle:")))
            QVERIFY2(action->isChecked() != checkedBefore, qPrintable(entry + QStringLiteral(": check unchanged")));
    } else if (effect.startsWith(QLatin1String("dialog:"))) {
        // 7 is the length of "dialog:". The two lists cannot hold the same run of a dialog,
        // because one handed to the runner is not shown and so is not there for the closer to
        // find.
        const QString dialog = effect.mid(7);
        // Once: a slot run twice would show it twice.
        QVERIFY2((dialogs + closer.m_seen).count(dialog) == 1,
                 qPrintable(QStringLiteral("%1: not one %2 (%3)").arg(entry, dialog, (dialogs + closer.m_seen).join(','))));
    } else if (effect.startsWith(QLatin1String("url:"))) {
        // A part of the address is enough, so the row does not depend on where the test's folders
        // lie on the machine.
        const QString part = effect.mid(4);
        QVERIFY2(urls.texts().join(' ').contains(part),
                 qPrintable(QStringLiteral("%1: no %2 in %3").arg(entry, part, urls.texts().join(' '))));
    } else if (effect.startsWith(QLatin1String("box:"))) {
        // One box of that text: none if the slot did nothing, two if it ran twice.
        const QString text = effect.mid(4);
        // Counts boxes by the start of their text, so a longer explanation after it may vary. The
        // count covers the whole life of the window, construction included.
        int shown = 0;
        for (const QT_EXT::MessageBoxRequest &box : boxes.requests())
            shown += box.text.startsWith(text) ? 1 : 0;
        QVERIFY2(shown == 1, qPrintable(QStringLiteral("%1: %2 boxes \"%3\"").arg(entry).arg(shown).arg(text)));
    } else if (effect.startsWith(QLatin1String("window:"))) {
        const QString name = effect.mid(7);
        QVERIFY2(windows.m_shown.count(name) == 1,
                 qPrintable(QStringLiteral("%1: not one %2 (%3)").arg(entry, name, windows.m_shown.join(','))));
    } else if (effect.startsWith(QLatin1String("status:"))) {
        const QString text = effect.mid(7);
        // One matching text is enough here, and a repeat is not noticed; that a slot runs once is
        // already settled by the log count above.
        QVERIFY2(std::any_of(statusTexts.begin(), statusTexts.end(),
                             [&text](const QString &shown) { return shown.startsWith(text); }),
                 qPrintable(QStringLiteral("%1: status %2").arg(entry, statusTexts.join(" | "))));
    } else if (effect.startsWith(QLatin1String("file:"))) {
        const QString caption = effect.mid(5);
        int asked = 0;
        // The caption has to match as a whole, unlike box and status texts, where the beginning is
        // enough.
        for (const QT_EXT::FileDialogRequest &request : files.requests())
            asked += request.caption == caption ? 1 : 0;
        QVERIFY2(asked == 1, qPrintable(QStringLiteral("%1: %2 file dialogs \"%3\"").arg(entry).arg(asked).arg(caption)));
    } else if (category >= 0) {
        QVERIFY2(window.treeTabsFrame()->currentCategoryId() == category,
                 qPrintable(QStringLiteral("%1: category %2").arg(entry).arg(window.treeTabsFrame()->currentCategoryId())));
    } else if (effect.startsWith(QLatin1String("asks:"))) {
        // Waits for the request, as network traffic needs the event loop and may arrive well after
        // the slot has returned.
        QTRY_VERIFY2(!service.requests().isEmpty(), qPrintable(entry + QStringLiteral(": the service heard nothing")));
    } else if (effect.startsWith(QLatin1String("volume:"))) {
        // The number after the colon is a signed step, not a level: with a volume of 50 before,
        // "volume:-1" expects 49.
        QCOMPARE(BASS::CBass::GetVolume(), volumeBefore + effect.mid(7).toInt());
    } else if (effect == QLatin1String("mute")) {
        QVERIFY2(BASS::CBass::IsGlobalMuted() != mutedBefore, qPrintable(entry));
        // The mute outlives this window, so it is taken back for the rows that follow.
        if (BASS::CBass::IsGlobalMuted())
            BASS::CBass::SetGlobalMute(false);
    } else if (effect == QLatin1String("tip")) {
        auto *slider = window.findChild<QSlider *>(name);
        // The tip has to show the value the slider was just moved to, for example "(51%)".
        QVERIFY2(slider->toolTip().contains(QStringLiteral("(%1%)").arg(slider->value())), qPrintable(slider->toolTip()));
    } else if (effect == QLatin1String("quit")) {
        // 0 is what a regular quit leaves behind; 1 would mean that the loop had to be ended by
        // its timer.
        QCOMPARE(loopEnd, 0);
    } else if (effect == QLatin1String("restart")) {
        // Needed beside the check in the catch: if the slot returned without ending the process,
        // no exception came and that check was skipped.
        QCOMPARE(window.newCopies, 1);
    }
    // A help for filling in the tables: with this variable set, whatever its value, a row prints
    // the dialogs, settings keys, addresses and number of boxes its entry caused.
    if (qEnvironmentVariableIsSet("ONDAVIA_WIRING_REPORT"))
        qInfo().noquote() << entry << "dialogs" << (dialogs + closer.m_seen) << "keys" << changedKeys(before, after)
                          << "urls" << urls.texts() << "boxes" << boxes.count();
}

// Rows for the signals of the panel's widgets. They name the sender and the signal, and the test
// chooses fitting arguments from those two, so a signal with other parameters needs a branch in
// the test as well.
void TestVantreloWiring::nowPlayingPanelHandsItsSignalsOver_data()
{
    QTest::addColumn<QString>("widget");
    // The bare signal name without its parameters, as QMetaObject::invokeMethod() takes it.
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QStringList>("wanted");
    const struct {
        const char *widget;
        const char *signal;
        // The complete list in the order of the calls. This is stricter than the menu test, which
        // allows further slots beside the wanted ones.
        QStringList wanted;
    } rows[] = {
        {"frameInfo", "signal_mouseWheelUp", {"slot_PrevStream"}},
        {"frameInfo", "signal_mouseWheelDown", {"slot_NextStream"}},
        // The track panel's wheel towards the user is quieter.
        {"frameTrackPanel", "signal_mouseWheelUp", {"slot_decVolume"}},
        {"frameTrackPanel", "signal_mouseWheelDown", {"slot_incVolume"}},
        {"lblLogo", "signal_mouseWheelUp", {"slot_PrevStream"}},
        {"lblLogo", "signal_mouseWheelDown", {"slot_NextStream"}},
        {"lblActiveStations", "signal_mouseWheelUp", {"slot_PrevStream"}},
        {"lblActiveStations", "signal_mouseWheelDown", {"slot_NextStream"}},
        {"lblLogo", "signal_mouseButtonControlLeft", {"slot_mouseButtonControlLeft"}},
        // A right click on the flag: the logo's slot first, then the flag's.
        {"lblFlag", "signal_mouseButtonRight", {"slot_lblLogoMouseRightButton", "slot_lblFlagMouseRightButton"}},
        {"lblPrevStation", "signal_mouseButtonLeft", {"slot_lblPrevStationMouseButtonLeft"}},
        {"lblNextStation", "signal_mouseButtonLeft", {"slot_lblNextStationMouseButtonLeft"}},
        {"lblCoverArt", "signal_DownloadCoverArt", {"slot_DownloadCoverArt"}},
        {"lblCoverArt", "signal_mouseButtonLeft", {"slot_lblCoverArtMouseLeftButton"}},
        {"lblCoverArt", "signal_mouseButtonRight", {"slot_lblCoverArtMouseRightButton"}},
        {"btPlay", "clicked", {"slot_TogglePlay"}},
        {"btRecord", "clicked", {"slot_Record"}},
        {"btForward", "clicked", {"slot_Forward"}},
        {"btCancel", "clicked", {"slot_Cancel"}},
        {"btVolumeMute", "clicked", {"slot_volumeMute"}},
        {"sldVolume", "valueChanged", {"slot_volumeChanged"}},
        {"lblStatus", "signal_mouseButtonLeft", {"slot_lblStatusMouseLeftButton"}},
        {"lblTrack", "signal_mouseButtonLeft", {"slot_infoPanelMouseLeftButton"}},
        {"lblTrack", "signal_mouseButtonRight", {"slot_infoPanelMouseRightButton"}},
        {"lblFlag", "signal_mouseButtonLeft", {"slot_lblFlagMouseLeftButton"}},
        {"frameTrackPanel", "signal_mouseButtonRight", {"slot_frameTrackPanelMouseRightButton"}},
        {"lblActiveStations", "signal_mouseButtonLeft", {"slot_lblActiveStationsMouseLeftButton"}},
        {"lblStreamType", "signal_mouseButtonLeft", {"slot_bitrateMouseLeftButton"}},
    };
    for (const auto &row : rows)
        QTest::addRow("%s %s", row.widget, row.signal)
            << QString::fromLatin1(row.widget) << QByteArray(row.signal) << row.wanted;
}

// Sends a signal from a widget of the panel by name and compares the slots it reaches. The widget
// itself is not clicked or moved, so what is tested is the path from the panel's signal to the
// window's slot and not the widget's own mouse handling.
void TestVantreloWiring::nowPlayingPanelHandsItsSignalsOver()
{
    QFETCH(QString, widget);
    QFETCH(QByteArray, signal);
    QFETCH(QStringList, wanted);
    QT_EXT::ScopedMessageBoxAnswers boxes(int(QT_EXT::MsgNo));
    WiringWindow window;
    window.deferredStartTimer()->stop();
    window.show();
    auto *panel = window.findChild<MainInfoPanel *>();
    QVERIFY(panel);
    // Searched below the panel and not below the window, so a widget of the same name elsewhere
    // cannot be taken by mistake.
    QWidget *sender = panel->findChild<QWidget *>(widget);
    QVERIFY2(sender, qPrintable(widget));

    // Several of these slots belong to right clicks and the like; should one open a popup or a
    // modal dialog, this closes it and lets the call return.
    ModalCloser closer;
    TestSupport::LogCapture log(QStringLiteral("ondavia.slots"));
    bool sent = false;
    const QPoint at(2, 2);
    // invokeMethod() finds the signal by its name and the type names given to Q_ARG, so these have
    // to match the declaration exactly. The frame's button signal carries just a point, while the
    // labels' signals carry the widget and a point. Calling valueChanged or clicked this way emits
    // the signal without moving the slider or pressing the button.
    if (signal == "signal_mouseWheelUp" || signal == "signal_mouseWheelDown")
        sent = QMetaObject::invokeMethod(sender, signal.constData(), Q_ARG(QWheelEvent *, nullptr));
    else if (signal == "signal_DownloadCoverArt")
        sent = QMetaObject::invokeMethod(sender, signal.constData(), Q_ARG(int, 10));
    else if (signal == "clicked")
        sent = QMetaObject::invokeMethod(sender, "clicked", Q_ARG(bool, false));
    else if (signal == "valueChanged")
        sent = QMetaObject::invokeMethod(sender, "valueChanged", Q_ARG(int, 40));
    else if (widget == QLatin1String("frameTrackPanel"))
        sent = QMetaObject::invokeMethod(sender, signal.constData(), Q_ARG(QPoint, at));
    else
        sent = QMetaObject::invokeMethod(sender, signal.constData(), Q_ARG(QWidget *, sender), Q_ARG(QPoint, at));
    // False means that no signal with that name and those arguments exists. Checked first, so a
    // wrong row is not mistaken for a missing connection.
    QVERIFY2(sent, signal.constData());
    // Compares whole lists, so a slot that is missing, doubled, added or out of order fails the
    // row.
    QCOMPARE(reachedSlots(log), wanted);
}

// Compares the ends of two menus by position and object identity, then has both announce their
// opening. Object names are used instead of texts, so the check does not depend on wording.
void TestVantreloWiring::fileAndHelpShareTheirSeparatorAndSlot()
{
    QT_EXT::ScopedMessageBoxAnswers boxes(int(QT_EXT::MsgNo));
    WiringWindow window;
    window.deferredStartTimer()->stop();
    auto *file = window.findChild<QMenu *>(QStringLiteral("menuFile"));
    auto *help = window.findChild<QMenu *>(QStringLiteral("menuHelp"));
    QVERIFY(file && help);

    // File ends "Sleep timer", separator, "Minimize to tray", separator,
    // "Exit".
    const QList<QAction *> entries = file->actions();
    // Guards the slice below, which starts five entries before the end: with 12 entries it takes
    // those at 7 to 11.
    QVERIFY(entries.size() >= 5);
    const QList<QAction *> tail = entries.mid(entries.size() - 5);
    QCOMPARE(tail.at(0)->objectName(), QStringLiteral("actionSleep_timer"));
    QVERIFY(tail.at(1)->isSeparator());
    QCOMPARE(tail.at(2)->objectName(), QStringLiteral("actionMinimizeToTray"));
    QVERIFY(tail.at(3)->isSeparator());
    QCOMPARE(tail.at(4)->objectName(), QStringLiteral("actionExit"));

    // Help: "Restart", the separator File holds too, "About".
    const QList<QAction *> helpEntries = help->actions();
    const int about = helpEntries.indexOf(window.findChild<QAction *>(QStringLiteral("actionAbout")));
    // indexOf() gives -1 when the entry is missing, and the two positions before it are read next,
    // so anything below 2 has to stop the test here.
    QVERIFY(about >= 2);
    QAction *shared = helpEntries.at(about - 1);
    QVERIFY(shared->isSeparator());
    QCOMPARE(helpEntries.at(about - 2)->objectName(), QStringLiteral("actionRestart"));
    // Compares pointers: the two menus hold the same separator object, not two that look alike.
    QCOMPARE(shared, tail.at(1));
    // Taking an action out of a menu does not delete it or touch other menus that hold it, which
    // the next line confirms for File.
    help->removeAction(shared);
    QVERIFY(file->actions().contains(shared));

    // Both menus reach the one slot as they open.
    TestSupport::LogCapture log(QStringLiteral("ondavia.slots"));
    // The signals are emitted without opening the menus, so no popup appears and no mouse or focus
    // is needed.
    emit file->aboutToShow();
    emit help->aboutToShow();
    QCOMPARE(reachedSlots(log),
             (QStringList{QStringLiteral("slot_fileMenuAboutToShow"), QStringLiteral("slot_fileMenuAboutToShow")}));
    // Empties the capture, so the comparison for View does not meet the two lines just checked.
    log.clear();
    emit window.findChild<QMenu *>(QStringLiteral("menu_View"))->aboutToShow();
    QCOMPARE(reachedSlots(log), QStringList{QStringLiteral("slot_menuViewAboutToShow")});
}

// Looks at a freshly built window and compares its menus with what they should hold, with no entry
// fired. Where order matters the whole list or neighbouring positions are compared; elsewhere it
// is enough that an entry is present.
void TestVantreloWiring::menusEndAsBuilt()
{
    QT_EXT::ScopedMessageBoxAnswers boxes(int(QT_EXT::MsgNo));
    WiringWindow window;
    window.deferredStartTimer()->stop();
    // Both helpers search the whole window by object name, so an action is found even when it sits
    // in no menu.
    auto action = [&window](const char *name) { return window.findChild<QAction *>(QLatin1String(name)); };
    auto menu = [&window](const char *name) { return window.findChild<QMenu *>(QLatin1String(name)); };

    // Taken out of their menus, still connected.
    const struct {
        const char *action;
        const char *menu;
    } out[] = {{"actionReset_data_folder", "menuFile"},       {"actionSave_lyrics_as_text_file", "menuRecordings"},
               {"actionSend_To_Live_Messenger", "menuConfigure"}, {"actionLive_Messenger_string", "menuConfigure"},
               {"actionChangeDataFolder", "menuFile"},         {"action_Refresh", "menuFile"}};
    // The search covers the menu's direct entries, so an action that has moved to a submenu of the
    // same menu counts as taken out.
    for (const auto &row : out)
        QVERIFY2(!menu(row.menu)->actions().contains(action(row.action)), row.action);
    // Placed again where a user looks for them: the data commands in File ->
    // Data, the lyrics window in View, the colour and spectrum dialogs in
    // Configure, the options in Configure -> Options.
    const struct {
        const char *action;
        const char *menu;
    } placed[] = {{"actionReset_data_folder", "menuData"},     {"actionChangeDataFolder", "menuData"},
                  {"actionBackup", "menuData"},                {"actionRestore", "menuData"},
                  {"actionLyrics", "menu_View"},               {"action_Colors", "menuConfigure"},
                  {"actionConfigure_Spectrumbars", "menuConfigure"},
                  {"actionSave_lyrics_as_text_file", "menuOptions"}};
    // The menu is checked before it is used, so a missing menu fails with the action's name
    // instead of stopping the program.
    for (const auto &row : placed)
        QVERIFY2(menu(row.menu) && menu(row.menu)->actions().contains(action(row.action)), row.action);

    // Texts, tips and icons.
    QCOMPARE(plain(action("actionSearch")->text()), QStringLiteral("URL or search..."));
    QCOMPARE(action("actionSearch")->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
    QCOMPARE(plain(action("actionImport_favorites")->text()), QStringLiteral("Import..."));
    QCOMPARE(plain(action("actionExport_favorites")->text()), QStringLiteral("Export"));
    QCOMPARE(action("actionPlay_random_station")->statusTip(), QStringLiteral("Play a random station"));
    QCOMPARE(plain(action("action_RegionsGenres")->text()), QStringLiteral("Search Results"));
    QCOMPARE(action("actionClear_cache")->statusTip(), QStringLiteral("Clear any cached data"));
    QCOMPARE(action("actionStop_All")->toolTip(),
             QStringLiteral("Stop all stations (Press control key to stop all other stations)"));
    QCOMPARE(plain(action("actionAdd_Favorite")->text()), QStringLiteral("Add to Favorites"));
    // The state right after construction, with the deferred start-up held back.
    QVERIFY(!action("actionAdd_Favorite")->isEnabled());
    QVERIFY(!action("actionBookmark_Song")->isEnabled());
    QVERIFY(action("actionShow_mini_toolbar_in_station_list")->isCheckable());
    QVERIFY(action("actionStart_last_played_station")->isCheckable());

    // Export: "Favorites" and "Track history".
    QMenu *exportMenu = action("actionExport_favorites")->menu();
    QVERIFY(exportMenu);
    QStringList texts;
    for (QAction *entry : exportMenu->actions())
        texts << plain(entry->text());
    // Compares texts and order together, so an added or swapped entry fails.
    QCOMPARE(texts, (QStringList{QStringLiteral("Favorites"), QStringLiteral("Track history")}));

    // Configure: "Folders...", the mute entry with the volume under it,
    // scrobbling, normalising, several streams, the equaliser, the presets.
    QMenu *configure = menu("menuConfigure");
    const QList<QAction *> entries = configure->actions();
    QVERIFY(entries.contains(action("actionFolders")));
    QCOMPARE(plain(action("actionFolders")->text()), QStringLiteral("Folders..."));
    const int mute = entries.indexOf(action("actionToggleMute"));
    // Above zero means found and not the first entry. The volume entry is then read at the place
    // right after it.
    QVERIFY(mute > 0);
    QCOMPARE(entries.at(mute + 1)->objectName(), QStringLiteral("actionAppVolume"));
    QCOMPARE(plain(entries.at(mute + 1)->text()), QStringLiteral("Volume"));
    auto *slider = window.findChild<QSlider *>(QStringLiteral("sldAppVolume"));
    QVERIFY(slider);
    QCOMPARE(slider->maximum(), 100);
    QCOMPARE(slider->pageStep(), 2);
    // The slider starts at the stored volume, not at a fixed default.
    QCOMPARE(slider->value(), m_settings->settings().GetVolume());
    const int scrobble = entries.indexOf(action("actionScrobble"));
    // The position is tested first, because the entry before it is read next and must exist.
    QVERIFY(scrobble > 0 && entries.at(scrobble - 1)->isSeparator() && entries.at(scrobble + 1)->isSeparator());
    QVERIFY(entries.indexOf(action("actionNormalize_volume")) < entries.indexOf(action("actionMultiple_streams")));
    QCOMPARE(action("actionMultiple_streams")->statusTip(),
             QStringLiteral("Allow or disallow the listening of multiple stations"));
    // A submenu is present in its parent as its menuAction(), so that is what has to be looked
    // for.
    QVERIFY(entries.contains(window.equalizerMenu()->menuAction()));
    QVERIFY(entries.contains(window.quickPresetsMenu()->menuAction()));
    QVERIFY(entries.contains(action("action_Edit_Presets")));
    QCOMPARE(entries.last(), action("actionEdit_toolbar_stations"));

    // View: "Group by", "Station Information Panel", "Themes", "Language".
    QMenu *view = menu("menu_View");
    // Gathers the titles of the submenus alone; plain entries of View are left out, and the order
    // is not compared.
    QStringList submenus;
    for (QAction *entry : view->actions()) {
        if (entry->menu())
            submenus << plain(entry->text());
    }
    for (const char *title : {"Group by", "Station Information Panel", "Themes", "Language"})
        QVERIFY2(submenus.contains(QLatin1String(title)), title);
    QMenu *panel = menu("stationPanelMenu");
    QStringList panelTexts;
    // Separators are written as "-", so that their place takes part in the comparison too.
    for (QAction *entry : panel->actions())
        panelTexts << (entry->isSeparator() ? QStringLiteral("-") : plain(entry->text()));
    QCOMPARE(panelTexts, (QStringList{QStringLiteral("Show"), QStringLiteral("-"), QStringLiteral("Right"),
                                      QStringLiteral("Bottom")}));
}

// Pairs a stored grouping code with the one entry that should be checked for it. 7 belongs to no
// entry, and such a code has to leave the whole list unchecked instead of falling back to another
// entry.
void TestVantreloWiring::groupByChecksItsCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("checked");
    QTest::newRow("Folder") << 9 << QStringLiteral("Folder");
    QTest::newRow("Country") << 2 << QStringLiteral("Country");
    QTest::newRow("None for -1") << -1 << QStringLiteral("None");
    QTest::newRow("no entry for an unknown code") << 7 << QString();
}

void TestVantreloWiring::groupByChecksItsCode()
{
    QFETCH(int, code);
    QFETCH(QString, checked);
    // The favourites' grouping is checked last, so "None" (one entry of
    // both lists) shows its state.
    m_settings->settings().SetGroupColumn(code);
    // Built after the code is stored, since the check marks are set while the window makes its
    // menus.
    WiringWindow window;
    window.deferredStartTimer()->stop();
    // Collected as a list and not as the first match, so two checked entries at once would fail as
    // well.
    QStringList shown;
    for (QAction *entry : window.groupByFavoritesMenu()->actions()) {
        if (entry->isChecked())
            shown << plain(entry->text());
    }
    QCOMPARE(shown, checked.isEmpty() ? QStringList() : QStringList{checked});
    // The same object has to be in both menus. A second entry with the text "None" in the search
    // menu would not satisfy this.
    QVERIFY(window.groupBySearchMenu()->actions().contains(entryOf(window.groupByFavoritesMenu(), QStringLiteral("None"))));
}

// Theme 0 has no entry of its own: with it, both entries stay unchecked.
void TestVantreloWiring::themeChecks_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<bool>("light");
    QTest::addColumn<bool>("dark");
    QTest::newRow("none") << 0 << false << false;
    QTest::newRow("light") << 1 << true << false;
    QTest::newRow("dark") << 2 << false << true;
}

void TestVantreloWiring::themeChecks()
{
    QFETCH(int, theme);
    QFETCH(bool, light);
    QFETCH(bool, dark);
    // Stored before the window exists, because the test reads the checks its construction leaves,
    // without firing an entry.
    m_settings->settings().SetStyleTheme(theme);
    WiringWindow window;
    window.deferredStartTimer()->stop();
    QCOMPARE(window.findChild<QAction *>(QStringLiteral("actionTheme_light"))->isChecked(), light);
    QCOMPARE(window.findChild<QAction *>(QStringLiteral("actionTheme_dark"))->isChecked(), dark);
}

// Starts from a contradiction, scrobbling switched on but no session key stored, and expects that
// building the window resolves it by switching scrobbling off in the entry, in the settings object
// and in the store.
void TestVantreloWiring::scrobbleOffWithoutSessionKey()
{
    AppSettings &settings = m_settings->settings();
    settings.SetScrobbleLastFM(true);
    settings.SetLastFMSessionKey(QString());
    WiringWindow window;
    window.deferredStartTimer()->stop();
    QVERIFY(window.scrobbleAction());
    QVERIFY(window.scrobbleAction()->isCheckable());
    QVERIFY(!window.scrobbleAction()->isChecked());
    QVERIFY(!settings.GetScrobbleLastFM());
    // Reads the store itself beside the settings object. An absent key would read as false too, so
    // what is asked is that it is not stored as true.
    QVERIFY(!QSettings().value(QStringLiteral("ScrobbleLastFM")).toBool());
}

// Runs both modes in one test. The window lives inside the loop body, so the first is destroyed
// before the setting changes and the second is built from the new value.
void TestVantreloWiring::mostPopularPresetsHideTheSetMenu()
{
    for (bool popular : {false, true}) {
        m_settings->settings().SetQuickPresetsAsMostPopular(popular);
        WiringWindow window;
        window.deferredStartTimer()->stop();
        QMenu *configure = window.findChild<QMenu *>(QStringLiteral("menuConfigure"));
        const QList<QAction *> entries = configure->actions();
        QVERIFY(entries.contains(window.quickPresetsMenu()->menuAction()));
        // The quick presets menu is there in both modes, but the entry for editing presets is
        // there just when the presets are the user's own.
        QCOMPARE(entries.contains(window.findChild<QAction *>(QStringLiteral("action_Edit_Presets"))), !popular);
        bool setMenu = false;
        for (QAction *entry : entries) {
            // The menu is recognised by its title: any submenu with "preset" in it, in either case
            // of letters, other than the quick presets menu itself, which would otherwise match in
            // both modes.
            if (entry->menu() && entry->menu() != window.quickPresetsMenu()
                && plain(entry->text()).contains(QLatin1String("preset"), Qt::CaseInsensitive))
                setMenu = true;
        }
        // The two have to be opposites: with popular false the menu must be there, with popular
        // true it must be gone.
        QVERIFY2(setMenu != popular, popular ? "most popular" : "own presets");
    }
}

void TestVantreloWiring::deferredStartRunsOnceFromItsTimer()
{
    QT_EXT::ScopedMessageBoxAnswers boxes(int(QT_EXT::MsgNo));
    // The suites hold the start-up; the program does not.
    Vantrelo::holdDeferredStart(false);
    // The window is constructed between the two calls, so its start-up timer really starts. The
    // hold is put back at once, which keeps windows of later tests from starting up on their own.
    WiringWindow window;
    Vantrelo::holdDeferredStart(true);
    QTimer *timer = window.deferredStartTimer();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 1000);
    // The timer's settings have been checked, so it is stopped and its signal sent by hand: the
    // test neither waits a second nor risks a second run from the timer itself.
    timer->stop();
    TestSupport::LogCapture log(QStringLiteral("ondavia.slots"));
    // QTimer::timeout is a private signal that other code cannot emit directly, so it is called by
    // name through the meta-object.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    // Counted in the raw messages, because reachedSlots() filters this slot out as a background
    // one.
    QCOMPARE(log.messages().count(QStringLiteral("slot_selectFavs")), 1);
    // Scheduling again makes no second timer.
    window.scheduleDeferredStart();
    // Same pointer, and a single child of that name: the second call used the timer that was there
    // and left no spare one behind in the window.
    QCOMPARE(window.deferredStartTimer(), timer);
    QCOMPARE(window.findChildren<QTimer *>(QStringLiteral("deferredStartTimer")).size(), 1);
}

// Checks the actions the window makes for a track against a table of text and status tip. The
// fields are read through a reference to what the window holds, and the window has to stay alive
// while they are used.
void TestVantreloWiring::trackActionsMadeOnce()
{
    WiringWindow window;
    window.deferredStartTimer()->stop();
    const Vantrelo::TrackActions &actions = window.trackActions();
    const struct {
        QAction *action;
        const char *text;
        const char *tip;
    } rows[] = {
        {actions.artistInfo, "Artist Information", ""},
        {actions.lyrics, "Lyrics", ""},
        {actions.playlistVideo, "Add to playlist as video", ""},
        {actions.artistTracks, "Artist tracks", ""},
        {actions.albums, "Albums", ""},
        {actions.google, "Google", ""},
        {actions.youTube, "YouTube", ""},
        {actions.love, "Love track", "LastFM love track"},
        {actions.lastFMTrack, "Last.fm track", "LastFM track information"},
        {actions.addToPlaylist, "Add to playlist", "Add to your default last.fm playlist"},
        {actions.artistStation, "", "LastFM artist station"},
        {actions.copyTrack, "Copy track name", ""},
        {actions.copyLastTrack, "Copy last track name", ""},
    };
    for (const auto &row : rows) {
        // Checked before the pointer is used, so a missing action fails with its text.
        QVERIFY2(row.action, row.text);
        QCOMPARE(row.action->text(), QString::fromLatin1(row.text));
        QCOMPARE(row.action->statusTip(), QString::fromLatin1(row.tip));
        QVERIFY2(!row.action->icon().isNull(), row.text);
        // The window is the parent and so deletes the action with itself; whoever shows it in a
        // menu must not delete it.
        QCOMPARE(row.action->parent(), &window);
    }
    QCOMPARE(window.songActions().size(), 1);
    QCOMPARE(window.songActions().first()->text(), QStringLiteral("Dummy"));
}

// Makes a main() with a QApplication, which the widgets need, and runs the class. The include
// after it brings in the meta-object code for the class, which is declared in a source file and
// not in a header.
QTEST_MAIN(TestVantreloWiring)
#include "tst_vantrelowiring.moc"

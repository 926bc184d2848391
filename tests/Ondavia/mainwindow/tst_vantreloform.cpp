// The main window's form: its actions, menus, tool bar, pages and status
// bar exactly as the window's set-up finds them, and what the set-up then
// changes on them.
#include "core/programobjects.h"
#include "mainwindow/vantrelo.h"
#include "presets/presets.h"
#include "settingsfixture.h"
#include "ui_vantrelo.h"
#include "widgets/appstatusbar.h"
#include "widgets/maininfopanel.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QTranslator>
#include <QtTest>

namespace {

// One row holds what the form is expected to give one action. An empty string never means "skip
// the check" except in iconText: an empty toolTip stands for the action's text, an empty shortcut
// for no shortcut, and an empty icon for an action that must have no icon at all.
struct ActionRow
{
    // The object name as a plain C string, because QVERIFY2 takes its message as const char * and
    // a row that fails is then reported by name. It points at a string literal, so it stays valid
    // for the whole run.
    const char *name;
    QString text;
    // Left empty where the form sets no tool tip. QAction then answers with its text, so "Exit" is
    // expected as the tool tip of actionExit.
    QString toolTip;
    QString statusTip;
    // Written as portable key text such as "Ctrl+F" and turned into a QKeySequence for the
    // comparison. An empty text gives an empty sequence, which equals the shortcut of an action
    // that has none.
    QString shortcut;
    // The bare file name; the test puts the resource folder in front of it.
    QString icon;
    bool checkable;
    // True where the shortcut context is Qt::ApplicationShortcut, false for Qt's default,
    // Qt::WindowShortcut. Three rows set it: actionArtistInfo, actionShow_mini_window and
    // actionShow_lyrics_panel.
    bool applicationWide;
    // Filled only where the form gives the action a shorter or different text for tool buttons. An
    // empty value leaves iconText unchecked, as QAction then derives it from the text.
    QString iconText;
};

// The 87 actions in their order.
const QList<ActionRow> &actionTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid in every test. The order of the rows is part of the expectation: it is compared with
    // the order in which the actions became children of the window, so a new action needs its row
    // at the matching place and the count of 87 raised.
    static const QList<ActionRow> rows = {
        {"actionOpen_URL", QStringLiteral("Open URL"), QString(), QString(), QString(), QString(), false, false, QString()},
        {"actionArtistInfo", QStringLiteral("Show artist information panel"), QString(), QStringLiteral("Show the artist information panel"), QString(), QStringLiteral("Info.ico"), false, true, QString()},
        {"actionStations_Grouped_by_Stream_Type", QStringLiteral("Group stations by stream type"), QString(), QStringLiteral("Group stations by stream type"), QString(), QString(), true, false, QString()},
        {"action_Refresh_From_Server", QStringLiteral("Refresh Local Cache"), QStringLiteral("Refresh locally stored files from the online server"), QStringLiteral("Refresh locally stored files from the online server"), QString(), QStringLiteral("Network.ico"), false, false, QString()},
        {"actionExit", QStringLiteral("Exit"), QString(), QStringLiteral("Exit the application"), QString(), QString(), false, false, QString()},
        {"action_Change_recording_folder", QStringLiteral("Change recording folder"), QString(), QStringLiteral("Change or open the recording folder"), QString(), QString(), false, false, QString()},
        {"action_Open_recording_folder", QStringLiteral("Open recording folder"), QString(), QStringLiteral("Open the recording folder using the system file explorer"), QString(), QString(), false, false, QString()},
        {"actionSave_History", QStringLiteral("Save history online"), QString(), QStringLiteral("Turn this off if you prefer not to have your history saved online"), QString(), QString(), true, false, QString()},
        {"actionAbout", QStringLiteral("About"), QString(), QStringLiteral("Details about this applicaton"), QString(), QString(), false, false, QString()},
        {"actionRecord_to_AAC", QStringLiteral("Record to AAC"), QString(), QStringLiteral("Record using the AAC format"), QString(), QString(), true, false, QString()},
        {"actionRecord_to_MP3", QStringLiteral("Record to MP3"), QString(), QStringLiteral("Record using the MP3 format"), QString(), QString(), true, false, QString()},
        {"actionRecord_to_WMA", QStringLiteral("Record to WMA"), QString(), QStringLiteral("Record using the WMA format"), QString(), QString(), true, false, QString()},
        {"actionRecord_to_OGG", QStringLiteral("Record to OGG"), QString(), QStringLiteral("Record using the OGG format"), QString(), QString(), true, false, QString()},
        {"actionRecord_to_RAW", QStringLiteral("Record to RAW"), QString(), QStringLiteral("Record using the station stream type "), QString(), QString(), true, false, QString()},
        {"actionShow_Country_Flag", QStringLiteral("Show country flag"), QString(), QStringLiteral("Shows the station's country flag when playing a station"), QString(), QString(), true, false, QString()},
        {"actionAdd_Favorite", QStringLiteral("Add favorite"), QStringLiteral("Add the current station to your favorites"), QStringLiteral("Add the current station to your favorites"), QStringLiteral("Ctrl+F"), QStringLiteral("Add_Favorite.png"), false, false, QString()},
        {"actionConfigure_Toolbars", QStringLiteral("Customize toolbars"), QString(), QStringLiteral("Add or remove buttons from your toolbars"), QString(), QString(), false, false, QString()},
        {"actionShow_Spectrum_Bars", QStringLiteral("Show spectrum bars (main window)"), QString(), QStringLiteral("Show or hide the spectrum audio bars"), QString(), QString(), true, false, QString()},
        {"actionChangeAppFont", QStringLiteral("Change application font"), QString(), QStringLiteral("Change the font for the application (control key and click to reset the font)"), QString(), QString(), false, false, QString()},
        {"actionSend_To_Live_Messenger", QStringLiteral("Send now playing to Live Messenger"), QStringLiteral("Send now playing information to Windows Live Messenger"), QStringLiteral("Send now playing information to Windows Live Messenger"), QString(), QString(), true, false, QStringLiteral("Send to Live Messenger")},
        {"actionMinimize_to_system_tray", QStringLiteral("Minimize to system tray"), QString(), QStringLiteral("Add an icon and minimize to the system tray"), QString(), QString(), true, false, QString()},
        {"actionShow_New_Track_Message", QStringLiteral("Show new track message"), QStringLiteral("Show a new track message in the tray"), QStringLiteral("Show a new track message in the tray"), QString(), QString(), true, false, QString()},
        {"actionShow_lyrics_and_cover_art", QStringLiteral("Restore lyrics and cover art"), QString(), QStringLiteral("Restore lyrics and cover art to their default sizes"), QString(), QString(), false, false, QString()},
        {"actionStretch_cover_art", QStringLiteral("Scale cover art"), QString(), QStringLiteral("Fit the image to the panel or show centered"), QString(), QString(), true, false, QString()},
        {"actionShow_spectrum_bars_mini_window", QStringLiteral("Show spectrum bars (mini window)"), QString(), QStringLiteral("Show spectrum bars in the mini window"), QString(), QString(), true, false, QString()},
        {"actionShowBarsMain_window", QStringLiteral("Main window"), QString(), QString(), QString(), QString(), true, false, QString()},
        {"actionShowBarsMini_window", QStringLiteral("Mini player"), QString(), QString(), QString(), QString(), true, false, QString()},
        {"actionShow_mini_window", QStringLiteral("Show mini player"), QString(), QStringLiteral("Show the mini player"), QString(), QStringLiteral("TrayIcon1_Play.ico"), false, true, QStringLiteral("Mini Player")},
        {"actionSort_quick_preset_menu", QStringLiteral("Sort quick preset menu"), QString(), QStringLiteral("Sort the quick preset menu that can be enabled from configure toolbars"), QString(), QString(), true, false, QString()},
        {"action_Clear_local_cache", QStringLiteral("Clear temp files"), QStringLiteral("Clear temporary files"), QStringLiteral("Clear any temporary or cached files so you have the latest data available"), QString(), QString(), false, false, QStringLiteral("Clear temporary files")},
        {"actionConfigure_Spectrumbars", QStringLiteral("Spectrum bars"), QStringLiteral("Configure spectrum bars"), QStringLiteral("Change the look and feel of the spectrum bars"), QString(), QStringLiteral("spectrum_bars.ico"), false, false, QStringLiteral("Configure spectrum bars")},
        {"actionLive_Messenger_string", QStringLiteral("Change Live Messenger string"), QStringLiteral("Change Live Messenger string"), QStringLiteral("Change the Windows Live Messenger string"), QString(), QString(), false, false, QStringLiteral("Change Live Messenger string")},
        {"action_Edit_Presets", QStringLiteral("Edit presets"), QStringLiteral("Edit your quick presets"), QString(), QString(), QStringLiteral("presets.ico"), false, false, QString()},
        {"actionToggle_orientation", QStringLiteral("Switch orientation of artist info panel"), QString(), QStringLiteral("Switch orientation of artist info panel between horizontal and vertical"), QString(), QString(), false, false, QString()},
        {"actionLive365_VIP_member", QStringLiteral("Live365 VIP member"), QString(), QStringLiteral("Check this if you are Live365 member"), QString(), QString(), true, false, QString()},
        {"actionAdd_dynamic_boost_to_Live_fm_stations", QStringLiteral("Add dynamic boost to last.fm stations"), QString(), QStringLiteral("Dynamically increase the volume of last.fm stations"), QString(), QString(), true, false, QString()},
        {"actionEditSchedules", QStringLiteral("Edit scheduled recordings"), QString(), QStringLiteral("Edit stations that have been scheduled to record"), QString(), QString(), false, false, QStringLiteral("Edit scheduled recordings")},
        {"action_Restore_settings_file", QStringLiteral("Restore settings file"), QString(), QStringLiteral("Use this if you lose your settings as there could be a backup file"), QString(), QString(), false, false, QString()},
        {"action_Backup_settings_file", QStringLiteral("Backup settings file"), QString(), QStringLiteral("Backup your settings file in case you need to restore it later"), QString(), QString(), false, false, QString()},
        {"actionAutomatically_check_for_new_version", QStringLiteral("Automatically check for new version"), QString(), QStringLiteral("Check for a new version on start up"), QString(), QString(), true, false, QString()},
        {"actionCheck_for_new_version", QStringLiteral("Check for new version"), QString(), QStringLiteral("Check for any updates"), QString(), QString(), false, false, QString()},
        {"actionSplit_recordings", QStringLiteral("Split recordings"), QString(), QStringLiteral("Split recordings into separate song files"), QString(), QString(), true, false, QString()},
        {"action_Website", QStringLiteral("Website"), QString(), QStringLiteral("Application website"), QString(), QString(), false, false, QString()},
        {"action_Refresh", QStringLiteral("Refresh"), QString(), QStringLiteral("Refresh the current station listing"), QStringLiteral("F5"), QString(), false, false, QString()},
        {"actionShow_lyrics_panel", QStringLiteral("Show lyrics panel"), QString(), QStringLiteral("Show lyrics for the current song"), QString(), QStringLiteral("Lyrics.ico"), false, true, QString()},
        {"actionScroll_track_bar", QStringLiteral("Scroll track bar"), QString(), QStringLiteral("Automatically scroll track information"), QString(), QString(), false, false, QString()},
        {"action_Colors", QStringLiteral("Colors"), QString(), QStringLiteral("Change the colors of various panels and bars"), QString(), QString(), false, false, QString()},
        {"actionSave_lyrics_as_text_file", QStringLiteral("Save lyrics and cover art"), QString(), QStringLiteral("Auto save lyrics and cover art to your recording folder when recording"), QString(), QString(), false, false, QString()},
        {"action_Update_artist_info_when_track_changes", QStringLiteral("Update artist info when track changes"), QString(), QStringLiteral("Update artist info when track changes"), QString(), QString(), true, false, QString()},
        {"actionMini_player_always_on_top", QStringLiteral("Mini player always on top"), QString(), QStringLiteral("Mini player always on top"), QString(), QString(), true, false, QString()},
        {"actionShow_new_track_message_horizontally", QStringLiteral("Show new track message horizontally"), QString(), QString(), QString(), QString(), true, false, QString()},
        {"actionShow_mini_toolbar_in_station_list", QStringLiteral("Show mini toolbar in station list"), QString(), QStringLiteral("Show a mini toolbar when moving the mouse over a station in the station list"), QString(), QString(), false, false, QString()},
        {"actionStart_last_played_station", QStringLiteral("Start last played station"), QString(), QStringLiteral("When starting the application play the last played station"), QString(), QString(), false, false, QString()},
        {"addNewStation_Action", QStringLiteral("Add new station"), QStringLiteral("Add a new station"), QStringLiteral("Add an external station to your favorites"), QString(), QStringLiteral("new_stations.png"), false, false, QStringLiteral("New Station")},
        {"actionLibrary", QStringLiteral("Library"), QStringLiteral("Show the library panel"), QStringLiteral("Show the library panel"), QString(), QStringLiteral("Database.ico"), false, false, QString()},
        {"actionStop_All", QStringLiteral("Stop All"), QStringLiteral("Stop all currently playing stations"), QStringLiteral("Stop all currently playing stations"), QString(), QStringLiteral("Stop_All.png"), false, false, QString()},
        {"actionConnect_Log", QStringLiteral("Connect Log"), QString(), QStringLiteral("View the current connect history"), QString(), QString(), false, false, QString()},
        {"actionShow_browser_only_stations", QStringLiteral("Include browser only stations"), QString(), QStringLiteral("Include browser only stations in station list"), QString(), QString(), true, false, QString()},
        {"actionShow_station_logos_in_search_results", QStringLiteral("Show station logos in search results"), QString(), QStringLiteral("Show station logos in search results panel"), QString(), QString(), true, false, QString()},
        {"action_SearchResults", QStringLiteral("Search"), QStringLiteral("Show search results panel"), QStringLiteral("Show search results panel"), QString(), QStringLiteral("search.png"), false, false, QString()},
        {"actionSettings", QStringLiteral("Settings"), QStringLiteral("Show settings panel"), QStringLiteral("Show settings panel"), QString(), QStringLiteral("Settings.png"), false, false, QString()},
        {"actionBackup", QStringLiteral("Backup"), QStringLiteral("Backup your data files"), QStringLiteral("Backup your data files"), QString(), QString(), false, false, QString()},
        {"actionRestore", QStringLiteral("Restore"), QStringLiteral("Restore your data files"), QStringLiteral("Restore your data files"), QString(), QString(), false, false, QString()},
        {"actionBookmark_Song", QStringLiteral("Bookmark Song"), QStringLiteral("Bookmark current song"), QStringLiteral("Bookmark current song"), QString(), QStringLiteral("Add_Bookmark.png"), false, false, QString()},
        {"action_RegionsGenres", QStringLiteral("Regions and Genres"), QString(), QStringLiteral("Search by country"), QString(), QStringLiteral("Globe.ico"), false, false, QString()},
        {"actionFavorites", QStringLiteral("Favorites"), QString(), QStringLiteral("Show your favorites"), QString(), QStringLiteral("Favorites.png"), false, false, QString()},
        {"actionChangeDataFolder", QStringLiteral("Change data folder"), QString(), QString(), QString(), QString(), false, false, QString()},
        {"actionSuggest_new_station", QStringLiteral("Suggest new station"), QString(), QString(), QString(), QString(), false, false, QString()},
        {"actionReport_a_problem", QStringLiteral("Send a comment"), QStringLiteral("Send a comment about the application or station"), QString(), QString(), QString(), false, false, QString()},
        {"actionImport_favorites", QStringLiteral("Import favorites"), QString(), QStringLiteral("Import favorites from a file"), QString(), QString(), false, false, QString()},
        {"actionReset_data_folder", QStringLiteral("Reset data folder"), QString(), QString(), QString(), QString(), false, false, QString()},
        {"actionLyrics", QStringLiteral("Lyrics"), QString(), QString(), QString(), QString(), false, false, QString()},
        {"actionSearch", QStringLiteral("Search"), QString(), QString(), QString(), QString(), false, false, QString()},
        {"actionExport_favorites", QStringLiteral("Export favorites"), QString(), QString(), QString(), QString(), false, false, QString()},
        {"actionPlay_random_station", QStringLiteral("Play random station"), QStringLiteral("Play random station (hold down control key for random favorite)"), QString(), QString(), QStringLiteral("Cube.ico"), false, false, QStringLiteral("Random Station")},
        {"actionConvert_file", QStringLiteral("Convert file"), QString(), QString(), QString(), QString(), false, false, QString()},
        {"actionClear_cache", QStringLiteral("Clear cache"), QString(), QStringLiteral("Clear cached station searches"), QString(), QString(), false, false, QString()},
        {"actionOpen_Recording_folder", QStringLiteral("Open recording folder"), QStringLiteral("Open recording folder"), QString(), QString(), QString(), false, false, QString()},
        {"actionOnline_Help", QStringLiteral("Online help"), QString(), QString(), QStringLiteral("F1"), QString(), false, false, QString()},
        {"actionLocal_Help", QStringLiteral("Local help"), QString(), QString(), QString(), QString(), false, false, QString()},
        {"actionTask_Scheduler", QStringLiteral("Task Scheduler"), QString(), QString(), QString(), QString(), false, false, QString()},
        {"actionClean_up", QStringLiteral("Clean up"), QString(), QString(), QString(), QString(), false, false, QString()},
        {"actionShare", QStringLiteral("Share"), QString(), QString(), QString(), QStringLiteral("share.png"), false, false, QString()},
        {"actionCurrently_Playing", QStringLiteral("Currently Playing"), QStringLiteral("Track Information"), QString(), QString(), QStringLiteral("Information.png"), false, false, QString()},
        {"actionControlPanelTop", QStringLiteral("Top"), QString(), QString(), QString(), QString(), false, false, QString()},
        {"actionControlPanelBottom", QStringLiteral("Bottom"), QString(), QString(), QString(), QString(), false, false, QString()},
        {"actionOpen_data_folder", QStringLiteral("Open data folder"), QString(), QString(), QString(), QString(), false, false, QString()},
    };
    return rows;
}

// Top to bottom; "-" a separator, a menu by its object name.
const QList<QPair<const char *, QStringList>> &menuTable()
{
    // Each pair is a menu's object name and its entries as entriesOf() writes them.
    // menuControl_Panel appears twice on purpose: as the last entry of menu_View, and as a row of
    // its own for what the submenu holds.
    static const QList<QPair<const char *, QStringList>> menus = {
        {"menuFile", {QStringLiteral("actionStop_All"), QStringLiteral("-"), QStringLiteral("addNewStation_Action"), QStringLiteral("-"), QStringLiteral("actionSearch"), QStringLiteral("-"), QStringLiteral("actionConvert_file"), QStringLiteral("-"), QStringLiteral("actionClear_cache"), QStringLiteral("-"), QStringLiteral("actionImport_favorites"), QStringLiteral("actionExport_favorites"), QStringLiteral("-"), QStringLiteral("actionChangeDataFolder"), QStringLiteral("actionReset_data_folder"), QStringLiteral("-"), QStringLiteral("actionExit")}},
        {"menu_View", {QStringLiteral("actionShow_mini_window"), QStringLiteral("-"), QStringLiteral("actionConnect_Log"), QStringLiteral("-"), QStringLiteral("actionTask_Scheduler"), QStringLiteral("-"), QStringLiteral("actionLyrics"), QStringLiteral("menuControl_Panel")}},
        {"menuConfigure", {QStringLiteral("actionConfigure_Toolbars"), QStringLiteral("-"), QStringLiteral("actionChangeAppFont"), QStringLiteral("actionLive_Messenger_string"), QStringLiteral("-"), QStringLiteral("actionConfigure_Spectrumbars"), QStringLiteral("action_Colors"), QStringLiteral("-"), QStringLiteral("actionSettings")}},
        {"menuRecordings", {QStringLiteral("actionEditSchedules"), QStringLiteral("-"), QStringLiteral("action_Change_recording_folder"), QStringLiteral("-"), QStringLiteral("actionOpen_Recording_folder"), QStringLiteral("-"), QStringLiteral("actionClean_up"), QStringLiteral("-"), QStringLiteral("actionSplit_recordings"), QStringLiteral("actionSave_lyrics_as_text_file"), QStringLiteral("-"), QStringLiteral("actionRecord_to_RAW"), QStringLiteral("actionRecord_to_MP3"), QStringLiteral("actionRecord_to_AAC"), QStringLiteral("actionRecord_to_WMA"), QStringLiteral("actionRecord_to_OGG")}},
        {"menuHelp", {QStringLiteral("actionOnline_Help"), QStringLiteral("actionLocal_Help"), QStringLiteral("-"), QStringLiteral("action_Website"), QStringLiteral("-"), QStringLiteral("actionOpen_data_folder"), QStringLiteral("actionCheck_for_new_version"), QStringLiteral("-"), QStringLiteral("actionSuggest_new_station"), QStringLiteral("actionReport_a_problem"), QStringLiteral("-"), QStringLiteral("actionAbout")}},
        {"menuControl_Panel", {QStringLiteral("actionControlPanelTop"), QStringLiteral("actionControlPanelBottom")}},
    };
    return menus;
}

// Turns a menu's, menu bar's or tool bar's actions into names that can be compared with the tables
// as one list, so a wrong order, a missing entry and an extra separator all show up in the same
// comparison.
QStringList entriesOf(const QList<QAction *> &actions)
{
    QStringList names;
    // The entry that opens a submenu is the QAction belonging to that QMenu, and the name is on
    // the menu rather than on this action. The menu is therefore asked before the action's own
    // name is used; a separator has neither and becomes "-".
    for (const QAction *action : actions) {
        if (action->isSeparator())
            names << QStringLiteral("-");
        else if (action->menu())
            names << action->menu()->objectName();
        else
            names << action->objectName();
    }
    return names;
}

// Answers every text of one translation context with a marked copy.
class MarkingTranslator : public QTranslator
{
public:
    // The disambiguation and the plural number are ignored, so a text gets the same answer
    // wherever it is used within the context.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null QString tells Qt that this translator has no answer, and the source text is used
        // unless another translator has one. Texts of other contexts thus stay unmarked, and a
        // bracketed text proves that it was looked up under "VantreloClass".
        if (qstrcmp(context, "VantreloClass") != 0 || !sourceText)
            return QString();
        const QString text = QString::fromUtf8(sourceText);
        // "[Ctrl+F]" would not be a usable key text, so the shortcut gets a different but valid
        // one. A form that reads its shortcut through the translation ends up with Ctrl+G, while
        // one with a fixed key would keep Ctrl+F.
        if (text == QLatin1String("Ctrl+F"))
            return QStringLiteral("Ctrl+G");
        // "Exit" becomes "[Exit]", which differs from every untranslated text and still shows the
        // source it came from.
        return QStringLiteral("[") + text + QStringLiteral("]");
    }
    // The base class calls itself empty while no translation file is loaded. This one makes its
    // answers in code, so it has to say that it holds texts.
    bool isEmpty() const override { return false; }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before and
// cleanup() after each test. The first four tests put Ui::VantreloClass on a bare QMainWindow and
// see the form alone. The last three build the real Vantrelo window and see what its set-up makes
// of the form. Each test creates its own window; the settings fixture and the global presets are
// what they share, and both are prepared anew in init().
class TestVantreloForm : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. Q_INIT_RESOURCE registers the compiled-in icons even where
    // the linker would leave out their own registration, as can happen with a static library. The
    // icon checks load their pictures from this resource.
    void initTestCase() { Q_INIT_RESOURCE(mainwindow_icons); }
    void init()
    {
        // A new fixture for each test, so a setting written by one test, such as the recording
        // type, does not carry over into the next.
        m_settings = std::make_unique<SettingsFixture>();
        // Both preset objects are globals that outlive a test, so they are brought to the same
        // starting state each time, before any window is built.
        g_quickPresets.clear(false);
        g_toolbarPresets.clear(false);
        g_toolbarPresets.setName(QStringLiteral("presets"), true);
    }
    // Qt Test calls this after a failed test too. Destroying the fixture here also keeps two of
    // them from existing at once: the assignment in init() would otherwise build the new one
    // before it deleted the old.
    void cleanup() { m_settings.reset(); }

    void actionsAsTheTableHasThem();
    void menusToolBarPagesAndStatusBar();
    void anExistingObjectNameStays();
    void textsComeFromTheFormsContext();
    void theWindowBuildsOnTheForm();
    void panelAndStatusBarAsTheSetUpLeavesThem();
    void panelSitsAboveTheStatusBarOrUnderTheToolBars();

private:
    // Created in init() and destroyed in cleanup(), so it is set during every test and null
    // between them. Tests that build a Vantrelo write their settings through it first.
    std::unique_ptr<SettingsFixture> m_settings;
};

// Checks the actions in three passes: their names and order as one list, then each action's
// properties against its row, then the pairs of actions that share a text. Comparing the names
// first means that a missing or misplaced action is reported before any property is looked at.
void TestVantreloForm::actionsAsTheTableHasThem()
{
    // A plain QMainWindow, not the program's window, so every value read below is what setupUi()
    // left. The window owns the created objects and the form only holds pointers to them, which
    // are valid for as long as the window lives.
    QMainWindow window;
    Ui::VantreloClass form;
    form.setupUi(&window);
    // Direct children only, because menus and the tool bar own further actions, such as separators
    // and the menus' own entries, that are not part of the table. Children are listed in the order
    // they were added, which makes the comparison of the order possible.
    const QList<QAction *> actions = window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    QStringList named;
    for (const QAction *action : actions) {
        if (!action->objectName().isEmpty() && !action->menu())
            named << action->objectName();
    }
    // Guards the table itself. If a row and its action were both removed, the two name lists would
    // still agree, and only this count would notice.
    QCOMPARE(actionTable().size(), 87);
    QStringList expectedNames;
    for (const ActionRow &row : actionTable())
        expectedNames << QLatin1String(row.name);
    // Every action once, in the table's order, with the window as parent.
    QCOMPARE(named, expectedNames);

    for (const ActionRow &row : actionTable()) {
        const QString name = QLatin1String(row.name);
        // This search goes through all levels of the window, unlike the one above, so the parent
        // is compared as well to be sure that the match is the window's own action.
        auto *action = window.findChild<QAction *>(name);
        // A failing check leaves the test function at once, so the lines below never use a null
        // pointer.
        QVERIFY2(action, row.name);
        QCOMPARE(action->parent(), &window);
        QCOMPARE(action->text(), row.text);
        // An action without a tool tip of its own shows its text.
        QCOMPARE(action->toolTip(), row.toolTip.isEmpty() ? row.text : row.toolTip);
        QCOMPARE(action->statusTip(), row.statusTip);
        // For example, actionSend_To_Live_Messenger reads "Send now playing to Live Messenger" in
        // a menu, but has the shorter "Send to Live Messenger" as its icon text.
        if (!row.iconText.isEmpty())
            QCOMPARE(action->iconText(), row.iconText);
        QCOMPARE(action->shortcut(), QKeySequence(row.shortcut));
        QCOMPARE(action->isCheckable(), row.checkable);
        QCOMPARE(action->shortcutContext(), row.applicationWide ? Qt::ApplicationShortcut : Qt::WindowShortcut);
        // The form sets no check, enabled or visible state.
        QVERIFY(!action->isChecked());
        QVERIFY(action->isEnabled());
        // Visible is a property of the action here, not of a widget on the screen, so it can be
        // true although this window is never shown.
        QVERIFY(action->isVisible());
        if (row.icon.isEmpty()) {
            QVERIFY2(action->icon().isNull(), row.name);
        } else {
            // A QIcon made from a file name counts as non-null even if the file cannot be read.
            // The next check therefore asks for a 16 by 16 pixmap, which is null when the picture
            // does not load, and the last one loads the row's file name directly from the
            // resource, which ties the name in the table to an existing picture.
            QVERIFY2(!action->icon().isNull(), row.name);
            QVERIFY2(!action->icon().pixmap(16, 16).isNull(), qPrintable(row.icon));
            QVERIFY2(!QPixmap(QStringLiteral(":/Vantrelo/Resources/") + row.icon).isNull(), qPrintable(row.icon));
        }
    }

    // Two actions share "Search" and two "Open recording folder"; each pair
    // is two distinct actions in different places.
    QAction *fileSearch = form.actionSearch;
    QAction *toolBarSearch = form.action_SearchResults;
    QVERIFY(fileSearch != toolBarSearch);
    QCOMPARE(fileSearch->text(), toolBarSearch->text());
    // Equal texts make it easy to put the wrong one of the pair into a menu, so each action is
    // checked for the place it is in and for the place it must not be in.
    QVERIFY(form.menuFile->actions().contains(fileSearch));
    QVERIFY(!form.menuFile->actions().contains(toolBarSearch));
    QVERIFY(form.mainToolBar->actions().contains(toolBarSearch));
    QVERIFY(!form.mainToolBar->actions().contains(fileSearch));
    QVERIFY(form.action_Open_recording_folder != form.actionOpen_Recording_folder);
    QCOMPARE(form.action_Open_recording_folder->text(), form.actionOpen_Recording_folder->text());
    QVERIFY(form.menuRecordings->actions().contains(form.actionOpen_Recording_folder));
    // No menu, tool bar or other widget has this action added to it. Being a child of the window
    // does not count, since associatedWidgets() lists only widgets the action was added to.
    QVERIFY(form.action_Open_recording_folder->associatedWidgets().isEmpty());
}

// Reads the form's structure from pointers as well as from object names. The names are what other
// code can search for, while the pointers show that the objects in the form are the ones the
// window really uses.
void TestVantreloForm::menusToolBarPagesAndStatusBar()
{
    QMainWindow window;
    Ui::VantreloClass form;
    form.setupUi(&window);

    // The window had no name before setupUi(), so it takes the form's. The next test covers a
    // window that already has one.
    QCOMPARE(window.objectName(), QStringLiteral("VantreloClass"));
    // Read before the window is shown, so no window manager has had a say in it. The size lies
    // above the minimum of 598 by 434 and is not clamped.
    QCOMPARE(window.size(), QSize(684, 624));
    QCOMPARE(window.minimumSize(), QSize(598, 434));
    QCOMPARE(window.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(window.sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(window.windowTitle(), QStringLiteral("Vantrelo"));

    // The menu bar: File, View, Configure, Recordings, Help.
    QCOMPARE(window.menuBar(), form.menuBar);
    QCOMPARE(form.menuBar->objectName(), QStringLiteral("menuBar"));
    // The list stands in its own parentheses because the preprocessor does not treat braces as
    // grouping and would split the macro's arguments at the commas. The same holds for the other
    // lists in this test.
    QCOMPARE(entriesOf(form.menuBar->actions()),
             (QStringList{QStringLiteral("menuFile"), QStringLiteral("menu_View"), QStringLiteral("menuConfigure"),
                          QStringLiteral("menuRecordings"), QStringLiteral("menuHelp")}));
    // A menu's title is also the text of its entry in the bar, so the titles are read from the
    // bar's actions in the order the user sees them.
    QStringList titles;
    for (const QAction *entry : form.menuBar->actions())
        titles << entry->text();
    QCOMPARE(titles, (QStringList{QStringLiteral("File"), QStringLiteral("View"), QStringLiteral("Configure"),
                                  QStringLiteral("Recordings"), QStringLiteral("Help")}));
    for (const auto &menu : menuTable()) {
        // The search goes down through all levels, so it also finds menuControl_Panel, which lies
        // inside menu_View and not directly in the menu bar.
        auto *shown = window.findChild<QMenu *>(QLatin1String(menu.first));
        QVERIFY2(shown, menu.first);
        QCOMPARE(entriesOf(shown->actions()), menu.second);
    }
    QCOMPARE(form.menuControl_Panel->title(), QStringLiteral("Control Panel"));
    // Adding a menu to another menu does not hand over its ownership; the parent given to it does.
    // These two checks settle which object deletes the menu.
    QCOMPARE(form.menuControl_Panel->parent(), form.menu_View);
    QCOMPARE(form.menuFile->parent(), form.menuBar);

    // The tool bar, left to right.
    QCOMPARE(form.mainToolBar->objectName(), QStringLiteral("mainToolBar"));
    QCOMPARE(entriesOf(form.mainToolBar->actions()), (QStringList{QStringLiteral("actionShow_mini_window"), QStringLiteral("addNewStation_Action"), QStringLiteral("actionStop_All"), QStringLiteral("actionPlay_random_station"), QStringLiteral("actionSettings"), QStringLiteral("actionCurrently_Playing"), QStringLiteral("actionFavorites"), QStringLiteral("action_SearchResults"), QStringLiteral("actionAdd_Favorite"), QStringLiteral("actionBookmark_Song"), QStringLiteral("actionShare")}));
    QCOMPARE(form.mainToolBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(window.toolBarArea(form.mainToolBar), Qt::TopToolBarArea);
    // Qt uses a tool bar's window title as its name in the main window's pop-up menu for showing
    // and hiding bars, so it must be set although the title is not drawn on a docked bar.
    QCOMPARE(form.mainToolBar->windowTitle(), QStringLiteral("Main Toolbar"));

    // The central area: the library's stack with its two pages, page 0 shown.
    QCOMPARE(window.centralWidget(), form.centralWidget);
    QCOMPARE(form.swLibrary->parent(), form.centralWidget);
    // The fixed geometry from the form, one pixel above the central widget's top edge. The
    // finished window sizes the stack differently: the last test expects it to fill the central
    // area except for 80 pixels of height.
    QCOMPARE(form.swLibrary->geometry(), QRect(0, -1, 681, 531));
    QCOMPARE(form.swLibrary->count(), 2);
    QCOMPARE(form.swLibrary->widget(0), form.page);
    QCOMPARE(form.swLibrary->widget(1), form.page_2);
    QCOMPARE(form.swLibrary->currentIndex(), 0);

    // The program's status bar, at most 24 pixels high.
    QVERIFY(qobject_cast<AppStatusBar *>(window.statusBar()));
    // statusBar() creates a plain QStatusBar when a window has none, so a non-null result would
    // prove little. Comparing it with the form's pointer shows that the form's bar was installed.
    QCOMPARE(window.statusBar(), form.statusBar);
    QCOMPARE(form.statusBar->objectName(), QStringLiteral("statusBar"));
    QCOMPARE(form.statusBar->maximumHeight(), 24);
}

void TestVantreloForm::anExistingObjectNameStays()
{
    QMainWindow window;
    // Has to come before setupUi(), which fills in a name only where there is none. A caller that
    // names its window first keeps that name.
    window.setObjectName(QStringLiteral("MyWindow"));
    Ui::VantreloClass form;
    form.setupUi(&window);
    QCOMPARE(window.objectName(), QStringLiteral("MyWindow"));
}

void TestVantreloForm::textsComeFromTheFormsContext()
{
    MarkingTranslator translator;
    // Installed before setupUi(), because that is when the texts are looked up. A translator added
    // later would not change what the form has already stored.
    QCoreApplication::installTranslator(&translator);
    QMainWindow window;
    Ui::VantreloClass form;
    form.setupUi(&window);
    // Removed before the first comparison, because a failing one returns from the function. The
    // marked texts stay in place: a bare QMainWindow does nothing to look them up again when the
    // language changes.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(window.windowTitle(), QStringLiteral("[Vantrelo]"));
    QCOMPARE(form.actionExit->text(), QStringLiteral("[Exit]"));
    QCOMPARE(form.actionExit->statusTip(), QStringLiteral("[Exit the application]"));
    QCOMPARE(form.menuRecordings->title(), QStringLiteral("[Recordings]"));
    QCOMPARE(form.mainToolBar->windowTitle(), QStringLiteral("[Main Toolbar]"));
    // Shortcuts are read from their translated key texts.
    QCOMPARE(form.actionAdd_Favorite->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
}

void TestVantreloForm::theWindowBuildsOnTheForm()
{
    // The settings are written before the window is constructed, because its set-up reads them to
    // decide which actions start checked.
    m_settings->settings().SetRecordingType(3);
    m_settings->settings().SetGroupByStreamType(true);
    Vantrelo window;
    QCOMPARE(window.objectName(), QStringLiteral("VantreloClass"));
    // Besides checking that the form's actions survive the set-up, this makes the short lookup
    // below dependable, as its results are used without a null check.
    for (const ActionRow &row : actionTable())
        QVERIFY2(window.findChild<QAction *>(QLatin1String(row.name)), row.name);
    QVERIFY(qobject_cast<AppStatusBar *>(window.statusBar()));
    // The window's own accessor and Qt's must lead to the same object, or messages could go to a
    // bar that is not the one shown.
    QCOMPARE(window.appStatusBar(), window.statusBar());
    QVERIFY(qobject_cast<QToolBar *>(window.findChild<QToolBar *>(QStringLiteral("mainToolBar"))));

    // What the set-up changes on the form.
    auto action = [&window](const char *name) { return window.findChild<QAction *>(QLatin1String(name)); };
    // The form leaves this status tip empty, as its row in the table says, so the text can only
    // come from the window's set-up.
    QCOMPARE(action("action_Edit_Presets")->statusTip(), QStringLiteral("Edit your current presets"));
    QVERIFY(!action("action_Edit_Presets")->icon().pixmap(16, 16).isNull());
    // (The menus' accelerators mark one letter of each text.)
    QCOMPARE(action("actionShow_mini_window")->text().remove(QLatin1Char('&')), QStringLiteral("MiniOndavia"));
    // The form sets no tool tip here, and an action without one answers with its text. As the
    // expected tip differs from both the old text, "Show mini player", and the new one, the set-up
    // must have set it explicitly.
    QCOMPARE(action("actionShow_mini_window")->toolTip(), QStringLiteral("Show the mini player"));
    QVERIFY(action("actionStations_Grouped_by_Stream_Type")->isChecked());
    // "RecordingType" 3 is AAC, and only AAC.
    QVERIFY(action("actionRecord_to_AAC")->isChecked());
    // Checks the other formats one by one, since the actions are separate check boxes and AAC
    // being checked does not by itself rule out a second one.
    for (const char *other : {"actionRecord_to_RAW", "actionRecord_to_MP3", "actionRecord_to_WMA", "actionRecord_to_OGG"})
        QVERIFY2(!action(other)->isChecked(), other);
    // Any other value leaves all five unchecked.
    m_settings->settings().SetRecordingType(5);
    // Makes the same window follow the changed setting. AAC is checked at this point from the
    // value 3, so with 5 the call has to clear an old check and not merely avoid setting a new
    // one.
    window.updateRecordingTypeActions();
    for (const char *format : {"actionRecord_to_RAW", "actionRecord_to_MP3", "actionRecord_to_WMA",
                               "actionRecord_to_AAC", "actionRecord_to_OGG"})
        QVERIFY2(!action(format)->isChecked(), format);

    // The library shows the station browser.
    auto *library = window.findChild<QStackedWidget *>(QStringLiteral("swLibrary"));
    QVERIFY(library);
    // The page is recognised by its object name and not by an index, so the check holds wherever
    // it was inserted in the stack. In the bare form the current page was form.page.
    QCOMPARE(library->currentWidget()->objectName(), QStringLiteral("TreeTabsFrame"));
}

void TestVantreloForm::panelAndStatusBarAsTheSetUpLeavesThem()
{
    // One setting is off and the other on, so the test sees both outcomes: the flag label is
    // hidden and the cover art label is not.
    m_settings->settings().SetShowCountryFlag(false);
    m_settings->settings().SetShowCoverArt(true);
    Vantrelo window;
    MainInfoPanel *panel = window.nowPlayingPanel();
    QVERIFY(panel);
    // The panel is a child of the window itself, not of the central widget, so its geometry is
    // given in the window's coordinates. The position test below relies on that.
    QCOMPARE(panel->parent(), &window);
    // Returns QWidget, the base class shared by the panel's labels and buttons. The places that
    // need more than that cast the result to QLabel.
    auto part = [panel](const char *name) { return panel->findChild<QWidget *>(QLatin1String(name)); };
    QCOMPARE(part("btForward")->toolTip(), QStringLiteral("Next track"));
    QCOMPARE(part("btCancel")->toolTip(), QStringLiteral("Cancel the current operation"));
    QCOMPARE(part("btVolumeMute")->toolTip(), QStringLiteral("Toggle volume mute"));
    QCOMPARE(part("lblStatus")->toolTip(), QStringLiteral("Click for quick search"));
    QCOMPARE(part("lblStatus")->statusTip(), QStringLiteral("Click for quick search"));
    QCOMPARE(part("lblTrack")->toolTip(), QStringLiteral("Click here for a menu"));
    QCOMPARE(part("lblPrevStation")->toolTip(), QStringLiteral("Previous Station"));
    QCOMPARE(part("lblNextStation")->toolTip(), QStringLiteral("Next Station"));
    // Nothing plays: no forward or record button, no busy button, the
    // panel's search box hidden for good; the flag follows its setting.
    for (const char *hidden : {"btForward", "btRecord", "btCancel", "teSearch", "tbSearch", "lblFlag"})
        QVERIFY2(part(hidden)->isHidden(), hidden);
    // isHidden() is used because the window has not been shown yet. isVisible() would be false for
    // every part now, whereas isHidden() tells whether the part itself would stay away once the
    // window appears.
    QVERIFY(!part("lblCoverArt")->isHidden());
    QVERIFY(qobject_cast<QLabel *>(part("lblLogo"))->hasScaledContents());
    QVERIFY(qobject_cast<QLabel *>(part("lblFlag"))->hasScaledContents());

    // The status bar: pause, position, slider and length of a played file
    // (hidden until one plays), the equaliser button, then the read-outs.
    window.show();
    // Waits until the window is really on the screen, and fails if that takes too long. The
    // isVisible() checks below need it, since a widget counts as visible only when all its parents
    // are shown too.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStatusBar *bar = window.statusBar();
    for (const char *name : {"btPause", "lblPosition", "sldPosition", "lblDuration", "btEqualizer"}) {
        // The widgets are searched from the window and then compared by parent, because adding a
        // widget to a status bar makes the bar its parent. This shows that they sit in the bar
        // itself and not somewhere else in the window.
        QWidget *widget = window.findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(widget && widget->parentWidget() == bar, name);
    }
    // The equaliser button is left out of this list on purpose; it is expected to be visible even
    // though nothing is playing.
    for (const char *name : {"btPause", "lblPosition", "sldPosition", "lblDuration"})
        QVERIFY2(window.findChild<QWidget *>(QLatin1String(name))->isHidden(), name);
    auto *pause = window.findChild<QPushButton *>(QStringLiteral("btPause"));
    // The space bar is the button's own shortcut and not that of an action, so it does not appear
    // in the action table.
    QCOMPARE(pause->shortcut(), QKeySequence(QStringLiteral("Space")));
    QVERIFY(pause->isFlat());
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("btEqualizer"))->isVisible());
    // Shows the group without playing a file, which lets the test see the hidden and the shown
    // state in the same window.
    window.setPositionWidgetsVisible(true);
    QVERIFY(pause->isVisible());
    // Compared as exact text, so the spaces in the style sheet matter as well as the colour.
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblRecordTime"))->styleSheet(),
             QStringLiteral("QLabel { color: red; }"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblRemainTime"))->styleSheet(),
             QStringLiteral("QLabel { color: blue; }"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblTime"))->toolTip(), QStringLiteral("Time playing"));
}

void TestVantreloForm::panelSitsAboveTheStatusBarOrUnderTheToolBars()
{
    // A new window for each side, because the setting is written before the constructor runs. The
    // window of the first round is destroyed before the second round changes the setting.
    for (const bool bottom : {true, false}) {
        m_settings->settings().SetShowMainPanelBottom(bottom);
        Vantrelo window;
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *panel = window.nowPlayingPanel();
        auto *library = window.findChild<QStackedWidget *>(QStringLiteral("swLibrary"));
        // Taken after the window is exposed, when the layout has given the central widget its
        // place. It is a copy and does not follow the later resize, which is why the last
        // comparison asks the central widget again.
        const QRect area = window.centralWidget()->geometry();
        QCOMPARE(panel->height(), 80);
        QCOMPARE(panel->width(), area.width());
        if (bottom) {
            // Both rectangles can be compared directly, since the panel and the central widget are
            // both children of the window.
            QCOMPARE(panel->geometry().bottom(), area.bottom());
            // QRect::bottom() is the last row inside the rectangle, top + height - 1. A panel with
            // its top at 500 and a height of 80 ends at 579, and a status bar that touches it
            // without a gap starts at 580, hence the + 1.
            QCOMPARE(panel->geometry().bottom() + 1, window.statusBar()->geometry().top());
        } else {
            // With the setting off the panel starts where the central area starts, which Qt places
            // below the docked tool bars.
            QCOMPARE(panel->geometry().top(), area.top());
        }
        // The library pages take the rest, beside the panel and never under it.
        QCOMPARE(library->height(), area.height() - 80);
        QCOMPARE(library->width(), area.width());
        // The library lies inside the central widget, so its own geometry is relative to that
        // widget. mapTo() moves its corner into the window's coordinates, because without this the
        // overlap check would compare two different origins.
        const QRect libraryInWindow(library->mapTo(&window, QPoint(0, 0)), library->size());
        QVERIFY(!libraryInWindow.intersects(panel->geometry()));
        // A larger window: the panel follows.
        window.resize(1000, 700);
        // A shown window may get its new size only after the event loop has run, so the comparison
        // is repeated until it holds or its time is up. The central widget's width is read anew on
        // each try.
        QTRY_COMPARE(panel->width(), window.centralWidget()->width());
        // Only the width follows the window; the height stays at 80 at any size.
        QCOMPARE(panel->height(), 80);
    }
}

// Supplies main() with the application object that widgets need, then runs the class. The moc
// output is included after it because a Q_OBJECT class defined in a .cpp file needs its generated
// code in the same file.
QTEST_MAIN(TestVantreloForm)
#include "tst_vantreloform.moc"

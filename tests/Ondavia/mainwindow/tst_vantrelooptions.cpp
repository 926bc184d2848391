// The window's option switches, recording formats, colours, languages, about
// box, equaliser menu, favourite folders (a rename the database refuses
// said, with no restart asked), the favourites' logos, the
// settings panel's OK (restart question, "Settings applied", the clean-up it
// starts) and the keyboard help page, each through the window's menus.
#include "categories/treetabsframe.h"
#include "dialogs/aboutdlg.h"
#include "dialogs/colorbars.h"
#include "dialogs/foldersdlg.h"
#include "dialogs/settingsgeneraltab.h"
#include "dialogs/settingspanel.h"
#include "dialogs/settingsrecordingtab.h"
#include "cbass.h"
#include "equalizerdlg.h"
#include "menurunner.h"
#include "widgets/appwebbrowser.h"
#include "htmlviews/treehelpframe.h"
#include "htmlviews/treestationview.h"
#include "desktophelpers.h"
#include "fakehttpserver.h"
#include "fakestationservice.h"
#include "languagesfixture.h"
#include "panels/treefavoritesframe.h"
#include "panels/treestations.h"
#include "presets/favoritestations.h"
#include "panels/stationsmodel.h"
#include "requirements.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "settings/ccountriesfile.h"
#include "settings/countryapp.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/favoritesindex.h"
#include "windowplaytesthelpers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

using namespace WindowPlayTest;

namespace {

// Every stored setting, as text.
QMap<QString, QString> storedSettings()
{
    // The map is sorted by key and holds plain text, so two snapshots can be compared with one ==.
    // A new QSettings on each call reads the program's store as it is at that moment.
    QSettings settings;
    QMap<QString, QString> all;
    for (const QString &key : settings.allKeys())
        all.insert(key, settings.value(key).toString());
    return all;
}

// Looks through the boxes recorded since the answers object was made or last cleared. A negative
// check with it therefore covers that whole span and not just the latest box.
bool boxSaid(const QT_EXT::ScopedMessageBoxAnswers &boxes, const QString &part)
{
    for (const QT_EXT::MessageBoxRequest &request : boxes.requests()) {
        if (request.text.contains(part))
            return true;
    }
    return false;
}

} // namespace

// Drives a window made afresh inside each test. Dialogs run through setDialogRunner(), which hands
// the dialog to a lambda that fills it in and returns the result the window then acts on. Message
// boxes are answered and recorded by a scoped object, so a test can read afterwards what was said.
class TestVantreloOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void switchInvertsExactlyItsKey_data();
    void switchInvertsExactlyItsKey();
    void saveHistoryWhileSignedOut();
    void stationPanelOrientation_data();
    void stationPanelOrientation();
    void themeAsksToRestart();
    void recordToWmaTicksOnlyWma();
    void pickedListColourSurvivesANewWindow();
    void languageMenu();
    void aboutBox();
    void equaliserMenu();
    void equaliserManualEntry();
    void equaliserManualWhilePlayingKeepsTheStoredPreset();
    void foldersRenamesAndAsksToRestart();
    void folderRenameTheDatabaseRefusesIsSaid();
    void dataFolderMustBeWritable();
    void taskSchedulerShowsTheScheduleList();
    void favouriteLogosRedraw();
    void settingsOkRestartsOnlyForRestartSettings();
    void menuAndPanelShowTheSameOption_data();
    void menuAndPanelShowTheSameOption();
    void cleanUpDaysStartACleanUpLater();
    void keyboardHelpPage();
    void randomStationMenu();
    void justConnectedStationAsksItsSiteLater();

private:
    // Made by init() and dropped by cleanup(), so each test and each data row begins with its own
    // settings and databases. The windows are locals of the tests and are gone before this is
    // reset.
    std::unique_ptr<SettingsFixture> m_settings;
    // Listens once for the whole run and serves the tests that need a playing station.
    TestSupport::FakeIcyServer m_icy;
    // False when there is no sound to send or the server could not listen. The tests that play a
    // station give up then, while the others still run.
    bool m_canPlay = false;
};

void TestVantreloOptions::initTestCase()
{
    const QByteArray audio = prepareWindowPlaying();
    // The server is started after the sound is known to exist: with an empty sound, && stops
    // before listen() and m_canPlay stays false without failing the run.
    m_canPlay = !audio.isEmpty() && m_icy.listen();
    if (m_canPlay)
        m_icy.stream("/live", threeTitleStation(audio, 400000));
}

void TestVantreloOptions::init()
{
    // The fixture comes first because the database templates and the HTML pages are installed into
    // the places it provides.
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    QVERIFY(TestSupport::installHtmlPages(m_settings->programFolder()));
}

void TestVantreloOptions::cleanup()
{
    // The colour picker is static and would outlive the test that set it. It is taken back here
    // and not in that test, because a failed check returns early while cleanup() still runs.
    ColorBars::setColorPicker(nullptr);
    m_settings.reset();
}

// Each row gives the action's object name, the settings key it must flip, the value before the
// first switch, whether its tick is looked at, and the text of the notice it shows, empty for
// none.
void TestVantreloOptions::switchInvertsExactlyItsKey_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("byDefault");
    QTest::addColumn<bool>("checks");
    QTest::addColumn<QString>("says");
    const struct {
        const char *action;
        const char *key;
        bool byDefault;
        bool checks;
        const char *says = "";
    } rows[] = {
        {"actionShow_Country_Flag", "ShowCountryFlag", true, true},
        {"actionAutomatically_check_for_new_version", "AutoCheckNewVersion", false, true},
        {"actionSplit_recordings", "SplitRecordings", true, true},
        {"actionAdd_dynamic_boost_to_Live_fm_stations", "AddDynamicBoostLastFM", false, true},
        {"actionScroll_track_bar", "ScrollTrackInfo", false, true},
        {"actionSave_lyrics_as_text_file", "SaveLyricsTextFile", false, true},
        {"action_Update_artist_info_when_track_changes", "UpdateArtistInfoTrackChanges", false, true},
        {"actionShow_mini_toolbar_in_station_list", "ShowMiniToolbarStationList", true, false},
        {"actionStart_last_played_station", "StartLastPlayedStation", false, false},
        {"actionShow_browser_only_stations", "ShowBrowserOnlyStations", false, true},
        {"actionShow_station_logos_in_search_results", "ShowStationLogos", true, true},
        {"actionSort_quick_preset_menu", "SortQuickPresetMenu", true, true},
        {"actionNormalize_volume", "AutoVolume", true, true},
        {"actionMultiple_streams", "MultipleStreams", true, true},
        {"actionShow_station_panel", "ShowFavoritesStationPanel", true, true},
        {"actionShow_search_box", "ShowSearchBox", true, true},
        {"actionShow_cover_art", "ShowCoverArt", true, true},
        // The restart notice names the option it is for.
        {"actionShow_station_tips", "TreeStatusTips", false, true,
         "A restart is required for this option: \"Show station tips\""},
        {"actionShow_stations_in_list", "ShowStationsInList", true, true,
         "A restart is required for this option: \"Show stations in list\""},
    };
    // The key names the row, so a single switch can be run alone, for example
    // switchInvertsExactlyItsKey:AutoVolume.
    for (const auto &row : rows)
        QTest::newRow(row.key) << row.action << row.key << row.byDefault << row.checks << QString::fromLatin1(row.says);
}

// Switches the option twice and checks the stored value, the tick and all other settings after
// each switch. For ShowCountryFlag, true by default, the loop expects false and then true, so it
// ends where it began.
void TestVantreloOptions::switchInvertsExactlyItsKey()
{
    QFETCH(QString, action);
    QFETCH(QString, key);
    QFETCH(bool, byDefault);
    QFETCH(bool, checks);
    QFETCH(QString, says);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // A restart question is declined.
    boxes.answer(QT_EXT::MsgNo);
    // Two answers are queued because the option is switched twice and a restart option asks each
    // time. For the quiet rows both stay unused.
    boxes.answer(QT_EXT::MsgNo);
    ProgramWindow window;
    window.show();
    auto *entry = window.findChild<QAction *>(action);
    QVERIFY(entry);
    if (checks)
        QCOMPARE(entry->isChecked(), byDefault);
    const QStringList path = menuPathOf(window, entry);
    // The snapshot is taken after the window is shown, so settings written while it starts do not
    // count as a change made by the switch.
    const QMap<QString, QString> before = storedSettings();
    for (bool expected : {!byDefault, byDefault}) {
        if (path.isEmpty()) {
            // A switch of no menu (its menu comes with the tray's display options).
            qWarning("%s is in no menu", qPrintable(action));
            entry->trigger();
        } else {
            QVERIFY2(pickFromMenuBar(window, path), qPrintable(path.join(QLatin1Char('>'))));
        }
        // Read through a new QSettings rather than the window's own settings object, so this
        // checks what was really stored.
        QCOMPARE(QSettings().value(key).toBool(), expected);
        if (checks)
            QCOMPARE(entry->isChecked(), expected);
        // Nothing else changed.
        QMap<QString, QString> after = storedSettings();
        // The option's own key is taken out of both maps. What is left has to match exactly, so a
        // key that was added, removed or changed by the switch fails here.
        after.remove(key);
        QMap<QString, QString> expectedOthers = before;
        expectedOthers.remove(key);
        QCOMPARE(after, expectedOthers);
    }
    // What the switch says, once each time (or nothing at all).
    QCOMPARE(boxes.count(), says.isEmpty() ? 0 : 2);
    if (!says.isEmpty())
        QVERIFY(boxSaid(boxes, says));
}

// The stored number is 0 for the panel at the right and 1 for the bottom. The third row starts
// from 2, which is neither, and must be kept. The last row changes the setting while the panel is
// hidden.
void TestVantreloOptions::stationPanelOrientation_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("panelShown");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("rightChecked");
    QTest::addColumn<bool>("bottomChecked");
    QTest::newRow("right to bottom") << 0 << true << 1 << false << true;
    QTest::newRow("bottom to right") << 1 << true << 0 << true << false;
    QTest::newRow("2 stays, both unchecked") << 2 << true << 2 << false << false;
    QTest::newRow("hidden panel: only stored") << 0 << false << 1 << false << true;
}

void TestVantreloOptions::stationPanelOrientation()
{
    QFETCH(int, stored);
    QFETCH(bool, panelShown);
    QFETCH(int, after);
    QFETCH(bool, rightChecked);
    QFETCH(bool, bottomChecked);
    m_settings->settings().SetStationPanelOrientation(stored);
    m_settings->settings().SetShowFavoritesStationPanel(panelShown);
    ProgramWindow window;
    window.show();
    window.slot_selectFavs();
    auto *right = window.findChild<QAction *>(QStringLiteral("actionStation_panel_right"));
    auto *bottom = window.findChild<QAction *>(QStringLiteral("actionStation_panel_bottom"));
    QVERIFY(right && bottom);
    // The entry picked is the one not in force: with 1 stored it is "right", otherwise "bottom".
    // In the row that stores 2, "bottom" is picked as well, yet the setting stays 2 and neither
    // entry is ticked.
    QVERIFY(pickFromMenuBar(window, menuPathOf(window, stored == 1 ? right : bottom)));
    QCOMPARE(m_settings->settings().GetStationPanelOrientation(), after);
    QCOMPARE(right->isChecked(), rightChecked);
    QCOMPARE(bottom->isChecked(), bottomChecked);
}

void TestVantreloOptions::themeAsksToRestart()
{
    // Theme 1 is the light one and 2 the dark one. Starting from 1 makes the pick of "dark" a real
    // change, and the tick on "light" is checked before it.
    m_settings->settings().SetStyleTheme(1);
    ProgramWindow window;
    window.show();
    auto *dark = window.findChild<QAction *>(QStringLiteral("actionTheme_dark"));
    QVERIFY(dark);
    QVERIFY(window.findChild<QAction *>(QStringLiteral("actionTheme_light"))->isChecked());
    QT_EXT::ScopedMessageBoxAnswers boxes;
    QVERIFY(pickFromMenuBar(window, menuPathOf(window, dark)));
    QCOMPARE(m_settings->settings().GetStyleTheme(), 2);
    QVERIFY(boxSaid(boxes, QStringLiteral("A restart is required for this option")));
    // Help has its Restart entry.
    QVERIFY(!menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionRestart"))).isEmpty());
}

void TestVantreloOptions::saveHistoryWhileSignedOut()
{
    ProgramWindow window;
    window.show();
    auto *entry = window.findChild<QAction *>(QStringLiteral("actionSave_History"));
    QVERIFY(entry);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    const QStringList path = menuPathOf(window, entry);
    // The entry may have no path in the menu bar, depending on how the menus are arranged. It is
    // then triggered directly, which runs the same connected code.
    if (path.isEmpty())
        entry->trigger();
    else
        QVERIFY(pickFromMenuBar(window, path));
    QVERIFY(boxSaid(boxes, QStringLiteral("You must be signed in to use this option")));
    // The key must not exist at all. Reading its value would give false both for a refused switch
    // and for one that stored false.
    QVERIFY(!QSettings().contains(QStringLiteral("SaveHistory")));
    // A checkable action flips its own tick when it is chosen, so the refusal also has to put the
    // tick back.
    QVERIFY(!entry->isChecked());
}

void TestVantreloOptions::recordToWmaTicksOnlyWma()
{
    m_settings->settings().SetRecordingType(4);
    ProgramWindow window;
    window.show();
    // The order matters: a name's index is the recording type that is stored. Type 4 is OGG, the
    // entry ticked at the start, and type 2 is WMA, which the test picks.
    const QStringList names = {"actionRecord_to_RAW", "actionRecord_to_MP3", "actionRecord_to_WMA",
                               "actionRecord_to_AAC", "actionRecord_to_OGG"};
    QVERIFY(window.findChild<QAction *>(names.at(4))->isChecked());
    auto *wma = window.findChild<QAction *>(names.at(2));
    const QStringList path = menuPathOf(window, wma);
    if (path.isEmpty())
        wma->trigger();
    else
        QVERIFY(pickFromMenuBar(window, path));
    QCOMPARE(m_settings->settings().GetRecordingType(), 2);
    // Goes through all five entries, because the tick has to leave OGG as well as arrive at WMA.
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(window.findChild<QAction *>(names.at(i))->isChecked(), i == 2);
}

// Follows one colour along its whole way: from the dialog's button to the open lists, to the
// stored setting, to the lists of a second window and back into a new dialog.
void TestVantreloOptions::pickedListColourSurvivesANewWindow()
{
    const QColor picked(12, 34, 56);
    {
        // This window lives in the inner block and is destroyed before the second one is made, so
        // the second can get the colour only from the settings.
        ProgramWindow window;
        window.show();
        window.slot_selectFavs();
        QVERIFY(!window.treeTabsFrame()->stationViews().isEmpty());
        bool seen = false;
        // The runner is called while the action is being triggered, so seen is already set when
        // trigger() returns. A dialog of another type is rejected and leaves seen false, which
        // fails the test.
        window.setDialogRunner([&](QDialog &dialog) {
            auto *colours = qobject_cast<ColorBars *>(&dialog);
            if (!colours)
                return int(QDialog::Rejected);
            seen = true;
            // The picker has to be in place before the button is clicked, since the click asks it
            // for the colour. It stands in for the system's colour dialog, which would wait for a
            // user.
            ColorBars::setColorPicker([picked](const QColor &) { return picked; });
            colours->button("btStationListColorBg")->click();
            return int(QDialog::Accepted);
        });
        // "Colors" is in no menu of the window's; its action stays connected.
        window.findChild<QAction *>(QStringLiteral("action_Colors"))->trigger();
        QVERIFY(seen);
        for (TreeStationView *view : window.treeTabsFrame()->stationViews())
            QCOMPARE(view->colors().theme.background, picked);
    }
    // Names are compared because a colour read back from the settings need not be equal in its
    // inner form. Here 12, 34, 56 becomes #0c2238 on both sides.
    QCOMPARE(QSettings().value(QStringLiteral("StationListColorBG")).value<QColor>().name(), picked.name());
    // The next start's lists begin with it, and the dialog shows it.
    ProgramWindow again;
    again.slot_selectFavs();
    QVERIFY(!again.treeTabsFrame()->stationViews().isEmpty());
    for (TreeStationView *view : again.treeTabsFrame()->stationViews())
        QCOMPARE(view->colors().theme.background.name(), picked.name());
    // This dialog is made without a window, so what it shows comes from the stored settings and
    // not from a list that is open.
    ColorBars dialog;
    ColorInfo shown;
    QVERIFY(dialog.colors(ColorBars::StationList, shown));
    QCOMPARE(shown.background.name(), picked.name());
}

void TestVantreloOptions::languageMenu()
{
    // The two files are written before the window is made, so that its menu can list them. One
    // language belongs to a known country and the other to none, which gives an entry with a flag
    // and one without.
    QVERIFY(TestSupport::installLanguages(m_settings->programFolder(),
                                          {{QStringLiteral("Deutsch.lng"), QStringLiteral("Play|Abspielen\n")},
                                           {QStringLiteral("Klingon.lng"), QStringLiteral("Play|Qagh\n")}}));
    ProgramWindow window;
    window.show();
    QMenu *menu = window.languageMenu();
    QVERIFY(menu);
    QMap<QString, QAction *> entries;
    // The "&" that marks a menu letter is removed so the entries can be found by their plain text.
    // The map also sorts them, so the next check is about which languages are offered and not
    // about their order.
    for (QAction *action : menu->actions())
        entries.insert(action->text().remove(QLatin1Char('&')), action);
    QCOMPARE(QStringList(entries.keys()).join(QLatin1Char(',')), QStringLiteral("Deutsch,English,Klingon"));
    // No English file, no language chosen: "English" is offered and checked.
    QVERIFY(entries.value("English")->isChecked());
    QVERIFY(!entries.value("Deutsch")->isChecked());
    const NS_COUNTRIES::CountryApp *germany = m_settings->settings().GetCountriesFile().findCountry("Germany");
    QVERIFY(germany);
    // Checked before the pictures are compared: two empty images are equal, so without this a flag
    // that failed to load on both sides would pass.
    QVERIFY(!entries.value("Deutsch")->icon().isNull());
    // Icons have no comparison of their own, so both are drawn at size 16 and compared pixel by
    // pixel.
    QCOMPARE(entries.value("Deutsch")->icon().pixmap(16).toImage(), germany->flagIcon().pixmap(16).toImage());
    QVERIFY(entries.value("Klingon")->icon().isNull());

    QT_EXT::ScopedMessageBoxAnswers boxes;
    QVERIFY(pickFromMenuBar(window, menuPathOf(window, entries.value("Deutsch"))));
    // The setting holds the file's name with its ending, not the text of the menu entry.
    QCOMPARE(m_settings->settings().GetLangFile(), QStringLiteral("Deutsch.lng"));
    QVERIFY(entries.value("Deutsch")->isChecked());
    QVERIFY(!entries.value("English")->isChecked());
    QVERIFY(boxSaid(boxes, QStringLiteral("A restart is required for this option")));
}

void TestVantreloOptions::aboutBox()
{
    ProgramWindow window;
    window.show();
    QString shown;
    // If the action opened some other dialog, shown would stay empty and the check at the end
    // would fail. The text is copied here because the dialog belongs to the window and need not
    // exist after the run.
    window.setDialogRunner([&](QDialog &dialog) {
        if (auto *about = qobject_cast<AboutDlg *>(&dialog))
            shown = about->textEdit()->toPlainText();
        return int(QDialog::Accepted);
    });
    const QStringList path = menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionAbout")));
    QVERIFY2(pickFromMenuBar(window, path), qPrintable(path.join(QLatin1Char('>'))));
    // The version is written out in this check, so it has to be changed together with the one the
    // about box shows.
    QVERIFY2(shown.contains(QStringLiteral("Version: 1.85")), qPrintable(shown));
}

void TestVantreloOptions::equaliserMenu()
{
    AppSettings &settings = m_settings->settings();
    // A preset is stored while the equaliser is still off. This makes it possible to tell that
    // turning it on uses the stored preset and leaves its name alone.
    settings.SetEQPreset(QStringLiteral("Pop"));
    ProgramWindow window;
    window.show();
    QMenu *menu = window.equalizerMenu();
    QVERIFY(menu);
    QAction *off = nullptr;
    QAction *rock = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Off"))
            off = action;
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Rock"))
            rock = action;
    }
    QVERIFY(off && rock);
    // A preset entry carries its name.
    QCOMPARE(rock->data().toString(), QStringLiteral("Rock"));
    // "Off" is ticked when the equaliser is disabled, so its tick is the reverse of
    // GetEqualizerEnabled(). Choosing it toggles the equaliser in both directions, as the two
    // triggers below show.
    QVERIFY(off->isChecked());
    // "Off" while off turns it on with the last preset.
    off->trigger();
    QCOMPARE(settings.GetEqualizerEnabled(), true);
    QCOMPARE(settings.GetEQPreset(), QStringLiteral("Pop"));
    QVERIFY(!off->isChecked());
    off->trigger();
    QCOMPARE(settings.GetEqualizerEnabled(), false);
    QVERIFY(off->isChecked());
    // "Rock" stores its name and turns it on even when it was off.
    rock->trigger();
    QCOMPARE(settings.GetEQPreset(), QStringLiteral("Rock"));
    QCOMPARE(settings.GetEqualizerEnabled(), true);
    QVERIFY(rock->isChecked());
    // The presets and "Off" exclude each other in the menu: choosing a preset has to clear the
    // tick on "Off", too.
    QVERIFY(!off->isChecked());
}

void TestVantreloOptions::equaliserManualEntry()
{
    AppSettings &settings = m_settings->settings();
    ProgramWindow window;
    window.show();
    QAction *manual = nullptr;
    QAction *off = nullptr;
    for (QAction *action : window.equalizerMenu()->actions()) {
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Manual..."))
            manual = action;
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Off"))
            off = action;
    }
    QVERIFY(manual && off);
    QString values;
    bool sawDialog = false;
    window.setDialogRunner([&](QDialog &dialog) {
        auto *equaliser = qobject_cast<BASS::EqualizerDlg *>(&dialog);
        if (!equaliser)
            return int(QDialog::Rejected);
        // While the dialog runs, the window gives it out through equalizerDialog(). After the run
        // that pointer has to be null again, so nobody can reach a dialog that is gone.
        sawDialog = window.equalizerDialog() == equaliser;
        equaliser->selectPreset(QStringLiteral("Techno"));
        equaliser->setEqualizerOn(true);
        // The values are read after the preset is chosen and before the dialog closes, as they are
        // the ones that the settings must hold afterwards.
        values = equaliser->valuesText();
        return int(QDialog::Accepted);
    });
    manual->trigger();
    QVERIFY(sawDialog);
    QCOMPARE(window.equalizerDialog(), nullptr);
    // With no station playing the dialog's choice becomes the settings'.
    QCOMPARE(settings.GetEQPreset(), QStringLiteral("Techno"));
    QCOMPARE(settings.GetEQPresetValues(QStringLiteral("Techno")), values);
    QCOMPARE(settings.GetEqualizerEnabled(), true);
    QVERIFY(!off->isChecked());
}

void TestVantreloOptions::foldersRenamesAndAsksToRestart()
{
    // The station is never played, so its address does not need to answer. It is there to give the
    // folder one stored row that the rename must change.
    Preset station = stationFor(QStringLiteral("F1"), QStringLiteral("Folder FM"), QStringLiteral("http://127.0.0.1:9/f"));
    station.setFolder(QStringLiteral("Jazz"));
    QVERIFY(StationFavoritesDatabase::instance()->saveStation(station, 1));
    ProgramWindow window;
    window.show();
    // The window may already have read "Jazz" from the database. The name is added only when it is
    // not in the list, so that findItems() meets it without the test making a duplicate.
    if (!favoriteFolders().contains(QStringLiteral("Jazz")))
        favoriteFolders().append(QStringLiteral("Jazz"));
    window.setDialogRunner([](QDialog &dialog) {
        auto *folders = qobject_cast<FoldersDlg *>(&dialog);
        if (!folders)
            return int(QDialog::Rejected);
        // Without a "Jazz" row the runner rejects the dialog. Nothing is renamed then, and the
        // checks for the restart notice and the stored folder fail.
        const QList<QListWidgetItem *> rows = folders->list()->findItems(QStringLiteral("Jazz"), Qt::MatchExactly);
        if (rows.isEmpty())
            return int(QDialog::Rejected);
        // The row is made current before the new name goes into the edit field, and the button is
        // pressed last, the order in which a user would do it.
        folders->list()->setCurrentItem(rows.first());
        folders->edit()->setText(QStringLiteral("Blues"));
        folders->updateButton()->click();
        return int(QDialog::Accepted);
    });
    QT_EXT::ScopedMessageBoxAnswers boxes;
    QVERIFY(pickFromMenuBar(window, menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionFolders")))));
    QVERIFY(boxSaid(boxes, QStringLiteral("A restart is required for this option")));
    QList<Preset *> stored;
    StationFavoritesDatabase::instance()->select(stored, 10);
    // Still one row: the rename has to change the stored station, not save a second one under the
    // new folder.
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first()->folder(), QStringLiteral("Blues"));
    // select() fills the list with pointers that this test has to delete itself.
    qDeleteAll(stored);
}

void TestVantreloOptions::folderRenameTheDatabaseRefusesIsSaid()
{
    Preset station = stationFor(QStringLiteral("F1"), QStringLiteral("Folder FM"), QStringLiteral("http://127.0.0.1:9/f"));
    station.setFolder(QStringLiteral("Jazz"));
    QVERIFY(StationFavoritesDatabase::instance()->saveStation(station, 1));
    // The favourites database refuses every change of a station.
    {
        // The connection has its own name, because adding one without a name would replace the
        // program's default connection. The database and query objects end with this block, before
        // removeDatabase(), which must not be called while they still use the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("refuse"));
        db.setDatabaseName(StationFavoritesDatabase::instance()->path());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The trigger runs before each UPDATE of a station and aborts it, so the row keeps its old
        // folder. The station was saved earlier, since saving it again could also count as an
        // update.
        QVERIFY(query.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Stations "
                                          "BEGIN SELECT RAISE(ABORT, 'the stations cannot be changed'); END")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("refuse"));
    ProgramWindow window;
    window.show();
    if (!favoriteFolders().contains(QStringLiteral("Jazz")))
        favoriteFolders().append(QStringLiteral("Jazz"));
    window.setDialogRunner([](QDialog &dialog) {
        auto *folders = qobject_cast<FoldersDlg *>(&dialog);
        if (!folders)
            return int(QDialog::Rejected);
        const QList<QListWidgetItem *> rows = folders->list()->findItems(QStringLiteral("Jazz"), Qt::MatchExactly);
        if (rows.isEmpty())
            return int(QDialog::Rejected);
        folders->list()->setCurrentItem(rows.first());
        folders->edit()->setText(QStringLiteral("Blues"));
        folders->updateButton()->click();
        return int(QDialog::Accepted);
    });
    QT_EXT::ScopedMessageBoxAnswers boxes;
    QVERIFY(pickFromMenuBar(window, menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionFolders")))));
    // The failure is said, naming the folder; nothing asks for a restart.
    QVERIFY(boxSaid(boxes, QStringLiteral("These folders could not be renamed")));
    // The folder is followed by a dash and then the reason, so this checks that the notice says
    // which folder failed and not just that something did.
    QVERIFY(boxSaid(boxes, QStringLiteral("Jazz - ")));
    QVERIFY(!boxSaid(boxes, QStringLiteral("A restart is required")));
    QList<Preset *> stored;
    StationFavoritesDatabase::instance()->select(stored, 10);
    QCOMPARE(stored.size(), 1);
    // The database still has the old folder, which shows that the refused change was not stored in
    // part.
    QCOMPARE(stored.first()->folder(), QStringLiteral("Jazz"));
    qDeleteAll(stored);
}

void TestVantreloOptions::favouriteLogosRedraw()
{
    Preset station = stationFor(QStringLiteral("L1"), QStringLiteral("Logo FM"), QStringLiteral("http://127.0.0.1:9/l"));
    QVERIFY(StationFavoritesDatabase::instance()->saveStation(station, 1));
    ProgramWindow window;
    window.show();
    window.slot_selectFavs();
    TreeFavoritesFrame *favorites = window.favoritesPanel();
    QVERIFY(favorites);
    auto *tree = qobject_cast<TreeStations *>(favorites->listTree());
    QVERIFY(tree && tree->stationsModel());
    // Logos are on at the start, so the first key press has to turn them off and the second has to
    // bring them back.
    QVERIFY(tree->stationsModel()->showLogos());
    // Ctrl+L: the setting and the favourites drawn with it.
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(m_settings->settings().GetShowLogosFavList(), false);
    // The setting changes at once but the list may be redrawn later, so this waits. The model is
    // fetched anew on each try and checked for null, because the redraw may replace it.
    QTRY_VERIFY(tree->stationsModel() && !tree->stationsModel()->showLogos());
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(m_settings->settings().GetShowLogosFavList(), true);
    QTRY_VERIFY(tree->stationsModel() && tree->stationsModel()->showLogos());
}

void TestVantreloOptions::dataFolderMustBeWritable()
{
    const QString before = m_settings->settings().GetDataFolderSetting();
    // Permissions do not stop the superuser, /proc takes no new file from anyone.
    const QString locked = QStringLiteral("/proc");
    QVERIFY(QFileInfo(locked).isDir());
    ProgramWindow window;
    window.show();
    auto *change = window.findChild<QAction *>(QStringLiteral("actionChangeDataFolder"));
    QVERIFY(change);
    {
        // Both answer objects live in this block, so the refusal's boxes are not counted in the
        // second half, which makes new ones.
        QT_EXT::ScopedFileDialogAnswers folders;
        folders.answer(locked);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        change->trigger();
        QCOMPARE(folders.count(), 1);
        QCOMPARE(folders.last().caption, QStringLiteral("Data Folder"));
        QVERIFY(boxSaid(boxes, QStringLiteral("cannot be written")));
        QVERIFY(!boxSaid(boxes, QStringLiteral("A restart is required")));
        // A folder that was refused must leave the setting exactly as it was.
        QCOMPARE(m_settings->settings().GetDataFolderSetting(), before);
    }
    QTemporaryDir open;
    QT_EXT::ScopedFileDialogAnswers folders;
    folders.answer(open.path());
    QT_EXT::ScopedMessageBoxAnswers boxes;
    change->trigger();
    QVERIFY(boxSaid(boxes, QStringLiteral("A restart is required for this option")));
    // The paths are made canonical before they are compared, so that a symbolic link in the
    // temporary folder's path or a slash at the end does not count as a difference.
    QCOMPARE(QDir(m_settings->settings().GetDataFolderSetting()).canonicalPath(), QDir(open.path()).canonicalPath());
    // Nothing was moved into it but the settings' own file.
    QVERIFY(!QDir(open.path()).exists(QStringLiteral("Database")));
}

void TestVantreloOptions::taskSchedulerShowsTheScheduleList()
{
    ProgramWindow window;
    window.show();
    bool shown = false;
    // Set up before the entry is picked, because the pick does not return while a modal dialog is
    // open. The timer runs inside the dialog's own event loop, notes its type and closes it, which
    // lets the pick return.
    QTimer::singleShot(0, &window, [&shown] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            // The type is checked by its class name, so this file does not need the dialog's
            // header.
            shown = dialog->inherits("ScheduleListDlg");
            dialog->close();
        }
    });
    // If the entry cannot be picked from the menu bar, it is triggered directly. The comma
    // expression gives true in that case, so it is the check of shown below that tells whether the
    // dialog opened.
    QVERIFY(pickFromMenuBar(window, menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionTask_Scheduler"))))
            || (window.findChild<QAction *>(QStringLiteral("actionTask_Scheduler"))->trigger(), true));
    QVERIFY(shown);
}

void TestVantreloOptions::equaliserManualWhilePlayingKeepsTheStoredPreset()
{
    if (!m_canPlay)
        ONDAVIA_MISSING("the ffmpeg program is needed for the station's sound");
    AppSettings &settings = m_settings->settings();
    settings.SetEQPreset(QStringLiteral("Rock"));
    // Ten equal values that are easy to recognise. If the dialog's choice were written to the
    // settings by mistake, the name or these values would be different at the end.
    settings.SetEQPresetValues(QStringLiteral("Rock"), QStringLiteral("1,1,1,1,1,1,1,1,1,1"));
    ProgramWindow window;
    window.show();
    AppStream *stream = startAndWaitPlaying(window, stationFor(QStringLiteral("EQ1"), QStringLiteral("Loopback FM"),
                                                               m_icy.url(QStringLiteral("/live"))));
    QVERIFY(stream);
    QString values;
    window.setDialogRunner([&](QDialog &dialog) {
        auto *equaliser = qobject_cast<BASS::EqualizerDlg *>(&dialog);
        if (!equaliser)
            return int(QDialog::Rejected);
        equaliser->selectPreset(QStringLiteral("Classical"));
        equaliser->setEqualizerOn(true);
        values = equaliser->valuesText();
        return int(QDialog::Accepted);
    });
    for (QAction *action : window.equalizerMenu()->actions()) {
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Manual..."))
            action->trigger();
    }
    // Shows that the dialog really ran. Without it, an empty text here could match an empty
    // equaliser name in the next check.
    QVERIFY(!values.isEmpty());
    // The station takes the dialog's values; the stored preset stays.
    QCOMPARE(stream->equalizerName(), values);
    QCOMPARE(settings.GetEQPreset(), QStringLiteral("Rock"));
    QCOMPARE(settings.GetEQPresetValues(QStringLiteral("Rock")), QStringLiteral("1,1,1,1,1,1,1,1,1,1"));
    // The station is stopped before the window is destroyed, and the test fails if the window
    // cannot stop it.
    QVERIFY(window.stopStream(stream, true, false));
}

// Presses OK three times: with nothing changed, with a new proxy, and with that same proxy again.
// Only the second may ask for a restart.
void TestVantreloOptions::settingsOkRestartsOnlyForRestartSettings()
{
    ProgramWindow window;
    window.show();
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // Unchanged OK: applied, nothing asked.
    window.setDialogRunner([](QDialog &dialog) {
        if (auto *panel = qobject_cast<SettingsPanel *>(&dialog)) {
            panel->show();
            panel->buttons()->button(QDialogButtonBox::Ok)->click();
        }
        // The runner takes the place of exec(), so it returns the result that the OK button has
        // set on the dialog. The window can then tell OK from Cancel as usual.
        return dialog.result();
    });
    QVERIFY(pickFromMenuBar(window, menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionSettings")))));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Settings applied"));

    // The proxy alone: the restart question, not "Settings applied".
    window.statusBar()->clearMessage();
    window.setDialogRunner([](QDialog &dialog) {
        if (auto *panel = qobject_cast<SettingsPanel *>(&dialog)) {
            panel->show();
            // The text has two "@" signs, so a proxy that is split at the wrong one would not come
            // back whole. The stored value is compared with this exact text further down.
            panel->findChild<SettingsGeneralTab *>()->proxyEdit()->setText(QStringLiteral("u:p@ss@h:8080"));
            panel->buttons()->button(QDialogButtonBox::Ok)->click();
        }
        return dialog.result();
    });
    window.findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxSaid(boxes, QStringLiteral("A restart is required for this option")));
    // The message was cleared before this run, so a "Settings applied" found here could not be
    // left over from the first OK.
    QVERIFY(window.statusBar()->currentMessage() != QStringLiteral("Settings applied"));
    QCOMPARE(m_settings->settings().GetProxy(), QStringLiteral("u:p@ss@h:8080"));

    // The same proxy again: its seal is new, its text is not.
    boxes.clear();
    window.setDialogRunner([](QDialog &dialog) {
        if (auto *panel = qobject_cast<SettingsPanel *>(&dialog)) {
            panel->show();
            panel->buttons()->button(QDialogButtonBox::Ok)->click();
        }
        return dialog.result();
    });
    window.findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();
    // The boxes were cleared before this run, so zero means that the unchanged proxy did not count
    // as a change that needs a restart.
    QCOMPARE(boxes.count(), 0);
}

void TestVantreloOptions::menuAndPanelShowTheSameOption_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("control");   // the panel's check box, or its start-up choice
    QTest::addColumn<QString>("key");
    const struct {
        const char *action;
        const char *control;
        const char *key;
    } rows[] = {
        {"actionMinimize_to_system_tray", "chkMinimizeToSysTray", "MinimizeToTray"},
        {"actionShow_New_Track_Message", "chkShowNewTrackPopup", "ShowNewTrackMessage"},
        {"actionShow_new_track_message_horizontally", "chkShowPopupHorz", "PopupInfoOrientation"},
        {"actionNormalize_volume", "chkAutoVolume", "AutoVolume"},
        {"actionMultiple_streams", "chkAllowMultipleStreams", "MultipleStreams"},
        {"actionAutomatically_check_for_new_version", "chkAutoCheckNewVersion", "AutoCheckNewVersion"},
        {"actionSort_quick_preset_menu", "chkSortPresetMenu", "SortQuickPresetMenu"},
        {"actionStart_last_played_station", "cbStartUp", "StartLastPlayedStation"},
    };
    // The key names the row here too. The control is found by its object name, and the test works
    // out from its type whether it is a check box or a list of choices.
    for (const auto &row : rows)
        QTest::newRow(row.key) << row.action << row.control << row.key;
}

// An option of the settings panel that the menus also switch: after the
// panel's OK the menu's tick shows the stored value, and after the menu's
// switch the panel does, so neither next click goes the other way.
void TestVantreloOptions::menuAndPanelShowTheSameOption()
{
    QFETCH(QString, action);
    QFETCH(QString, control);
    QFETCH(QString, key);
    // The new-track message is an entry only while the tray is used.
    m_settings->settings().SetMinimizeToTray(true);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // One answer for each step that may ask: the panel is run three times and the menu entry is
    // picked once.
    for (int i = 0; i < 4; ++i)
        boxes.answer(QT_EXT::MsgNo);   // a restart question is declined
    ProgramWindow window;
    window.show();
    QAction *entry = window.findChild<QAction *>(action);
    QVERIFY(entry && entry->isCheckable());
    const QStringList path = menuPathOf(window, entry);
    QVERIFY2(!path.isEmpty(), qPrintable(action));

    // The panel's control: read, or switched to the other value, then OK.
    const auto panelRun = [&](bool flip) {
        // Holds the state the control had when the panel opened, before any flip. panelRun()
        // returns it, so even the run that switches the option gives the old value.
        bool shown = false;
        window.setDialogRunner([&](QDialog &dialog) {
            if (auto *panel = qobject_cast<SettingsPanel *>(&dialog)) {
                panel->show();
                // The name is looked up as a check box first. The start-up choice is a combo box,
                // so for "cbStartUp" this finds nothing and the next branch takes over.
                if (auto *box = panel->findChild<QCheckBox *>(control)) {
                    shown = box->isChecked();
                    if (flip)
                        box->click();
                } else if (auto *choice = panel->findChild<QComboBox *>(control)) {
                    // The combo box is read as on or off through the number its entry carries: 1
                    // counts as on. A flip looks up the entry with the other number, so when 0 is
                    // chosen it selects the one with data 1.
                    shown = choice->currentData().toInt() == 1;
                    if (flip)
                        choice->setCurrentIndex(choice->findData(shown ? 0 : 1));
                }
                panel->buttons()->button(QDialogButtonBox::Ok)->click();
            }
            return dialog.result();
        });
        window.findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();
        return shown;
    };
    const auto stored = [&key] {
        const QVariant value = QSettings().value(key);
        // This key stores a number and not a switch, and only 1 counts as on. toBool() would also
        // take 2 for on.
        return key == QLatin1String("PopupInfoOrientation") ? value.toInt() == 1 : value.toBool();
    };

    // The first run changes nothing. It checks that menu and panel agree from the start and gives
    // the value that the later steps are compared with.
    const bool before = panelRun(false);
    QCOMPARE(entry->isChecked(), before);
    // The panel switches it: the menu follows.
    QCOMPARE(panelRun(true), before);
    QCOMPARE(stored(), !before);
    QCOMPARE(entry->isChecked(), !before);
    // The menu switches it back: the panel shows that.
    QVERIFY2(pickFromMenuBar(window, path), qPrintable(path.join(QLatin1Char('>'))));
    QCOMPARE(stored(), before);
    QCOMPARE(entry->isChecked(), before);
    QCOMPARE(panelRun(false), before);
    // The last OK was pressed with the control untouched. It must not write an old value back over
    // what the menu has just stored.
    QCOMPARE(entry->isChecked(), before);
}

void TestVantreloOptions::cleanUpDaysStartACleanUpLater()
{
    ProgramWindow window;
    window.show();
    // Two lists filled in step: the delay and the work at the same index belong together. Nothing
    // is run by itself, so the test decides when a delay is over and does not have to wait for it.
    QList<int> delays;
    QList<std::function<void()>> runs;
    window.setDelayRunner([&](int ms, std::function<void()> run) {
        delays << ms;
        runs << run;
    });
    window.setDialogRunner([](QDialog &dialog) {
        if (auto *panel = qobject_cast<SettingsPanel *>(&dialog)) {
            panel->show();
            panel->findChild<SettingsRecordingTab *>()->oldDaysBox()->setValue(7);
            panel->buttons()->button(QDialogButtonBox::Ok)->click();
        }
        return dialog.result();
    });
    window.findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();
    // Other delayed work may be in the list as well, so the entry is looked up by its delay of
    // 2000 ms and not by its place.
    QVERIFY(delays.contains(2000));
    // Pressing OK may only plan the clean-up. It starts when the collected function is called in
    // the next line.
    QVERIFY(!window.isCleanUpRunning());
    runs.at(delays.indexOf(2000))();
    // The clean-up ran: it stamps its day.
    QVERIFY(!m_settings->settings().GetCleanUpOldRecordingsDate().isEmpty());
    // The clean-up may still be at work, so it is stopped before the window and the test's
    // settings go away.
    window.stopCleanUp(true);
}

void TestVantreloOptions::keyboardHelpPage()
{
    ProgramWindow window;
    window.show();
    window.slot_selectFavs();
    window.showPanel(BrowserCategory::Keyboard);
    auto *frame = window.findChild<TreeHelpFrame *>();
    QVERIFY(frame);
    frame->initPanel();
    AppWebBrowser *view = frame->webView();
    // Two waits are needed: the page has to be loaded first, and its labels are put in by code, so
    // the text of one label is awaited after that.
    QVERIFY(QTest::qWaitFor([&] { return view->isPageLoaded(); }, 10000));
    QWebFrame *page = view->page()->mainFrame();
    QVERIFY(QTest::qWaitFor(
        [&] { return page->findFirstElement("#idShowTopPresets").toPlainText() == QStringLiteral("Show top presets menu"); },
        5000));
    // A translation with quotes is shown as it is.
    const QString quoted = QStringLiteral("Zeig's \"Filter\" \\ </script>");
    // The text has an apostrophe, double quotes, a backslash and a closing script tag. Each could
    // end a script string or the script itself if it were put into the page without escaping.
    frame->setElementText(view, QStringLiteral("idShowFilterBox"), quoted);
    QCOMPARE(page->findFirstElement("#idShowFilterBox").toPlainText(), quoted);
    // Every row of the table has its element, and each shown key reads as a key.
    for (const TreeHelpFrame::Row &row : TreeHelpFrame::rows())
        QVERIFY2(!page->findFirstElement(QStringLiteral("#") + QLatin1String(row.id)).isNull(), row.id);
    const QWebElementCollection keys = page->findAllElements(QStringLiteral("kbd[data-key]"));
    // The rows were checked for their elements above. The equal count closes the other direction:
    // the page has no key that the table does not know.
    QCOMPARE(keys.count(), TreeHelpFrame::rows().size());
    for (const QWebElement &key : keys)
        QVERIFY2(!QKeySequence(key.attribute(QStringLiteral("data-key"))).isEmpty(),
                 qPrintable(key.attribute(QStringLiteral("data-key"))));
    // The page is loaded once.
    frame->initPanel();
    // A second load would have begun by now, so this shows that initPanel() leaves a loaded page
    // alone.
    QVERIFY(!view->isLoading());

    // Each key shown is a link to its row of the window's key table.
    QSignalSpy chosen(frame, &TreeHelpFrame::signal_keyChosen);
    // Some keys may open a menu or a message box. These two objects answer them, so that the loop
    // does not stop and wait for a user.
    QT_EXT::ScopedMenuPicks menus;
    QT_EXT::ScopedMessageBoxAnswers boxes;
    for (const QWebElement &key : keys) {
        const QKeySequence shown(key.attribute(QStringLiteral("data-key")));
        chosen.clear();
        QWebElement link = key.parent();
        QCOMPARE(link.tagName().toLower(), QStringLiteral("a"));
        link.evaluateJavaScript(QStringLiteral("this.click()"));
        QTRY_COMPARE(chosen.count(), 1);
        // The signal carries the key and its modifiers apart, while a key sequence keeps them in
        // one number. Joined with "or" they must match: for Ctrl+L that is the Ctrl bit together
        // with the code of L.
        QCOMPARE(chosen.first().at(0).toInt() | chosen.first().at(1).toInt(), shown[0]);
        // A menu opened by the key is closed before the next link is clicked. The loop is there
        // because several popups can be open on top of each other.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
    // F7's row mutes; the page is still the help page.
    const bool muted = BASS::CBass::IsGlobalMuted();
    page->findFirstElement(QStringLiteral("a[href=\"key:F7\"]")).evaluateJavaScript(QStringLiteral("this.click()"));
    QTRY_COMPARE(BASS::CBass::IsGlobalMuted(), !muted);
    QVERIFY(!page->findFirstElement(QStringLiteral("#idRecord")).isNull());
    // Muting is global to the sound library and not part of the settings fixture, so it would
    // carry over into the tests that follow.
    if (BASS::CBass::IsGlobalMuted())
        BASS::CBass::SetGlobalMute(false);
}

// The random-station drop-down: a genre asks the station service for a
// station of that genre, the program's country for one of that country, the
// "Favorites" entry asks nothing of it.
void TestVantreloOptions::randomStationMenu()
{
    TestSupport::FakeStationService service;
    QVERIFY(service.listen());
    m_settings->settings().SetStationServiceUrl(service.baseUrl());
    m_settings->settings().SetAppCountry(QStringLiteral("DE"));
    ProgramWindow window;
    window.show();
    // The list of favourites is shared and not owned by this window. It is emptied so that the
    // "Favorites" entry has nothing to choose from in the first part.
    Vantrelo::favoriteStations()->stations().clear();
    auto *random = window.findChild<QAction *>(QStringLiteral("actionPlay_random_station"));
    QVERIFY(random);
    QMenu *menu = nullptr;
    for (auto *bar : window.findChildren<QToolBar *>()) {
        // widgetForAction() gives null for a toolbar without this action, and the cast passes null
        // on, so the menu is taken from a bar that really shows the button.
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(random)))
            menu = button->menu();
    }
    QVERIFY(menu);
    // Finds an entry by the data it carries, not by its text, which may be translated. Gives null
    // when there is none, and the callers check for that.
    const auto entry = [menu](const QString &data) -> QAction * {
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator() && action->data().toString() == data)
                return action;
        }
        return nullptr;
    };
    const auto sqlOfNextRequest = [&service](QAction *action) {
        // The count is read before the trigger, so a request that arrives at once is still seen as
        // new. If none comes in time the result is an empty text, which fails the contains()
        // checks.
        const int before = service.requests().size();
        action->trigger();
        if (!QTest::qWaitFor([&] { return service.requests().size() > before; }, 10000))
            return QString();
        return service.lastRequest().sql;
    };

    QAction *trance = entry(QStringLiteral("Trance"));
    QVERIFY(trance);
    const QString genreSql = sqlOfNextRequest(trance);
    QVERIFY2(genreSql.contains(QStringLiteral("RadioStations.Genre LIKE N'%Trance%'")), qPrintable(genreSql));
    // The two kinds of request must not mix: a genre is searched in all countries and, further
    // down, a country in all genres.
    QVERIFY2(!genreSql.contains(QStringLiteral("RadioStations.Country =")), qPrintable(genreSql));
    QVERIFY(window.isRandomStationRequested());
    // The request is over only when this flag has gone down. The next entry is not chosen before
    // that, so two requests never overlap.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isRandomStationRequested(), 10000);

    QAction *country = entry(QStringLiteral("DE"));
    QVERIFY(country);
    QCOMPARE(country->text().isEmpty(), false);
    const QString countrySql = sqlOfNextRequest(country);
    QVERIFY2(countrySql.contains(QStringLiteral("WHERE RadioStations.Country = N'DE' ")), qPrintable(countrySql));
    QVERIFY2(!countrySql.contains(QStringLiteral("RadioStations.Genre LIKE")), qPrintable(countrySql));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isRandomStationRequested(), 10000);

    // No favourite stored: nothing is asked and nothing plays. A genre's
    // request, asked after it, is the next one the service sees.
    const int before = service.requests().size();
    QAction *favorites = menu->actions().value(0);
    // The first entry is taken by its place. It is the one without data, which sets it apart from
    // the genre and country entries.
    QVERIFY(favorites && !favorites->data().isValid());
    favorites->trigger();
    QVERIFY(!window.isRandomStationRequested());
    QVERIFY(sqlOfNextRequest(trance).contains(QStringLiteral("RadioStations.Genre LIKE N'%Trance%'")));
    // Exactly one more, the genre's. Had "Favorites" asked something too, the count would be two
    // higher.
    QCOMPARE(service.requests().size(), before + 1);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isRandomStationRequested(), 10000);
    QVERIFY(!window.currentStream());
    const int asked = service.requests().size();

    // With one favourite stored, that one plays.
    if (!m_canPlay)
        ONDAVIA_MISSING("the ffmpeg program is needed for the station's sound");
    Vantrelo::favoriteStations()->add(stationFor(QStringLiteral("RF1"), QStringLiteral("Random FM"),
                                                 m_icy.url(QStringLiteral("/live"))));
    favorites->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream(), 10000);
    // With a single favourite the random choice has one possible result, so the station can be
    // checked by its ID.
    QCOMPARE(window.currentStream()->stationID(), QStringLiteral("RF1"));
    // The count has not moved since before the favourite was chosen, so the station came from the
    // stored list and not from the service.
    QCOMPARE(service.requests().size(), asked);
}


// A station that just started asks its web site what it plays two seconds
// later, once.
void TestVantreloOptions::justConnectedStationAsksItsSiteLater()
{
    if (!m_canPlay)
        ONDAVIA_MISSING("the ffmpeg program is needed for the station's sound");
    TestSupport::FakeHttpServer site;
    QVERIFY(site.listen());
    // The station's web address becomes a path on the loopback server: the host name is its first
    // part, so the request stays on this machine and can still be recognised by the domain set
    // below.
    site.route("GET", "/www.lbc-fake.test/show",
               TestSupport::FakeHttpServer::Reply::text(
                   200,
                   "<span class=\"onairnow\">On air now</span><span class=\"time\">10am</span>"
                   "<a title=\"More detail about Nick\">Nick</a>",
                   "text/html"));
    AppSettings &settings = m_settings->settings();
    settings.SetWebNowPlayingLbcDomain(QStringLiteral("lbc-fake.test"));
    settings.SetWebNowPlayingLbcBase(site.baseUrl());
    ProgramWindow window;
    window.show();
    QList<int> delays;
    QList<std::function<void()>> runs;
    // Collects the delayed work in place of a real timer, as the test of the clean-up does, so the
    // two seconds do not have to pass.
    window.setDelayRunner([&](int ms, std::function<void()> run) {
        delays << ms;
        runs << run;
    });
    Preset station = stationFor(QStringLiteral("S1"), QStringLiteral("Loopback FM"), m_icy.url(QStringLiteral("/live")));
    station.setWebsite(site.baseUrl() + QStringLiteral("/www.lbc-fake.test/show"));
    AppStream *stream = startAndWaitPlaying(window, station);
    QVERIFY(stream);
    // The window keeps a list of the commands still waiting for their delay. One is planned after
    // the station has started, and it leaves the list when it runs.
    QCOMPARE(window.delayedCommands(), QList<int>{1});
    QVERIFY(delays.contains(2000));
    // Nothing may reach the site while the delay is still running, so any request counted later
    // comes from the delayed command.
    QCOMPARE(site.requestCount(), 0);
    runs.at(delays.indexOf(2000))();
    QVERIFY(window.delayedCommands().isEmpty());
    QTRY_COMPARE(site.requestCount(), 1);
    QCOMPARE(site.lastRequest().path, QByteArray("/www.lbc-fake.test/show"));
}

// Makes the program's main function with a QApplication, which the windows need. The moc file is
// included below because the test class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestVantreloOptions)
#include "tst_vantrelooptions.moc"

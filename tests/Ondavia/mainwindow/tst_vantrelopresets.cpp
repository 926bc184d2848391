// The quick presets in the real window: the playing loopback station stored
// in slot A from Configure -> Set quick preset, played from Configure ->
// Quick presets, also after a restart of the window; the preset button's
// refusals; the menu texts; the preset manager moving rows in place and
// forgetting what Cancel dropped.
#include "streams/appstream.h"
#include "settings/appsettings.h"
#include "core/programobjects.h"
#include "dialogs/editpresetdlg.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "streams/httplogo.h"
#include "messageboxes.h"
#include "panels/treequicksearchframe.h"
#include "panels/treestations.h"
#include "presets/presets.h"
#include "dialogs/presetsdlg.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "windowplaytesthelpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

// Ampersands are dropped, so "&B Preset" reads "B Preset", and separators are left out. A null
// menu gives an empty list, which makes a following contains() or compare fail instead of
// crashing.
QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().remove(QLatin1Char('&'));
    }
    return texts;
}

QStringList rowTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Counts slots that hold a station. The list's own count() cannot tell this, since it stays at 26
// however many slots are empty.
int filledSlots()
{
    int filled = 0;
    for (const PresetPtr &slot : g_quickPresets.list())
        filled += slot && !slot->isEmpty(true) ? 1 : 0;
    return filled;
}

} // namespace

// The tests work on the global g_quickPresets, the same list the window's menus are built from,
// with new settings for each test. The stream server is shared by all of them, so its connection
// count is compared with a value taken just before and not with a fixed number.
class TestVantreloPresets : public QObject
{
    Q_OBJECT

private:
    QByteArray m_audio;
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;

    // The one station here that can really be played. Its address comes from the listening server,
    // so it can be used only after initTestCase() has run. The default id is the one the tests
    // look for.
    Preset loopback(const QString &id = QStringLiteral("LOOP")) const
    {
        return stationFor(id, QStringLiteral("Loopback FM"), m_icy.url("/live"));
    }

    // A station to be stored and shown, not played. The number goes into both id and address, so
    // different numbers give distinct stations: 1 gives the id "S1" and an address ending in "/1".
    static Preset named(int i, const QString &name)
    {
        return stationFor(QStringLiteral("S%1").arg(i), name, QStringLiteral("http://127.0.0.1:9/%1").arg(i));
    }

private slots:
    void initTestCase()
    {
        m_audio = prepareWindowPlaying();
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", threeTitleStation(m_audio, 128000));
    }

    void init()
    {
        // Made anew for every test and data row; cleanup() drops it, so two fixtures do not exist
        // side by side.
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
    }

    void cleanup() { m_settings.reset(); }

    // Slot A from the playing station, its entry plays it, now and after a
    // restart.
    void slotAFromThePlayingStationPlays()
    {
        {
            // This inner scope ends the first window before the settings are restarted below, as
            // closing the program would.
            QT_EXT::ScopedMessageBoxAnswers boxes;
            ProgramWindow window;
            window.resize(1000, 700);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // With no slot filled the menu is not empty but holds one placeholder entry.
            QCOMPARE(entryTexts(window.quickPresetsMenu()), QStringList{QStringLiteral("Nothing found")});
            QVERIFY(startAndWaitPlaying(window, loopback()));
            QVERIFY(pickFromMenuBar(window, {QStringLiteral("Configure"), QStringLiteral("Set quick preset"),
                                             QStringLiteral("A Preset")}));
            // Filling an empty slot from this menu asks nothing and reports nothing.
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(g_quickPresets.atPosition(0)->stationId(), QStringLiteral("LOOP"));
            // A filled slot shows its station's name in the set menu, while an empty one keeps its
            // letter. The play menu lists filled slots only.
            QCOMPARE(entryTexts(window.setPresetMenu()).first(), QStringLiteral("Loopback FM"));
            QCOMPARE(entryTexts(window.setPresetMenu()).at(1), QStringLiteral("B Preset"));
            QCOMPARE(entryTexts(window.quickPresetsMenu()), QStringList{QStringLiteral("Loopback FM")});
            QVERIFY(window.isQuickPresetId(QStringLiteral("LOOP")));
            // The same station again: refused, it has an id.
            QVERIFY(pickFromMenuBar(window, {QStringLiteral("Configure"), QStringLiteral("Set quick preset"),
                                             QStringLiteral("C Preset")}));
            QCOMPARE(boxes.count(), 1);
            QVERIFY(boxes.last().text.contains(QStringLiteral("The station already exists in your quick presets.")));
            // Slot C stayed empty, so the refusal came before anything was stored.
            QCOMPARE(filledSlots(), 1);

            QVERIFY(window.stopStream(window.currentStream(), true, false));
            // The station may still count as open for a moment after the stop. Playing it again
            // has to start from a closed one, or the connection counted below would prove nothing.
            QTRY_VERIFY(!window.isStationOpen(QStringLiteral("LOOP")));
            const int before = m_icy.connections("/live");
            QVERIFY(pickFromMenuBar(window, {QStringLiteral("Configure"), QStringLiteral("Quick presets"),
                                             QStringLiteral("Loopback FM")}));
            QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                         && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                     15000);
            // Exactly one new connection: the menu entry opened the stream itself and did so once.
            QCOMPARE(m_icy.connections("/live"), before + 1);
            QVERIFY(window.stopStream(window.currentStream(), true, false));
        }
        m_settings->restart();
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The number of slots is fixed, A to Z, so one saved station still means a list of 26.
        QCOMPARE(g_quickPresets.count(), 26);
        QCOMPARE(entryTexts(window.quickPresetsMenu()), QStringList{QStringLiteral("Loopback FM")});
        const int before = m_icy.connections("/live");
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Configure"), QStringLiteral("Quick presets"),
                                         QStringLiteral("Loopback FM")}));
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        QCOMPARE(m_icy.connections("/live"), before + 1);
        QVERIFY(window.stopStream(window.currentStream(), true, false));
    }

    // The presets file cannot be written (a folder stands in its place):
    // setting a slot says so, and the slot stays empty in the list and the
    // menus, as on disk.
    void presetThatCannotBeSavedSaysSo()
    {
        // The folder is made before the window exists, so the file is out of reach from the start.
        QVERIFY(QDir().mkpath(AppSettings::instance().GetDataFilePath(QStringLiteral("presets.xml"))));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(startAndWaitPlaying(window, loopback()));
        // Boxes shown before this point do not matter; only the one caused by the pick is counted.
        const int before = boxes.count();
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Configure"), QStringLiteral("Set quick preset"),
                                         QStringLiteral("A Preset")}));
        QCOMPARE(boxes.count(), before + 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Failed to add preset"));
        // The station must not linger in memory after the failed save, or the menus would offer a
        // preset that the next start does not have.
        QCOMPARE(filledSlots(), 0);
        QVERIFY(!window.isQuickPresetId(QStringLiteral("LOOP")));
        QCOMPARE(entryTexts(window.quickPresetsMenu()), QStringList{QStringLiteral("Nothing found")});
        QVERIFY(window.stopStream(window.currentStream(), true, false));
    }

    // The free-slot test comes first; the first free slot after clearing
    // the second of five.
    void presetButtonAndFreeSlots()
    {
        // Yes is the standing answer, so the button's "Continue?" question further down is
        // accepted.
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Nothing plays: the toolbar's button says what it needs.
        auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QAction *presets = window.findChild<QAction *>(QStringLiteral("action_PresetMenu"));
        QVERIFY(toolBar && presets);
        // The button belongs to the toolbar and not to the action, so it has to be looked up
        // through the toolbar. The cast gives null if the action has no tool button there.
        auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(presets));
        QVERIFY(button);
        button->click();
        QCOMPARE(boxes.count(), 0);
        // The hint goes to the status bar, with no box to click away.
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Play a station to add it to the quick presets"));
        QVERIFY(startAndWaitPlaying(window, loopback()));
        // storeAt() gives back the position it filled. Both loops together fill positions 0 to 4.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(g_quickPresets.storeAt(i, named(i, QStringLiteral("Station %1").arg(i))), i);
        for (int i = 2; i < 5; ++i)
            QCOMPARE(g_quickPresets.storeAt(i, named(i, QStringLiteral("Station %1").arg(i))), i);
        // Makes a gap in front of filled slots. The first free position is then 1 and not 5, the
        // one after the last station.
        g_quickPresets.resetAt(1, true);
        QCOMPARE(g_quickPresets.firstEmptyPosition(), 1);
        // The button asks, then fills the first free slot.
        window.slot_presetButtonTriggered();
        QVERIFY(boxes.last().text.contains(QStringLiteral("to your presets. Continue?")));
        QCOMPARE(g_quickPresets.atPosition(1)->stationName(), QStringLiteral("Loopback FM"));

        // Positions 0 and 2 to 4 hold stations, 1 holds the loopback station, and 5 to 25 follow
        // here, so all 26 are taken.
        for (int i = 5; i < 26; ++i)
            QCOMPARE(g_quickPresets.storeAt(i, named(i, QStringLiteral("Station %1").arg(i))), i);
        // Cleared so that the count below covers the second press alone.
        boxes.clear();
        window.slot_presetButtonTriggered();
        // Even though the playing station is a preset already.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("No more presets available"));
        QVERIFY(window.stopStream(window.currentStream(), true, false));
    }

    void menuTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("shortcut");
        QTest::addColumn<QString>("entry");
        QTest::newRow("plain") << QStringLiteral("Jazz Corner") << 0 << QStringLiteral("Jazz Corner");
        // The expected entry has a space before the number here, where the name itself begins with
        // a digit; the next row's entry has none.
        QTest::newRow("digit and shortcut") << QStringLiteral("9 Radio") << 3 << QStringLiteral(" 3. 9 Radio");
        const QString sixty = QStringLiteral("Radio").leftJustified(60, QLatin1Char('x'));
        // The number counts towards the limit of 50 characters: "3. " takes three, which leaves 47
        // of the name's sixty.
        QTest::newRow("sixty characters") << sixty << 3 << QStringLiteral("3. ") + sixty.left(47);
    }

    void menuTexts()
    {
        QFETCH(QString, name);
        QFETCH(int, shortcut);
        QFETCH(QString, entry);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        // Stored after the window was built, so its menus do not know the station yet.
        QCOMPARE(g_quickPresets.storeAt(0, named(1, name)), 0);
        // Set directly on the stored record, which tells nobody. The slot called next makes the
        // window rebuild its menus with both changes.
        g_quickPresets.atPosition(0)->setShortcut(shortcut);
        window.slot_presetChanged(nullptr);
        QCOMPARE(entryTexts(window.quickPresetsMenu()), QStringList{entry});
        // The tool tip keeps the whole name, so a station cut in the menu can still be told from a
        // similar one.
        QCOMPARE(window.quickPresetsMenu()->actions().first()->toolTip(), name);
        const QStringList set = entryTexts(window.setPresetMenu());
        QCOMPARE(set.size(), 26);
        // The set menu shows no shortcut number, so here all 50 characters go to the name. The
        // sixty-character name shows 50 here and 47 in the play menu.
        QCOMPARE(set.at(0), name.left(50));
        QCOMPARE(set.mid(1, 3), (QStringList{QStringLiteral("B Preset"), QStringLiteral("C Preset"),
                                             QStringLiteral("D Preset")}));
        // entryTexts() hides the ampersand, so the letter key of an empty slot is checked on the
        // raw text.
        QVERIFY(window.setPresetMenu()->actions().at(1)->text().startsWith(QStringLiteral("&B")));
    }

    // The two lengths on either side of the limit: 50 is the longest name shown whole.
    void stationActionDecoration_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("shown");
        QTest::newRow("50 characters stay whole") << 50 << 50;
        QTest::newRow("51 lose the last one") << 51 << 50;
    }

    void stationActionDecoration()
    {
        QFETCH(int, length);
        QFETCH(int, shown);
        const QString name = QStringLiteral("N").leftJustified(length, QLatin1Char('n'));
        Preset preset = named(1, name);
        QAction action(nullptr);
        Vantrelo::setStationActionText(&action, preset);
        // The cut leaves no dots or other mark, and here tool tip and status tip are cut like the
        // text, unlike the tool tip in the quick presets menu.
        QCOMPARE(action.text(), name.left(shown));
        QCOMPARE(action.toolTip(), name.left(shown));
        QCOMPARE(action.statusTip(), name.left(shown));

        // No logo and no loadable icon: the station picture.
        Vantrelo::setStationActionIcon(&action, preset);
        // Icons cannot be compared with each other, so both are drawn at 16 x 16 and compared as
        // images. The null check keeps two missing pictures from passing as equal.
        const QImage fallback = QIcon(QStringLiteral(":/Vantrelo/Resources/RadioStation.ico")).pixmap(16, 16).toImage();
        QVERIFY(!fallback.isNull());
        QCOMPARE(action.icon().pixmap(16, 16).toImage(), fallback);
        // A logo of 100 x 50 is stretched to 48 x 48.
        QPixmap logo(100, 50);
        logo.fill(Qt::red);
        preset.setLogoPixmap(logo);
        Vantrelo::setStationActionIcon(&action, preset);
        QCOMPARE(action.icon().availableSizes(), QList<QSize>{QSize(48, 48)});

        // An unknown type falls back to the mp3 picture. For WMA the flag chooses between two
        // files, the .jpg when true and the .ico when false.
        QCOMPARE(Vantrelo::streamTypeIconPath(QStringLiteral("no such type"), false),
                 QStringLiteral(":/Vantrelo/Resources/mp3_stream.png"));
        QCOMPARE(Vantrelo::streamTypeIconPath(QStringLiteral("WMA"), true), QStringLiteral(":/Vantrelo/Resources/wmp.jpg"));
        QCOMPARE(Vantrelo::streamTypeIconPath(QStringLiteral("WMA"), false), QStringLiteral(":/Vantrelo/Resources/wmp.ico"));
    }

    void mostPopularDropsTheSetMenu()
    {
        // Set before the window is built, so its menus are made in this mode from the start.
        m_settings->settings().SetQuickPresetsAsMostPopular(true);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        QVERIFY(!window.setPresetMenu());
        // In this mode the menu does not count as sorted, although sorting is the default setting.
        QVERIFY(!window.isQuickPresetsSorted());
        // If the menu were not found, the list would be empty and the two negative checks would
        // pass for nothing; the check for "Quick presets" rules that out.
        const QStringList configure = entryTexts(window.findChild<QMenu *>(QStringLiteral("menuConfigure")));
        QVERIFY(configure.contains(QStringLiteral("Quick presets")));
        QVERIFY(!configure.contains(QStringLiteral("Set quick preset")));
        QVERIFY(!configure.contains(QStringLiteral("Edit presets...")));
    }

    // Rows moved with Up, OK: positions 0, 1, 2 in row order, all 26 slots
    // kept, the menus rebuilt and their entries playing.
    void presetManagerMovesRowsInPlace()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The default (sorted menu): no manual order.
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Configure"), QStringLiteral("Edit presets...")}));
        QVERIFY(window.presetsDialog());
        // In a sorted menu the position does not decide the place of an entry, so moving rows is
        // switched off.
        QVERIFY(!window.presetsDialog()->upButton()->isEnabled());
        QVERIFY(!window.presetsDialog()->downButton()->isEnabled());
        window.presetsDialog()->reject();

        // The setting is changed outside the dialog, so the slot that normally follows its OK is
        // called by hand. After it the manager is expected to allow moving.
        m_settings->settings().SetSortQuickPresetMenu(false);
        window.slot_presetsDlgAccepted();
        g_quickPresets.storeAt(0, named(1, QStringLiteral("Alpha")));
        g_quickPresets.storeAt(1, named(2, QStringLiteral("Bravo")));
        g_quickPresets.storeAt(2, loopback());
        // The addresses of the records are kept to show later that OK reorders the same objects.
        // Comparing names alone would not notice copies put in their place.
        Preset *alpha = g_quickPresets.atPosition(0).data();
        Preset *loop = g_quickPresets.atPosition(2).data();
        // storeAt() was called directly on the list, so the window has to be told before its menus
        // show the three stations.
        window.slot_presetChanged(nullptr);

        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Configure"), QStringLiteral("Edit presets...")}));
        PresetsDlg *dialog = window.presetsDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->upButton()->isEnabled());
        QCOMPARE(rowTexts(dialog->list()),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Loopback FM")}));
        // The selection must travel with the row: the first click takes it from 2 to 1, the second
        // from 1 to 0. If it stayed at 2, the second click would move another station.
        dialog->list()->setCurrentRow(2);
        QTest::mouseClick(dialog->upButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->upButton(), Qt::LeftButton);
        // Up on the first row changes nothing.
        QTest::mouseClick(dialog->upButton(), Qt::LeftButton);
        QCOMPARE(rowTexts(dialog->list()),
                 (QStringList{QStringLiteral("Loopback FM"), QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
        // Nothing is written before OK.
        QCOMPARE(loop->position(), 2);
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        // After OK the window gives the dialog up, so the local pointer must not be used from here
        // on.
        QVERIFY(!window.presetsDialog());
        QCOMPARE(g_quickPresets.count(), 26);
        // The same records, renumbered.
        QCOMPARE(g_quickPresets.atPosition(0).data(), loop);
        QCOMPARE(g_quickPresets.atPosition(1).data(), alpha);
        QCOMPARE(g_quickPresets.atPosition(2)->stationName(), QStringLiteral("Bravo"));
        // The three stations fill positions 0 to 2 without a gap, so the next free one is 3.
        QCOMPARE(g_quickPresets.firstEmptyPosition(), 3);
        QCOMPARE(entryTexts(window.setPresetMenu()).mid(0, 4),
                 (QStringList{QStringLiteral("Loopback FM"), QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                              QStringLiteral("D Preset")}));
        // Checks that the rebuilt entry still leads to its station after the move from position 2
        // to 0.
        const int before = m_icy.connections("/live");
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Configure"), QStringLiteral("Quick presets"),
                                         QStringLiteral("Loopback FM")}));
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        QCOMPARE(m_icy.connections("/live"), before + 1);
        QVERIFY(window.stopStream(window.currentStream(), true, false));
    }

    // The presets file cannot be written when OK is pressed: the manager
    // says so and stays open with the edits, the list and the menus stay as
    // the file has them; once the file can be written, OK saves the edits.
    void presetManagerThatCannotSaveSaysSo()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        g_quickPresets.storeAt(0, named(1, QStringLiteral("Alpha")));
        g_quickPresets.storeAt(1, named(2, QStringLiteral("Bravo")));
        window.slot_presetChanged(nullptr);
        const QString file = AppSettings::instance().GetDataFilePath(QStringLiteral("presets.xml"));
        // Opening it for reading also proves that the two stations have reached the disk. The same
        // QFile object serves again below to restore and to check the file.
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Kept so that the file can later be put back exactly as it was.
        const QByteArray onDisk = saved.readAll();
        saved.close();
        // A folder in the file's place: the write cannot be committed.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));

        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Configure"), QStringLiteral("Edit presets...")}));
        PresetsDlg *dialog = window.presetsDialog();
        QVERIFY(dialog && dialog->isVisible());
        dialog->list()->setCurrentRow(0);
        // The edit dialog is modal, so the click on the edit button returns only after it is
        // closed. The timer is set beforehand and fires inside the dialog's own event loop, where
        // it types the name and presses OK.
        QTimer::singleShot(0, [] {
            auto *edit = qobject_cast<EditPresetDlg *>(QApplication::activeModalWidget());
            if (!edit)
                return;
            edit->nameEdit()->setText(QStringLiteral("Renamed"));
            edit->buttons()->button(QDialogButtonBox::Ok)->click();
        });
        QTest::mouseClick(dialog->editButton(), Qt::LeftButton);
        dialog->list()->setCurrentRow(1);
        // The removal is an edit of the dialog only; "Bravo" keeps its slot until a save succeeds.
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        const int before = boxes.count();
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(boxes.count(), before + 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Unable to save file.")));
        QVERIFY(boxes.last().text.contains(QStringLiteral("presets.xml")));
        // The same dialog is still there with both edits, so the user can try again without
        // repeating them.
        QCOMPARE(window.presetsDialog(), dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(rowTexts(dialog->list()), QStringList{QStringLiteral("Renamed")});
        // The list goes with the file and not with the dialog: neither the rename nor the removal
        // may have reached it.
        QCOMPARE(g_quickPresets.atPosition(0)->stationName(), QStringLiteral("Alpha"));
        QCOMPARE(g_quickPresets.atPosition(1)->stationName(), QStringLiteral("Bravo"));
        QCOMPARE(entryTexts(window.quickPresetsMenu()),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
        // The failed save must not have removed or replaced what stood in its way.
        QVERIFY(QFileInfo(file).isDir());

        // The file can be written again: the same OK saves both edits.
        QVERIFY(QDir(file).removeRecursively());
        // Puts the old contents back, so the second OK has to write over a file that still names
        // "Alpha" and "Bravo".
        QVERIFY(saved.open(QIODevice::WriteOnly));
        saved.write(onDisk);
        saved.close();
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // The count has not moved since the failure, so the second OK went through without a box.
        QCOMPARE(boxes.count(), before + 1);
        QVERIFY(!window.presetsDialog());
        QCOMPARE(g_quickPresets.atPosition(0)->stationName(), QStringLiteral("Renamed"));
        // One station is left, because the removal was saved along with the rename.
        QCOMPARE(filledSlots(), 1);
        // Looks at the bytes on disk, since a correct list in memory would not show that the file
        // was written.
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray written = saved.readAll();
        QVERIFY(written.contains("Renamed"));
        QVERIFY(!written.contains("Bravo"));
    }

    // A rename, a new shortcut and a removal, then Cancel: shown again and
    // OK, nothing changed.
    void presetManagerCancelKeepsNothing()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        g_quickPresets.storeAt(0, named(1, QStringLiteral("Alpha")));
        g_quickPresets.storeAt(1, named(2, QStringLiteral("Bravo")));
        window.slot_presetChanged(nullptr);
        // Opens the manager through its slot, without the way through the menu bar.
        window.slot_editPresets();
        PresetsDlg *dialog = window.presetsDialog();
        QVERIFY(dialog);
        dialog->list()->setCurrentRow(0);
        // Set before the click, because the modal edit dialog holds up the test until it is
        // closed.
        QTimer::singleShot(0, [] {
            auto *edit = qobject_cast<EditPresetDlg *>(QApplication::activeModalWidget());
            if (!edit)
                return;
            edit->nameEdit()->setText(QStringLiteral("Renamed"));
            // The number is looked up by the item's data and not by its index, since the two need
            // not be equal.
            edit->numberBox()->setCurrentIndex(edit->numberBox()->findData(4));
            edit->buttons()->button(QDialogButtonBox::Ok)->click();
        });
        QTest::mouseClick(dialog->editButton(), Qt::LeftButton);
        // The dialog shows the edit at once, which proves there was something for Cancel to drop.
        QCOMPARE(rowTexts(dialog->list()), (QStringList{QStringLiteral("Renamed"), QStringLiteral("Bravo")}));
        dialog->list()->setCurrentRow(1);
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QCOMPARE(rowTexts(dialog->list()), QStringList{QStringLiteral("Renamed")});
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());

        // Cancel only hides the dialog: the next opening brings back the same object. It therefore
        // has to reload its rows from the preset list each time, or the dropped edits would
        // reappear and OK would save them.
        window.slot_editPresets();
        QCOMPARE(window.presetsDialog(), dialog);
        QCOMPARE(rowTexts(dialog->list()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(g_quickPresets.atPosition(0)->stationName(), QStringLiteral("Alpha"));
        // The shortcut 4 chosen in the edit dialog is gone as well; a row's text alone would not
        // show that.
        QCOMPARE(g_quickPresets.atPosition(0)->shortcut(), 0);
        QCOMPARE(g_quickPresets.atPosition(1)->stationName(), QStringLiteral("Bravo"));
        QCOMPARE(filledSlots(), 2);

        // Removing for real: the slot empties, the menu entry goes.
        window.slot_editPresets();
        // Asked for again, as OK, unlike Cancel, makes the window give the dialog up and the old
        // pointer may no longer be used.
        dialog = window.presetsDialog();
        dialog->list()->setCurrentRow(1);
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(filledSlots(), 1);
        // Removing a station empties its slot in place and does not shorten the list. Slot B gets
        // its letter text back in the set menu.
        QCOMPARE(g_quickPresets.count(), 26);
        QCOMPARE(entryTexts(window.quickPresetsMenu()), QStringList{QStringLiteral("Alpha")});
        QCOMPARE(entryTexts(window.setPresetMenu()).at(1), QStringLiteral("B Preset"));
    }

    // The window knows while Configure -> Set quick preset is open.
    // With nothing playing and no station tree current, "Set quick preset"
    // takes the station chosen in the Browse panel's list.
    void setPresetTakesTheBrowseListsStation()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        TreeQuickSearchFrame *browse = window.browsePanel();
        QVERIFY(browse);
        TreeStations *list = browse->currentListView();
        QVERIFY(list);
        // The list works on pointers to the caller's objects. This one is declared after the
        // window and so is destroyed before it, which is why the list has to let go of it at the
        // end.
        Preset chosen = named(7, QStringLiteral("Browse FM"));
        QList<Preset *> stations{&chosen};
        list->setStations(&stations);
        QAbstractItemModel *rows = list->QTreeView::model();
        // The rows may arrive only after events have been handled, so the test waits before it
        // selects one.
        QTRY_VERIFY(rows && rows->rowCount() == 1);
        list->setCurrentIndex(rows->index(0, 0));
        // Compares addresses: the list hands out the very object it was given.
        QCOMPARE(list->currentPreset(), &chosen);
        QMenu *set = window.setPresetMenu();
        QVERIFY(set && !set->actions().isEmpty());
        // The first entry stands for slot A. Triggering the action runs its handler without
        // opening the menu.
        set->actions().first()->trigger();
        // The message is guarded too, because it may be worked out even when the check holds, and
        // then there is no last box to read.
        QVERIFY2(boxes.count() == 0, boxes.count() ? qPrintable(boxes.last().text) : "");
        QVERIFY(g_quickPresets.atPosition(0));
        QCOMPARE(g_quickPresets.atPosition(0)->stationName(), QStringLiteral("Browse FM"));
        // Empties the list while the station still exists; otherwise the window would be destroyed
        // with a pointer to a dead object in its list.
        list->setStations(nullptr);
    }

    void setPresetMenuOpenWhileShown()
    {
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.isPresetMenuOpen());
        QMenuBar *bar = window.menuBar();
        QAction *configure = nullptr;
        // Menu texts carry ampersands for their keys, so these are removed before the compare.
        for (QAction *action : bar->actions()) {
            if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Configure"))
                configure = action;
        }
        QVERIFY(configure);
        // A real click at the entry's place opens the menu as a popup, which the next line then
        // picks up as the active one.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(configure).center());
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *entry = shownMenuAction(menu, QStringLiteral("Set quick preset"));
        QVERIFY(entry && entry->menu() == window.setPresetMenu());
        // Making the entry current may or may not open its submenu. The Right key is sent only if
        // it did not, so it cannot act on a submenu that is already open.
        menu->setActiveAction(entry);
        if (!entry->menu()->isVisible())
            QTest::keyClick(menu, Qt::Key_Right);
        QTRY_VERIFY(entry->menu()->isVisible());
        QVERIFY(window.isPresetMenuOpen());
        // Escape goes to the submenu, so "Configure" itself may stay open; it is closed at the end
        // to keep a popup from outliving the test.
        QTest::keyClick(entry->menu(), Qt::Key_Escape);
        QTRY_VERIFY(!entry->menu()->isVisible());
        QVERIFY(!window.isPresetMenuOpen());
        if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
    }

    // A quick preset whose logo is not kept yet has it fetched for its entry
    // of Configure -> Quick presets; a favourite added gets its logo file.
    void quickPresetAndFavouriteLogosAreFetched()
    {
        TestSupport::FakeHttpServer logos;
        QVERIFY(logos.listen());
        // A colour no icon of the program's has: the entry shows the logo.
        logos.route("GET", "/preset.png", TestSupport::FakeHttpServer::Reply::png(16, 16, 0x3366cc));
        logos.route("GET", "/favourite.png", TestSupport::FakeHttpServer::Reply::png(16, 16, 0xcc6633));
        Preset preset = named(1, QStringLiteral("Logo FM"));
        preset.setLogo(logos.url("/preset.png").toString());
        // Stored before the window is built, so building the menus is enough to ask for the logo.
        // The window is never shown here.
        QCOMPARE(g_quickPresets.storeAt(0, preset), 0);
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgNo);
        ProgramWindow window;
        QVERIFY(logos.waitForRequests(1));
        QCOMPARE(logos.lastRequest().path, QByteArray("/preset.png"));
        // value(0) gives null for an empty menu, which the check below reports, where first() on
        // an empty list would not be allowed.
        QAction *entry = window.quickPresetsMenu()->actions().value(0);
        QVERIFY(entry);
        QCOMPARE(entry->text().remove(QLatin1Char('&')), QStringLiteral("Logo FM"));
        // Compares the middle pixel with the colour the server's picture was made with. The entry
        // is read anew on each call, so the check can be repeated until the logo has arrived.
        const auto logoShown = [entry] {
            const QImage shown = entry->icon().pixmap(16, 16).toImage();
            return !shown.isNull() && QColor(shown.pixel(shown.width() / 2, shown.height() / 2)) == QColor(0x3366cc);
        };
        QTRY_VERIFY(logoShown());

        Preset favourite = named(2, QStringLiteral("Favourite FM"));
        favourite.setLogo(logos.url("/favourite.png").toString());
        window.slot_favoriteAdded(favourite);
        // The preset's logo was the first request, so the favourite's has to be the second.
        QVERIFY(logos.waitForRequests(2));
        QCOMPARE(logos.lastRequest().path, QByteArray("/favourite.png"));
        // The request being seen does not mean that the file is there yet: the answer has still to
        // be received and stored, so this waits.
        QTRY_VERIFY(QFileInfo::exists(HttpLogo::keptLogoFile(logos.url("/favourite.png").toString())));
    }
};

QTEST_MAIN(TestVantreloPresets)
#include "tst_vantrelopresets.moc"

// The record button's menus on the real window: their entries and order,
// the durations of the timed entries, the look-ups of the recording code,
// the timed recording and splitting with their questions, and recordings
// made through the menus from an Icecast station whose titles change:
// "Split songs" with a numbered name template, "Current song only" and
// "Timed record". A real icecast2 server, raw copy, no-sound device.
#include "audiofixtures.h"
#include "streams/appstream.h"
#include "comboboxex.h"
#include "dialogs/changerecordingfolderdlg.h"
#include "dialogs/shutdowndlg.h"
#include "icecastserver.h"
#include "inputdialogs.h"
#include "mainwindow/vantrelo.h"
#include "menuentries.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "core/programobjects.h"
#include "presets/recentstationlist.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "windowplaytesthelpers.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QElapsedTimer>
#include <QtTest>

using TestSupport::IcecastServer;
using TestSupport::IcecastSource;
using namespace WindowPlayTest;

namespace {

// Converts through UTF-8 at both ends: toCString(true) asks TagLib for UTF-8 and fromUtf8 reads
// the same encoding, so names outside ASCII compare correctly too.
QString tagText(const TagLib::String &text)
{
    return QString::fromUtf8(text.toCString(true));
}

// Finds a menu entry by the text the user reads. Keyboard markers are dropped before the
// comparison, so a text "&Abc" is found as "Abc". The first match wins and null means no match.
// Submenus are not searched; for an entry inside one, look up its parent here first and then pass
// the actions of parent->menu().
QAction *actionByText(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *action : actions) {
        // text() returns a copy, so remove() strips the marker from that copy and the action
        // itself keeps its keyboard letter.
        if (action->text().remove(QLatin1Char('&')) == text)
            return action;
    }
    return nullptr;
}

} // namespace

// One Icecast server and one source serve the whole run, while the settings and the home folder
// are new for each test and each data row. A test makes its own window on the stack, so the window
// is gone before cleanup() destroys the settings it worked with. The title on the shared mount is
// state that tests change; init() sets it back.
class TestVantreloRecordMenus : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase and cleanupTestCase once around the run, and init and cleanup
    // around each data row, so every row of timedChoices starts with an empty recordings folder.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // The menus as built, without a stream.
    void startMenuOrder_data();
    void startMenuOrder();
    void durationsOfTheTimedEntries_data();
    void durationsOfTheTimedEntries();
    void lookUpsOfTheRecordingCode();
    void noStreamNoQuestion();
    void menuBarEntriesGetAcceleratorsAndEllipses();
    void playCaptionNamesTheLastStation_data();
    void playCaptionNamesTheLastStation();
    void downloadsShowTheCancelButton();

    // Through the record button of a playing station.
    void timedChoices_data();
    void timedChoices();
    void failedStartLeavesNoTimedStop();
    void unusableFolderAcceptedDefaultsRecord();
    void currentSongOnlyFollowsTheStream();
    void splitSongsWithANumberedTemplate();
    void currentSongOnlyGivesOneFile();
    void timedRecordStopsAfterItsTicks();
    void sleepTimerFromTheStopMenu();

private:
    QToolButton *recordButton(Vantrelo &window) const;
    // "Loopback FM" from the Icecast mount, on its first title.
    AppStream *playStation(Vantrelo &window, const QString &stationTemplate = QString());
    // The mount's next title, and the wait until the stream has it.
    bool nextTitle(AppStream *stream, const QByteArray &title, const QString &artist);
    // Relies on the music folder that init() sets. Tests that point the setting elsewhere compare
    // stream->recordingPath() or the setting instead of using this.
    QString folder() const { return m_settings->home() + QStringLiteral("/Recordings/Loopback FM"); }
    // Sorted by name, so results can be compared with a fixed list. A folder that was not made yet
    // gives an empty list, which is what the cancelled row of timedChoices expects.
    QStringList recordings() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
    // Declared before the source, so that on destruction the source goes first and does not
    // outlive the server it feeds.
    IcecastServer m_server;
    IcecastSource m_source;
    // What prepareWindowPlaying() returned; initTestCase tests it for being empty. The mount
    // serves a separate fixture of ten seconds.
    QByteArray m_mp3;
    std::unique_ptr<SettingsFixture> m_settings;
};

// Checks each needed program before the step that depends on it, then starts the server before the
// source that connects to it. The mount has to carry audio by the end, because the tests start
// playing it without waiting for the source themselves.
void TestVantreloRecordMenus::initTestCase()
{
    // The window runs on the X server that xvfb-run starts for the suite.
    if (qEnvironmentVariableIsSet("ONDAVIA_MISSING_XVFB"))
        ONDAVIA_MISSING("the xvfb-run program gives the window its X server");
    m_mp3 = prepareWindowPlaying();
    if (m_mp3.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    if (!IcecastServer::available())
        ONDAVIA_MISSING("the icecast2 program is needed");
    // Ten seconds of audio looped, a little faster than it plays.
    QFile fixture(AudioFixtures::sine(QStringLiteral("mp3"), 10.0));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    IcecastSource::Options o;
    o.contentType = "audio/mpeg";
    o.data = fixture.readAll();
    o.loop = true;
    // At the 128 kbit/s announced in the headers a second of sound is 16000 bytes, so 20000
    // delivers a quarter more than playing uses up and the stream does not run dry during a
    // recording. The burst of 32000 bytes is two seconds of such sound.
    o.bytesPerSecond = 20000;
    o.burstBytes = 32000;
    o.headers = {{"Ice-Name", "Loopback FM"}, {"Ice-Genre", "Test"}, {"Ice-Bitrate", "128"}};
    QVERIFY2(m_source.start(m_server, "/live.mp3", o), qPrintable(m_source.errorText()));
    // More than the 32000 bytes of the burst, so the burst alone does not end the wait.
    QVERIFY(m_source.waitForBytes(40000));
}

// The reverse of the start order: the source leaves while its server still runs.
void TestVantreloRecordMenus::cleanupTestCase()
{
    m_source.stop();
    m_server.stop();
}

// Runs before the test makes its window, so the window is built with these settings. A test that
// needs other values sets them before constructing the window as well.
void TestVantreloRecordMenus::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    settings.SetMultipleStreams(true);
    settings.SetMusicRecordingsFolder(m_settings->home() + QStringLiteral("/Recordings"));
    settings.SetRecordingType(0);
    // The recordings made here last only seconds and are counted afterwards, so the limit for
    // cleaning up small ones is set to 0.
    settings.SetCleanUpSmallRecordingsSecs(0);
    // This list is global and outlives a window; playCaptionNamesTheLastStation adds to it, and a
    // leftover station would reach the next test's window.
    g_recentStations.list().clear();
    // Every test starts on the first title.
    QVERIFY(m_server.updateMetadata("/live.mp3", "Alpha - First Song"));
}

// Also runs after a test that ended early at a failed check. The test's window has been destroyed
// by then, so the global pointer that playStation() set would dangle if it were not cleared here.
void TestVantreloRecordMenus::cleanup()
{
    g_recentStations.list().clear();
    g_mainWindow = nullptr;
    m_settings.reset();
}

QToolButton *TestVantreloRecordMenus::recordButton(Vantrelo &window) const
{
    return window.findChild<QToolButton *>(QStringLiteral("btRecord"));
}

// Brings a test to the point where it can record: window exposed, station playing, first title
// received. Null means that one of these steps failed or timed out, so callers check the result
// before going on. The global main window pointer stays set to the caller's window until
// cleanup().
AppStream *TestVantreloRecordMenus::playStation(Vantrelo &window, const QString &stationTemplate)
{
    g_mainWindow = &window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    Preset preset = stationFor(QStringLiteral("LB1"), QStringLiteral("Loopback FM"),
                               m_server.url(QStringLiteral("/live.mp3")));
    // Set before the start, because the stream is opened from this preset. Only
    // splitSongsWithANumberedTemplate passes a template; the other callers leave it empty.
    preset.setRecordingFormat(stationTemplate);
    AppStream *stream = startAndWaitPlaying(window, preset);
    if (!stream)
        return nullptr;
    // The first title is there before anything is recorded.
    if (!QTest::qWaitFor([&] { return stream->GetCurrentSong().artist() == QLatin1String("Alpha"); }, 10000))
        return nullptr;
    return stream;
}

// The server takes a new title at once, but the stream learns of it later, from the metadata sent
// between the audio, hence the wait. The title has the form "Beta - Second Song" and artist is the
// part before the dash. It must differ from the artist now shown, or the wait would be met by the
// old title. False means the server refused the title or 15 seconds passed.
bool TestVantreloRecordMenus::nextTitle(AppStream *stream, const QByteArray &title, const QString &artist)
{
    if (!m_server.updateMetadata("/live.mp3", title))
        return false;
    return QTest::qWaitFor([&] { return stream->GetCurrentSong().artist() == artist; }, 15000);
}

// ---- the menus as built ------------------------------------------------------

void TestVantreloRecordMenus::startMenuOrder_data()
{
    // The setting swaps just the first two entries, so that the default way of recording comes
    // first; the rest of the menu is the same in both rows.
    QTest::addColumn<bool>("splitRecordings");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("split by default") << true
                                      << QStringList{"Split songs", "No splitting", "-", "Current song only",
                                                     "Timed split", "Timed record"};
    QTest::newRow("one file by default") << false
                                         << QStringList{"No splitting", "Split songs", "-", "Current song only",
                                                        "Timed split", "Timed record"};
}

void TestVantreloRecordMenus::startMenuOrder()
{
    QFETCH(bool, splitRecordings);
    QFETCH(QStringList, expected);
    // Has to come before the window is constructed, since the order of the entries is read from
    // the menu as it was built.
    m_settings->settings().SetSplitRecordings(splitRecordings);
    Vantrelo window;
    QToolButton *button = recordButton(window);
    QVERIFY(button);
    QCOMPARE(button->menu(), window.startRecordingMenu());
    // With this mode the button's body has a click of its own and only the arrow opens the menu.
    // splitSongsWithANumberedTemplate relies on it when it stops a recording by clicking the body.
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    const QList<QT_EXT::MenuEntry> entries = QT_EXT::menuEntries(window.startRecordingMenu());
    QCOMPARE(TestSupport::menuTexts(entries), expected);
    // Every entry has its keyboard letter, none twice.
    QSet<QChar> letters;
    for (QAction *action : window.startRecordingMenu()->actions()) {
        if (action->isSeparator())
            continue;
        // The marker must be found before the letter after it is read: without one indexOf gives
        // -1, and at(amp + 1) would take the first character of the text for the keyboard letter.
        // Letters are compared in lower case because the keyboard makes no difference between "S"
        // and "s" here.
        const int amp = action->text().indexOf(QLatin1Char('&'));
        QVERIFY2(amp >= 0, qPrintable(action->text()));
        QVERIFY2(!letters.contains(action->text().at(amp + 1).toLower()), qPrintable(action->text()));
        letters.insert(action->text().at(amp + 1).toLower());
    }

    const QList<QAction *> actions = window.startRecordingMenu()->actions();
    const struct { const char *entry; const char *tip; } tips[] = {
        {"Split songs", "Record and split songs into individual files"},
        {"No splitting", "Record without splitting and save everything to one file"},
        {"Current song only", "Record just the current song (valid only if buffer available)"},
        {"Timed split", "Record and split with set intervals"},
        {"Timed record", "Record for a set period of time"},
    };
    for (const auto &row : tips) {
        QAction *action = actionByText(actions, QLatin1String(row.entry));
        QVERIFY2(action, row.entry);
        QCOMPARE(action->statusTip(), QLatin1String(row.tip));
    }
    // The stop menu: after the song, a separator, the sleep timer; both
    // checkable and unchecked.
    const QList<QT_EXT::MenuEntry> stop = QT_EXT::menuEntries(window.stopRecordingMenu());
    QCOMPARE(TestSupport::menuTexts(stop), (QStringList{"Stop recording after current song", "-", "Sleep timer..."}));
    // menuTexts shows a separator as "-" and it counts as an entry, so index 0 is the stop after
    // the song and index 2 the sleep timer.
    QVERIFY(stop.at(0).checkable && !stop.at(0).checked);
    QVERIFY(stop.at(2).checkable && !stop.at(2).checked);
}

void TestVantreloRecordMenus::durationsOfTheTimedEntries_data()
{
    QTest::addColumn<QString>("submenu");
    QTest::newRow("timed record") << "Timed record";
    QTest::newRow("timed split") << "Timed split";
}

// Checks both submenus against one list of durations. The entries inside carry the kind of their
// parent, 5 for "Timed record" and 4 for "Timed split", so a chosen duration alone tells the
// recording code which of the two was meant.
void TestVantreloRecordMenus::durationsOfTheTimedEntries()
{
    QFETCH(QString, submenu);
    Vantrelo window;
    QAction *parent = actionByText(window.startRecordingMenu()->actions(), submenu);
    QVERIFY(parent && parent->menu());
    const int kind = submenu == QLatin1String("Timed record") ? 5 : 4;
    QCOMPARE(window.findRecordingMenuEntry(parent)->kind, kind);

    const QList<QT_EXT::MenuEntry> shown = QT_EXT::menuEntries(parent->menu());
    QCOMPARE(TestSupport::menuTexts(shown), (QStringList{"10 mins", "20 mins", "30 mins", "40 mins", "50 mins", "-", "1 hours",
                                             "2 hours", "3 hours", "4 hours", "-", "User defined..."}));
    // Without the two separators the twelve shown entries become ten: indexes 0 to 4 are 10 to 50
    // minutes, 5 to 8 are 1 to 4 hours, and 9 is "User defined...".
    QList<QAction *> durations;
    for (QAction *action : parent->menu()->actions()) {
        if (!action->isSeparator())
            durations << action;
    }
    QCOMPARE(durations.size(), 10);
    // Lengths are kept in seconds: index 2 is 30 minutes, 30 * 60 = 1800, and index 8 is 4 hours,
    // 4 * 3600 = 14400. The user-defined entry has no length of its own and holds 0.
    const struct { int index; int seconds; } rows[] = {{0, 600}, {2, 1800}, {5, 3600}, {8, 14400}, {9, 0}};
    for (const auto &row : rows) {
        const Vantrelo::RecordingMenuEntryPtr entry = window.findRecordingMenuEntry(durations.at(row.index));
        QVERIFY(entry);
        QCOMPARE(entry->seconds, row.seconds);
        QCOMPARE(entry->kind, kind);
        QVERIFY(!entry->cancelled);
    }
}

void TestVantreloRecordMenus::lookUpsOfTheRecordingCode()
{
    Vantrelo window;
    // Kinds 2 and 3 are in both lists: the stop list answers.
    QCOMPARE(window.findRecordingMenuEntryByKind(2)->action->text().remove(QLatin1Char('&')),
             QStringLiteral("Stop recording after current song"));
    QCOMPARE(window.findRecordingMenuEntryByKind(3)->action->text().remove(QLatin1Char('&')),
             QStringLiteral("Sleep timer..."));
    // Kind 1 is looked up in the same way but is answered from the start menu.
    QCOMPARE(window.findRecordingMenuEntryByKind(1)->action->text().remove(QLatin1Char('&')),
             QStringLiteral("Split songs"));
    // The entry the stream's channel switches is the start menu's.
    QVERIFY(window.currentSongOnlyAction());
    QCOMPARE(window.currentSongOnlyAction()->text().remove(QLatin1Char('&')), QStringLiteral("Current song only"));
    QVERIFY(!window.findRecordingMenuEntry(nullptr));
    // Has the text of a real entry on purpose: the look-up must go by the action itself and not by
    // its text, so this one stays unknown.
    QAction stranger(QStringLiteral("Split songs"), nullptr);
    QVERIFY(!window.findRecordingMenuEntry(&stranger));
    // An action the window does not know starts nothing.
    QVERIFY(!window.startRecording(nullptr, true, true, &stranger));
}

// Picks "User defined..." in both submenus while nothing plays. No answer is queued, and the count
// of requests must stay 0: the missing stream is noticed before the question is asked. The entry
// must not be marked as cancelled either, since the user was not asked anything.
void TestVantreloRecordMenus::noStreamNoQuestion()
{
    Vantrelo window;
    QT_EXT::ScopedInputAnswers answers;
    for (const QString &submenu : {QStringLiteral("Timed record"), QStringLiteral("Timed split")}) {
        QAction *parent = actionByText(window.startRecordingMenu()->actions(), submenu);
        QVERIFY(parent && parent->menu());
        QAction *userDefined = actionByText(parent->menu()->actions(), QStringLiteral("User defined..."));
        QVERIFY(userDefined);
        // trigger() runs the action directly, without opening the menu and its event loop, so no
        // timer is needed to answer it.
        userDefined->trigger();
        QVERIFY(!window.findRecordingMenuEntry(userDefined)->cancelled);
    }
    QCOMPARE(answers.count(), 0);
}

void TestVantreloRecordMenus::menuBarEntriesGetAcceleratorsAndEllipses()
{
    Vantrelo window;
    auto action = [&window](const char *name) { return window.findChild<QAction *>(QLatin1String(name)); };
    for (const char *name : {"actionSettings", "actionAbout", "action_Edit_Presets", "actionEditSchedules"}) {
        QAction *entry = action(name);
        // A name the window does not have is passed over and is no failure; the check concerns the
        // entries that exist.
        if (!entry)
            continue;
        QVERIFY2(entry->text().endsWith(QLatin1String("...")), name);
        // A text with the dots added twice would also pass the check above, so this one makes sure
        // they were added once.
        QVERIFY2(!entry->text().endsWith(QLatin1String("......")), name);
    }
    // Within each menu of the menu bar no letter is used twice.
    for (QAction *top : window.menuBar()->actions()) {
        if (!top->menu())
            continue;
        // A new set for each menu: the same letter may appear in two different menus, since only
        // one of them is open at a time.
        QSet<QChar> letters;
        for (QAction *entry : top->menu()->actions()) {
            const QString text = entry->text();
            const int amp = text.indexOf(QLatin1Char('&'));
            // Passes over entries without a keyboard letter. In Qt "&&" is a plain ampersand:
            // "Save && close" has its first one at index 5 and another at index 6, so it names no
            // letter. A marker at the very end has no character after it to read.
            if (entry->isSeparator() || amp < 0 || amp + 1 >= text.size() || text.at(amp + 1) == QLatin1Char('&'))
                continue;
            const QChar letter = text.at(amp + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(top->text() + QLatin1String(": ") + text));
            letters.insert(letter);
        }
    }
}

void TestVantreloRecordMenus::playCaptionNamesTheLastStation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a station") << "Jazz FM" << "Jazz FM";
    // Qt Test calls the data function before init(), when this test's home folder does not exist
    // yet. The row therefore holds a placeholder that the test replaces.
    QTest::newRow("a local file") << "{HOME}/Music/song.mp3" << "song.mp3";
    QTest::newRow("a Last.fm station") << "lastfm://artist/Cher" << "Start playing";
    QTest::newRow("no name") << "" << "Start playing";
}

// The last station is known by its id: the setting holds "LP1" and the recent stations hold the
// preset with that id, so both are filled in before the window is made. Nothing is played; the
// caption comes from the name alone, shortened to the file name for a local path.
void TestVantreloRecordMenus::playCaptionNamesTheLastStation()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    if (name.startsWith(QLatin1String("{HOME}"))) {
        name.replace(QLatin1String("{HOME}"), m_settings->home());
        // Opening a file for writing does not create its folder, so the folder has to be there
        // first.
        QVERIFY(QDir().mkpath(QFileInfo(name).path()));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Preset last = stationFor(QStringLiteral("LP1"), name, QStringLiteral("http://127.0.0.1:9/none"));
    g_recentStations.add(last);
    m_settings->settings().SetLastPlayedStation(QStringLiteral("LP1"));
    Vantrelo window;
    window.updatePlayButtons();
    auto *play = window.findChild<QAbstractButton *>(QStringLiteral("btPlay"));
    QVERIFY(play);
    // The tool tip carries the shortcut and the status tip does not: for the first row they are
    // "Jazz FM (Ctrl+P)" and "Jazz FM".
    QCOMPARE(play->toolTip(), expected + QStringLiteral(" (Ctrl+P)"));
    QCOMPARE(play->statusTip(), expected);
}

// Follows two list downloads through the window's slots without downloading anything. The Cancel
// button, the cancel flag and the list of running ids are checked together after each step,
// because a cancelled download may still be listed when the button has already gone.
void TestVantreloRecordMenus::downloadsShowTheCancelButton()
{
    Vantrelo window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *cancel = window.findChild<QAbstractButton *>(QStringLiteral("btCancel"));
    QVERIFY(cancel);
    QVERIFY(!cancel->isVisible());
    // A station edit (100) is no download of a list.
    window.slot_downloadStarted(100, nullptr);
    QVERIFY(!cancel->isVisible());
    QVERIFY(window.runningDownloads().isEmpty());
    window.slot_downloadStarted(7, nullptr);
    window.slot_downloadStarted(8, nullptr);
    QVERIFY(cancel->isVisible());
    QCOMPARE(window.runningDownloads(), (QList<int>{7, 8}));
    // The user's click on Cancel.
    {
        const ScopedMainWindowApi api(&window);
        QTest::mouseClick(cancel, Qt::LeftButton);
    }
    QVERIFY(window.isCancelFlagSet());
    // The one that never finishes is dropped when its time is up.
    window.slot_downloadFinished(8, nullptr);
    // Cancel was clicked, so the first download to end hides the button and clears the flag,
    // although 7 is still listed as running.
    QVERIFY(!cancel->isVisible());
    QVERIFY(!window.isCancelFlagSet());
    QCOMPARE(window.runningDownloads(), QList<int>{7});
    // Called directly in place of the waiting time running out: it drops what is left in the list.
    // The second call finds the list empty and must change nothing.
    window.slot_cancelDownload();
    QVERIFY(window.runningDownloads().isEmpty());
    window.slot_cancelDownload();
    QVERIFY(window.runningDownloads().isEmpty());
}

// ---- through the record button ---------------------------------------------

void TestVantreloRecordMenus::timedChoices_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QList<int>>("answers"); // -1: cancel
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("recordSeconds");
    QTest::addColumn<int>("splitSeconds");
    QTest::addColumn<bool>("records");

    // The question asks for minutes and the stream counts seconds: 90 * 60 = 5400. The split
    // length stays 0, as a choice sets one of the two limits.
    QTest::newRow("user-defined 90 min") << QStringList{"Timed record", "User defined..."} << QList<int>{90} << 1
                                         << 5400 << 0 << true;
    // Zero minutes is not accepted: the question comes again, which makes two questions, and the
    // second answer counts.
    QTest::newRow("0 minutes asked again") << QStringList{"Timed record", "User defined..."} << QList<int>{0, 90} << 2
                                           << 5400 << 0 << true;
    QTest::newRow("preset 2 hours unasked") << QStringList{"Timed record", "2 hours"} << QList<int>{} << 0 << 7200
                                            << 0 << true;
    // A split needs at least 60 seconds. The dialog itself lets 59 through, its range being 0 to
    // 3600, so the refusal comes after the answer and leads to a second question.
    QTest::newRow("split 59 s asked again, 60 taken") << QStringList{"Timed split", "User defined..."}
                                                      << QList<int>{59, 60} << 2 << 0 << 60 << true;
    QTest::newRow("split every 10 min") << QStringList{"Timed split", "10 mins"} << QList<int>{} << 0 << 0 << 600
                                        << true;
    // Cancelling the question cancels the recording too, rather than starting one without a limit.
    QTest::newRow("cancelled: no recording") << QStringList{"Timed record", "User defined..."} << QList<int>{-1} << 1
                                             << 0 << 0 << false;
}

// Plays the station, picks the row's menu path and compares the limits that reach the stream. Rows
// that record also stop again, to see the limits cleared and the start menu back on the button;
// the cancelled row checks that no file was made.
void TestVantreloRecordMenus::timedChoices()
{
    QFETCH(QStringList, path);
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(int, recordSeconds);
    QFETCH(int, splitSeconds);
    QFETCH(bool, records);

    Vantrelo window;
    AppStream *stream = playStation(window);
    QVERIFY(stream);
    QT_EXT::ScopedInputAnswers inputs;
    // Queued before the menu is opened, because the question is asked while the pick from the menu
    // is still running and takes its answer from here. A row with two answers is asked twice.
    for (int answer : answers)
        inputs.answer(answer < 0 ? QT_EXT::InputAnswer::cancel() : QT_EXT::InputAnswer::withValue(answer));

    QVERIFY(pickFromButtonMenu(recordButton(window), path));
    QCOMPARE(inputs.count(), questions);
    // Checks every question that was asked, including repeated ones, so a second question must
    // start from the same value as the first. The presets ask nothing and leave the loop empty.
    for (const QT_EXT::InputRequest &request : inputs.requests()) {
        const bool minutes = path.first() == QLatin1String("Timed record");
        QCOMPARE(request.kind, QT_EXT::InputRequest::Int);
        QCOMPARE(request.title, QStringLiteral("Enter value"));
        QCOMPARE(request.label, minutes ? QStringLiteral("Minutes:") : QStringLiteral("Seconds:"));
        QCOMPARE(request.value, minutes ? 0 : 60);
        QCOMPARE(request.minimum, 0);
        QCOMPARE(request.maximum, 3600);
    }
    QCOMPARE(stream->isRecording(), records);
    QCOMPARE(int(stream->scheduledStopSeconds()), recordSeconds);
    if (recordSeconds != 0)
        QVERIFY(!stream->stopsAtLimit());
    QCOMPARE(stream->splitSeconds(), splitSeconds);
    if (records) {
        // A timed choice records into one file; the button now carries the
        // stop menu.
        QVERIFY(!stream->isSplitByTrack());
        QCOMPARE(recordButton(window)->menu(), window.stopRecordingMenu());
        QCOMPARE(recordButton(window)->toolTip(), QStringLiteral("Stop recording (Ctrl+R)"));
        window.stopRecording(stream);
        QVERIFY(!stream->isRecording());
        // The limits end with the recording.
        QCOMPARE(int(stream->scheduledStopSeconds()), 0);
        QCOMPARE(stream->splitSeconds(), 0);
        QCOMPARE(recordButton(window)->menu(), window.startRecordingMenu());
    } else {
        QVERIFY(recordings().isEmpty());
        QCOMPARE(recordButton(window)->menu(), window.startRecordingMenu());
    }
    window.stopStream(stream, false, false);
}

// A choice of a timed entry sets a limit as well as starting a recording. When the start fails the
// limit has to go too, or it would remain on a stream that records nothing. Both the record and
// the split limit are tried.
void TestVantreloRecordMenus::failedStartLeavesNoTimedStop()
{
    // The recordings folder lies under a plain file: it cannot be made.
    const QString blocker = m_settings->home() + QStringLiteral("/blocker");
    {
        // The inner block closes the file again; it stays behind empty, and a path that leads
        // through a file cannot be made into a folder.
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_settings->settings().SetMusicRecordingsFolder(blocker + QStringLiteral("/Recordings"));
    Vantrelo window;
    AppStream *stream = playStation(window);
    QVERIFY(stream);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // The folders dialog offers the default folders; Cancel records nothing.
    QStringList offered;
    // The folders dialog is modal and keeps the pick from the menu from returning, so a timer,
    // which still fires in the dialog's loop, has to answer it. Ticks without a dialog do nothing,
    // and the timer keeps running because the dialog comes once for each of the two choices.
    QTimer answer;
    connect(&answer, &QTimer::timeout, &answer, [&offered]() {
        if (auto *dialog = qobject_cast<ChangeRecordingFolderDlg *>(QApplication::activeModalWidget())) {
            offered << dialog->musicFolderEdit()->text();
            dialog->buttons()->button(QDialogButtonBox::Cancel)->click();
        }
    });
    answer.start(20);
    for (const QStringList &path : {QStringList{"Timed record", "10 mins"}, QStringList{"Timed split", "20 mins"}}) {
        QVERIFY(pickFromButtonMenu(recordButton(window), path));
        QVERIFY(!stream->isRecording());
        QCOMPARE(int(stream->scheduledStopSeconds()), 0);
        QCOMPARE(stream->splitSeconds(), 0);
    }
    answer.stop();
    const QString defaults = QDir::toNativeSeparators(m_settings->settings().GetDefaultMusicFolder(false));
    // One entry for each choice: the dialog came both times, since Cancel leaves the unusable
    // folder in the settings, as checked below.
    QCOMPARE(offered, (QStringList{defaults, defaults}));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(m_settings->settings().GetMusicRecordingsFolder(), blocker + QStringLiteral("/Recordings"));
    window.stopStream(stream, false, false);
}

// The counterpart of failedStartLeavesNoTimedStop: with OK the offered default folder is stored in
// the settings and the same choice goes on to record there, without a second pick from the menu.
void TestVantreloRecordMenus::unusableFolderAcceptedDefaultsRecord()
{
    const QString blocker = m_settings->home() + QStringLiteral("/blocker");
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_settings->settings().SetMusicRecordingsFolder(blocker + QStringLiteral("/Recordings"));
    Vantrelo window;
    AppStream *stream = playStation(window);
    QVERIFY(stream);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    int asked = 0;
    QTimer answer;
    connect(&answer, &QTimer::timeout, &answer, [&asked]() {
        if (auto *dialog = qobject_cast<ChangeRecordingFolderDlg *>(QApplication::activeModalWidget())) {
            ++asked;
            dialog->buttons()->button(QDialogButtonBox::Ok)->click();
        }
    });
    answer.start(20);
    QVERIFY(pickFromButtonMenu(recordButton(window), {"Timed record", "10 mins"}));
    answer.stop();
    QCOMPARE(asked, 1);
    // On OK the recording looks the folder up again: the default one.
    const QString defaults = m_settings->settings().GetDefaultMusicFolder(false);
    // Cleaned on both sides, so a trailing or doubled slash makes no difference.
    QCOMPARE(QDir::cleanPath(m_settings->settings().GetMusicRecordingsFolder()), QDir::cleanPath(defaults));
    QVERIFY(stream->isRecording());
    // The slash is added so that only paths inside the folder match: for a default of "/a/Music",
    // a file in "/a/Music2" would otherwise pass.
    QVERIFY2(QDir::cleanPath(stream->recordingPath()).startsWith(QDir::cleanPath(defaults) + QLatin1Char('/')),
             qPrintable(stream->recordingPath()));
    QCOMPARE(boxes.count(), 0);
    window.stopRecording(stream, false);
    window.stopStream(stream, false, false);
}

// "Current song only" needs a playing stream: it is disabled in a new window and enabled once the
// station plays.
void TestVantreloRecordMenus::currentSongOnlyFollowsTheStream()
{
    Vantrelo window;
    QVERIFY(window.currentSongOnlyAction());
    QVERIFY(!window.currentSongOnlyAction()->isEnabled());
    AppStream *stream = playStation(window);
    QVERIFY(stream);
    QVERIFY(window.currentSongOnlyAction()->isEnabled());
    // The sleep timer entry of the stop menu is left as it was.
    QVERIFY(window.findRecordingMenuEntryByKind(3)->action->isEnabled());
    window.stopStream(stream, false, false);
}

// Records three titles into three numbered files, then checks the names and the tags. Before each
// title two things must hold: the current file has more than 16000 bytes, about a second of sound
// at 128 kbit/s, and the last split is more than 2.2 seconds old, a little over the 2 seconds
// within which a title does not split.
void TestVantreloRecordMenus::splitSongsWithANumberedTemplate()
{
    Vantrelo window;
    AppStream *stream = playStation(window, QStringLiteral("%StationName%_%Serial%"));
    QVERIFY(stream);
    QVERIFY(pickFromButtonMenu(recordButton(window), {"Split songs"}));
    QVERIFY(stream->isRecording());
    QVERIFY(stream->isSplitByTrack());
    QCOMPARE(QFileInfo(stream->recordingPath()).fileName(), QStringLiteral("Loopback FM_1.mp3"));
    QElapsedTimer sinceSplit;
    sinceSplit.start();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(stream->recordingPath()).size() > 16000, 10000);
    // The station's next titles each start the next number; a title within
    // 2 s of the last split goes on in the same file, so each comes later.
    QTRY_VERIFY_WITH_TIMEOUT(sinceSplit.elapsed() > 2200, 5000);
    QVERIFY(nextTitle(stream, "Beta - Second Song", QStringLiteral("Beta")));
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(stream->recordingPath()).fileName(), QStringLiteral("Loopback FM_2.mp3"),
                              10000);
    // Restarted once the new file name is seen, so the time is counted from just after the split
    // and the wait cannot come out too short.
    sinceSplit.restart();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(stream->recordingPath()).size() > 16000, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(sinceSplit.elapsed() > 2200, 5000);
    QVERIFY(nextTitle(stream, "Gamma - Third Song", QStringLiteral("Gamma")));
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(stream->recordingPath()).fileName(), QStringLiteral("Loopback FM_3.mp3"),
                              10000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(stream->recordingPath()).size() > 16000, 10000);

    // Stopped from the button's click (the recording's own menu is the
    // stop menu now).
    QCOMPARE(recordButton(window)->menu(), window.stopRecordingMenu());
    {
        const ScopedMainWindowApi api(&window);
        // A point near the upper left corner lies on the button's body; a click on the arrow at
        // its side would open the stop menu instead of stopping.
        QTest::mouseClick(recordButton(window), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    }
    QVERIFY(!stream->isRecording());
    QVERIFY(stream->isOpen());
    QCOMPARE(recordings(), (QStringList{"Loopback FM_1.mp3", "Loopback FM_2.mp3", "Loopback FM_3.mp3"}));
    const struct { const char *file; const char *artist; const char *title; } expected[] = {
        {"Loopback FM_1.mp3", "Alpha", "First Song"},
        {"Loopback FM_2.mp3", "Beta", "Second Song"},
        {"Loopback FM_3.mp3", "Gamma", "Third Song"},
    };
    for (const auto &entry : expected) {
        const QString path = folder() + QLatin1Char('/') + QLatin1String(entry.file);
        // The tag is written to the file some time after the recording moved on or stopped. An
        // ID3v2 tag starts with the bytes "ID3", so the file is opened anew and its start read
        // until they appear; TagLib, reading earlier, could find no artist or title.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QFile file(path);
                return file.open(QIODevice::ReadOnly) && file.read(3) == "ID3";
            }(),
            8000);
        TagLib::FileRef file(QFile::encodeName(path).constData());
        QVERIFY2(!file.isNull() && file.tag(), entry.file);
        QCOMPARE(tagText(file.tag()->artist()), QLatin1String(entry.artist));
        QCOMPARE(tagText(file.tag()->title()), QLatin1String(entry.title));
    }
    window.stopStream(stream, false, false);
}

// Records with "Current song only" and sends two more titles. The first must end the recording,
// and the second must neither start a new one nor touch the finished file.
void TestVantreloRecordMenus::currentSongOnlyGivesOneFile()
{
    m_settings->settings().SetSplitRecordings(false);
    Vantrelo window;
    AppStream *stream = playStation(window);
    QVERIFY(stream);
    QVERIFY(pickFromButtonMenu(recordButton(window), {"Current song only"}));
    QVERIFY(stream->isRecording());
    QVERIFY(stream->stopAfterTrack());
    // Named after its song, though the default mode is one file.
    QCOMPARE(QFileInfo(stream->recordingPath()).fileName(), QStringLiteral("Alpha - First Song.mp3"));
    // The stop menu shows how the recording ends.
    QVERIFY(window.findRecordingMenuEntryByKind(2)->action->isChecked());
    // Kept in a variable because the file is still checked after the recording has ended.
    const QString path = stream->recordingPath();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 16000, 10000);
    // The next title ends the recording.
    QVERIFY(nextTitle(stream, "Beta - Second Song", QStringLiteral("Beta")));
    QTRY_VERIFY_WITH_TIMEOUT(!stream->isRecording(), 10000);
    QCOMPARE(stream->GetCurrentSong().artist(), QStringLiteral("Beta"));
    QVERIFY(stream->isOpen());
    QCOMPARE(recordings().size(), 1);
    QCOMPARE(folder() + QLatin1Char('/') + recordings().first(), QDir::cleanPath(path));
    // The title after it has come too: still the one file, and no new
    // recording started.
    const qint64 size = QFileInfo(path).size();
    QVERIFY(nextTitle(stream, "Gamma - Third Song", QStringLiteral("Gamma")));
    QVERIFY(!stream->isRecording());
    QCOMPARE(recordings().size(), 1);
    // Not compared for equality: the finished file may still grow, but it must not be cut short or
    // replaced by a shorter one.
    QVERIFY(QFileInfo(path).size() >= size);
    QCOMPARE(recordButton(window)->menu(), window.startRecordingMenu());
    window.stopStream(stream, false, false);
}

// Plays ten minutes in an instant: the window's own timer is stopped and its slot is called once
// for each second. 10 minutes are 600 calls; after 599 one second is left and the recording still
// runs, and the 600th ends it.
void TestVantreloRecordMenus::timedRecordStopsAfterItsTicks()
{
    Vantrelo window;
    AppStream *stream = playStation(window);
    QVERIFY(stream);
    // The seconds are the test's own from here on.
    window.displayTimer()->stop();
    QVERIFY(pickFromButtonMenu(recordButton(window), {"Timed record", "10 mins"}));
    QVERIFY(stream->isRecording());
    // The file is made with the station's first bytes.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(stream->recordingPath()).size() > 0, 10000);
    for (int tick = 0; tick < 599; ++tick)
        window.slot_displayTimerUpdate();
    // Lets queued events run first, so a stop that was already requested too early would show in
    // the next check.
    QCoreApplication::processEvents();
    QVERIFY(stream->isRecording());
    QCOMPARE(stream->scheduledSecondsLeft(), 1);
    window.slot_displayTimerUpdate();
    // The stop may take effect a little after the tick, so it is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!stream->isRecording(), 5000);
    // The station plays on; one file.
    QVERIFY(stream->isOpen());
    QCOMPARE(window.currentStream(), stream);
    QCOMPARE(stream->GetPlayState(), int(AppStream::PlayStatePlaying));
    QCOMPARE(recordings().size(), 1);
    window.stopStream(stream, false, false);
}

// Sets a sleep timer while a recording runs, then cancels it from the status bar; neither step may
// stop the recording or the station. A dialog and a menu each run their own event loop on the way,
// so a timer is started before each of them to answer it.
void TestVantreloRecordMenus::sleepTimerFromTheStopMenu()
{
    Vantrelo window;
    AppStream *stream = playStation(window);
    QVERIFY(stream);
    // Without this the countdown would move by itself and the exact texts "30:00" and "29:59"
    // could not be compared.
    window.displayTimer()->stop();
    // The sleep timer entry is in the stop menu, which the button carries only while a recording
    // runs.
    QVERIFY(pickFromButtonMenu(recordButton(window), {"No splitting"}));
    QVERIFY(stream->isRecording());
    QCOMPARE(recordButton(window)->menu(), window.stopRecordingMenu());

    // The dialog, once it shows: 30 minutes and "Sleep Computer" picked with
    // the keys, then OK.
    QString shownTitle;
    bool answered = false;
    QTimer dialogWatch;
    dialogWatch.setInterval(20);
    connect(&dialogWatch, &QTimer::timeout, &window, [&] {
        auto *dialog = qobject_cast<ShutdownDlg *>(QApplication::activeModalWidget());
        // The dialog can be the active one before it is shown; keys and focus are sent once it is
        // visible.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the keys are sent, so a later tick does not answer the same dialog again.
        dialogWatch.stop();
        shownTitle = dialog->windowTitle();
        QComboBox *delays = dialog->timerBox();
        delays->setFocus();
        QTest::keyClick(delays, Qt::Key_Home);
        // Home selects the first entry and each Down moves one on. The check against count() ends
        // the loop at the last entry if "30 minutes" is not in the list.
        while (delays->currentText() != QLatin1String("30 minutes") && delays->currentIndex() + 1 < delays->count())
            QTest::keyClick(delays, Qt::Key_Down);
        QComboBox *actions = dialog->actionBox();
        actions->setFocus();
        // Home and two Downs select the third action; the text on the status bar button, checked
        // further down, confirms that it is "Sleep Computer".
        QTest::keyClick(actions, Qt::Key_Home);
        QTest::keyClick(actions, Qt::Key_Down);
        QTest::keyClick(actions, Qt::Key_Down);
        QTest::mouseClick(dialog->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        answered = true;
    });
    dialogWatch.start();
    QVERIFY(pickFromButtonMenu(recordButton(window), {"Sleep timer..."}));
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    QCOMPARE(shownTitle, QStringLiteral("Sleep timer"));
    // The recording goes on; the status bar counts down.
    QVERIFY(stream->isRecording());
    auto *button = window.statusBar()->findChild<QPushButton *>(QStringLiteral("btSleepTimer"));
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Sleep Computer in 30:00"));
    window.slot_displayTimerUpdate();
    QCOMPARE(button->text(), QStringLiteral("Sleep Computer in 29:59"));

    // Its click offers "Cancel", which ends the countdown.
    QStringList entries;
    QTimer menuWatch;
    menuWatch.setInterval(20);
    connect(&menuWatch, &QTimer::timeout, &window, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menuWatch.stop();
        for (QAction *action : menu->actions())
            entries << action->text();
        // value(0) gives null for an empty menu where at(0) would fail. Making the entry active
        // first lets the Return key trigger it.
        menu->setActiveAction(menu->actions().value(0));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    menuWatch.start();
    // Cancelling deletes the button, and QPointer turns null when that happens. After the click,
    // button itself may dangle, so only watched and a new search of the status bar are used.
    QPointer<QPushButton> watched(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 10000);
    QCOMPARE(entries, QStringList{"Cancel"});
    QVERIFY(!window.statusBar()->findChild<QPushButton *>(QStringLiteral("btSleepTimer")));
    QVERIFY(stream->isOpen());
    window.stopStream(stream, false, false);
}

// Provides main() with a QApplication, which the windows need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestVantreloRecordMenus)
#include "tst_vantrelorecordmenus.moc"

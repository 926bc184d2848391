// The window's keys on the real window: favourites by number, the pop-ups,
// the panel's edge, the Browse panel, Enter on Favorites, volume steps that
// stop at 0 and 100 (a step asked below 0 used to leave the volume as it
// was), each configurable shortcut acting once (a changed one too), Space
// on a file and on a station, the wheel with Ctrl in touchpad-sized steps,
// a focused tree handing keypad digits to the window; the hot key ids; the
// media keys; the stations the browser program sends, by the endpoint too.
#include "requirements.h"
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "cbass.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "fakeicyserver.h"
#include "privatebus.h"
#include "ipcsocket.h"
#include "mainwindow/keyboardshortcuts.h"
#include "mainwindow/vantrelo.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "lineeditex.h"
#include "lineeditfilter.h"
#include "panels/treefavoritesframe.h"
#include "panels/treestations.h"
#include "panels/stationsmodel.h"
#include "presets/recentstationlist.h"
#include "queuedmarker.h"
#include "settingsfixture.h"
#include "stationtext.h"
#include "windowplaytesthelpers.h"

#include "../platform/desktop/globalhotkeys.h"
#include "../platform/desktop/mprisservice.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

// The window with its station starts recorded; with play set they go on
// to the real start.
class KeysWindow : public ProgramWindow
{
public:
    // Names in call order, added before play is looked at, so a call that opens nothing is counted
    // too. Tests compare the whole list, which also catches a station asked for twice.
    QStringList started;
    // A copy, because the preset handed to connectPreset is only a reference and the tests read it
    // after the call has returned.
    Preset lastPreset;
    // Off by default: tests that ask only which station was chosen then need neither sound nor a
    // server. It must be set before the first start that should be heard.
    bool play = false;

    // Records first, then either goes on to the real start or returns null. With play off,
    // alreadyOpen is left unwritten and the caller sees a start that gave no stream.
    AppStream *connectPreset(const Preset &preset, bool reuseOpen, bool mergeFavorite, BASS::Song *song,
                             bool silent, bool selectWhenCurrent, bool *alreadyOpen) override
    {
        started << preset.stationName();
        lastPreset = preset;
        return play ? Vantrelo::connectPreset(preset, reuseOpen, mergeFavorite, song, silent, selectWhenCurrent,
                                              alreadyOpen)
                    : nullptr;
    }
};

// A key press sent to the widget as the window system hands it on; true
// when something took it.
bool sendKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    // A new key event counts as accepted until a handler ignores it, as QWidget's own handler
    // does, so the flag tells a taken key from a passed one. The event goes straight to the widget
    // without asking the shortcut map. Tests of configurable shortcuts therefore use
    // QTest::keyClick instead.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// Fills the favourites with A, B, C and so on. The count may be at most 6, the length of the name
// table; a larger one would read past its end.
void addFavorites(int count)
{
    static const char *const names[] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < count; ++i) {
        Preset preset = stationFor(QStringLiteral("fav%1").arg(i), QString::fromLatin1(names[i]),
                                   QStringLiteral("http://127.0.0.1:9/fav%1").arg(i));
        // The favourites are numbered by play count, most played first.
        preset.setPlayed(100 - i);
        // The list is shared by the whole program, not owned by a window. init() and cleanup()
        // empty it, so each test or data row starts from none.
        Vantrelo::favoriteStations()->add(preset);
    }
}

// Gives the visible entries in menu order, without separators, so that a row can spell a whole
// menu as "1. A|2. B".
QStringList menuTexts(const QT_EXT::MenuRequest &request)
{
    QStringList texts;
    for (const QT_EXT::MenuEntry &entry : request.entries)
        if (!entry.separator)
            texts << entry.text;
    return texts;
}

// What the desktop hears of the player: every PropertiesChanged, by name.
class PropertiesWatcher : public QObject
{
    Q_OBJECT
public:
    // One pair for each property of each signal, in order of arrival. Nothing is removed, so the
    // last value of a name is its latest announced state.
    QList<QPair<QString, QVariant>> changes;
    // The values announced for one property, oldest first, as text: a bool becomes "true" or
    // "false", which is what the CanGoNext check compares.
    QStringList values(const QString &name) const
    {
        QStringList out;
        for (const auto &change : changes)
            if (change.first == name)
                out << change.second.toString();
        return out;
    }

public slots:
    // The parameter types must stay the same as in the SLOT() text of the bus connection, which is
    // matched by signature at run time and not by the compiler.
    void changed(const QString &interfaceName, const QVariantMap &properties, const QStringList &)
    {
        Q_UNUSED(interfaceName);
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            QVariant value = it.value();
            // A map nested in a D-Bus variant arrives still packed in a QDBusArgument and must be
            // unpacked by hand. Only the title is kept. Metadata without one leaves an invalid
            // value, which values() turns into an empty string.
            if (it.key() == QLatin1String("Metadata")) {
                const QVariantMap data = qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
                value = data.value(QStringLiteral("xesam:title"));
            }
            changes.append({it.key(), value});
        }
    }
};

} // namespace

// Qt Test calls the private slots by name: initTestCase() once, then init() and cleanup() around
// each test, and around each data row where a test has a _data slot. The windows are locals of the
// tests, so they are gone before cleanup() takes the settings away.
class TestVantreloKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void numberKeys_data();
    void numberKeys();
    void f2WrapsThreeStreams();
    void panelEdgeBrowseAndEnter();
    void volumeSteps_data();
    void volumeSteps();
    void changedShortcutKeepsItsAction();
    void ctrlWheelAddsUpPartSteps();
    void focusedTreeHandsDigitsOn();
    void hotKeyIds_data();
    void hotKeyIds();
    void refusedHotKeyIsSaid();
    void spaceAndMediaKeysOnAFileAndAStation();
    void stationMessages_data();
    void stationMessages();
    void stationByTheEndpointPlays();
    void mediaControlsOnAPrivateBus();

private:
    // One bus for the whole suite, started in initTestCase(). Only the media controls test points
    // its window at it.
    std::unique_ptr<TestSupport::PrivateBus> m_bus;
    // Made anew in init() and released in cleanup(), so no setting passes from one test to the
    // next.
    std::unique_ptr<SettingsFixture> m_settings;
    // Serves the address /live to every test that plays a station; several streams may be open on
    // it at once.
    FakeIcyServer m_icy;
    QString m_file;
    // Lives as long as the suite, because XDG_RUNTIME_DIR keeps pointing at it and the folder is
    // removed with this object.
    QTemporaryDir m_runtime;
};

// Prepares what the tests share. The environment has to be set here, before the first window is
// made, for the windows to find it.
void TestVantreloKeys::initTestCase()
{
    const QByteArray audio = prepareWindowPlaying();
    if (audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    // The file for the Space test; the stations use the audio returned above instead.
    m_file = AudioFixtures::sine(QStringLiteral("mp3"), 20.0);
    QVERIFY(m_icy.listen());
    m_icy.stream("/live", threeTitleStation(audio, 64000));
    // In test mode hot keys can be registered and pressed by simulatePress() without a desktop
    // that grants them. It stays on for the suite, except for the few lines of
    // refusedHotKeyIsSaid() that switch it off.
    PlatformDesktop::GlobalHotkeys::instance()->setTestMode(true);
    // The station endpoint of this suite's windows, apart from any other.
    QVERIFY(m_runtime.isValid());
    ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
    // The folder is closed to other users before the variable names it, as a runtime directory has
    // to be.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    // A session bus of the suite's own for the desktop's media controls.
    m_bus = std::make_unique<TestSupport::PrivateBus>();
    if (!m_bus->start())
        ONDAVIA_MISSING("dbus-daemon (package dbus)");
}

// Puts the program-wide state, which outlives any window, back to a known start.
void TestVantreloKeys::init()
{
    // The fixture comes first, since the templates and settings below go into it. cleanup() has
    // already released the last one; otherwise the new fixture would be built while the old one
    // still stood.
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetDownloadCoverArt(false);
    // Without this the tests with two or three open stations could not keep them side by side.
    m_settings->settings().SetMultipleStreams(true);
    Vantrelo::favoriteStations()->stations().clear();
    g_recentStations.list().clear();
    BASS::CBass::SetGlobalMute(false);
}

// Qt Test runs this after a failed test as well, so a test that stopped half way leaves no mute or
// favourites to the next one.
void TestVantreloKeys::cleanup()
{
    Vantrelo::favoriteStations()->stations().clear();
    g_recentStations.list().clear();
    BASS::CBass::SetGlobalMute(false);
    // Last, so that the lists above are emptied while the settings they ran under still exist.
    m_settings.reset();
}

void TestVantreloKeys::numberKeys_data()
{
    QTest::addColumn<int>("favorites");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // "play X", "menu" and the entries, or "passed".
    QTest::addColumn<QString>("expected");
    // Five favourites with play counts 100 down to 96 are numbered A=1 to E=5, so keypad 5 plays
    // E.
    QTest::newRow("keypad 5 of five") << 5 << int(Qt::Key_5) << int(Qt::KeypadModifier) << "play E";
    // The same digit without the keypad flag must stay free for typing, such as a search in a
    // list.
    QTest::newRow("main-row 5 passes") << 5 << int(Qt::Key_5) << int(Qt::NoModifier) << "passed";
    QTest::newRow("Ctrl+1") << 2 << int(Qt::Key_1) << int(Qt::ControlModifier) << "play A";
    // A number beyond the last favourite starts nothing and opens the favourites menu instead.
    QTest::newRow("Ctrl+3 of two") << 2 << int(Qt::Key_3) << int(Qt::ControlModifier) << "menu 1. A|2. B";
    QTest::newRow("keypad 0") << 2 << int(Qt::Key_0) << int(Qt::KeypadModifier) << "menu 1. A|2. B";
    QTest::newRow("Shift+R passes") << 2 << int(Qt::Key_R) << int(Qt::ShiftModifier) << "passed";
    QTest::newRow("Ctrl+Shift+R: a random station") << 2 << int(Qt::Key_R)
                                                    << int(Qt::ControlModifier | Qt::ShiftModifier) << "random";
    // With the recent list emptied by init() the menu still opens, but has no entries: nothing
    // follows "menu " here.
    QTest::newRow("Ctrl+H: recently played") << 0 << int(Qt::Key_H) << int(Qt::ControlModifier) << "menu ";
}

// Sends one key to a window that only records its starts, then checks the outcome the row names
// and that the other outcomes did not happen.
void TestVantreloKeys::numberKeys()
{
    QFETCH(int, favorites);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    addFavorites(favorites);
    // Has to be in place before the key is sent, because it is what counts the menus and keeps
    // their requests.
    QT_EXT::ScopedMenuPicks picks;
    KeysWindow window;
    const bool taken = sendKey(&window, key, Qt::KeyboardModifiers(modifiers));
    // A key may leave its work queued. Running that work now makes the checks that something did
    // not happen mean something.
    QVERIFY(TestSupport::handleQueuedEvents(&window));
    if (expected.startsWith(QLatin1String("play "))) {
        QVERIFY(taken);
        // "play " and "menu " are both five characters long, so mid(5) leaves the station or the
        // entries.
        QTRY_COMPARE(window.started, QStringList{expected.mid(5)});
        QCOMPARE(picks.count(), 0);
    } else if (expected.startsWith(QLatin1String("menu "))) {
        QVERIFY(taken);
        QCOMPARE(picks.count(), 1);
        const QString entries = expected.mid(5);
        // Splitting an empty string gives a list with one empty string, not an empty list, so a
        // menu without entries needs its own case.
        QCOMPARE(menuTexts(picks.last()), entries.isEmpty() ? QStringList() : entries.split(QLatin1Char('|')));
        QVERIFY(window.started.isEmpty());
    } else if (expected == QLatin1String("random")) {
        // The station service is asked; its answer would play.
        QVERIFY(taken);
        QCOMPARE(window.streamStatus(), QStringLiteral("Getting random station..."));
        QCOMPARE(picks.count(), 0);
    } else {
        // Not taken, no start, no menu and no random-station message: the key was left wholly to
        // others.
        QVERIFY(!taken);
        QVERIFY(window.started.isEmpty());
        QCOMPARE(picks.count(), 0);
        QVERIFY(!window.streamStatus().contains(QStringLiteral("random")));
    }
}

// Opens three real streams and walks round them in both directions by keys.
void TestVantreloKeys::f2WrapsThreeStreams()
{
    KeysWindow window;
    window.play = true;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Shortcuts act only in the active window, and being shown does not by itself make the window
    // active.
    QApplication::setActiveWindow(&window);
    QVERIFY(window.initSoundSystem());
    QList<AppStream *> streams;
    for (int i = 1; i <= 3; ++i) {
        // The stations differ in id and name but share one address, so three streams open from a
        // single source. Each must be playing before the next starts, which makes S3 the current
        // one at the end.
        streams << startAndWaitPlaying(window, stationFor(QStringLiteral("s%1").arg(i), QStringLiteral("S%1").arg(i),
                                                          m_icy.url("/live")));
        QVERIFY(streams.last());
    }
    QCOMPARE(window.currentStream(), streams.at(2));
    // F2 (shortcut 1) steps on and wraps; Ctrl+F2 (the key table) back.
    const QList<QPair<int, int>> presses = {{Qt::NoModifier, 0}, {Qt::NoModifier, 1}, {Qt::ControlModifier, 0},
                                            {Qt::ControlModifier, 2}, {Qt::ControlModifier, 1}};
    // The second number is the index expected after the press. From index 2, F2 wraps to 0 and
    // goes on to 1; Ctrl+F2 then goes to 0, wraps back to 2 and ends at 1.
    for (const auto &press : presses) {
        QTest::keyClick(&window, Qt::Key_F2, Qt::KeyboardModifiers(press.first));
        QCOMPARE(window.currentStream(), streams.at(press.second));
    }
    // Ctrl+Right and Ctrl+Left go the same way.
    QTest::keyClick(&window, Qt::Key_Right, Qt::ControlModifier);
    // The loop ended at index 1, so right gives 2 and left returns to 1.
    QCOMPARE(window.currentStream(), streams.at(2));
    QTest::keyClick(&window, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(window.currentStream(), streams.at(1));
    window.stopAll(false, false);
}

// Walks through several keys in one window. The settings and favourites are laid down before the
// window is built, so it opens with them.
void TestVantreloKeys::panelEdgeBrowseAndEnter()
{
    // The Browse category removed by the user.
    m_settings->settings().SetTabsDisallowed(QStringLiteral("%1").arg(int(BrowserCategory::Browse)));
    m_settings->settings().SetShowMainPanelBottom(true);
    addFavorites(2);
    QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
    KeysWindow window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.slot_selectFavs();
    MainInfoPanel *panel = window.nowPlayingPanel();
    QVERIFY(panel);

    // Ctrl+T: the panel to the top, stored, "Top" ticked; again: back.
    const int bottomTop = panel->geometry().top();
    // y grows downwards, so a smaller top after the key means the panel has moved up.
    QVERIFY(sendKey(&window, Qt::Key_T, Qt::ControlModifier));
    QVERIFY(!m_settings->settings().GetShowMainPanelBottom());
    QVERIFY(panel->geometry().top() < bottomTop);
    auto *top = window.findChild<QAction *>(QStringLiteral("actionControlPanelTop"));
    auto *bottom = window.findChild<QAction *>(QStringLiteral("actionControlPanelBottom"));
    // The two menu entries must change together: one ticked and the other not.
    QVERIFY(top->isChecked() && !bottom->isChecked());
    QVERIFY(sendKey(&window, Qt::Key_T, Qt::ControlModifier));
    QVERIFY(m_settings->settings().GetShowMainPanelBottom());
    // The same position to the pixel, so switching there and back does not shift the layout.
    QCOMPARE(panel->geometry().top(), bottomTop);

    // No Browse panel: Ctrl+W is taken and shows nothing.
    const uint before = window.currentCategory();
    // Taken although there is nothing to show: the key does not travel on, and the category stays
    // as it was.
    QVERIFY(sendKey(&window, Qt::Key_W, Qt::ControlModifier));
    QCOMPARE(window.currentCategory(), before);
    QVERIFY(!window.browsePanel());

    // Enter is swallowed on Favorites only.
    window.showPanel(BrowserCategory::Favorites);
    QCOMPARE(window.currentCategory(), uint(BrowserCategory::Favorites));
    // The main Return key and the keypad's Enter are different key codes, so both are tried.
    QVERIFY(sendKey(&window, Qt::Key_Return, Qt::NoModifier));
    QVERIFY(sendKey(&window, Qt::Key_Enter, Qt::KeypadModifier));

    // Ctrl+Backspace: the filter box's text applied again, the list focused.
    TreeFavoritesFrame *favorites = window.favoritesPanel();
    // Loads both stations first, so that the drop to one row below can only come from the filter.
    favorites->reloadFavorites(true);
    auto *tree = qobject_cast<TreeStations *>(favorites->listTree());
    QVERIFY(tree && tree->stationsModel());
    QCOMPARE(tree->stationsModel()->rowCount(), 2);
    {
        // With signals blocked, setting the text does not filter by itself. The list still has two
        // rows until Ctrl+Backspace applies the text, which is what is being tested.
        const QSignalBlocker quiet(favorites->listFrame()->filterBox()->lineEdit());
        favorites->listFrame()->filterBox()->lineEdit()->setText(QStringLiteral("B"));
    }
    QVERIFY(sendKey(&window, Qt::Key_Backspace, Qt::ControlModifier));
    // Of A and B only B matches the text, so two rows become one.
    QCOMPARE(tree->stationsModel()->rowCount(), 1);
    QVERIFY(tree->hasFocus());
    window.showPanel(BrowserCategory::Music);
    QVERIFY(window.currentCategory() != uint(BrowserCategory::Favorites));
    // On another category the same key has to pass, or Enter would be lost to that panel.
    QVERIFY(!sendKey(&window, Qt::Key_Return, Qt::NoModifier));
}

// Each row gives the volume and mute before the key and the volume kept after it. F8 and F9 move
// by 5, with Ctrl by 1.
void TestVantreloKeys::volumeSteps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<int>("volume");
    // Mended: a step below 0 stops at 0 (it used to leave 3 as it was).
    QTest::newRow("F8 at 3") << 3 << int(Qt::Key_F8) << int(Qt::NoModifier) << false << 0;
    QTest::newRow("Ctrl+F8 at 3") << 3 << int(Qt::Key_F8) << int(Qt::ControlModifier) << false << 2;
    // F8 is both a configurable shortcut and a row of the key handler. Acting through both would
    // give 40, so 45 proves a single step.
    QTest::newRow("F8 at 50, once") << 50 << int(Qt::Key_F8) << int(Qt::NoModifier) << false << 45;
    // 98 + 5 would be 103, so the step ends at 100.
    QTest::newRow("F9 at 98") << 98 << int(Qt::Key_F9) << int(Qt::NoModifier) << false << 100;
    QTest::newRow("Ctrl+F9 at 50") << 50 << int(Qt::Key_F9) << int(Qt::ControlModifier) << false << 51;
    // While muted a step changes nothing: the kept volume stays 50 and the mute stays on.
    QTest::newRow("F8 muted") << 50 << int(Qt::Key_F8) << int(Qt::NoModifier) << true << 50;
    // Muting is separate from the volume, which is still 50 when sound comes back.
    QTest::newRow("F7 mutes") << 50 << int(Qt::Key_F7) << int(Qt::NoModifier) << false << 50;
    QTest::newRow("Ctrl+M mutes") << 50 << int(Qt::Key_M) << int(Qt::ControlModifier) << false << 50;
}

// Sets volume and mute, presses one key, and then reads the mute state before the volume, because
// the mute hides the volume.
void TestVantreloKeys::volumeSteps()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, muted);
    QFETCH(int, volume);
    KeysWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.initSoundSystem());
    window.setVolumeChanged(start, true);
    QCOMPARE(BASS::CBass::GetVolume(), start);
    // Only after the start volume has been checked, since a muted engine would report 0 there.
    BASS::CBass::SetGlobalMute(muted);
    // Through the window system's road: the configurable shortcuts (F7,
    // F8, F9) take their keys first, the rest reach the key handler.
    QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(TestSupport::handleQueuedEvents(&window));
    // These two keys toggle, so the state expected is the opposite of the row's; any other key
    // must leave it alone.
    const bool mutes = key == Qt::Key_F7 || key == Qt::Key_M;
    QCOMPARE(BASS::CBass::IsGlobalMuted(), mutes ? !muted : muted);
    // The engine reads 0 while muted: the volume kept shows once sound is on.
    if (BASS::CBass::IsGlobalMuted())
        BASS::CBass::SetGlobalMute(false);
    QCOMPARE(BASS::CBass::GetVolume(), volume);
}

// Moves a shortcut to another key and checks that the new key, the old key and the call by number
// each act exactly once.
void TestVantreloKeys::changedShortcutKeepsItsAction()
{
    // Shortcut 4 (volume down) on Alt+Down: that key lowers by 5.
    m_settings->settings().SetKeyboardShortcut(4, QStringLiteral("Alt+Down"));
    KeysWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.initSoundSystem());
    // The setting was written before the window was built, and its action already carries the new
    // key.
    QCOMPARE(window.keyboardShortcuts()->action(4)->shortcut(), QKeySequence(QStringLiteral("Alt+Down")));
    window.setVolumeChanged(50, true);
    QTest::keyClick(&window, Qt::Key_Down, Qt::AltModifier);
    // One step of 5 from 50.
    QCOMPARE(BASS::CBass::GetVolume(), 45);
    // F8 is no shortcut now: the key handler's row still lowers, once.
    QTest::keyClick(&window, Qt::Key_F8);
    // One more step from 45. Two would have given 35.
    QCOMPARE(BASS::CBass::GetVolume(), 40);
    // The keyboard help page's way in: a shortcut by its number.
    window.keyboardShortcutTriggered(5);
    // Number 5 is the step up, so 40 goes back to 45 without any key.
    QCOMPARE(BASS::CBass::GetVolume(), 45);
}

// Follows the slider rather than the engine, adding up wheel turns that are smaller than one step.
void TestVantreloKeys::ctrlWheelAddsUpPartSteps()
{
    KeysWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.initSoundSystem());
    auto *slider = window.findChild<QSlider *>(QStringLiteral("sldVolume"));
    QVERIFY(slider);
    window.setVolumeChanged(50, true);
    // Sends a wheel turn to the window itself and tells whether it was taken. Only the angle is
    // filled in; the pixel distance is left at zero.
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(4, 4), window.mapToGlobal(QPoint(4, 4)), QPoint(0, 0), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &event);
        return event.isAccepted();
    };
    // Qt counts 120 as one notch of a wheel, so 240 is two steps: 50 to 52.
    QVERIFY(wheel(240, Qt::ControlModifier));
    QCOMPARE(slider->value(), 52);
    // A touchpad's 15 at a time: eight of them make one step (mended).
    for (int i = 0; i < 7; ++i)
        wheel(15, Qt::ControlModifier);
    // Seven times 15 is 105, still short of 120. The part is kept, not dropped and not rounded up.
    QCOMPARE(slider->value(), 52);
    wheel(15, Qt::ControlModifier);
    // The eighth makes 120: one step, with nothing left over.
    QCOMPARE(slider->value(), 53);
    // As nothing was left over, a full notch back is exactly one step down.
    QVERIFY(wheel(-120, Qt::ControlModifier));
    QCOMPARE(slider->value(), 52);
    // Without Ctrl the window leaves the wheel alone.
    wheel(120, Qt::NoModifier);
    QCOMPARE(slider->value(), 52);
}

// The focused widget sees a key first. This checks which keys a tree and a text entry keep and
// which ones reach the window.
void TestVantreloKeys::focusedTreeHandsDigitsOn()
{
    addFavorites(5);
    KeysWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A child of the window's central widget, so keys the tree does not want can climb to the
    // window, and the window deletes it.
    auto *tree = new QTreeWidget(window.centralWidget());
    // The text begins with 5, so the tree's own type-ahead search can find it by that digit.
    auto *row = new QTreeWidgetItem(tree, {QStringLiteral("5 Live")});
    new QTreeWidgetItem(tree, {QStringLiteral("Alpha")});
    tree->show();
    tree->setFocus();
    QApplication::setActiveWindow(&window);
    // A typed main-row digit stays the tree's search.
    QTest::keyClick(tree, Qt::Key_5, Qt::NoModifier, 0);
    // The search has moved to the row, which shows that the tree and not the window used the
    // digit.
    QCOMPARE(tree->currentItem(), row);
    QVERIFY(TestSupport::handleQueuedEvents(&window));
    QVERIFY(window.started.isEmpty());
    // A keypad digit is the window's.
    tree->setCurrentItem(nullptr);
    // With no current row and a keypad 2, the second favourite, B, has to start.
    QTest::keyClick(tree, Qt::Key_2, Qt::KeypadModifier);
    QTRY_COMPARE(window.started, QStringList{QStringLiteral("B")});

    // F2 on an editable row opens its editor; on any other row it is the
    // next-stream shortcut as ever.
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // An editor opens on a key only when the tree allows that trigger and the row itself is
    // editable, so both are set.
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    tree->setCurrentItem(row);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    QTRY_VERIFY(tree->findChild<QLineEdit *>());
    // The editor has the focus now. Escape goes to it and closes it, so it does not get in the way
    // of the checks below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    // A text entry keeps what is typed, keypad digits too; Escape is its own.
    auto *entry = new QLineEdit(window.centralWidget());
    entry->show();
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_3, Qt::KeypadModifier);
    QTest::keyClick(entry, Qt::Key_F);
    // Both characters arrived, the keypad's 3 among them.
    QCOMPARE(entry->text(), QStringLiteral("3f"));
    QVERIFY(TestSupport::handleQueuedEvents(&window));
    // Still only the B from before: the keypad 3 typed into the entry did not start the third
    // favourite as well.
    QCOMPARE(window.started, QStringList{QStringLiteral("B")});
}

// The volume, mute and menu columns are what is expected after the press. A current of -1 means
// that the row opens no streams, which saves it the wait for three starts.
void TestVantreloKeys::hotKeyIds_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("muted");
    // With three open stations (the third current): the one current after.
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("menus");
    QTest::newRow("100 mute") << 100 << 50 << 50 << true << -1 << 0;
    // The third of three is current, so next goes round to index 0.
    QTest::newRow("101 next stream, wraps") << 101 << 50 << 50 << false << 0 << 0;
    QTest::newRow("102 up at 98") << 102 << 98 << 100 << false << -1 << 0;
    QTest::newRow("103 down at 3 (mended)") << 103 << 3 << 0 << false << -1 << 0;
    // From index 2 back to index 1.
    QTest::newRow("104 previous stream") << 104 << 50 << 50 << false << 1 << 0;
    QTest::newRow("106 stations menu") << 106 << 50 << 50 << false << -1 << 1;
    // Without an X11 display the monitor cannot be switched: said.
    QTest::newRow("107 monitor off") << 107 << 50 << 50 << false << -1 << 0;
    QTest::newRow("108 monitor on") << 108 << 50 << 50 << false << -1 << 0;
    // An id outside the table must change nothing, even when its key is registered and pressed.
    QTest::newRow("109 is no hot key") << 109 << 50 << 50 << false << -1 << 0;
}

// Runs one hot key id from key press to effect and checks all the outcomes in every row, so an id
// that does too much is noticed too.
void TestVantreloKeys::hotKeyIds()
{
    QFETCH(int, id);
    QFETCH(int, start);
    QFETCH(int, volume);
    QFETCH(bool, muted);
    QFETCH(int, current);
    QFETCH(int, menus);
    QT_EXT::ScopedMenuPicks picks;
    KeysWindow window;
    window.play = true;
    QVERIFY(window.initSoundSystem());
    QList<AppStream *> streams;
    if (current >= 0) {
        for (int i = 1; i <= 3; ++i) {
            streams << startAndWaitPlaying(window, stationFor(QStringLiteral("s%1").arg(i), QStringLiteral("S%1").arg(i),
                                                              m_icy.url("/live")));
            QVERIFY(streams.last());
        }
        QCOMPARE(window.currentStream(), streams.at(2));
    }
    // Set after the streams have started, so that nothing in their start can disturb the volume
    // the row begins with.
    window.setVolumeChanged(start, true);
    // Any id of the table answers once registered for the window.
    PlatformDesktop::GlobalHotkeys *keys = PlatformDesktop::GlobalHotkeys::instance();
    // The same key serves for every row. Only the id tells the window what to do.
    QVERIFY(keys->registerHotkey(window.winId(), id, PlatformDesktop::GlobalHotkeys::Win, 'K'));
    QVERIFY(keys->simulatePress(PlatformDesktop::GlobalHotkeys::Win, 'K'));
    // Taken back before the checks, because a failed check leaves the function at once and the
    // registration belongs to an object that outlives this window.
    keys->unregisterHotkey(window.winId(), id);
    QVERIFY(TestSupport::handleQueuedEvents(&window));
    // Mute is read first and then lifted, because the volume reads 0 as long as it is on.
    QCOMPARE(BASS::CBass::IsGlobalMuted(), muted);
    if (muted)
        BASS::CBass::SetGlobalMute(false);
    QCOMPARE(BASS::CBass::GetVolume(), volume);
    QCOMPARE(picks.count(), menus);
    // Compared as a yes or no: the two monitor rows must leave a message and the other rows must
    // not.
    QCOMPARE(window.statusBar()->currentMessage().contains(QStringLiteral("monitor")), id == 107 || id == 108);
    if (current >= 0) {
        QCOMPARE(window.currentStream(), streams.at(current));
        window.stopAll(false, false);
    }
}

// First one key is refused, then both. Each time the status bar must name the refused keys, and
// the list must hold only those that were granted.
void TestVantreloKeys::refusedHotKeyIsSaid()
{
    // Win+S taken by another window before the program asks for it.
    QWidget other;
    PlatformDesktop::GlobalHotkeys *keys = PlatformDesktop::GlobalHotkeys::instance();
    QVERIFY(keys->registerHotkey(other.winId(), 7, PlatformDesktop::GlobalHotkeys::Win, 'S'));
    KeysWindow window;
    window.registerHotKeys();
    // The other window's claim ends here, before the first check that could leave the function
    // early.
    keys->unregisterHotkey(other.winId(), 7);
    // One refused key does not keep the other from being registered.
    QCOMPARE(window.registeredHotKeys(), QList<int>{Vantrelo::StreamHotkeyId});
    const QString said = window.statusBar()->currentMessage();
    QVERIFY2(said.contains(QStringLiteral("Win+S")) && said.contains(QStringLiteral("not available")), qPrintable(said));
    // Empties the list, so that an empty list after the second attempt comes from the refusals.
    window.unregisterHotKeys();

    // A desktop without key grabs (Wayland, or no X11 at all) refuses both,
    // and says why.
    keys->setTestMode(false);
    window.registerHotKeys();
    // Back on before any check, because a failure would otherwise leave the later tests without
    // test mode.
    keys->setTestMode(true);
    QVERIFY(window.registeredHotKeys().isEmpty());
    const QString both = window.statusBar()->currentMessage();
    QVERIFY2(both.contains(QStringLiteral("X11 display")) && both.contains(QStringLiteral("Win+S"))
                 && both.contains(QStringLiteral("Win+Z")),
             qPrintable(both));
}

// Plays a station and then a file in the same window, as the keys differ: a station is stopped and
// started anew, a file is paused and resumed.
void TestVantreloKeys::spaceAndMediaKeysOnAFileAndAStation()
{
    KeysWindow window;
    window.play = true;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    QVERIFY(window.initSoundSystem());

    // A station: Space does nothing; Stop stops, Stop again starts nothing;
    // Play (XF86AudioPlay, most keyboards' one play/pause key) starts, and
    // again stops, and once more starts.
    AppStream *station = startAndWaitPlaying(
        window, stationFor(QStringLiteral("live"), QStringLiteral("Loopback FM"), m_icy.url("/live")));
    QVERIFY(station);
    QTest::keyClick(&window, Qt::Key_Space);
    QVERIFY(TestSupport::handleQueuedEvents(&window));
    QVERIFY(station->IsPlaying());
    // The count to measure from, taken after the first start. Each new start of the station adds
    // one.
    const int starts = window.started.size();
    QVERIFY(sendKey(&window, Qt::Key_MediaStop, Qt::NoModifier));
    QTRY_VERIFY(!window.isPlaying());
    QVERIFY(sendKey(&window, Qt::Key_MediaStop, Qt::NoModifier));
    QVERIFY(TestSupport::handleQueuedEvents(&window));
    // A second Stop is taken but adds no start.
    QCOMPARE(window.started.size(), starts);
    QVERIFY(sendKey(&window, Qt::Key_MediaPlay, Qt::NoModifier));
    QTRY_VERIFY_WITH_TIMEOUT(window.isPlaying(), 15000);
    QCOMPARE(window.started.size(), starts + 1);
    QVERIFY(sendKey(&window, Qt::Key_MediaPlay, Qt::NoModifier));
    QTRY_VERIFY(!window.isPlaying());
    QVERIFY(sendKey(&window, Qt::Key_MediaPlay, Qt::NoModifier));
    QTRY_VERIFY_WITH_TIMEOUT(window.isPlaying(), 15000);
    // Play was pressed three times and added two starts, as the press in between was the one that
    // stopped.
    QCOMPARE(window.started.size(), starts + 2);
    // Volume keys go the F8 and F9 rows' way.
    window.setVolumeChanged(50, true);
    // One step of 5 down and the same step up again: 50, 45, 50.
    QVERIFY(sendKey(&window, Qt::Key_VolumeDown, Qt::NoModifier));
    QCOMPARE(BASS::CBass::GetVolume(), 45);
    QVERIFY(sendKey(&window, Qt::Key_VolumeUp, Qt::NoModifier));
    QCOMPARE(BASS::CBass::GetVolume(), 50);
    // The station is closed first, so that the current stream waited for below can be the file's.
    window.stopAll(false, false);
    QTRY_VERIFY(!window.isPlaying());

    // A file: Space pauses and resumes it, as play/pause does.
    QVERIFY(window.playFilePath(m_file));
    // The file opens in its own time and there may be no current stream at first, so that is asked
    // before anything is called on it.
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isFileStream()
                                 && window.currentStream()->IsPlaying(),
                             10000);
    AppStream *file = window.currentStream();
    QTest::keyClick(&window, Qt::Key_Space);
    QTRY_VERIFY(file->IsPaused());
    QTest::keyClick(&window, Qt::Key_Space);
    QTRY_VERIFY(file->IsPlaying());
    QVERIFY(sendKey(&window, Qt::Key_MediaTogglePlayPause, Qt::NoModifier));
    QTRY_VERIFY(file->IsPaused());
    // On a paused file the plain Play key resumes the same stream; it does not open a new one.
    QVERIFY(sendKey(&window, Qt::Key_MediaPlay, Qt::NoModifier));
    QTRY_VERIFY(file->IsPlaying());
    // A key no row has is passed on.
    QVERIFY(!sendKey(&window, Qt::Key_LaunchMail, Qt::NoModifier));
    // Stops playback before the window goes out of scope.
    window.stopAll(false, false);
}

// A message is name, genre, location and logo, then one or more stream addresses, with "|" between
// them. Rows that must not start leave the other columns empty, because they are not compared.
void TestVantreloKeys::stationMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("streams");
    // Mended: "UK" is no US state code, so it is the country.
    QTest::newRow("London, UK") << "Jazz FM|Jazz|London, UK|http://l.example/logo.png|http://h/a|http://h/b" << true
                                << "Jazz FM" << "London" << "UK" << "" << QStringList{"http://h/a", "http://h/b"};
    // A two-letter state stands for its country as well: "TX" gives the state TX and the country
    // USA.
    QTest::newRow("a US state code") << "Rock|Rock|Austin, TX||http://h/a" << true << "Rock" << "Austin" << "USA"
                                     << "TX" << QStringList{"http://h/a"};
    // "No Name" becomes an empty name, and a location of a single part is taken as the country,
    // not the city.
    QTest::newRow("No Name, Berlin") << "No Name||Berlin||http://h/a" << true << "" << "" << "Berlin" << ""
                                     << QStringList{"http://h/a"};
    // Mended: of three parts, the one the countries file knows is the country.
    QTest::newRow("Austin, Texas, USA") << "K|Jazz|Austin, Texas, USA||http://h/a" << true << "K" << "Austin"
                                        << "USA" << "Texas" << QStringList{"http://h/a"};
    // The known country is found in the middle here, so the remaining part, Ontario, becomes the
    // state.
    QTest::newRow("three parts, country second") << "K|Jazz|Toronto, Canada, Ontario||http://h/a" << true << "K"
                                                 << "Toronto" << "Canada" << "Ontario" << QStringList{"http://h/a"};
    // Mended: a "|" in a field no longer shifts the fields after it.
    QTest::newRow("escaped bar") << "A%7CB|Pop|Paris, France||http://h/a%7C1" << true << "A|B" << "Paris"
                                 << "France" << "" << QStringList{"http://h/a|1"};
    // A percent sign is itself written as %25, so a name can hold one without starting an escape.
    QTest::newRow("percent") << "100%25 Hits|Pop|Rome, Italy||http://h/a" << true << "100% Hits" << "Rome"
                             << "Italy" << "" << QStringList{"http://h/a"};
    // Decoding happens once: %257C becomes %7C and stays so. A second pass would turn it into a
    // bar.
    QTest::newRow("escaped escape") << "%257C|Pop|Rome, Italy||http://h/a" << true << "%7C" << "Rome" << "Italy"
                                    << "" << QStringList{"http://h/a"};
    // With four fields the address stands where the logo belongs and no stream is left, so the
    // message is refused.
    QTest::newRow("four fields") << "Jazz|Jazz|London, UK|http://h/a" << false << "" << "" << "" << ""
                                 << QStringList();
    // A file address is not taken as a stream. It was the only one, so nothing starts.
    QTest::newRow("hostile address only") << "Evil|x|y||file:///etc/passwd" << false << "" << "" << "" << ""
                                          << QStringList();
    // One unsuitable address does not spoil the message: it is left out and the http one remains.
    QTest::newRow("hostile address dropped") << "Mix|x|Oslo, Norway||javascript:alert(1)|http://h/a" << true << "Mix"
                                             << "Oslo" << "Norway" << "" << QStringList{"http://h/a"};
    // Well formed apart from its length: 70 * 1024 characters in the genre alone are enough to
    // have it refused.
    QTest::newRow("70 KiB") << QStringLiteral("Big|%1|Oslo||http://h/a").arg(QString(70 * 1024, QLatin1Char('x')))
                            << false << "" << "" << "" << "" << QStringList();
}

// Hands the text straight to the window, with play off, so no sound is needed and the preset built
// from it can be examined.
void TestVantreloKeys::stationMessages()
{
    QFETCH(QString, text);
    QFETCH(bool, started);
    QFETCH(QString, name);
    QFETCH(QString, city);
    QFETCH(QString, country);
    QFETCH(QString, state);
    QFETCH(QStringList, streams);
    KeysWindow window;
    // True although the recording window returned no stream: the answer tells that the message was
    // accepted, not that sound came.
    QCOMPARE(window.playStationMessage(text), started);
    QCOMPARE(window.started.size(), started ? 1 : 0);
    // Without a start lastPreset is still empty and there is nothing to compare.
    if (!started)
        return;
    const Preset &preset = window.lastPreset;
    QCOMPARE(preset.stationName(), name);
    QCOMPARE(preset.city(), city);
    QCOMPARE(preset.country(), country);
    QCOMPARE(preset.countryState(), state);
    QStringList urls;
    for (const PresetStreamPtr &stream : preset.streams())
        urls << stream->url();
    QCOMPARE(urls, streams);
    // The order of the message is kept, and the first address is the one to be played.
    QCOMPARE(preset.currentUrl(), streams.first());
}

// The whole road of a station message: encoded, sent through the local endpoint, decoded by the
// window and really played.
void TestVantreloKeys::stationByTheEndpointPlays()
{
    KeysWindow window;
    window.play = true;
    QVERIFY(window.initSoundSystem());
    QVERIFY(window.stationEndpoint() && window.stationEndpoint()->isListening());
    QT_EXT::StationText::Station station;
    // The bar in the name is also the separator between fields, so the name comes through whole
    // only if encoding and decoding agree.
    station.name = QStringLiteral("Loopback | FM");
    station.genre = QStringLiteral("Test");
    station.location = QStringLiteral("London, UK");
    station.streamUrls = QStringList{m_icy.url("/live")};
    // The sender uses a name of its own, so it does not collide with the endpoint it writes to.
    QT_EXT::IPCSocket sender(nullptr, QStringLiteral("tst-keys-sender"));
    QVERIFY(sender.sendCommand(Vantrelo::StationCommand, QT_EXT::StationText::encode(station),
                               QString::fromLatin1(Vantrelo::StationEndpointName)));
    // The message is read by the window's event loop, so the start comes some time after
    // sendCommand() has returned.
    QTRY_COMPARE_WITH_TIMEOUT(window.started, QStringList{QStringLiteral("Loopback | FM")}, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->GetPlayState()
                                 == AppStream::PlayStatePlaying,
                             15000);
    window.stopAll(false, false);
}

// Plays the part of a desktop: it controls the window only over the bus and listens to what the
// window announces there. The steps build on one another, since each needs the stream left by the
// one before.
void TestVantreloKeys::mediaControlsOnAPrivateBus()
{
    Preset live = stationFor(QStringLiteral("live"), QStringLiteral("Loopback FM"), m_icy.url("/live"));
    live.setPlayed(1);
    Vantrelo::favoriteStations()->add(live);
    // The id given to the favourite above. PlayPause on an idle player finds the station by it.
    m_settings->settings().SetLastPlayedStation(QStringLiteral("live"));
    // The fixture keeps the suites off any bus; this window's desktop has one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toLatin1());
    // Built after the bus address has been set, because the window puts itself on the bus the
    // address names.
    KeysWindow window;
    window.play = true;
    QVERIFY(window.initSoundSystem());
    PlatformDesktop::MprisService *service = window.mediaPlayerService();
    // The message copes with a missing service too, so the failure is reported instead of crashing
    // the test.
    QVERIFY2(service && service->isRegistered(), qPrintable(service ? service->errorText() : QString()));
    QCOMPARE(service->registeredName(), QStringLiteral("org.mpris.MediaPlayer2.ondavia"));

    // A connection of its own, so calls and signals really cross the bus as they would between two
    // programs.
    QDBusConnection desktop = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("tst-keys-desktop"));
    QVERIFY(desktop.isConnected());
    const QString name = service->registeredName();
    const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
    PropertiesWatcher watcher;
    // Connected before the first call, so that no change from the start of playing is missed.
    QVERIFY(desktop.connect(name, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                            QStringLiteral("PropertiesChanged"), &watcher,
                            SLOT(changed(QString, QVariantMap, QStringList))));
    // The player answers in this same thread. A blocking call would stop the event loop that has
    // to answer it, so the call is sent off and the loop runs until the reply is there. After 5
    // seconds an invalid message is returned, which fails the check that uses it.
    auto call = [&](const QString &interfaceName, const QString &method, const QVariantList &arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(name, path, interfaceName, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = desktop.asyncCall(message);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 5000))
            return QDBusMessage();
        return pending.reply();
    };
    const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

    // PlayPause with nothing playing plays the last played station.
    QCOMPARE(call(player, QStringLiteral("PlayPause"), {}).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(window.isPlaying(), 15000);
    QTRY_VERIFY(watcher.values(QStringLiteral("PlaybackStatus")).contains(QStringLiteral("Playing")));
    const QDBusMessage status =
        call(properties, QStringLiteral("Get"), {player, QStringLiteral("PlaybackStatus")});
    // Get wraps its value in a D-Bus variant, which has to be opened first. value(0) gives an
    // empty value if the call failed, so the comparison fails rather than reading past the list.
    QCOMPARE(status.arguments().value(0).value<QDBusVariant>().variant().toString(), QStringLiteral("Playing"));

    // The titles follow the station's, each announced.
    auto shownTitles = [&] {
        // Announcements without a title are dropped and repeated ones counted once, so the size is
        // the number of different titles seen.
        QStringList seen = watcher.values(QStringLiteral("Metadata"));
        seen.removeAll(QString());
        seen.removeDuplicates();
        return seen;
    };
    // Two different titles can only come from a change on the running station; the wait is long
    // enough for the stream to reach it.
    QTRY_VERIFY_WITH_TIMEOUT(shownTitles().size() >= 2, 20000);
    const QStringList titles = watcher.values(QStringLiteral("Metadata"));
    QVERIFY2(titles.contains(QStringLiteral("First Song")) || titles.contains(QStringLiteral("Second Song")),
             qPrintable(titles.join(QLatin1Char(','))));

    // Volume 0.5 is the window's 50.
    call(properties, QStringLiteral("Set"),
         {player, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.5))});
    QTRY_COMPARE(BASS::CBass::GetVolume(), 50);

    // Metadata names the stream's address and a picture the desktop can read.
    auto metadata = [&] {
        // Asks anew on each call, so the wait below sees fresh data. The map comes packed in a
        // variant and must be unpacked from both layers.
        const QDBusMessage reply = call(properties, QStringLiteral("Get"), {player, QStringLiteral("Metadata")});
        return qdbus_cast<QVariantMap>(reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>());
    };
    // The picture may be added after the playing has begun, so it is waited for.
    QTRY_VERIFY(!metadata().value(QStringLiteral("mpris:artUrl")).toString().isEmpty());
    QVariantMap data = metadata();
    QCOMPARE(data.value(QStringLiteral("xesam:url")).toString(), m_icy.url("/live"));
    const QUrl art(data.value(QStringLiteral("mpris:artUrl")).toString());
    QVERIFY2(art.isLocalFile() && QFileInfo(art.toLocalFile()).isFile(), qPrintable(art.toString()));
    // Loading it proves that the file is a real picture and not just a name that exists.
    QVERIFY(!QImage(art.toLocalFile()).isNull());

    // Play while playing keeps it: the desktop's Play only starts.
    const int starts = window.started.size();
    call(player, QStringLiteral("Play"), {});
    QVERIFY(TestSupport::handleQueuedEvents(&window));
    // Play had its chance to act in the queued events; an unchanged count means the station was
    // not started again.
    QCOMPARE(window.started.size(), starts);
    QVERIFY(window.isPlaying());

    // What OpenUri takes, and a playlist file handed over by a real client
    // (dbus-send) as a file:// address plays as a second stream; Next and
    // Previous then go between the two, as CanGoNext and CanGoPrevious say.
    const QDBusMessage schemes = call(properties, QStringLiteral("Get"),
                                      {QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("SupportedUriSchemes")});
    const QStringList schemeList = schemes.arguments().value(0).value<QDBusVariant>().variant().toStringList();
    for (const char *scheme : {"http", "https", "file"})
        QVERIFY2(schemeList.contains(QLatin1String(scheme)), qPrintable(schemeList.join(',')));
    const QDBusMessage types = call(properties, QStringLiteral("Get"),
                                    {QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("SupportedMimeTypes")});
    QVERIFY(types.arguments().value(0).value<QDBusVariant>().variant().toStringList().contains(
        QStringLiteral("audio/x-scpls")));
    m_settings->settings().SetMultipleStreams(true);
    QTemporaryDir folder;
    QFile playlist(folder.filePath(QStringLiteral("second.pls")));
    QVERIFY(playlist.open(QIODevice::WriteOnly));
    // The query makes this address differ from the one already playing, so it can be told apart
    // from the open station, while the same server answers it.
    playlist.write("[playlist]\nFile1=" + m_icy.url("/live").toUtf8() + "?second\nNumberOfEntries=1\n");
    // Closing writes the text out before another reader opens the file.
    playlist.close();
    AppStream *first = window.currentStream();
    const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (dbusSend.isEmpty())
        ONDAVIA_MISSING("dbus-send calls the player as a desktop's client does");
    QProcess client;
    client.start(dbusSend, {QStringLiteral("--bus=") + m_bus->address(), QStringLiteral("--print-reply"),
                            QStringLiteral("--dest=") + name, path, player + QStringLiteral(".OpenUri"),
                            QStringLiteral("string:") + QUrl::fromLocalFile(playlist.fileName()).toString()});
    // Waits with the event loop running, because the client waits for a reply that only this
    // process can give.
    QVERIFY(QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 10000));
    QCOMPARE(client.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() != first && window.currentStream()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             15000);
    AppStream *second = window.currentStream();
    // The latest announcement counts: with two streams open there is now one to go to.
    QTRY_VERIFY(watcher.values(QStringLiteral("CanGoNext")).endsWith(QStringLiteral("true")));
    const QDBusMessage previous = call(properties, QStringLiteral("Get"), {player, QStringLiteral("CanGoPrevious")});
    QVERIFY(previous.arguments().value(0).value<QDBusVariant>().variant().toBool());
    call(player, QStringLiteral("Next"), {});
    // The second stream is the last, so Next goes round to the first, and Previous from there goes
    // round to the second.
    QTRY_COMPARE(window.currentStream(), first);
    call(player, QStringLiteral("Previous"), {});
    QTRY_COMPARE(window.currentStream(), second);

    // Stop stops.
    window.stopAll(false, false);
    QTRY_VERIFY(!window.isPlaying());
    // The stop must be announced as well, and as the last state, with no "Playing" after it.
    QTRY_VERIFY(watcher.values(QStringLiteral("PlaybackStatus")).endsWith(QStringLiteral("Stopped")));
    // A named connection stays open in Qt until it is closed by its name; the local variable going
    // away does not do that.
    QDBusConnection::disconnectFromBus(QStringLiteral("tst-keys-desktop"));
}

// Creates the QApplication the windows need and runs the slots. The .moc file included after it is
// required because the classes with Q_OBJECT are declared in a source file and not in a header.
QTEST_MAIN(TestVantreloKeys)
#include "tst_vantrelokeys.moc"

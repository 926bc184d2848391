// The tray icon and its menu, the pop-up menu of the open streams and the
// window's way back from the tray, on the X server of xvfb-run with trayer
// as the notification area: the icon's look for each kind and recording
// state, the tool tip, rebuilds that leave one set of actions, the icon's
// menu opened with a right click (its mute entry follows the playing
// stream), the notice without a notification area, the restore rules of a
// second start, and the real program's second copy ("/scheduled" or plain)
// sending its message to this process as to a running copy.
#include "fakeappstream.h"
#include "core/programobjects.h"
#include "presets/favoritesindex.h"
#include "presets/favoritestations.h"
#include "fakehttpserver.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "qtlocalpeer.h"
#include "qtsingleapplication.h"
#include "requirements.h"
#include "widgets/minipanel.h"
#include "widgets/popupinfo.h"
#include "widgets/taskbarwinapp.h"
#include "trayhost.h"
#include "widgets/traymenu.h"
#include "windowclosebox.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using TestSupport::TrayHost;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {

// The window over stream objects the test opens, closes and records with.
class TrayWindow : public Vantrelo
{
public:
    // The mini player reaches the window through its interface, as in the
    // program.
    TrayWindow() : Vantrelo(std::make_unique<FakeStreamManager>(), nullptr) { setMainWindowApi(this); }
    ~TrayWindow() override { setMainWindowApi(nullptr); }

    FakeAppStream *addStream(const QString &name, bool open)
    {
        auto *stream = static_cast<FakeAppStream *>(streamManager().createStream(QString()));
        stream->setName(name);
        stream->setOpen(open);
        return stream;
    }
    void makeCurrent(AppStream *stream) { streamManager().setCurrentStream(stream); }
};

// The window shown as at start, its icon in the notification area.
bool shownWithTrayIcon(Vantrelo &window)
{
    window.resize(900, 600);
    window.showAtStart(false);
    return QTest::qWaitForWindowExposed(&window) && window.trayIcon() && window.trayIcon()->isVisible();
}

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resourceImage(const QString &file)
{
    return iconImage(QIcon(QStringLiteral(":/Vantrelo/Resources/") + file));
}

QStringList checkedTexts(const QMenu *menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (QAction *action : menu->actions()) {
        if (action->isChecked())
            texts << action->text().remove(QLatin1Char('&'));
    }
    return texts;
}

// The entries of a menu shown through the menu runner: text and bold.
struct ShownEntry
{
    QString text;
    bool bold = false;
    bool separator = false;
};

// Shows each menu to the function and takes the entry it returns (by
// position among the entries, -1 for none); records what was shown.
class MenuWatch
{
public:
    explicit MenuWatch(std::function<int(const QList<QAction *> &)> choose) : m_choose(std::move(choose))
    {
        m_previous = QT_EXT::setMenuExecHook([this](const QT_EXT::MenuRequest &request) -> QAction * {
            const QList<QAction *> actions = request.menu->actions();
            shown.clear();
            for (QAction *action : actions)
                shown.append({action->text(), action->font().bold(), action->isSeparator()});
            ++menus;
            const int index = m_choose(actions);
            QAction *chosen = index >= 0 && index < actions.size() ? actions.at(index) : nullptr;
            if (chosen)
                chosen->trigger();
            return chosen;
        });
    }
    ~MenuWatch() { QT_EXT::setMenuExecHook(m_previous); }

    QList<ShownEntry> shown;
    int menus = 0;

private:
    std::function<int(const QList<QAction *> &)> m_choose;
    QT_EXT::MenuExecHook m_previous;
};

QString programPath()
{
    return QStringLiteral(ONDAVIA_PROGRAM_PATH);
}

} // namespace

class TestVantreloTray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void withoutANotificationAreaTheUserIsToldOncePerProfile();
    void minimizeToTrayWithoutANotificationAreaGoesToTheTaskBar();
    void iconFollowsTheKindAndTheRecording_data();
    void iconFollowsTheKindAndTheRecording();
    void choosingALookFromTheTrayMenuShowsItAtOnce();
    void toolTipNamesStationAndSong_data();
    void toolTipNamesStationAndSong();
    void rebuildsLeaveOneSetOfActions();
    void secondStartMessage_data();
    void secondStartMessage();
    void openStreamsMenuListsTheStreams();
    void openStreamsMenuWithoutStreams();
    void openStreamsMenuDismissedChangesNothing();
    void streamClosedWhileTheMenuIsOpenIsNotChosen();
    void noticeClickMakesItsStreamCurrent();
    void selectLaterStreamHandsBack_data();
    void selectLaterStreamHandsBack();
    void iconActivationRestoresOnClicksOnly_data();
    void iconActivationRestoresOnClicksOnly();
    void minimizeToSystemTrayTogglesTheIcon();
    void displayOptionsToggleTheirSettings_data();
    void displayOptionsToggleTheirSettings();
    void minimiseToTrayAndSecondCopies();
    void restoreWithTheMiniPlayer_data();
    void restoreWithTheMiniPlayer();
    void restoreRefreshesTheTaskbarButtons();
    void minimisingGoesToTheTray_data();
    void minimisingGoesToTheTray();
    void miniPlayerCloseBoxAfterATrayRestore();
    void rightClickOnTheIconShowsTheMuteEntryWhilePlaying();
    void favouriteEntriesOfASearchedStation();
    void entriesThatCannotActAreDisabled();
    void aNewerVersionAtStartUpIsANotice();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<TrayHost> m_host;
    FakeIcyServer m_icy;
    bool m_haveAudio = false;
};

void TestVantreloTray::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    if (!TrayHost::installed())
        ONDAVIA_MISSING("the trayer program gives the X server a notification area");
    const QByteArray audio = prepareWindowPlaying();
    m_haveAudio = !audio.isEmpty();
    if (m_haveAudio) {
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", threeTitleStation(audio, 64000));
    }
}

void TestVantreloTray::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetMultipleStreams(true);
    m_host = std::make_unique<TrayHost>();
    // The first tests ask for no notification area.
    const QByteArray test = QTest::currentTestFunction();
    if (test != "withoutANotificationAreaTheUserIsToldOncePerProfile"
        && test != "minimizeToTrayWithoutANotificationAreaGoesToTheTaskBar")
        QVERIFY(m_host->start());
}

void TestVantreloTray::cleanup()
{
    m_host.reset();
    m_settings.reset();
}

void TestVantreloTray::withoutANotificationAreaTheUserIsToldOncePerProfile()
{
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QT_EXT::ScopedMessageBoxAnswers boxes;
    {
        TrayWindow window;
        // The window shows as the program shows it at start: the notice comes.
        window.showAtStart(false);
        QVERIFY(QTest::qWaitFor([&] { return boxes.count() >= 1; }, 5000));
        // It says what is missing, and blames no operating system.
        QCOMPARE(boxes.last().text, QStringLiteral("The desktop shows no notification area: the tray icon appears "
                                                   "once one runs, and until then \"Minimize to tray\" minimizes "
                                                   "the window to the task bar"));
        // Waiting for a notification area, shown in none.
        QVERIFY(window.trayIcon()->geometry().isEmpty());
        // A rebuild of the tray says nothing more; the window works on.
        window.createTray();
        QVERIFY(window.trayMenu());
    }
    // The next start on the same settings: no box. Its start-up's own
    // notice is the marker that the tray's would have come by now.
    {
        TrayWindow window;
        window.showAtStart(false);
        QTimer::singleShot(0, &window, [] { QT_EXT::msgInformation(QStringLiteral("marker")); });
        QVERIFY(QTest::qWaitFor([&] { return boxes.count() >= 2; }, 5000));
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, QStringLiteral("marker"));
    }
    QVERIFY(m_settings->settings().GetTrayNoticeShown());
}

void TestVantreloTray::minimizeToTrayWithoutANotificationAreaGoesToTheTaskBar()
{
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    // The notice was given in an earlier run.
    m_settings->settings().SetTrayNoticeShown(true);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    {
        ProgramWindow window;
        window.resize(900, 600);
        window.showAtStart(false);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Waiting for a notification area, shown in none.
        QVERIFY(window.trayIcon()->geometry().isEmpty());
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // File -> "Minimize to tray" by its key: the window goes to the task
        // bar, from where the user takes it back.
        QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("--window"),
                              QString::number(window.winId()), QStringLiteral("ctrl+a")}));
        QVERIFY(QTest::qWaitFor([&] { return window.isMinimized(); }, 5000));
        QVERIFY(!window.isHidden());
    }
    // A scheduled start that hides the window does the same without a tray.
    m_settings->settings().SetHideMainWindowScheduled(true);
    ProgramWindow scheduled;
    QVERIFY(scheduled.showAtStart(true));
    QVERIFY(scheduled.isMinimized());
    QVERIFY(!scheduled.isHidden());
    QCOMPARE(boxes.count(), 0);
}

void TestVantreloTray::iconFollowsTheKindAndTheRecording_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("checked");
    const QStringList none;
    QTest::newRow("0 normal") << 0 << false << "Application.ico" << none;
    QTest::newRow("0 recording") << 0 << true << "TrayIcon1_Rec.ico" << none;
    QTest::newRow("1 normal") << 1 << false << "Application.ico" << QStringList{"Icon1"};
    QTest::newRow("1 recording") << 1 << true << "TrayIcon1_Rec.ico" << QStringList{"Icon1"};
    QTest::newRow("2 normal") << 2 << false << "Speaker.ico" << QStringList{"Icon2"};
    QTest::newRow("2 recording") << 2 << true << "Speaker_rec.png" << QStringList{"Icon2"};
    QTest::newRow("3 normal") << 3 << false << "Vantrelo.ico" << QStringList{"Icon3"};
    QTest::newRow("3 recording") << 3 << true << "Vantrelo_rec.png" << QStringList{"Icon3"};
    QTest::newRow("4 normal") << 4 << false << "TrayIcon1.ico" << QStringList{"Icon4"};
    QTest::newRow("4 recording") << 4 << true << "TrayIcon1_Rec.ico" << QStringList{"Icon4"};
    QTest::newRow("7 normal") << 7 << false << "Application.ico" << none;
    QTest::newRow("7 recording") << 7 << true << "TrayIcon1_Rec.ico" << none;
}

void TestVantreloTray::iconFollowsTheKindAndTheRecording()
{
    QFETCH(int, kind);
    QFETCH(bool, recording);
    QFETCH(QString, file);
    QFETCH(QStringList, checked);
    m_settings->settings().SetTrayIconID(kind);
    TrayWindow window;
    QVERIFY(window.trayIcon());
    QVERIFY(window.trayIcon()->isVisible());
    FakeAppStream *stream = window.addStream(QStringLiteral("Loopback FM"), true);
    stream->setRecording(recording);
    window.makeCurrent(stream);
    // Recording starts or stops: the controls and the icon follow.
    window.updateRecordControls(stream);
    QCOMPARE(iconImage(window.trayIcon()->icon()), resourceImage(file));
    QCOMPARE(checkedTexts(window.chooseTrayIconMenu()), checked);
}

void TestVantreloTray::choosingALookFromTheTrayMenuShowsItAtOnce()
{
    TrayWindow window;
    FakeAppStream *stream = window.addStream(QStringLiteral("Loopback FM"), true);
    stream->setRecording(true);
    window.makeCurrent(stream);
    window.updateRecordControls(stream);
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({QStringLiteral("Choose tray icon"), QStringLiteral("Icon2")});
    window.showTrayMenu(QPoint(20, 20), false);
    QVERIFY(picks.missed().isEmpty());
    QCOMPARE(iconImage(window.trayIcon()->icon()), resourceImage(QStringLiteral("Speaker_rec.png")));
    QCOMPARE(m_settings->settings().GetTrayIconID(), 2);
    QCOMPARE(checkedTexts(window.chooseTrayIconMenu()), QStringList{QStringLiteral("Icon2")});
}

// A radio station has no next track: "Next track" is offered only with
// another station to go to; "Choose tray icon" only while a notification
// area shows the icon.
void TestVantreloTray::entriesThatCannotActAreDisabled()
{
    TrayWindow window;
    FakeAppStream *radio = window.addStream(QStringLiteral("Loopback FM"), true);
    window.makeCurrent(radio);
    // The entries as the menu shows them, once it is about to show.
    const auto shownEnabled = [&window](const QString &text) {
        QT_EXT::ScopedMenuPicks picks;
        window.showTrayMenu(QPoint(20, 20), false);
        for (QAction *action : window.trayMenu()->actions()) {
            if (action->text().remove(QLatin1Char('&')) == text)
                return int(action->isEnabled());
        }
        return -1;
    };
    QCOMPARE(shownEnabled(QStringLiteral("Next track")), 0);
    QCOMPARE(shownEnabled(QStringLiteral("Choose tray icon")), 1);
    window.addStream(QStringLiteral("Second FM"), true);
    QCOMPARE(shownEnabled(QStringLiteral("Next track")), 1);
    // The notification area goes.
    m_host.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    QCOMPARE(shownEnabled(QStringLiteral("Choose tray icon")), 0);
}

void TestVantreloTray::toolTipNamesStationAndSong_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("song");
    QTest::addColumn<QString>("tip");
    QTest::newRow("connecting") << false << "Alpha - First Song" << "Ondavia";
    QTest::newRow("no metadata") << true << "" << "Ondavia\nLoopback FM";
    QTest::newRow("with song") << true << "Alpha - First Song" << "Ondavia\nLoopback FM\nAlpha - First Song";
}

void TestVantreloTray::toolTipNamesStationAndSong()
{
    QFETCH(bool, open);
    QFETCH(QString, song);
    QFETCH(QString, tip);
    TrayWindow window;
    FakeAppStream *stream = window.addStream(QStringLiteral("Loopback FM"), open);
    if (!song.isEmpty())
        stream->GetCurrentSong().setArtistTitle(song);
    window.makeCurrent(stream);
    window.updateTrayToolTip(stream);
    QCOMPARE(window.trayIcon()->toolTip(), tip);
}

void TestVantreloTray::rebuildsLeaveOneSetOfActions()
{
    TrayWindow window;
    const int actions = window.findChildren<QAction *>().size();
    const int menus = window.findChildren<QMenu *>().size();
    for (int i = 0; i < 5; ++i)
        window.createTray();
    QCOMPARE(window.findChildren<QAction *>().size(), actions);
    QCOMPARE(window.findChildren<QMenu *>().size(), menus);
    QCOMPARE(window.findChildren<QSystemTrayIcon *>().size(), 1);
    QCOMPARE(window.findChildren<TrayMenu *>().size(), 1);

    int minimise = 0;
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Minimize to tray")) {
            ++minimise;
            QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
        }
    }
    QCOMPARE(minimise, 1);

    // The menu as the user sees it, in its order.
    QStringList texts;
    for (QAction *action : window.trayMenu()->actions()) {
        if (!action->isSeparator())
            texts << action->text().remove(QLatin1Char('&'));
    }
    const QStringList expected{QStringLiteral("Restore"), QStringLiteral("Toggle volume mute"),
                               QStringLiteral("Stop playing"), QStringLiteral("Start recording"),
                               QStringLiteral("Bookmark Song"), QStringLiteral("Next track"),
                               QStringLiteral("Add to Favorites"), QStringLiteral("Remove from favorites")};
    QCOMPARE(texts.mid(0, expected.size()), expected);
    for (QAction *action : window.trayMenu()->actions()) {
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Next track"))
            QVERIFY(!action->icon().pixmap(16).isNull());
    }
    QCOMPARE(texts.mid(texts.size() - 5), (QStringList{QStringLiteral("Favorites"), QStringLiteral("Recently played"),
                                                      QStringLiteral("Choose tray icon"),
                                                      QStringLiteral("Minimize to tray"), QStringLiteral("Exit")}));
}

void TestVantreloTray::secondStartMessage_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("hidden, plain") << "hidden" << "" << true << false << false;
    QTest::newRow("hidden, scheduled") << "hidden" << "scheduled" << false << false << false;
    QTest::newRow("minimised, plain") << "minimised" << "" << true << false << false;
    QTest::newRow("minimised, scheduled") << "minimised" << "scheduled" << true << true << false;
    QTest::newRow("maximised and hidden, plain") << "maximised" << "" << true << false << true;
}

void TestVantreloTray::secondStartMessage()
{
    QFETCH(QString, before);
    QFETCH(QString, message);
    QFETCH(bool, visible);
    QFETCH(bool, minimised);
    QFETCH(bool, maximised);
    TrayWindow window;
    window.resize(640, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (before == QLatin1String("maximised")) {
        window.showMaximized();
        QVERIFY(QTest::qWaitFor([&] { return window.isMaximized(); }, 5000));
        window.hide();
    } else if (before == QLatin1String("minimised")) {
        window.showMinimized();
    } else {
        window.hide();
    }
    window.slot_oneInstance(message);
    QCOMPARE(window.isVisible(), visible);
    QCOMPARE(window.isMinimized(), minimised);
    QCOMPARE(window.isMaximized(), maximised);
}

void TestVantreloTray::openStreamsMenuListsTheStreams()
{
    TrayWindow window;
    const QString longName(60, QLatin1Char('L'));
    FakeAppStream *first = window.addStream(QStringLiteral("Loopback FM"), true);
    FakeAppStream *second = window.addStream(QStringLiteral("Second Radio"), true);
    window.addStream(longName, true);
    window.addStream(QStringLiteral("Not playing"), false);
    window.makeCurrent(second);
    const int before = window.trayMenu()->actions().size();
    // The first entry is chosen.
    MenuWatch watch([](const QList<QAction *> &) { return 0; });
    window.slot_popupMenu();
    QCOMPARE(watch.menus, 1);
    QVERIFY(watch.shown.size() > 4);
    auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
    QCOMPARE(plain(watch.shown.at(0).text), QStringLiteral("Loopback FM"));
    QCOMPARE(plain(watch.shown.at(1).text), QStringLiteral("Second Radio"));
    QCOMPARE(plain(watch.shown.at(2).text), longName.left(50));
    QVERIFY(watch.shown.at(3).separator);
    QCOMPARE(plain(watch.shown.at(4).text), QString()); // the tray menu's own first separator
    QCOMPARE((QList<bool>{watch.shown.at(0).bold, watch.shown.at(1).bold, watch.shown.at(2).bold}),
             (QList<bool>{false, true, false}));
    QCOMPARE(window.currentStream(), first);
    QCOMPARE(window.trayMenu()->actions().size(), before);
}

void TestVantreloTray::openStreamsMenuWithoutStreams()
{
    TrayWindow window;
    MenuWatch watch([](const QList<QAction *> &) { return -1; });
    window.slot_popupMenu();
    QCOMPARE(watch.menus, 1);
    QVERIFY(watch.shown.size() > 2);
    // The added separator, then the tray menu's entries from its start.
    QVERIFY(watch.shown.at(0).separator);
    QVERIFY(watch.shown.at(1).separator);
    QCOMPARE(QString(watch.shown.at(2).text).remove(QLatin1Char('&')), QStringLiteral("Restore"));
}

void TestVantreloTray::openStreamsMenuDismissedChangesNothing()
{
    TrayWindow window;
    window.addStream(QStringLiteral("Loopback FM"), true);
    FakeAppStream *second = window.addStream(QStringLiteral("Second Radio"), true);
    window.makeCurrent(second);
    const int actions = window.findChildren<QAction *>().size();
    const int entries = window.trayMenu()->actions().size();
    MenuWatch watch([](const QList<QAction *> &) { return -1; });
    window.slot_popupMenu();
    QCOMPARE(watch.menus, 1);
    QCOMPARE(window.currentStream(), second);
    QCOMPARE(window.findChildren<QAction *>().size(), actions);
    QCOMPARE(window.trayMenu()->actions().size(), entries);
}

void TestVantreloTray::streamClosedWhileTheMenuIsOpenIsNotChosen()
{
    TrayWindow window;
    FakeAppStream *first = window.addStream(QStringLiteral("Loopback FM"), true);
    FakeAppStream *second = window.addStream(QStringLiteral("Second Radio"), true);
    window.makeCurrent(second);
    // The user chooses the first stream; it ended while the menu was open.
    MenuWatch watch([&](const QList<QAction *> &) {
        window.stopStream(first, false, false);
        first->setOpen(false);
        return 0;
    });
    window.slot_popupMenu();
    QCOMPARE(watch.menus, 1);
    QCOMPARE(window.currentStream(), second);

    // The "Stop All" menu's entry of a stream that has ended stops nothing.
    QAction stale;
    stale.setData(Vantrelo::streamKey(first));
    const int stops = first->stops;
    window.slot_stopAllMenu(&stale);
    QCOMPARE(first->stops, stops);
    QAction live;
    live.setData(Vantrelo::streamKey(second));
    window.slot_stopAllMenu(&live);
    QCOMPARE(second->stops, 1);
}

void TestVantreloTray::noticeClickMakesItsStreamCurrent()
{
    TrayWindow window;
    FakeAppStream *first = window.addStream(QStringLiteral("Loopback FM"), true);
    FakeAppStream *second = window.addStream(QStringLiteral("Second Radio"), true);
    window.makeCurrent(second);
    window.hide();
    window.showTrackNotice(first, nullptr, true);
    PopupInfo *notice = window.trackNotice();
    QVERIFY(notice);
    QVERIFY(QTest::qWaitFor([&] { return notice->isVisible(); }, 5000));
    QTest::mouseClick(notice, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(window.currentStream(), first);
    QVERIFY(window.isHidden());
    // With Shift held the window comes back too.
    window.makeCurrent(second);
    window.showTrackNotice(first, nullptr, true);
    QVERIFY(QTest::qWaitFor([&] { return notice->isVisible(); }, 5000));
    QTest::mouseClick(notice, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
    QCOMPARE(window.currentStream(), first);
    QVERIFY(window.isVisible());
}

void TestVantreloTray::selectLaterStreamHandsBack_data()
{
    QTest::addColumn<bool>("closedMeanwhile");
    QTest::newRow("still open") << false;
    QTest::newRow("closed within the second") << true;
}

void TestVantreloTray::selectLaterStreamHandsBack()
{
    QFETCH(bool, closedMeanwhile);
    TrayWindow window;
    QList<QPair<int, std::function<void()>>> delayed;
    window.setDelayRunner([&delayed](int ms, std::function<void()> run) { delayed.append({ms, std::move(run)}); });
    FakeAppStream *listened = window.addStream(QStringLiteral("Loopback FM"), true);
    FakeAppStream *recorded = window.addStream(QStringLiteral("Second Radio"), true);
    window.makeCurrent(listened);
    // A stream that is current only for a moment takes the place.
    recorded->setSelectWhenCurrent(true);
    window.setCurrentStream(recorded, true);
    QCOMPARE(window.currentStream(), recorded);
    QVERIFY(!recorded->selectWhenCurrent());
    // One hand-back, a second later.
    QList<std::function<void()>> handBacks;
    for (const auto &entry : qAsConst(delayed)) {
        if (entry.first == 1000)
            handBacks << entry.second;
    }
    QCOMPARE(handBacks.size(), 1);
    if (closedMeanwhile)
        listened->setOpen(false);
    handBacks.first()();
    QCOMPARE(window.currentStream(), closedMeanwhile ? recorded : listened);
}

void TestVantreloTray::iconActivationRestoresOnClicksOnly_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("restored");
    QTest::newRow("click") << int(QSystemTrayIcon::Trigger) << true;
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << true;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false;
    QTest::newRow("context") << int(QSystemTrayIcon::Context) << false;
}

void TestVantreloTray::iconActivationRestoresOnClicksOnly()
{
    QFETCH(int, reason);
    QFETCH(bool, restored);
    TrayWindow window;
    window.resize(640, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.hide();
    QVERIFY(window.trayIcon());
    emit window.trayIcon()->activated(QSystemTrayIcon::ActivationReason(reason));
    QCOMPARE(window.isVisible(), restored);
    // A click on a notice restores the window as well.
    window.hide();
    emit window.trayIcon()->messageClicked();
    QVERIFY(window.isVisible());
}

void TestVantreloTray::minimizeToSystemTrayTogglesTheIcon()
{
    TrayWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAction *action = window.findChild<QAction *>(QStringLiteral("actionMinimize_to_system_tray"));
    QAction *notices = window.findChild<QAction *>(QStringLiteral("actionShow_New_Track_Message"));
    QVERIFY(action && notices);
    const bool before = m_settings->settings().GetMinimizeToTray();
    QCOMPARE(action->isChecked(), before);
    action->trigger();
    QCOMPARE(m_settings->settings().GetMinimizeToTray(), !before);
    QCOMPARE(action->isChecked(), !before);
    QCOMPARE(notices->isEnabled(), !before);
    QCOMPARE(window.trayIcon()->isVisible(), !before);
    action->trigger();
    QCOMPARE(m_settings->settings().GetMinimizeToTray(), before);
    QCOMPARE(window.trayIcon()->isVisible(), before);
}

void TestVantreloTray::displayOptionsToggleTheirSettings_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("key");
    QTest::newRow("new track message") << "actionShow_New_Track_Message" << "ShowNewTrackMessage";
    QTest::newRow("stretch cover art") << "actionStretch_cover_art" << "ScaleCoverArt";
    QTest::newRow("live messenger") << "actionSend_To_Live_Messenger" << "SendToLiveMessenger";
}

void TestVantreloTray::displayOptionsToggleTheirSettings()
{
    QFETCH(QString, action);
    QFETCH(QString, key);
    m_settings->settings().SetMinimizeToTray(true);
    TrayWindow window;
    FakeAppStream *stream = window.addStream(QStringLiteral("Loopback FM"), true);
    window.makeCurrent(stream);
    QAction *option = window.findChild<QAction *>(action);
    QVERIFY(option && option->isEnabled());
    auto stored = [&] {
        AppSettings &settings = AppSettings::instance();
        if (key == QLatin1String("ShowNewTrackMessage"))
            return settings.GetShowNewTrackMessage();
        if (key == QLatin1String("ScaleCoverArt"))
            return settings.GetScaleCoverArt();
        return settings.GetSendToLiveMessenger();
    };
    const bool before = stored();
    QCOMPARE(option->isChecked(), before);
    for (bool expected : {!before, before}) {
        option->trigger();
        QCOMPARE(stored(), expected);
        QCOMPARE(option->isChecked(), expected);
        if (key == QLatin1String("ScaleCoverArt"))
            QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblCoverArt"))->hasScaledContents(), expected);
    }
}

void TestVantreloTray::minimiseToTrayAndSecondCopies()
{
    if (!m_haveAudio)
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    if (!QFileInfo::exists(programPath()))
        QFAIL("the program is built beside the suite");
    auto *app = qobject_cast<QT_EXT::QtSingleApplication *>(qApp);
    QVERIFY(app);
    // This process takes the running copy's place.
    QVERIFY(!app->isRunning());
    ProgramWindow window;
    // As the program's entry connects them.
    app->setActivationWindow(&window, false);
    connect(app, &QT_EXT::QtSingleApplication::messageReceived, &window, &Vantrelo::slot_oneInstance);
    QSignalSpy messages(app, &QT_EXT::QtSingleApplication::messageReceived);
    QVERIFY(shownWithTrayIcon(window));

    const Preset preset = stationFor(QStringLiteral("LB1"), QStringLiteral("Loopback FM"), m_icy.url("/live"));
    AppStream *stream = startAndWaitPlaying(window, preset);
    QVERIFY(stream);
    QVERIFY(QTest::qWaitFor([&] { return !stream->GetCurrentSong().isEmpty(); }, 15000));

    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("--window"), QString::number(window.winId()),
                          QStringLiteral("ctrl+a")}));
    QVERIFY(QTest::qWaitFor([&] { return window.isHidden(); }, 5000));
    QVERIFY(QTest::qWaitFor(
        [&] { return window.trayIcon()->toolTip().split(QLatin1Char('\n')).size() == 3; }, 5000));
    const QStringList tip = window.trayIcon()->toolTip().split(QLatin1Char('\n'));
    QCOMPARE(tip.at(0), QStringLiteral("Ondavia"));
    QCOMPARE(tip.at(1), QStringLiteral("Loopback FM"));
    const QStringList titles{QStringLiteral("Alpha - First Song"), QStringLiteral("Beta - Second Song"),
                             QStringLiteral("Gamma - Third Song")};
    QVERIFY2(titles.contains(tip.at(2)), qPrintable(tip.at(2)));

    // A scheduled second copy hands its message over, ends and leaves the
    // window in the tray; the message's arrival is the marker.
    QProcess scheduled;
    scheduled.start(programPath(), {QStringLiteral("/scheduled")});
    QVERIFY(QTest::qWaitFor([&] { return scheduled.state() == QProcess::NotRunning; }, 20000));
    QCOMPARE(scheduled.exitStatus(), QProcess::NormalExit);
    QCOMPARE(scheduled.exitCode(), 0);
    QVERIFY(QTest::qWaitFor([&] { return messages.count() == 1; }, 5000));
    QVERIFY(window.isHidden());

    // A plain start brings the window back.
    QProcess plain;
    plain.start(programPath(), QStringList());
    QVERIFY(QTest::qWaitFor([&] { return plain.state() == QProcess::NotRunning; }, 20000));
    QCOMPARE(plain.exitCode(), 0);
    QVERIFY(QTest::qWaitFor([&] { return messages.count() == 2; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return window.isVisible(); }, 5000));
    window.stopStream(stream, false, false);
}

void TestVantreloTray::restoreWithTheMiniPlayer_data()
{
    QTest::addColumn<QString>("mini");
    QTest::addColumn<bool>("fromMiniPlayer");
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<bool>("miniShown");
    QTest::newRow("no mini player") << "none" << false << true << false;
    QTest::newRow("visible, icon's menu") << "visible" << false << false << true;
    QTest::newRow("visible, its own menu") << "visible" << true << true << false;
    QTest::newRow("minimised, icon's menu") << "minimised" << false << false << true;
    QTest::newRow("minimised, its own menu") << "minimised" << true << true << false;
}

void TestVantreloTray::restoreWithTheMiniPlayer()
{
    QFETCH(QString, mini);
    QFETCH(bool, fromMiniPlayer);
    QFETCH(bool, windowShown);
    QFETCH(bool, miniShown);
    // Minimising stays a minimise here: only the menus decide.
    m_settings->settings().SetMinimizeToTray(false);
    TrayWindow window;
    window.resize(640, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MiniPanel *panel = nullptr;
    if (mini == QLatin1String("none")) {
        window.hide();
    } else {
        // The View menu's entry swaps the window for the mini player.
        window.findChild<QAction *>(QStringLiteral("actionShow_mini_window"))->trigger();
        panel = window.miniPanel();
        QVERIFY(panel && panel->isVisible());
        QVERIFY(window.isHidden());
        if (mini == QLatin1String("minimised"))
            panel->showMinimized();
    }
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({QStringLiteral("Restore")});
    if (fromMiniPlayer)
        emit panel->customContextMenuRequested(QPoint(5, 5));
    else
        window.showTrayMenu(QPoint(20, 20), false);
    QVERIFY(picks.missed().isEmpty());
    QCOMPARE(window.isVisible(), windowShown);
    if (panel)
        QCOMPARE(panel->isVisible() && !panel->isMinimized(), miniShown);
}

void TestVantreloTray::restoreRefreshesTheTaskbarButtons()
{
    TrayWindow window;
    window.resize(640, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.taskBar());
    const QT_EXT::ThumbButton *play = window.taskBar()->button(TaskBarWinApp::PlayButton);
    QVERIFY(play);
    QCOMPARE(play->tooltip, QStringLiteral("Start playing"));
    window.hide();
    window.makeCurrent(window.addStream(QStringLiteral("Loopback FM"), true));
    QVERIFY(window.restoreMainWindow());
    // A second after the window is back the buttons show the playing stream.
    QTRY_COMPARE_WITH_TIMEOUT(window.taskBar()->button(TaskBarWinApp::PlayButton)->tooltip,
                              QStringLiteral("Stop playing"), 5000);
    QVERIFY(window.taskBar()->button(TaskBarWinApp::RecordButton)->enabled);
}

void TestVantreloTray::minimisingGoesToTheTray_data()
{
    QTest::addColumn<bool>("miniMinimised");
    QTest::newRow("window minimised, mini player showing") << false;
    QTest::newRow("mini player minimised") << true;
}

void TestVantreloTray::minimisingGoesToTheTray()
{
    QFETCH(bool, miniMinimised);
    m_settings->settings().SetMinimizeToTray(true);
    TrayWindow window;
    window.resize(640, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.isMinimizeToTrayActive());
    window.findChild<QAction *>(QStringLiteral("actionShow_mini_window"))->trigger();
    MiniPanel *panel = window.miniPanel();
    QVERIFY(panel && panel->isVisible());
    if (miniMinimised) {
        panel->showMinimized();
        QVERIFY(window.isHidePending());
        // The next tick takes both windows to the tray.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 5000);
        QVERIFY(window.isHidden());
        // The tray icon's click brings the mini player back as it was.
        emit window.trayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(panel->isVisible() && !panel->isMinimized());
        QVERIFY(window.isHidden());
        return;
    }
    // Both showing; the window is minimised.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(panel->isVisible());
    window.showMinimized();
    QVERIFY(panel->isVisible());
    QVERIFY(window.isHidePending());
    QTRY_VERIFY_WITH_TIMEOUT(window.isHidden(), 5000);
    // The mini player is there once the window has gone.
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 5000);
    // The icon's click now brings the mini player forward, not the window,
    // and no later tick takes it away again.
    emit window.trayIcon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(window.isHidden());
    QVERIFY(panel->isVisible());
    QVERIFY(!window.isHidePending());
}

void TestVantreloTray::miniPlayerCloseBoxAfterATrayRestore()
{
    if (!m_haveAudio)
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    m_settings->settings().SetMinimizeToTray(true);
    ProgramWindow window;
    QVERIFY(shownWithTrayIcon(window));
    const Preset preset = stationFor(QStringLiteral("LB1"), QStringLiteral("Loopback FM"), m_icy.url("/live"));
    AppStream *stream = startAndWaitPlaying(window, preset);
    QVERIFY(stream);

    // Ctrl+A takes the window to the tray; a click on the icon brings it back.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("--window"), QString::number(window.winId()),
                          QStringLiteral("ctrl+a")}));
    QVERIFY(QTest::qWaitFor([&] { return window.isHidden(); }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return !window.trayIcon()->geometry().isEmpty(); }, 5000));
    QVERIFY(XdoTool::run({QStringLiteral("mousemove"), QString::number(window.trayIcon()->geometry().center().x()),
                          QString::number(window.trayIcon()->geometry().center().y()), QStringLiteral("click"),
                          QStringLiteral("1")}));
    QVERIFY(QTest::qWaitFor([&] { return window.isVisible(); }, 5000));

    // "Show mini player": the station on it, the window gone.
    window.findChild<QAction *>(QStringLiteral("actionShow_mini_window"))->trigger();
    MiniPanel *panel = window.miniPanel();
    QVERIFY(panel);
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QVERIFY(window.isHidden());
    QVERIFY(QTest::qWaitFor(
        [&] {
            const auto *info = panel->findChild<QLabel *>(QStringLiteral("lblInfo"));
            return info && info->text().contains(QStringLiteral("Loopback FM"));
        },
        5000));

    // Its close box: the mini player hides at once, the window comes back
    // half a second later.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(TestSupport::clickCloseBox(panel));
    QVERIFY(QTest::qWaitFor([&] { return !panel->isVisible(); }, 5000));
    QVERIFY(window.isHidden());
    QVERIFY(QTest::qWaitFor([&] { return window.isVisible(); }, 5000));
    QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(window.miniPanel() == panel);
    window.stopStream(stream, false, false);
}

namespace {

// The icon's place on the screen once the notification area has taken it in.
QPoint trayIconCentre(const QSystemTrayIcon *icon)
{
    if (!QTest::qWaitFor([icon] { return !icon->geometry().isEmpty(); }, 10000))
        return QPoint();
    return icon->geometry().center();
}

// A right click on the tray icon with the real pointer: the press opens the
// icon's menu. The shown menu, or null when none opened.
QMenu *rightClickTrayIcon(const QSystemTrayIcon *icon)
{
    const QPoint at = trayIconCentre(icon);
    if (at.isNull()
        || !XdoTool::run({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                          QStringLiteral("mousedown"), QStringLiteral("3"), QStringLiteral("mouseup"),
                          QStringLiteral("3")}))
        return nullptr;
    QMenu *menu = nullptr;
    const bool shown = QTest::qWaitFor(
        [&menu] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        },
        5000);
    return shown ? menu : nullptr;
}

QAction *menuEntry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text().remove(QLatin1Char('&')) == text)
            return action;
    }
    return nullptr;
}

} // namespace

void TestVantreloTray::rightClickOnTheIconShowsTheMuteEntryWhilePlaying()
{
    if (!m_haveAudio)
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QVERIFY(shownWithTrayIcon(window));
    const Preset preset = stationFor(QStringLiteral("LB1"), QStringLiteral("Loopback FM"), m_icy.url("/live"));
    AppStream *stream = startAndWaitPlaying(window, preset);
    QVERIFY(stream);

    // While the station plays the icon's menu offers the mute entry.
    QMenu *menu = rightClickTrayIcon(window.trayIcon());
    QVERIFY2(menu, "no menu opened on the tray icon");
    QCOMPARE(menu, static_cast<QMenu *>(window.trayMenu()));
    QAction *mute = menuEntry(menu, QStringLiteral("Toggle volume mute"));
    QVERIFY(mute);
    QVERIFY(mute->isEnabled());

    // "Stop playing" from the same menu, clicked with the pointer.
    QAction *stop = menuEntry(menu, QStringLiteral("Stop playing"));
    QVERIFY(stop && stop->isEnabled());
    QVERIFY(XdoTool::clickAt(menu, menu->actionGeometry(stop).center()));
    QVERIFY(QTest::qWaitFor([&] { return !menu->isVisible(); }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return !window.currentStream() || !window.currentStream()->isOpen(); }, 10000));

    // The next opening shows the entry disabled.
    menu = rightClickTrayIcon(window.trayIcon());
    QVERIFY2(menu, "no menu opened on the tray icon");
    mute = menuEntry(menu, QStringLiteral("Toggle volume mute"));
    QVERIFY(mute);
    QVERIFY(!mute->isEnabled());
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("Escape")}));
    QVERIFY(QTest::qWaitFor([&] { return !menu->isVisible(); }, 5000));
    QCOMPARE(boxes.count(), 0);
}

// A station a search found, which is no favourite: the tray's menu and the
// mini player's offer "Add to Favorites" and no removal; once added, the
// other way round. "Bookmark Song" is as the song left it.
void TestVantreloTray::favouriteEntriesOfASearchedStation()
{
    if (!m_haveAudio)
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QVERIFY(shownWithTrayIcon(window));
    g_favoriteStations.stations().clear();
    const Preset preset = stationFor(QStringLiteral("SR1"), QStringLiteral("Searched FM"), m_icy.url("/live"));
    // The search's results are known to the program by their ids.
    enterStationPreset(PresetPtr::create(preset));
    QVERIFY(!findFavoriteStation(QStringLiteral("SR1")).isNull());
    AppStream *stream = startAndWaitPlaying(window, preset);
    QVERIFY(stream);
    QAction *formBookmark = window.findChild<QAction *>(QStringLiteral("actionBookmark_Song"));
    QVERIFY(formBookmark);

    // The tray menu, as a right click on the now-playing panel's track line
    // opens it.
    auto *trackLine = window.findChild<QWidget *>(QStringLiteral("lblTrack"));
    QVERIFY(trackLine && trackLine->isVisible());
    {
        QT_EXT::ScopedMenuPicks picks;
        QTest::mouseClick(trackLine, Qt::RightButton, Qt::NoModifier, trackLine->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(picks.count(), 1, 5000);
        QCOMPARE(picks.last().menu, static_cast<QMenu *>(window.trayMenu()));
        const QList<QT_EXT::MenuEntry> &entries = picks.last().entries;
        QVERIFY(QT_EXT::findMenuEntry(entries, {QStringLiteral("Add to Favorites")})->enabled);
        QVERIFY(!QT_EXT::findMenuEntry(entries, {QStringLiteral("Remove from favorites")})->enabled);
        QCOMPARE(QT_EXT::findMenuEntry(entries, {QStringLiteral("Bookmark Song")})->enabled,
                 formBookmark->isEnabled());
    }

    // The mini player's menu is the same menu: the song bookmarked, its
    // entry is off there too; "Add to Favorites" is picked.
    window.slot_addNowPlayingToWishList();
    QVERIFY(!formBookmark->isEnabled());
    window.slot_miniPanel();
    MiniPanel *mini = window.miniPanel();
    QVERIFY(mini);
    {
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Add to Favorites")});
        mini->slot_ContextMenu(QPoint(5, 5));
        QCOMPARE(picks.count(), 1);
        QVERIFY(picks.missed().isEmpty());
        const QList<QT_EXT::MenuEntry> &entries = picks.last().entries;
        QVERIFY(!QT_EXT::findMenuEntry(entries, {QStringLiteral("Bookmark Song")})->enabled);
        QVERIFY(!QT_EXT::findMenuEntry(entries, {QStringLiteral("Remove from favorites")})->enabled);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window.findFavorite(QStringLiteral("SR1")).isNull(), 5000);
    {
        QT_EXT::ScopedMenuPicks picks;
        mini->slot_ContextMenu(QPoint(5, 5));
        QCOMPARE(picks.count(), 1);
        const QList<QT_EXT::MenuEntry> &entries = picks.last().entries;
        QVERIFY(!QT_EXT::findMenuEntry(entries, {QStringLiteral("Add to Favorites")})->enabled);
        QVERIFY(QT_EXT::findMenuEntry(entries, {QStringLiteral("Remove from favorites")})->enabled);
    }
    window.stopAll(false, false);
    g_favoriteStations.stations().clear();
}

void TestVantreloTray::aNewerVersionAtStartUpIsANotice()
{
    // The makers' site at 1.90; the program starts with its tray icon.
    TestSupport::FakeHttpServer site;
    QVERIFY(site.listen());
    site.route("GET", "/ondavia/whatsnew.html",
               TestSupport::FakeHttpServer::Reply::text(
                   200, "<html><body><div><h2>Version 1.90</h2><p>Notes</p></div></body></html>", "text/html"));
    m_settings->settings().SetWebServerUrl(site.url("/").toString());
    m_settings->settings().SetAutoCheckNewVersion(true);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QVERIFY(shownWithTrayIcon(window));
    window.scheduleDeferredStart();
    QVERIFY(site.waitForRequests(1, 20000));
    PopupWidget *notice = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            notice = window.findChild<PopupWidget *>(QStringLiteral("popupNotice"));
            return notice && notice->isVisible();
        },
        20000));
    QVERIFY(notice->titleLabel()->text().contains(QStringLiteral("New Version Available")));
    // Only the notice: no dialog, and the version stays untold.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_settings->settings().GetCheckedVersion() != QStringLiteral("1.90"));
}

int main(int argc, char *argv[])
{
    // This process stands for the running copy: the program's second copies
    // find it under the program's own name.
    QT_EXT::QtSingleApplication app(QT_EXT::QtLocalPeer::defaultId(programPath()), argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestVantreloTray test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vantrelotray.moc"
